#include "model/QMLocation.h"

#include "model/QMRegularExpression.h"
#include "model/QMSequence.h"
#include "model/QMStringAdditions.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

const QString kArg = QStringLiteral("arg");
const QString kFun = QStringLiteral("fun");
const QString kArgs = QStringLiteral("args");
const QString kJoin = QStringLiteral("join");

// Real locations nest a few functions deep; a deeper text is refused rather
// than recursed into without bound.
constexpr int kMaximumNesting = 64;

constexpr qint32 kGrammarOptions =
    QMRegularExpression::Caseless | QMRegularExpression::NewlineAnyCRLF;

const QMRegularExpression &compiled(const std::unique_ptr<QMRegularExpression> &expression)
{
    Q_ASSERT(expression);
    return *expression;
}

const QMRegularExpression &complementExpression()
{
    static const auto expression = QMRegularExpression::expressionWithPattern(
        QStringLiteral(R"(^\s*complement\s?\((?<arg>.*)\)\s*$)"), kGrammarOptions);
    return compiled(expression);
}

const QMRegularExpression &functionExpression()
{
    static const auto expression = QMRegularExpression::expressionWithPattern(
        QStringLiteral(R"(^\s*(?<fun>join|order|group|one-of)\s?\((?<args>.*)\)\s*$)"),
        kGrammarOptions);
    return compiled(expression);
}

bool takesPart(const QMSublocation &element, const QMSequence *sequence, qint32 strand)
{
    if (strand != QMSublocation::BothStrands && element.strand() != strand)
        return false;
    if (element.isLiteral())
        return false;
    if (!sequence)
        return !element.isExternal();
    return element.isExternal() &&
           QMLocation::sequenceMatchesIdentifier(*sequence, element.externalIdentifier());
}

} // namespace

QMLocation::QMLocation(const QList<QMSublocationPtr> &sublocations, const QString &combineType)
    : m_descriptor(generateDescriptorForSublocations(sublocations, combineType)),
      m_combineType(combineType), m_sublocations(sublocations)
{
}

QMLocationPtr QMLocation::locationWithRange(QMRange range, qint32 strand)
{
    return locationWithRanges({range}, strand);
}

QMLocationPtr QMLocation::locationWithRanges(const QList<QMRange> &ranges, qint32 strand)
{
    QList<QMSublocationPtr> elements;
    for (const QMRange &range : ranges) {
        if (QMSublocationPtr element = QMSublocation::sublocationWithRange(range, strand))
            elements.append(element);
    }
    return locationWithSublocations(elements, kJoin);
}

QMLocationPtr QMLocation::locationWithIndexes(const platform::IndexSet &indexes, qint32 strand)
{
    return locationWithRanges(indexes.ranges(), strand);
}

QMLocationPtr QMLocation::locationWithDescriptor(const QString &descriptor)
{
    std::optional<ParseResult> parsed = parseDescriptor(descriptor, QMSublocation::DirectStrand);
    if (!parsed)
        return nullptr;
    QMLocation location;
    location.m_descriptor = descriptor;
    location.m_combineType = parsed->combineType;
    location.m_sublocations = std::move(parsed->sublocations);
    return std::make_shared<const QMLocation>(std::move(location));
}

QMLocationPtr QMLocation::locationWithSublocations(const QList<QMSublocationPtr> &sublocations,
                                                   const QString &combineType)
{
    return std::make_shared<const QMLocation>(sublocations, combineType);
}

std::optional<QMLocation::ParseResult> QMLocation::parseDescriptor(const QString &descriptor,
                                                                   qint32 strand)
{
    return parseDescriptor(descriptor, strand, 0);
}

std::optional<QMLocation::ParseResult> QMLocation::parseDescriptor(const QString &descriptor,
                                                                   qint32 strand, int depth)
{
    if (depth > kMaximumNesting)
        return std::nullopt;
    QMRegularExpression::Captures groups;
    if (complementExpression().executeWithString(descriptor, {kArg}, &groups))
        return parseDescriptor(groups.value(kArg), -strand, depth + 1);

    if (!functionExpression().executeWithString(descriptor, {kFun, kArgs}, &groups)) {
        QMSublocationPtr element = QMSublocation::sublocationWithDescriptor(descriptor, strand);
        if (!element)
            return std::nullopt;
        return ParseResult{QString(), {element}};
    }
    ParseResult result{groups.value(kFun), {}};
    for (const QString &part : QMStringAdditions::topLevelComponentsSeparatedByCharacter(
             groups.value(kArgs), u',', u'(', u')')) {
        std::optional<ParseResult> inner = parseDescriptor(part, strand, depth + 1);
        if (!inner)
            return std::nullopt;
        result.sublocations.append(inner->sublocations);
    }
    return result;
}

