/*
 * Turns one element of a sequence location, such as "12..40", "<5" or "ext:7^8", into positions
 * and back. Parsed text goes first to a small hand-written scanner when the caller allows it, then
 * to a regular expression that knows the full grammar; elements made from numbers get their text
 * generated instead. Numbers in the text are 1-based, stored positions 0-based with both ends
 * included. Each element keeps its descriptor as a slice of a possibly larger text, and
 * comparison, equality and hash read that slice.
 */
#include "model/QMSublocation.h"

#include "model/QMRegularExpression.h"
#include "model/QMSequence.h"
#include "model/QMSlab.h"
#include "platform/Latin1.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Groups of the element expression, by number.
enum ElementGroup
{
    // The numbers follow the order of the capture groups' opening parentheses in
    // elementExpression(), so a group added or moved there has to be matched here.
    ExtidGroup = 1,
    StartmodGroup,
    StartGroup,
    OperatorGroup,
    EndmodGroup,
    EndGroup,
    SequenceGroup,
};

// Caseless, "." matching line breaks, a line break being CR, LF or CR LF.
constexpr qint32 kGrammarOptions =
    QMRegularExpression::Caseless | QMRegularExpression::NewlineAnyCRLF;

const QMRegularExpression &elementExpression()
{
    static const std::unique_ptr<QMRegularExpression> expression = [] {
        const QString externalIdentifier = QStringLiteral(R"((?<extid>(?:\w|[.-])+):)");
        const QString positions = QStringLiteral(
            R"((?<startmod>[<>])?(?<start>\d+)(?:(?<operator>\.\.|\.|\^)(?<endmod>[<>])?(?<end>\d+))?)");
        // The raw string has the delimiter re because the pattern itself holds )" which would end
        // a plain one; re is no part of the pattern.
        const QString literal = QStringLiteral(R"re("?(?<sequence>[ATGCatgc]+)"?)re");
        return QMRegularExpression::expressionWithPattern(
            QStringLiteral("^ *(?:%1)?(?:%2|%3) *$").arg(externalIdentifier, positions, literal),
            kGrammarOptions);
    }();
    Q_ASSERT(expression && expression->captureCount() == SequenceGroup);
    return *expression;
}

QMSublocation::Modifier modifierOf(const QString &text)
{
    if (text == u"<")
        return QMSublocation::PartialBefore;
    if (text == u">")
        return QMSublocation::PartialAfter;
    return QMSublocation::NoModifier;
}

QString modifierText(QMSublocation::Modifier modifier)
{
    switch (modifier) {
    case QMSublocation::PartialBefore:
        return QStringLiteral("<");
    case QMSublocation::PartialAfter:
        return QStringLiteral(">");
    case QMSublocation::NoModifier:
        break;
    }
    return QString();
}

// A 1-based number of the text as a 0-based position; none when it does not fit
// 32 bits, so that an oversized number never wraps to a small position.
std::optional<quint32> positionOf(const QString &digits)
{
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    if (!ok || number > std::numeric_limits<quint32>::max())
        return std::nullopt;
    // Both "0" and "1" give position 0, and the largest number accepted, 4294967295, gives
    // 4294967294.
    return number == 0 ? 0 : quint32(number - 1);
}

// "[<>]?\d+" at the index, which it moves past; false when there is none or the number
// does not fit 32 bits.
bool readPlainPosition(QStringView text, qsizetype &index, QMSublocation::Modifier &modifier,
                       quint32 &position)
{
    modifier = QMSublocation::NoModifier;
    if (index < text.size() && (text[index] == u'<' || text[index] == u'>'))
        modifier =
            text[index++] == u'<' ? QMSublocation::PartialBefore : QMSublocation::PartialAfter;
    const qsizetype first = index;
    quint64 number = 0;
    for (; index < text.size() && text[index] >= u'0' && text[index] <= u'9'; ++index) {
        number = number * 10 + (text[index].unicode() - u'0');
        // Checked after each digit, so the number is below 2^32 before the next step and the
        // 64-bit product cannot overflow, however long the run of digits.
        if (number > std::numeric_limits<quint32>::max())
            return false;
    }
    if (index == first)
        return false;
    position = number == 0 ? 0 : quint32(number - 1);
    return true;
}

QString oneBased(quint32 position)
{
    // Widened first, so that position 4294967295 is written as 4294967296 and does not wrap to 0.
    return QString::number(quint64(position) + 1);
}

} // namespace

QMSublocation::QMSublocation(Type type, qint32 strand, quint32 start, quint32 end,
                             Modifier startModifier, Modifier endModifier,
                             const QString &externalIdentifier)
    : m_strand(strand), m_start(start), m_end(type == SinglePosition ? start : end), m_type(type),
      m_startModifier(startModifier),
      m_endModifier(type == SinglePosition ? startModifier : endModifier)
{
    setOutside(externalIdentifier, QByteArray());
    generateDescriptor();
}

