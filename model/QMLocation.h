#pragma once

#include "model/QMSublocation.h"
#include "platform/IndexSet.h"
#include "platform/QMRange.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QMLocation;
class QMSlab;
using QMLocationPtr = std::shared_ptr<const QMLocation>;

// Where a feature lies: elements in text order (nested functions flattened)
// and the function that combines them, converted to and from the location
// text of the feature table, such as complement(join(<1..120,300^301)).
// An immutable value, shared by pointer; locations compare by their text.
class QMLocation
{
public:
    struct ParseResult
    {
        // "join", "order", "group" or "one-of" as written; null for one element.
        QString combineType;
        QList<QMSublocationPtr> sublocations;
    };

    // No elements; the text is empty.
    QMLocation() = default;
    // The text is generated from the elements.
    QMLocation(const QList<QMSublocationPtr> &sublocations, const QString &combineType);

    // "join" of one range element per non-empty range (per run of indexes).
    static QMLocationPtr locationWithRange(QMRange range, qint32 strand);
    static QMLocationPtr locationWithRanges(const QList<QMRange> &ranges, qint32 strand);
    static QMLocationPtr locationWithIndexes(const platform::IndexSet &indexes, qint32 strand);
    // Null when the text does not follow the grammar; else it keeps the text as it stands.
    // With a slab the location and its elements are made in it.
    static QMLocationPtr locationWithDescriptor(const QString &descriptor, QMSlab *slab = nullptr);
    // A text kept as it stands although it does not follow the grammar, so that a feature
    // read from a file writes it back unchanged. It has no elements and marks no residues.
    static QMLocationPtr locationWithUnparsedDescriptor(const QString &descriptor,
                                                        QMSlab *slab = nullptr);
    static QMLocationPtr locationWithSublocations(const QList<QMSublocationPtr> &sublocations,
                                                  const QString &combineType);

    // Elements of the text on the given strand, complement() turning it over.
    static std::optional<ParseResult> parseDescriptor(const QString &descriptor, qint32 strand);
    // The same, always through the grammar's expressions: the shortcuts that parseDescriptor
    // takes for plain texts must agree with it.
    static std::optional<ParseResult> parseDescriptorByExpressions(const QString &descriptor,
                                                                   qint32 strand);
    // Several elements without a combine type are written as a "join".
    static QString generateDescriptorForSublocations(const QList<QMSublocationPtr> &sublocations,
                                                     const QString &combineType);

    QString descriptor() const { return m_descriptor; }
    QString combineType() const { return m_combineType; }
    QList<QMSublocationPtr> sublocations() const { return m_sublocations; }
    bool hasUnparsedDescriptor() const { return m_hasUnparsedDescriptor; }

    quint64 length() const;
    quint32 weightedMiddleIndex() const;

    // Queries on a strand (DirectStrand, ComplementaryStrand or BothStrands). With no
    // sequence they take the elements on the own sequence; with one, the external
    // elements whose identifier it matches, clipped to its residues. Literal elements
    // lie on no sequence and take no part.
    QList<QMRange> rangesInSequence(const QMSequence *sequence,
                                    qint32 strand = QMSublocation::BothStrands) const;
    platform::IndexSet indexesInSequence(const QMSequence *sequence,
                                         qint32 strand = QMSublocation::BothStrands) const;
    // QMNotFoundRange when no element takes part.
    QMRange spanInSequence(const QMSequence *sequence,
                           qint32 strand = QMSublocation::BothStrands) const;
    // The sequence's accession numbers or name contain the identifier, in any letter case.
    static bool sequenceMatchesIdentifier(const QMSequence &sequence, const QString &identifier);

    // A new record of every element's residues in order: literal bases, external
    // elements from the first listed sequence they match, the others from the main
    // sequence. Complementary elements are taken as they stand.
    QMSequencePtr extractFromSequences(const QList<QMSequencePtr> &sequences,
                                       const QMSequence *mainSequence) const;

    // Negative, zero or positive: by weighted middle index, ties by descriptor text.
    int compare(const QMLocation &other) const;
    bool isEqualToLocation(const QMLocation &other) const;
    friend bool operator==(const QMLocation &a, const QMLocation &b)
    {
        return a.isEqualToLocation(b);
    }
    size_t hash() const;
    QString description() const;

private:
    class Parser;

    QString m_descriptor = QStringLiteral("");
    QString m_combineType;
    QList<QMSublocationPtr> m_sublocations;
    bool m_hasUnparsedDescriptor = false;
};