QString QMLocation::generateDescriptorForSublocations(const QList<QMSublocationPtr> &sublocations,
                                                      const QString &combineType)
{
    if (sublocations.isEmpty())
        return QStringLiteral("");
    const QString function = combineType.isEmpty() ? kJoin : combineType;
    const bool allComplementary =
        std::all_of(sublocations.cbegin(), sublocations.cend(), [](const QMSublocationPtr &e) {
            return e->strand() == QMSublocation::ComplementaryStrand;
        });
    QStringList texts;
    for (const QMSublocationPtr &element : sublocations)
        texts.append(allComplementary ? element->descriptor()
                                      : element->completeLocationDescriptor());

    QString text = texts.size() == 1 ? texts.first()
                                     : QStringLiteral("%1(%2)").arg(function, texts.join(u','));
    return allComplementary ? QStringLiteral("complement(%1)").arg(text) : text;
}

quint64 QMLocation::length() const
{
    quint64 total = 0;
    for (const QMSublocationPtr &element : m_sublocations)
        total += element->length();
    return total;
}

quint32 QMLocation::weightedMiddleIndex() const
{
    const quint64 total = length();
    if (total == 0)
        return 0;
    float weighted = 0;
    for (const QMSublocationPtr &element : m_sublocations)
        weighted += float(element->length()) / float(total) * float(element->middleIndex());
    return weighted >= float(std::numeric_limits<quint32>::max())
               ? std::numeric_limits<quint32>::max()
               : quint32(weighted);
}

QList<QMRange> QMLocation::rangesInSequence(const QMSequence *sequence, qint32 strand) const
{
    QList<QMRange> ranges;
    for (const QMSublocationPtr &element : m_sublocations) {
        if (!takesPart(*element, sequence, strand))
            continue;
        const QMRange range =
            sequence ? element->range().intersection({0, sequence->length()}) : element->range();
        if (range.length > 0)
            ranges.append(range);
    }
    return ranges;
}

platform::IndexSet QMLocation::indexesInSequence(const QMSequence *sequence, qint32 strand) const
{
    platform::IndexSet indexes;
    for (const QMRange &range : rangesInSequence(sequence, strand))
        indexes.addIndexesInRange(range);
    return indexes;
}

QMRange QMLocation::spanInSequence(const QMSequence *sequence, qint32 strand) const
{
    const QList<QMRange> ranges = rangesInSequence(sequence, strand);
    if (ranges.isEmpty())
        return QMNotFoundRange;
    QMRange span = ranges.first();
    for (const QMRange &range : ranges)
        span = span.unionWith(range);
    return span;
}

bool QMLocation::sequenceMatchesIdentifier(const QMSequence &sequence, const QString &identifier)
{
    return sequence.accessionNumbers().contains(identifier, Qt::CaseInsensitive) ||
           sequence.name().contains(identifier, Qt::CaseInsensitive);
}

QMSequencePtr QMLocation::extractFromSequences(const QList<QMSequencePtr> &sequences,
                                               const QMSequence *mainSequence) const
{
    QByteArray residues;
    for (const QMSublocationPtr &element : m_sublocations) {
        const QMSequence *source = mainSequence;
        if (element->isExternal()) {
            auto match = std::find_if(
                sequences.cbegin(), sequences.cend(), [&](const QMSequencePtr &sequence) {
                    return sequence &&
                           sequenceMatchesIdentifier(*sequence, element->externalIdentifier());
                });
            source = match != sequences.cend() ? match->get() : nullptr;
        }
        residues += element->residuesInSequence(source);
    }
    auto extracted = std::make_shared<QMSequence>();
    extracted->insertData(residues, 0);
    return extracted;
}

int QMLocation::compare(const QMLocation &other) const
{
    const quint32 middle = weightedMiddleIndex();
    const quint32 otherMiddle = other.weightedMiddleIndex();
    if (middle != otherMiddle)
        return middle < otherMiddle ? -1 : 1;
    return m_descriptor.compare(other.m_descriptor);
}

bool QMLocation::isEqualToLocation(const QMLocation &other) const
{
    return this == &other || m_descriptor == other.m_descriptor;
}

size_t QMLocation::hash() const
{
    return qHash(m_descriptor);
}

QString QMLocation::description() const
{
    return QStringLiteral("<QMLocation: 0x%1>: %2").arg(quintptr(this), 0, 16).arg(m_descriptor);
}
