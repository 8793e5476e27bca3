#pragma once

#include "model/QMEBIFlatFile.h"
#include "model/QMFeature.h"
#include "model/QMMoleculeType.h"
#include "model/QMSequenceChange.h"
#include "model/QMSequenceFields.h"
#include "model/QMSlab.h"
#include "model/QMTextBlock.h"
#include "platform/CharacterSet.h"
#include "platform/DirectObservers.h"
#include "platform/IndexSet.h"
#include "platform/NotificationCenter.h"
#include "platform/QMRange.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QIODevice;

class QMSequence;
using QMSequencePtr = std::shared_ptr<QMSequence>;

// Posted around every change of a record, with the record as object. Will and did of one
// change carry equal QMSequenceChange records; their user info is none when the whole record
// changed.
inline const QString QMSequenceWillChange = QStringLiteral("QMSequenceWillChange");
inline const QString QMSequenceDidChange = QStringLiteral("QMSequenceDidChange");

// One biological sequence: residues as bytes, the annotation fields of an EMBL or Swiss-Prot
// entry and a feature table. Every change is bracketed by QMSequenceWillChange and
// QMSequenceDidChange; editors build their undo entries from the will notification alone.
// Reads and writes "fasta" and "raw" itself. Main thread only.
//
// Records are identities (observers hold their address), so they are neither copied nor
// moved; withSequence() and copy() make new records.
class QMSequence : private QMFeature::Owner, private QMSequenceFields
{
public:
    // A holder of the record (an array listing it), told of each change with the change the
    // record's notifications carry, before the will notification goes out and after the did
    // notification.
    class Container
    {
    public:
        virtual void sequenceWillChange(const QMSequence &sequence,
                                        const QMSequenceChangePtr &change) = 0;
        virtual void sequenceDidChange(const QMSequence &sequence,
                                       const QMSequenceChangePtr &change) = 0;

    protected:
        ~Container() = default;
    };

    QMSequence();
    ~QMSequence();
    QMSequence(const QMSequence &) = delete;
    QMSequence &operator=(const QMSequence &) = delete;

    static const QStringList &supportedFormatIdentifiers();
    static bool canReadFormatWithIdentifier(const QString &identifier);
    static bool canWriteToFormatWithIdentifier(const QString &identifier);
    static QString recommendedFormatIdentifier();
    static QString recommendedNucleicFormatIdentifier();
    static QString recommendedProteinFormatIdentifier();

    // A new record parsed from data; none when parsing fails. Nobody can observe a record
    // before it is handed out, so reading it posts nothing.
    static QMSequencePtr withData(const QByteArray &data, const QString &format);
    // A new record of the FASTA entry at entry, a place in buffer before textEnd, read as
    // withData reads it but in place; entryEnd is left where the entry ends (at the next ">"
    // that begins a line, or at textEnd). Its residues, followed by a terminator, are moved
    // to residuesStart, the entry's start or a place before it in the same buffer, which is
    // then left just after them (so that the residues of consecutive entries are packed).
    // The record shares buffer's block for them: the records of one file cost no residue
    // allocations and the file's bytes are not held twice. The bytes from residuesStart to
    // entryEnd are rewritten, so the caller must hold the buffer alone, share none of those
    // bytes and not use the entry afterwards. The record is made in the slab and takes over
    // one reference to the block that the caller adds for it (addBlockReferences), so that
    // threads making the records of one file need not count on the same counter one by one.
    // None when the entry is no FASTA entry.
    static QMSequencePtr withFastaEntryInPlace(QByteArray &buffer, char *entry, char *textEnd,
                                               char *&entryEnd, char *&residuesStart,
                                               QMTextBlock &texts, QMSlab &slab);
    // The same for the EMBL or Swiss-Prot entry from entry to entryEnd; none, rewriting
    // nothing, when it has fewer than 6 bytes.
    static QMSequencePtr withFlatFileEntryInPlace(QByteArray &buffer, char *entry, char *entryEnd,
                                                  char *&residuesStart, QMSlab &slab);
    // Adds the references to the buffer's block that count records made in place hold.
    static void addBlockReferences(QByteArray &buffer, int count);
    // A new record with copies of the fields and of the features. With copyData false the
    // residues are shared until either record edits them (implicit sharing), so no record
    // sees the other's edits.
    static QMSequencePtr withSequence(const QMSequence &sequence, bool copyData);
    QMSequencePtr copy() const { return withSequence(*this, true); }

    // Back to the values of a new record, keeping the residue buffer's capacity for a
    // following parse; posts nothing itself.
    void clear();
    // Takes over the other record's fields as one complete change.
    void takeIvarsFrom(const QMSequence &sequence);