QMSublocationPtr QMSublocation::sublocationWithRange(QMRange range, qint32 strand)
{
    // An empty range has no last position to store. Otherwise the end is inclusive: {10, 5}
    // becomes 10 to 14, with the descriptor "11..15".
    if (range.length == 0)
        return nullptr;
    return std::make_shared<const QMSublocation>(Range, strand, range.location,
                                                 range.location + (range.length - 1));
}

QMSublocationPtr QMSublocation::sublocationWithDescriptor(const QString &descriptor, qint32 strand)
{
    return parsedSublocation(descriptor, 0, descriptor.size(), strand, true);
}

QMSublocationPtr QMSublocation::sublocationWithDescriptorByExpression(const QString &descriptor,
                                                                      qint32 strand)
{
    return parsedSublocation(descriptor, 0, descriptor.size(), strand, false);
}

QMSublocationPtr QMSublocation::parsedSublocation(const QString &text, qsizetype from,
                                                  qsizetype length, qint32 strand,
                                                  bool plainShortcut, QMSlab *slab)
{
    const QStringView descriptor = QStringView(text).sliced(from, length);
    auto element = QMSlab::makeSharedIn<QMSublocation>(slab);
    // The scanner writes to the element only on success, so after a refusal the expression starts
    // from an untouched one. An element that parseDescriptor() has half filled is dropped here.
    if (!(plainShortcut && parsePlainPositions(descriptor, *element)) &&
        !parseDescriptor(descriptor, *element))
        return nullptr;
    // The whole text is shared, not copied, and the element remembers just its slice; the text's
    // memory therefore lives at least as long as the element.
    element->m_text = text;
    element->m_from = quint32(from);
    element->m_length = quint32(length);
    element->m_strand = strand;
    return element;
}

void QMSublocation::setOutside(const QString &externalIdentifier,
                               const QByteArray &replacementResidues)
{
    // The extra object exists just when there is an identifier or literal residues. The test is
    // for null, so an empty but non-null value still makes one.
    m_outside =
        externalIdentifier.isNull() && replacementResidues.isNull()
            ? nullptr
            : std::make_shared<const Outside>(Outside{externalIdentifier, replacementResidues});
}

bool QMSublocation::parsePlainPositions(QStringView descriptor, QMSublocation &element)
{
    // Without blanks, an identifier or letters the element expression can match such a text
    // only one way: start, then optionally an operator ("..", else "." or "^") and the end.
    qsizetype i = 0;
    Modifier startModifier;
    quint32 start;
    if (!readPlainPosition(descriptor, i, startModifier, start))
        return false;
    Type type = SinglePosition;
    Modifier endModifier = startModifier;
    quint32 end = start;
    if (i < descriptor.size()) {
        if (descriptor[i] == u'^') {
            type = BetweenPositions;
            ++i;
        } else if (descriptor[i] == u'.') {
            // The second dot is looked for before moving on, as it changes the type: "3.8" is a
            // WithinSpan, "3..8" a Range.
            const bool twoDots = i + 1 < descriptor.size() && descriptor[i + 1] == u'.';
            type = twoDots ? Range : WithinSpan;
            i += twoDots ? 2 : 1;
        } else {
            return false;
        }
        // The second number must use up the text. "5..>10" is read as 4 to 9 with PartialAfter at
        // the end, while "5..10 " with its blank is left to the expression.
        if (!readPlainPosition(descriptor, i, endModifier, end) || i != descriptor.size())
            return false;
    }
    element.m_type = type;
    element.m_start = start;
    element.m_end = end;
    element.m_startModifier = startModifier;
    element.m_endModifier = endModifier;
    return true;
}

bool QMSublocation::parseDescriptor(QStringView descriptor, QMSublocation &element)
{
    QStringList groups;
    if (!elementExpression().executeWithString(descriptor, &groups))
        return false;

    // A null group took no part in the match, which tells a missing identifier, literal or
    // operator from one that was found.
    const QString &sequence = groups.at(SequenceGroup);
    element.setOutside(groups.at(ExtidGroup),
                       sequence.isNull() ? QByteArray() : platform::Latin1::encode(sequence));
    if (!sequence.isNull())
        return true;
    const std::optional<quint32> start = positionOf(groups.at(StartGroup));
    if (!start)
        return false;
    element.m_start = *start;
    element.m_startModifier = modifierOf(groups.at(StartmodGroup));

    const QString &op = groups.at(OperatorGroup);
    if (op.isNull()) {
        element.m_type = SinglePosition;
        element.m_end = element.m_start;
        element.m_endModifier = element.m_startModifier;
        return true;
    }
    element.m_type = op == u".." ? Range : op == u"." ? WithinSpan : BetweenPositions;
    const std::optional<quint32> end = positionOf(groups.at(EndGroup));
    if (!end)
        return false;
    element.m_end = *end;
    element.m_endModifier = modifierOf(groups.at(EndmodGroup));
    return true;
}

