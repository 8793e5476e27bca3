#pragma once

#include "model/QMMoleculeType.h"
#include "model/QMSequence.h"
#include "model/QMSequenceArrayChange.h"
#include "platform/NotificationCenter.h"
#include "platform/QMRange.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

class QMSequenceArray;
using QMSequenceArrayPtr = std::shared_ptr<QMSequenceArray>;

// Posted around every change of an array, with the array as object; will and did of one
// change carry equal QMSequenceArrayChange records, whose user info is none when the whole
// array changed.
inline const QString QMSequenceArrayWillChange = QStringLiteral("QMSequenceArrayWillChange");
inline const QString QMSequenceArrayDidChange = QStringLiteral("QMSequenceArrayDidChange");
// An ordered list of sequence records: the model of multi-sequence and alignment documents
// and the value analyses take and return. Every change goes through the few primitives
// below, which bracket it with QMSequenceArrayWillChange and QMSequenceArrayDidChange so
// that the alignment editor can build undo from them; members' own changes are relayed as
// QMSequenceArrayChangeTypeMofidy. A record may stand in several arrays and twice in one;
// it is observed once, and its index is that of its first occurrence. Main thread only.
//
// Arrays are identities (observers hold their address): copy() makes a new one.
class QMSequenceArray : private QMSequence::Container
{
public:
    // Told before (isPrior) and after each change of the key "moleculeType".
    using KeyObserver = std::function<void(const QString &key, bool isPrior)>;

    QMSequenceArray();
    explicit QMSequenceArray(const QList<QMSequencePtr> &sequences, bool copyItems = false);
    ~QMSequenceArray();
    QMSequenceArray(const QMSequenceArray &) = delete;
    QMSequenceArray &operator=(const QMSequenceArray &) = delete;

    static QMSequenceArrayPtr array();
    static QMSequenceArrayPtr arrayWithArray(const QList<QMSequencePtr> &sequences,
                                             bool copyItems = false);
    static QMSequenceArrayPtr arrayWithObject(const QMSequencePtr &sequence);
    // None when the data does not parse in the format. A new array and its new records post
    // nothing while they are read: nobody can observe them yet.
    static QMSequenceArrayPtr arrayWithData(const QByteArray &data, const QString &format);
    // As arrayWithData, but FASTA, EMBL and Swiss-Prot records take their residues from the
    // data's own block (QMSequence::withFastaEntryInPlace, withFlatFileEntryInPlace), so that
    // a file's bytes are not held twice, and the records of each thread come from one slab:
    // the data is then left empty. Data that does not parse is left as it was.
    static QMSequenceArrayPtr arrayTakingData(QByteArray &data, const QString &format);
    // The members (copied or shared) and the molecule-type cache of another array.
    static QMSequenceArrayPtr withSequenceArray(const QMSequenceArray &array, bool copyContent);
    QMSequenceArrayPtr copy() const { return withSequenceArray(*this, true); }

    // Takes over the other array's members and molecule type as one complete change.
    void takeIvarsFrom(const QMSequenceArray &array);

    // The list. Indexes must lie within it; null records are ignored.
    quint32 count() const { return quint32(m_sequences.size()); }
    bool isEmpty() const { return m_sequences.isEmpty(); }
    QMSequencePtr objectAtIndex(quint32 index) const { return m_sequences.at(index); }
    QList<QMSequencePtr> sequences() const { return m_sequences; }
    QList<QMSequencePtr>::const_iterator begin() const { return m_sequences.cbegin(); }
    QList<QMSequencePtr>::const_iterator end() const { return m_sequences.cend(); }
    // The first index holding this very record; QMNotFound when none does.
    quint32 indexOfObjectIdenticalTo(const QMSequence *sequence) const;
    void addObject(const QMSequencePtr &sequence);
    void insertObject(const QMSequencePtr &sequence, quint32 atIndex);
    void replaceObjectAtIndex(quint32 index, const QMSequencePtr &withObject);
    void removeObjectAtIndex(quint32 index);
    void removeLastObject();
    // One removal at a time from the end, each with its notifications.
    void removeAllObjects();
    void addObjectsFromArray(const QList<QMSequencePtr> &sequences);

    // "moleculeType" is the combined type (an invalid value for none); any other key gives
    // the list of the members' values for that property key.
    QVariant valueForKey(const QString &key) const;
    void setValueForKey(const QVariant &value, const QString &key);
    // Only "moleculeType" is reported.
    [[nodiscard]] platform::ObserverToken observeKey(const void *observer, const QString &key,
                                                     KeyObserver handler) const;