    bool isUppercase() const { return m_isUppercase; }

    // Getters never give a null text, so that what they give can always be set back.
    // Setters ignore a null text and a value equal to the current one.
    QString name() const { return text(m_name); }
    void setName(const QString &name);
    QString dataClass() const { return text(m_dataClass); }
    void setDataClass(const QString &dataClass);
    QMMoleculeType moleculeType() const { return m_moleculeType; }
    void setMoleculeType(const QMMoleculeType &moleculeType);
    QString database() const { return text(m_database); }
    void setDatabase(const QString &database);
    QString accessionNumbers() const { return text(m_accessionNumbers); }
    void setAccessionNumbers(const QString &accessionNumbers);
    QString sequenceVersion() const { return text(m_sequenceVersion); }
    void setSequenceVersion(const QString &sequenceVersion);
    QStringList dates() const { return m_dates; }
    void setDates(const QStringList &dates);
    QString descriptiveInformation() const { return text(m_description); }
    void setDescriptiveInformation(const QString &descriptiveInformation);
    QString keywords() const { return text(m_keywords); }
    void setKeywords(const QString &keywords);
    QString organismSpecies() const { return text(m_organismSpecies); }
    void setOrganismSpecies(const QString &organismSpecies);
    QString organismClassification() const { return text(m_organismClassification); }
    void setOrganismClassification(const QString &organismClassification);
    QString organelle() const { return text(m_organelle); }
    void setOrganelle(const QString &organelle);
    QStringList comments() const { return m_comments; }
    void setComments(const QStringList &comments);

    // By the keys of QMSequenceProperty: texts as QString, lists as QStringList, the molecule
    // type as QMMoleculeType. An unknown key gives an invalid value; setting one, or an
    // invalid value, does nothing.
    QVariant valueForProperty(const QString &key) const;
    void setValueForProperty(const QVariant &value, const QString &key);

    // The feature table (key "features"). Indexes must lie within the list.
    QList<QMFeaturePtr> features() const { return decodedFeatures(); }
    quint32 countOfFeatures() const { return quint32(decodedFeatures().size()); }
    QMFeaturePtr objectInFeaturesAtIndex(quint32 index) const
    {
        return decodedFeatures().at(index);
    }
    void insertObjectInFeaturesAtIndex(const QMFeaturePtr &feature, quint32 index);
    void removeObjectFromFeaturesAtIndex(quint32 index);
    void relpaceObjectInFeaturesAtIndexWithObject(quint32 index, const QMFeaturePtr &feature);
    void setFeatures(const QList<QMFeaturePtr> &features);

    // Residues. Ranges and indexes must lie within the residues.
    quint32 length() const { return quint32(m_sequenceData.size()); }
    // The live residues, valid until the next residue change.
    const char *bytes() const { return m_sequenceData.constData(); }
    char characterAtIndex(quint32 index) const { return m_sequenceData.at(index); }
    void getCharactersInRange(QMRange range, char *toBuffer) const;
    QByteArray dataWithCharactersInRange(QMRange range) const;
    // Edits that may add residues guess the type while it is unknown and 10 residues exist.
    void replaceCharactersInRange(QMRange range, const char *withCharacters, quint32 length);
    void replaceCharactersInRange(QMRange range, const QByteArray &withData);
    void insertData(const QByteArray &data, quint32 atIndex);
    void insertCharacters(const char *characters, quint32 length, quint32 atIndex);
    void removeCharactersInRange(QMRange range);
    // A longer length appends gaps ("-").
    void setLength(quint32 length);
    // The residue letters editors accept for this type, in the record's letter case.
    const platform::CharacterSet &validCharacters() const;
    void guessType();
    // What guessType would set; none when it would leave the type as it is.
    std::optional<QMMoleculeType> guessedType() const;

    // Equal fields, features and residue bytes; the letter-case flag does not count.
    bool isEqualToSequence(const QMSequence &sequence) const;
    size_t hash() const;

    // Replaces the whole record by what the data holds, as one complete change; a failed
    // parse leaves it cleared.
    bool parseData(const QByteArray &data, const QString &format);
    // The target must be open for writing: a QBuffer is appended to, any other device is
    // written at its position. False when it is unsuitable, the format unknown or the
    // device takes less than all of the data.
    bool writeTo(QIODevice *target, const QString &format) const;
    // The first entry of a FASTA text.
    bool parseFastaData(const QByteArray &data);
    // The residues become the data unchanged.
    bool parsePlainTextData(const QByteArray &data);
    bool writeFastaDataTo(QIODevice *target) const;
    bool writeRawDataTo(QIODevice *target) const;
    // "embl" and "swissprot" (QMEBIFlatFile): the first entry of the data; false only for
    // fewer than 6 bytes.
    bool parseEBIData(const QByteArray &data);
    bool writeEBIDataTo(QIODevice *target) const;
    // Whether saving in the format loses annotation that "embl" keeps.
    bool wouldGetLossyOutputWithFormat(const QString &format) const;