void QMSublocation::generateDescriptor()
{
    QString text;
    if (isLiteral()) {
        text = u'"' + platform::Latin1::decode(replacementResidues()) + u'"';
    } else {
        switch (m_type) {
        case SinglePosition:
            text = modifierText(startModifier()) + oneBased(m_start);
            break;
        case BetweenPositions:
            text = oneBased(m_start) + u'^' + oneBased(m_end);
            break;
        case WithinSpan:
            text = oneBased(m_start) + u'.' + oneBased(m_end);
            break;
        case Range:
            // Start 11 and end 19 with PartialBefore at the start give "<12..20"; the identifier
            // "ext" makes it "ext:<12..20" below.
            text = modifierText(startModifier()) + oneBased(m_start) + QStringLiteral("..") +
                   modifierText(endModifier()) + oneBased(m_end);
            break;
        }
    }
    m_text = isExternal() ? externalIdentifier() + u':' + text : text;
    m_from = 0;
    m_length = quint32(m_text.size());
}

QString QMSublocation::externalIdentifier() const
{
    return m_outside ? m_outside->externalIdentifier : QString();
}

QByteArray QMSublocation::replacementResidues() const
{
    return m_outside ? m_outside->replacementResidues : QByteArray();
}

QString QMSublocation::descriptor() const
{
    return m_from == 0 && m_length == quint32(m_text.size()) ? m_text : descriptorView().toString();
}

QString QMSublocation::completeLocationDescriptor() const
{
    return m_strand == ComplementaryStrand ? QStringLiteral("complement(%1)").arg(descriptorView())
                                           : descriptor();
}

quint32 QMSublocation::length() const
{
    // The smaller end is subtracted from the larger, since the ends may come reversed and unsigned
    // subtraction would wrap: 4 to 9 and 9 to 4 both span 5 and have length 6.
    const quint64 span = m_end >= m_start ? m_end - m_start : m_start - m_end;
    // A span over all 32-bit positions counts 2^32, one more than fits, and is capped.
    return quint32(std::min<quint64>(span + 1, std::numeric_limits<quint32>::max()));
}

quint32 QMSublocation::middleIndex() const
{
    return quint32((quint64(m_start) + m_end) / 2);
}

QMRange QMSublocation::range() const
{
    const quint32 first = std::min(m_start, m_end);
    // Keeps the range's end within 32 bits.
    return {first, std::min(length(), std::numeric_limits<quint32>::max() - first)};
}

QByteArray QMSublocation::residuesInSequence(const QMSequence *sequence) const
{
    if (isLiteral())
        return replacementResidues();
    if (!sequence)
        return QByteArray();
    // Clips to the sequence: the range {5, 10} in 8 residues leaves {5, 3}. The strand plays no
    // part, so a complementary element's residues come as the sequence holds them.
    const QMRange within = range().intersection({0, sequence->length()});
    return within.length > 0 ? sequence->dataWithCharactersInRange(within) : QByteArray();
}

QMSequencePtr QMSublocation::extractFromSequence(const QMSequence *sequence) const
{
    // A literal brings its own residues and needs no sequence. An element that lies outside a
    // given sequence still yields a record, not null.
    if (!isLiteral() && !sequence)
        return nullptr;
    auto extracted = std::make_shared<QMSequence>();
    extracted->insertData(residuesInSequence(sequence), 0);
    return extracted;
}

int QMSublocation::compare(const QMSublocation &other) const
{
    const quint32 middle = middleIndex();
    const quint32 otherMiddle = other.middleIndex();
    // Elements are ordered by their middle, then by text: "4..8" and "6" both have the middle 5,
    // so the text decides and puts "4..8" first. Only the sign of the result has meaning.
    if (middle != otherMiddle)
        return middle < otherMiddle ? -1 : 1;
    return descriptorView().compare(other.descriptorView());
}

bool QMSublocation::isEqualToSublocation(const QMSublocation &other) const
{
    // The text decides, so "5" and " 5" differ though their positions agree, and the strand is not
    // compared. hash() reads the same text and has to stay in step.
    return descriptorView() == other.descriptorView();
}

size_t QMSublocation::hash() const
{
    return qHash(descriptorView());
}

QString QMSublocation::description() const
{
    return QStringLiteral("<QMSublocation: 0x%1>:%2")
        .arg(quintptr(this), 0, 16)
        .arg(descriptorView());
}