    // Edited-object operations, as on QMSequence.
    bool parseData(const QByteArray &data, const QString &format);
    // Every member in order; false at the first that fails, earlier members staying written.
    bool writeTo(QIODevice *target, const QString &format) const;
    bool wouldGetLossyOutputWithFormat(const QString &format) const;
    // The members' types combined; none for an empty array.
    std::optional<QMMoleculeType> moleculeType() const;
    // Gives every member the type; relayed as member changes inside one molecule-type change.
    void setMoleculeType(const QMMoleculeType &moleculeType);

    // Several entries, each ended by a "//" line; text after the last one is ignored.
    bool parseEBIData(const QByteArray &data);
    // Entries beginning with ">" at the start of the data or of a line.
    bool parseFastaData(const QByteArray &data);
    // One member holding the data unchanged.
    bool parseRawData(const QByteArray &data);

    // 0 for an empty array.
    quint32 shortestLength() const;
    quint32 longestLength() const;
    // One byte per column of the range clipped to longestLength(): the residue that more than
    // half of all members hold there, 0 where none does.
    QByteArray consensusSequenceInRange(QMRange range) const;
    bool allSequencesEqualAtPosition(quint32 position) const;
    quint32 numSequencesEqualAtPosition(quint32 position) const;
    // numSequencesEqualAtPosition of every column of the range clipped to longestLength(),
    // reading each member's residues in order rather than a column at a time.
    QList<quint32> numSequencesEqualInRange(QMRange range) const;
    bool gapInSequencesAtPosition(quint32 position) const;
    // Blocks of the given width: a line per member, a match line when there are exactly two
    // members, an empty line after each block. Empty for width 0.
    QString alignmentStringOfWidth(quint32 width) const;

private:
    // The multi-entry readers: every entry of the data in the format read as a new record,
    // in order (large texts by a few threads); none when an entry fails, for unknown formats
    // and, for flat files, when there is no entry.
    static std::optional<QList<QMSequencePtr>> readEntries(const QByteArray &data,
                                                           const QString &format);
    // A new array of records made in place from the entries of the data's runs between the
    // bounds, one thread a run: forEachEntry(run, begin, end, make) calls make(makeRecord)
    // for each entry of the run in order, which answers where the entry ends, and
    // makeRecord(residues, slab, stop) makes its record (QMSequence::withFastaEntryInPlace
    // and its like) and sets stop there. The data is left empty.
    template <typename ForEachEntry>
    static QMSequenceArrayPtr arrayTakingEntries(QByteArray &data,
                                                 const std::vector<qsizetype> &bounds,
                                                 ForEachEntry forEachEntry);
    // Members one by one with their notifications, none left when an entry fails.
    bool parseEntries(const QByteArray &data, const QString &format);
    // The members of a new array nobody observes yet.
    void adoptUnobserved(QList<QMSequencePtr> &&sequences);
    void startObserving(const QMSequencePtr &sequence);
    void stopObserving(const QMSequencePtr &sequence);
    void stopObservingAll();
    void sequenceWillChange(const QMSequence &sequence, const QMSequenceChangePtr &change) override;
    void sequenceDidChange(const QMSequence &sequence, const QMSequenceChangePtr &change) override;
    bool isMoleculeTypeChange(const QMSequenceChange &change) const;
    // numSequencesEqualInRange's largest counts of the columns from up to to, into most.
    void countEqualResidues(quint64 from, quint64 to, quint32 *most, quint64 blockColumns) const;

    // Around a member's insertion, removal or replacement; the will and the did notification
    // carry the same record.
    void willChangeMember(const QMSequenceArrayChangePtr &change);
    void didChangeMember(const QMSequenceArrayChangePtr &change);
    void willChangeMoleculeType();
    void didChangeMoleculeType();
    void willChangeCompletely();
    void didChangeCompletely();
    void post(const QString &name, const QMSequenceArrayChangePtr &change) const;
    void changeValueForMoleculeType(bool isPrior) const;

    mutable QMMoleculeType m_moleculeType;
    mutable bool m_moleculeTypeInvalidated = true;
    bool m_ignoreSequenceMoleculeTypeChanges = false;
    QList<QMSequencePtr> m_sequences;
};
