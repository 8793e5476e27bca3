#pragma once

#include "platform/QMRange.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QMSequence;
class QMSlab;
using QMSequencePtr = std::shared_ptr<QMSequence>;
class QMSublocation;
using QMSublocationPtr = std::shared_ptr<const QMSublocation>;

// One element of a feature location: a position, a site between two positions,
// one position within a span, a range, or literal bases, on one strand and
// possibly on another entry. Positions are 0-based here and 1-based in the text.
// An immutable value, shared by pointer.
class QMSublocation
{
public:
    enum Type : qint32
    {
        SinglePosition = 0,   // n
        BetweenPositions = 1, // n^m
        WithinSpan = 2,       // n.m
        Range = 3,            // n..m
    };
    enum Modifier : qint32
    {
        NoModifier = 0,
        PartialBefore = 1, // "<"
        PartialAfter = 2,  // ">"
    };
    // Strand values; BothStrands only selects in queries.
    enum Strand : qint32
    {
        DirectStrand = -1,
        BothStrands = 0,
        ComplementaryStrand = 1,
    };

    QMSublocation() = default;
    // An element from its parts; its text is generated from them. For a single
    // position the end and its modifier follow the start.
    QMSublocation(Type type, qint32 strand, quint32 start, quint32 end,
                  Modifier startModifier = NoModifier, Modifier endModifier = NoModifier,
                  const QString &externalIdentifier = QString());

    // Null for an empty range.
    static QMSublocationPtr sublocationWithRange(QMRange range, qint32 strand);
    // Null when the text is not one element of the location grammar.
    static QMSublocationPtr sublocationWithDescriptor(const QString &descriptor, qint32 strand);
    // The same, always through the element expression: the shortcut that
    // sublocationWithDescriptor takes for plain positions must agree with it.
    static QMSublocationPtr sublocationWithDescriptorByExpression(const QString &descriptor,
                                                                  qint32 strand);

    Type type() const { return Type(m_type); }
    qint32 strand() const { return m_strand; }
    quint32 start() const { return m_start; }
    quint32 end() const { return m_end; }
    Modifier startModifier() const { return Modifier(m_startModifier); }
    Modifier endModifier() const { return Modifier(m_endModifier); }
    bool isExternal() const { return m_outside && !m_outside->externalIdentifier.isNull(); }
    // Null for the own sequence.
    QString externalIdentifier() const;
    // Literal bases given in place of positions; they lie on no sequence.
    bool isLiteral() const { return m_outside && !m_outside->replacementResidues.isNull(); }
    QByteArray replacementResidues() const;
    QString descriptor() const;
    // The descriptor, inside "complement(...)" on the complementary strand.
    QString completeLocationDescriptor() const;

    quint32 length() const;
    quint32 middleIndex() const;
    // The residues between the two positions, whichever is written first.
    QMRange range() const;

    // The literal bases, or the residues of range() that the sequence holds
    // (empty without a sequence).
    QByteArray residuesInSequence(const QMSequence *sequence) const;
    // A new record of residuesInSequence(); null for positions without a sequence.
    QMSequencePtr extractFromSequence(const QMSequence *sequence) const;

    // Negative, zero or positive: by middle index, ties by descriptor text.
    int compare(const QMSublocation &other) const;
    bool isEqualToSublocation(const QMSublocation &other) const;
    friend bool operator==(const QMSublocation &a, const QMSublocation &b)
    {
        return a.isEqualToSublocation(b);
    }
    size_t hash() const;
    QString description() const;

private:
    friend class QMLocation;

    // What few elements have, kept apart so that the common element stays small.
    struct Outside
    {
        QString externalIdentifier;
        QByteArray replacementResidues;
    };

    // The element whose text is the given part of a location's text, sharing that text; in
    // the slab when there is one.
    static QMSublocationPtr parsedSublocation(const QString &text, qsizetype from, qsizetype length,
                                              qint32 strand, bool plainShortcut,
                                              QMSlab *slab = nullptr);
    // Fills the element's fields from the text; false when it is no element.
    static bool parseDescriptor(QStringView descriptor, QMSublocation &element);
    // The same for texts of plain positions only, such as "<1..>888"; false for any other.
    static bool parsePlainPositions(QStringView descriptor, QMSublocation &element);
    void setOutside(const QString &externalIdentifier, const QByteArray &replacementResidues);
    void generateDescriptor();
    QStringView descriptorView() const { return QStringView(m_text).sliced(m_from, m_length); }

    qint32 m_strand = 0;
    quint32 m_start = 0;
    quint32 m_end = 0;
    // The descriptor is m_length characters of m_text from m_from on.
    quint32 m_from = 0;
    quint32 m_length = 0;
    qint8 m_type = SinglePosition;
    qint8 m_startModifier = NoModifier;
    qint8 m_endModifier = NoModifier;
    std::shared_ptr<const Outside> m_outside;
    QString m_text;
};