    // Once for each time the container holds the record; it is told once all the same.
    void addContainer(Container *container) { m_containers.add(container); }
    void removeContainer(Container *container) { m_containers.remove(container); }

private:
    static QString text(const QString &field)
    {
        return field.isNull() ? QStringLiteral("") : field;
    }

    bool parseInFormat(const QByteArray &data, const QString &format);
    void takeEntry(QMEBIFlatFile::Entry &entry);
    // The residues from start to end in the buffer's block, with one reference the caller
    // adds; the terminator after them is written here.
    void takeResiduesInPlace(QByteArray &buffer, char *start, char *end);
    void takeCaseFromResidues();
    // The letter case and the guess of a parse, for a record nobody observes yet.
    void finishFreshRead();
    // Name, database and description of the header at begin, decoded into the block when
    // one is given; answers the header's end, or none when the text does not begin a FASTA
    // entry.
    const char *readFastaHeader(const char *begin, const char *end, QMTextBlock *texts = nullptr);

    void setText(QString &field, const QString &key, const QString &value);
    void setList(QStringList &field, const QString &key, const QStringList &value);
    // The field behind a property key; null when the key names no such field.
    static QString QMSequence::*textMember(const QString &key);
    static QStringList QMSequence::*listMember(const QString &key);
    void copyFieldsFrom(const QMSequence &sequence);
    // The flat-file writer reads the kept lines and whether the features are still as read.
    friend class QMEBIFlatFile;

    // The feature list, made first from a feature table read from a flat file.
    const QList<QMFeaturePtr> &decodedFeatures() const;
    void startObservingFeature(const QMFeaturePtr &feature);
    void stopObservingFeature(const QMFeaturePtr &feature);
    // Lists and observes the features, in place of none.
    void adoptFeatures(const QList<QMFeaturePtr> &features);
    // Stops observing the features and lets them go, made or not.
    void dropFeatures();
    void featureWillChange(const QMFeature &feature) override;
    void featureDidChange(const QMFeature &feature) override;
    platform::IndexSet indexesOfFeature(const QMFeature *feature) const;

    void willChangeInRange(QMRange range, quint32 newLength);
    void didChangeInRange(QMRange range, quint32 newLength);
    void willChangeProperties(const QStringList &keys);
    void didChangeProperties(const QStringList &keys);
    void willChangeProperty(const QString &key) { willChangeProperties({key}); }
    void didChangeProperty(const QString &key) { didChangeProperties({key}); }
    void willChangeFeaturesAtIndexes(const platform::IndexSet &indexes,
                                     QMSequenceFeatureChangeType changeType);
    void didChangeFeaturesAtIndexes(const platform::IndexSet &indexes,
                                    QMSequenceFeatureChangeType changeType);
    void willChangeFeatureAtIndex(quint32 index, QMSequenceFeatureChangeType changeType);
    void didChangeFeatureAtIndex(quint32 index, QMSequenceFeatureChangeType changeType);
    void willChangeCompletely();
    void didChangeCompletely();
    void postWillChange(const QMSequenceChangePtr &change);
    void postDidChange(const QMSequenceChangePtr &change);

    // Features and the lines of a flat-file entry, which most records of a large FASTA file
    // never have, are kept apart from the record so that it stays small; made when first set.
    struct Annotation
    {
        QList<QMFeaturePtr> features;
        // The entry's lines as read but for its residues (QMEBIFlatFile), so that what the
        // record has no field for is written back in its place; empty for a record not read
        // from one.
        QByteArray flatFileLines;
    };
    const QList<QMFeaturePtr> &featureList() const;
    QList<QMFeaturePtr> &featureListToChange() const;
    const QByteArray &flatFileLines() const;
    void setFlatFileLines(QByteArray lines);
    Annotation &annotation() const;

    bool m_isUppercase = true;
    // Features read from a flat file stay in the reader's compact form, the "FT" lines of
    // the flat-file lines, until they are first asked for; making them changes nothing a
    // caller can see, so const operations may.
    mutable bool m_featuresUndecoded = false;
    mutable std::unique_ptr<Annotation> m_annotation;
    QByteArray m_sequenceData;
    platform::DirectObservers<Container> m_containers;
};
