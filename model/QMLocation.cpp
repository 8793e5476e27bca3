/*
 * Turns location descriptors such as "complement(join(1..5,8..9))" into a flat list of
 * sublocations, and generates a descriptor from such a list. Parser does the reading: it recurses
 * through complement and the combining functions and passes the strand down, so that each element
 * carries its own strand. The remaining methods work on that list, to give ranges, a span, a
 * middle index or extracted residues. Equality and hash use the descriptor text alone, so two
 * spellings of the same place are different locations.
 */
#include "model/QMLocation.h"

#include "model/QMRegularExpression.h"
#include "model/QMSequence.h"
#include "model/QMSlab.h"
#include "model/QMStringAdditions.h"

#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// Defined before kFunctions, which copies it; also the combine type used when none is given.
const QString kJoin = QStringLiteral("join");
// The combine types as they are usually written, shared by every location that uses them.
const QString kFunctions[] = {kJoin, QStringLiteral("order"), QStringLiteral("group"),
                              QStringLiteral("one-of")};
constexpr QStringView kComplementOpening = u"complement(";

// Real locations nest a few functions deep; a deeper text is refused rather
// than recursed into without bound.
constexpr int kMaximumNesting = 64;

// Caseless, so "JOIN(...)" is accepted too, but by the expressions and not by the shortcuts.
constexpr qint32 kGrammarOptions =
    QMRegularExpression::Caseless | QMRegularExpression::NewlineAnyCRLF;

const QMRegularExpression &compiled(const std::unique_ptr<QMRegularExpression> &expression)
{
    Q_ASSERT(expression);
    return *expression;
}

const QMRegularExpression &complementExpression()
{
    // Compiled at the first call and then shared; initialization of a local static is thread-safe.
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

// The complement expression matches only texts that begin with a blank or a "c".
bool mayBeComplement(QStringView text)
{
    if (text.isEmpty())
        return false;
    const char16_t first = text.front().unicode();
    return first == u' ' || (first >= u'\t' && first <= u'\r') || first == u'c' || first == u'C';
}

// Without a sequence the elements that are not external take part; with one, just the external
// elements whose identifier matches it. BothStrands accepts either strand, and literals are never
// taken.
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
        // A range that yields no element is skipped. If none is left, the location is empty and so
        // is its descriptor.
        if (QMSublocationPtr element = QMSublocation::sublocationWithRange(range, strand))
            elements.append(element);
    }
    return locationWithSublocations(elements, kJoin);
}

QMLocationPtr QMLocation::locationWithIndexes(const platform::IndexSet &indexes, qint32 strand)
{
    return locationWithRanges(indexes.ranges(), strand);
}

// The grammar: complement() turns the strand over, a function takes the elements of its
// arguments (split at the commas outside parentheses) in order, any other text is one element.
// With shortcuts, texts that hold no "(" and the exact forms "complement(...)" and
// "join(...)" (and the other functions, in lower case without blanks) skip the expressions,
// which could match them only with the groups taken here.
class QMLocation::Parser
{
public:
    // Keeps a reference to the text, which must outlive the parser.
    Parser(const QString &text, bool shortcuts, QMSlab *slab = nullptr)
        : m_text(text), m_shortcuts(shortcuts), m_slab(slab)
    {
    }

    std::optional<ParseResult> parse(qint32 strand) const
    {
        ParseResult result;
        // A failure anywhere refuses the whole text; elements gathered up to then are thrown away
        // with the result.
        if (!parse(m_text, strand, 0, &result.combineType, result.sublocations))
            return std::nullopt;
        return result;
    }

private:
    using Parts = QVarLengthArray<QStringView, 8>;

    // The combine type is set only where it is asked for: inner functions' ones are dropped.
    bool parse(QStringView text, qint32 strand, int depth, QString *combineType,
               QList<QMSublocationPtr> &elements) const
    {
        // The whole text has depth 0, so an element inside 64 nested functions is still read and
        // one inside 65 is refused.
        if (depth > kMaximumNesting)
            return false;
        // Both expressions need a "(", so such a text can only be a single element.
        if (m_shortcuts && !text.contains(u'('))
            return addElement(text, strand, elements);
        QStringList groups;
        QStringView inner;
        // The combine type is passed through, so "complement(join(1..5,8..9))" still reports
        // "join". A complement within a complement restores the strand.
        if (complementArgument(text, groups, inner))
            return parse(inner, -strand, depth + 1, combineType, elements);
        QString function;
        if (!functionArguments(text, groups, function, inner))
            return addElement(text, strand, elements);
        if (combineType)
            *combineType = function;
        // Declared outside the branch because the views in parts point into these strings until
        // the loop below ends.
        QStringList ownedParts;
        Parts parts;
        if (m_shortcuts) {
            splitAtTopLevelCommas(inner, parts);
        } else {
            ownedParts =
                QMStringAdditions::topLevelComponentsSeparatedByCharacter(inner, u',', u'(', u')');
            for (const QString &part : std::as_const(ownedParts))
                parts.append(part);
        }
        elements.reserve(elements.size() + parts.size());
        for (QStringView part : parts) {
            // Nested functions are flattened: "join(1..2,order(5..6,8..9))" gives three elements
            // in a row and the combine type "join".
            if (!parse(part, strand, depth + 1, nullptr, elements))
                return false;
        }
        return true;
    }

    // As QMStringAdditions::topLevelComponentsSeparatedByCharacter, without copying the parts.
    static void splitAtTopLevelCommas(QStringView text, Parts &parts)
    {
        // In "1..5,complement(join(7..9,12..14))" the first comma is at depth 0 and splits; the
        // second is at depth 2 and does not, which leaves two parts.
        int depth = 0;
        qsizetype partStart = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                --depth;
            } else if (c == u',' && depth == 0) {
                parts.append(text.sliced(partStart, i - partStart));
                partStart = i + 1;
            }
        }
        // Added even when empty, so "1..5," has an empty second part, which is then parsed as an
        // element like any other.
        parts.append(text.sliced(partStart));
    }

    bool addElement(QStringView text, qint32 strand, QList<QMSublocationPtr> &elements) const
    {
        // Elements share the location's text where theirs lies within it, as it does but
        // for texts the expressions have captured.
        const QChar *begin = m_text.constData();
        // std::less_equal orders pointers into different buffers consistently, which the built-in
        // operator does not promise.
        const bool within =
            std::less_equal<const QChar *>()(begin, text.data()) &&
            std::less_equal<const QChar *>()(text.data() + text.size(), begin + m_text.size());
        const QString captured = within ? QString() : text.toString();
        QMSublocationPtr element = QMSublocation::parsedSublocation(
            within ? m_text : captured, within ? text.data() - begin : 0, text.size(), strand,
            m_shortcuts, m_slab);
        if (!element)
            return false;
        elements.append(std::move(element));
        return true;
    }

    // The captured groups stay in the caller's list, which the argument points into.
    bool complementArgument(QStringView text, QStringList &groups, QStringView &argument) const
    {
        if (m_shortcuts) {
            // For "complement(1..5)", 16 characters long, the opening takes 11 and the closing
            // parenthesis 1, which leaves the 4 characters "1..5".
            if (text.startsWith(kComplementOpening) && text.endsWith(u')')) {
                argument = text.sliced(kComplementOpening.size(),
                                       text.size() - kComplementOpening.size() - 1);
                return true;
            }
            // A cheap look at the first character spares most elements the regular expression.
            if (!mayBeComplement(text))
                return false;
        }
        if (!complementExpression().executeWithString(text, &groups))
            return false;
        argument = groups.at(1);
        return true;
    }

    bool functionArguments(QStringView text, QStringList &groups, QString &function,
                           QStringView &arguments) const
    {
        if (m_shortcuts && text.endsWith(u')')) {
            for (const QString &name : kFunctions) {
                // The length is compared first, so that the index behind the name is valid.
                // "join(1..5,8..9)" has 15 characters: the arguments start at 5 and are 15 - 4 - 2
                // = 9 long.
                if (text.size() > name.size() && text.startsWith(name) &&
                    text[name.size()] == u'(') {
                    function = name;
                    arguments = text.sliced(name.size() + 1, text.size() - name.size() - 2);
                    return true;
                }
            }
        }
        if (!functionExpression().executeWithString(text, &groups))
            return false;
        // The usual spelling is replaced by the shared string, to save a copy for each location.
        // Another spelling, such as "JOIN", is kept as written.
        const auto usual = std::find(std::cbegin(kFunctions), std::cend(kFunctions), groups.at(1));
        function = usual != std::cend(kFunctions) ? *usual : groups.at(1);
        arguments = groups.at(2);
        return true;
    }

    const QString &m_text;
    bool m_shortcuts;
    QMSlab *m_slab;
};

// The given text is kept as the descriptor, blanks and letter case included, and is not generated
// anew. A text that can't be parsed gives null.
QMLocationPtr QMLocation::locationWithDescriptor(const QString &descriptor, QMSlab *slab)
{
    std::optional<ParseResult> parsed =
        Parser(descriptor, true, slab).parse(QMSublocation::DirectStrand);
    if (!parsed)
        return nullptr;
    auto location = QMSlab::makeSharedIn<QMLocation>(slab);
    location->m_descriptor = descriptor;
    location->m_combineType = std::move(parsed->combineType);
    location->m_sublocations = std::move(parsed->sublocations);
    return location;
}

// Nothing is parsed and no sublocations are set, so length is 0 and there are no ranges;
// comparison and equality still have the text to go by.
QMLocationPtr QMLocation::locationWithUnparsedDescriptor(const QString &descriptor, QMSlab *slab)
{
    auto location = QMSlab::makeSharedIn<QMLocation>(slab);
    if (!descriptor.isNull())
        location->m_descriptor = descriptor;
    location->m_hasUnparsedDescriptor = true;
    return location;
}

QMLocationPtr QMLocation::locationWithSublocations(const QList<QMSublocationPtr> &sublocations,
                                                   const QString &combineType)
{
    return std::make_shared<const QMLocation>(sublocations, combineType);
}

std::optional<QMLocation::ParseResult> QMLocation::parseDescriptor(const QString &descriptor,
                                                                   qint32 strand)
{
    return Parser(descriptor, true).parse(strand);
}

// Reads the same grammar as parseDescriptor, but sends every text through the expressions and the
// general splitter.
std::optional<QMLocation::ParseResult>
QMLocation::parseDescriptorByExpressions(const QString &descriptor, qint32 strand)
{
    return Parser(descriptor, false).parse(strand);
}

QString QMLocation::generateDescriptorForSublocations(const QList<QMSublocationPtr> &sublocations,
                                                      const QString &combineType)
{
    // Needed because all_of is true for an empty list, which would otherwise come out as
    // "complement(join())".
    if (sublocations.isEmpty())
        return QStringLiteral("");
    const QString function = combineType.isEmpty() ? kJoin : combineType;
    // When all elements are complementary, one complement goes around the whole: elements A and B
    // give "complement(join(A,B))", a single A gives "complement(A)". Otherwise each element
    // writes its complete descriptor itself.
    const bool allComplementary =
        std::all_of(sublocations.cbegin(), sublocations.cend(), [](const QMSublocationPtr &e) {
            return e->strand() == QMSublocation::ComplementaryStrand;
        });
    QStringList texts;
    for (const QMSublocationPtr &element : sublocations)
        texts.append(allComplementary ? element->descriptor()
                                      : element->completeLocationDescriptor());

    // Both values go in with one arg call, so a "%2" inside the function name or an element's text
    // is not taken for a place marker.
    QString text = texts.size() == 1 ? texts.first()
                                     : QStringLiteral("%1(%2)").arg(function, texts.join(u','));
    return allComplementary ? QStringLiteral("complement(%1)").arg(text) : text;
}

// Overlapping elements count in full each time.
quint64 QMLocation::length() const
{
    quint64 total = 0;
    for (const QMSublocationPtr &element : m_sublocations)
        total += element->length();
    return total;
}

// The mean of the elements' middles, weighted by length: lengths 10 and 30 with middles 100 and
// 200 give 0.25 * 100 + 0.75 * 200 = 175.
quint32 QMLocation::weightedMiddleIndex() const
{
    const quint64 total = length();
    if (total == 0)
        return 0;
    float weighted = 0;
    for (const QMSublocationPtr &element : m_sublocations)
        weighted += float(element->length()) / float(total) * float(element->middleIndex());
    // Converting a float beyond the integer's range is undefined, so large values are capped
    // first. The limit itself rounds up to 4294967296 as a float, hence ">=".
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
        // Clipped to the sequence: a range at 90 of length 20 in a sequence of 100 becomes 90 of
        // length 10. One wholly outside ends up empty and is dropped below.
        const QMRange range =
            sequence ? element->range().intersection({0, sequence->length()}) : element->range();
        if (range.length > 0)
            ranges.append(range);
    }
    return ranges;
}

// Gathered in a set, so the order of the elements is lost and an index covered twice appears once.
platform::IndexSet QMLocation::indexesInSequence(const QMSequence *sequence, qint32 strand) const
{
    platform::IndexSet indexes;
    for (const QMRange &range : rangesInSequence(sequence, strand))
        indexes.addIndexesInRange(range);
    return indexes;
}

// Includes the gaps between the ranges. QMNotFoundRange tells that no element took part, or that
// nothing was left after clipping.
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

// Letter case is ignored, and the name need only contain the identifier: "ab1" matches a sequence
// named "XAB12".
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
            // The first matching sequence in the list wins, so the caller's order matters when
            // several match.
            auto match = std::find_if(
                sequences.cbegin(), sequences.cend(), [&](const QMSequencePtr &sequence) {
                    return sequence &&
                           sequenceMatchesIdentifier(*sequence, element->externalIdentifier());
                });
            // No fallback to the main sequence: an external element without a match is given a
            // null source.
            source = match != sequences.cend() ? match->get() : nullptr;
        }
        residues += element->residuesInSequence(source);
    }
    auto extracted = std::make_shared<QMSequence>();
    extracted->insertData(residues, 0);
    return extracted;
}

// Orders by position first and settles ties by descriptor. A location of length 0 has middle 0 and
// so comes before those further along.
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

// Built from the same text that isEqualToLocation compares, so equal locations have equal hashes.
size_t QMLocation::hash() const
{
    return qHash(m_descriptor);
}

QString QMLocation::description() const
{
    return QStringLiteral("<QMLocation: 0x%1>: %2").arg(quintptr(this), 0, 16).arg(m_descriptor);
}
