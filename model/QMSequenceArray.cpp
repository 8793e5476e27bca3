/*
 * Keeps an ordered list of sequence records, reads them from FASTA, flat-file or raw text, and
 * answers questions about them column by column. Reading parses each entry into a record of its
 * own or, in arrayTakingData, rewrites the caller's buffer so that the records share it; large
 * multi-entry texts are cut into runs at entry borders and read in parallel. The array registers
 * as container of its members, so a member's change comes back and is posted as a change of the
 * array. The combined molecule type is cached and recomputed on demand once a change has marked it
 * invalid.
 */
#include "model/QMSequenceArray.h"

#include "platform/Latin1.h"
#include "platform/ParallelWork.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using platform::NotificationCenter;
using ChangeType = QMSequenceArrayChange::ChangeType;

namespace {

const QString kEmbl = QStringLiteral("embl");
const QString kSwissprot = QStringLiteral("swissprot");
const QString kFasta = QStringLiteral("fasta");
const QString kRaw = QStringLiteral("raw");
const QString kMoleculeTypeKey = QStringLiteral("moleculeType");
// Key-value observation of "moleculeType", the one observable key.
const QString kWillChangeValue = QStringLiteral("QMSequenceArrayWillChangeValueForKey");
const QString kDidChangeValue = QStringLiteral("QMSequenceArrayDidChangeValueForKey");

// Residue codes counted by the consensus and the column tests; from 127 up none counts.
constexpr int kCountedCodes = 127;

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// The cast matters because a plain char may be signed: byte 200 would then be negative, pass the
// test and index outside a table of counts.
bool isCounted(char c)
{
    return quint8(c) < kCountedCodes && c != '-' && c != ' ';
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The position of the next "//" at the start of a line, at or after the given one; -1 when
// there is none. Slashes are rare outside qualifier lines, so stopping at each is cheap.
qsizetype nextEntryEnd(const QByteArray &data, qsizetype from)
{
    const char *bytes = data.constData();
    const qsizetype size = data.size();
    for (qsizetype at = from; at + 1 < size; ++at) {
        // The search leaves out the last byte, so bytes[at + 1] can be read for whatever it finds.
        // In "ID a\n//\n" it stops at offset 5, after a line break and before the second slash.
        const void *slash = std::memchr(bytes + at, '/', size_t(size - at - 1));
        if (!slash)
            return -1;
        at = static_cast<const char *>(slash) - bytes;
        if (bytes[at + 1] == '/' && at > 0 && isLineBreak(bytes[at - 1]))
            return at;
    }
    return -1;
}

// Calls read with the start and end of every FASTA entry: one begins at the start of the
// text and at every ">" that follows a CR or LF. Stops at the first entry read refuses.
template <typename Char, typename Read> bool forEachFastaEntry(Char *begin, Char *end, Read read)
{
    // The first entry starts at offset 0 whatever byte stands there, so leading text without ">"
    // is handed to read to judge. ">a\nAC\n>b\nGG" gives the entries 0 to 6 and 6 to 11; a ">"
    // inside a header line follows no line break and splits nothing.
    for (Char *start = begin; start < end;) {
        Char *next = start + 1;
        while ((next = static_cast<Char *>(std::memchr(next, '>', size_t(end - next)))) &&
               !isLineBreak(next[-1]))
            ++next;
        Char *entryEnd = next ? next : end;
        if (!read(start, entryEnd))
            return false;
        start = entryEnd;
    }
    return true;
}

// Where the first FASTA entry at or after the given place begins; size when none does.
qsizetype fastaEntryAfter(const char *bytes, qsizetype size, qsizetype at)
{
    for (; at < size; ++at) {
        const void *found = std::memchr(bytes + at, '>', size_t(size - at));
        if (!found)
            return size;
        at = static_cast<const char *>(found) - bytes;
        // The byte before the find is checked even when it lies before the asked place, so a place
        // that falls exactly on an entry's ">" is answered with itself.
        if (at > 0 && isLineBreak(bytes[at - 1]))
            return at;
    }
    return size;
}

// The pages between a run's packed residues and its end hold nothing anyone reads any
// more: the kernel takes them back (they would read as zeros if touched again), so that
// the headers and line breaks of a file do not stay resident with its residues.
constexpr qsizetype kReleaseStep = qsizetype(256) << 10;

void releaseUnusedPages(char *begin, char *end)
{
    // Rounding begin up and end down spares pages that also hold live residues or the next entry.
    // With pages of 4096 bytes and a span from address 5000 to 13000, first is 8192 and last
    // 12288, so one page goes. The masks need a page size that is a power of two.
    const quintptr page = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr first = (quintptr(begin) + page - 1) & ~(page - 1);
    const quintptr last = quintptr(end) & ~(page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
}

// A large text is read by a few threads, each a run of whole entries: the runs start where
// entries start, near equal parts of the text, and end where the next run starts (or at the
// text's end). boundaryAfter answers where the first entry at or after a place starts.
constexpr qsizetype kSmallestRun = qsizetype(8) << 20;

template <typename Boundary>
std::vector<qsizetype> runBounds(qsizetype size, Boundary boundaryAfter)
{
    // Texts under 16 MiB stay one run. With 20 MiB and at least two useful threads there are two
    // runs, and the cut between them is sought from 10 MiB on.
    const qsizetype runs =
        std::clamp<qsizetype>(size / kSmallestRun, 1, platform::usefulThreadCount());
    std::vector<qsizetype> bounds{0};
    for (qsizetype i = 1; i < runs; ++i) {
        const qsizetype bound = boundaryAfter(size / runs * i);
        // One long entry can span several places and give the same cut again, and a place inside
        // the last entry gives size. Dropping both keeps the bounds of a non-empty text strictly
        // increasing, so there may be fewer runs than planned but no empty one.
        if (bound > bounds.back() && bound < size)
            bounds.push_back(bound);
    }
    bounds.push_back(size);
    return bounds;
}

// The records of all runs in order. Each run's list goes as soon as it is copied, so that at
// most one is held twice.
QList<QMSequencePtr> joined(std::vector<QList<QMSequencePtr>> &parts)
{
    qsizetype total = 0;
    for (const QList<QMSequencePtr> &part : parts)
        total += part.size();
    // Needs at least one part, which runBounds ensures by giving at least two bounds. The first
    // list is taken over, so a single run costs no copying.
    QList<QMSequencePtr> records = std::move(parts.front());
    records.reserve(total);
    for (size_t i = 1; i < parts.size(); ++i)
        records.append(std::exchange(parts[i], {}));
    return records;
}

// The records of all runs in order; none when a run fails. readRun(begin, end, records)
// appends the records of the entries from begin to end and answers false when one fails.
// Each run makes records nobody observes yet and that post nothing, so the threads share
// nothing they write.
template <typename ReadRun>
std::optional<QList<QMSequencePtr>> readRuns(const std::vector<qsizetype> &bounds, ReadRun readRun)
{
    const qsizetype runs = qsizetype(bounds.size()) - 1;
    std::vector<QList<QMSequencePtr>> parts(static_cast<size_t>(runs));
    // Chars rather than bools, because a vector of bool packs its elements into shared bytes and
    // threads writing neighbouring flags would race. Both vectors have their full size before the
    // threads start, so the slots do not move.
    std::vector<char> read(static_cast<size_t>(runs), 0);
    platform::runInParallel(runs, [&](qsizetype i) {
        read[size_t(i)] = readRun(bounds[size_t(i)], bounds[size_t(i) + 1], parts[size_t(i)]);
    });
    // One failed run discards the records of the others too, so the caller gets the whole text or
    // nothing.
    if (std::find(read.cbegin(), read.cend(), 0) != read.cend())
        return std::nullopt;
    return joined(parts);
}

} // namespace

QMSequenceArray::QMSequenceArray() = default;

// Null entries are left out, so the array may be shorter than the list given. Without copyItems
// the members are the caller's own records, and edits made to them elsewhere are reported by this
// array too.
QMSequenceArray::QMSequenceArray(const QList<QMSequencePtr> &sequences, bool copyItems)
{
    m_sequences.reserve(sequences.size());
    for (const QMSequencePtr &sequence : sequences) {
        if (!sequence)
            continue;
        m_sequences.append(copyItems ? sequence->copy() : sequence);
        startObserving(m_sequences.last());
    }
}

QMSequenceArray::~QMSequenceArray()
{
    // Members may outlive the array.
    stopObservingAll();
}

QMSequenceArrayPtr QMSequenceArray::array()
{
    return std::make_shared<QMSequenceArray>();
}

QMSequenceArrayPtr QMSequenceArray::arrayWithArray(const QList<QMSequencePtr> &sequences,
                                                   bool copyItems)
{
    return std::make_shared<QMSequenceArray>(sequences, copyItems);
}

QMSequenceArrayPtr QMSequenceArray::arrayWithObject(const QMSequencePtr &sequence)
{
    return arrayWithArray({sequence});
}

QMSequenceArrayPtr QMSequenceArray::arrayWithData(const QByteArray &data, const QString &format)
{
    // The text is read before an array exists, so a failure gives null rather than a partly filled
    // array.
    std::optional<QList<QMSequencePtr>> records = readEntries(data, format);
    if (!records)
        return nullptr;
    QMSequenceArrayPtr array = QMSequenceArray::array();
    array->adoptUnobserved(std::move(*records));
    return array;
}

// On success data is left empty, because its block now carries the residues of the records. Texts
// that fail the tests go to arrayWithData, which parses without rewriting, and data keeps its
// bytes. The tests must come before the first record is made, since a rewritten text could no
// longer be handed to the other reader.
QMSequenceArrayPtr QMSequenceArray::arrayTakingData(QByteArray &data, const QString &format)
{
    const qsizetype size = data.size();
    if (format == kFasta) {
        // Every entry begins with ">" and only a last one of that byte alone would fail, so
        // beyond this test none can fail once the bytes are being rewritten.
        if (size < 2 || data.at(0) != '>' ||
            (data.at(size - 1) == '>' && isLineBreak(data.at(size - 2))))
            return arrayWithData(data, format);
        // The non-const data() detaches a shared byte array here, on one thread, so the bytes that
        // the runs rewrite belong to this buffer alone.
        char *bytes = data.data();
        const std::vector<qsizetype> bounds =
            runBounds(size, [&](qsizetype at) { return fastaEntryAfter(bytes, size, at); });
        return arrayTakingEntries(
            data, bounds, [&](qsizetype, char *begin, char *end, auto &&make) {
                QMTextBlock texts;
                for (char *start = begin; start < end;)
                    start = make([&](char *&residues, QMSlab &slab, char *&stop) {
                        return QMSequence::withFastaEntryInPlace(data, start, end, stop, residues,
                                                                 texts, slab);
                    });
            });
    }
    if ((format != kEmbl && format != kSwissprot) || size < 6)
        return arrayWithData(data, format);
    // The entries are found first: an entry too short to read fails the whole text, which
    // must then be left as it was.
    const auto entryAfter = [&](qsizetype at) {
        const qsizetype end = nextEntryEnd(data, at);
        // The "//" belongs to the entry it closes, so the next one starts with the line break
        // behind it. In "ID a\n//\nID b\n//" the entries are 0 to 7 and 7 to 15.
        return end < 0 ? size : end + 2;
    };
    const std::vector<qsizetype> bounds = runBounds(size, entryAfter);
    std::vector<std::vector<qsizetype>> ends(bounds.size() - 1);
    std::vector<char> readable(ends.size(), 0);
    platform::runInParallel(qsizetype(ends.size()), [&](qsizetype i) {
        bool longEnough = true;
        // The ends are kept for the rewriting below, which then needs no second search. The search
        // can reach into the following run; an end past this run's bound is left to that run.
        for (qsizetype begin = bounds[size_t(i)], end;
             (end = nextEntryEnd(data, begin)) >= 0 && end + 2 <= bounds[size_t(i) + 1];
             begin = end + 2) {
            longEnough = longEnough && end + 2 - begin >= 6;
            ends[size_t(i)].push_back(end + 2);
        }
        readable[size_t(i)] = longEnough;
    });
    // A text without a closing "//" has no entries, and arrayWithData answers null for it.
    const bool someEntry =
        std::any_of(ends.cbegin(), ends.cend(), [](const auto &run) { return !run.empty(); });
    if (!someEntry || std::find(readable.cbegin(), readable.cend(), 0) != readable.cend())
        return arrayWithData(data, format);
    char *bytes = data.data();
    return arrayTakingEntries(data, bounds, [&](qsizetype i, char *begin, char *, auto &&make) {
        for (const qsizetype end : ends[size_t(i)])
            begin = make([&](char *&residues, QMSlab &slab, char *&stop) {
                // The end is already known here, so stop is set before the record is made. begin
                // moves on to the next entry once the call has used the old value.
                stop = bytes + end;
                return QMSequence::withFlatFileEntryInPlace(data, begin, stop, residues, slab);
            });
    });
}

// forEachEntry walks the entries of one run and calls back for each with a maker, which gets the
// place for the residues, the run's slab and the entry's stop. The callback lists the record and
// answers the stop. A maker must give a record, as the result is used without a test.
template <typename ForEachEntry>
QMSequenceArrayPtr QMSequenceArray::arrayTakingEntries(QByteArray &data,
                                                       const std::vector<qsizetype> &bounds,
                                                       ForEachEntry forEachEntry)
{
    char *bytes = data.data();
    QMSequenceArrayPtr array = QMSequenceArray::array();
    Container *container = array.get();
    std::vector<QList<QMSequencePtr>> parts(bounds.size() - 1);
    platform::runInParallel(qsizetype(parts.size()), [&](qsizetype i) {
        // Each run rewrites only its own entries, packing their residues from its start, and
        // touches only its own records: they are the array's members already, as nobody
        // observes the array yet.
        char *const begin = bytes + bounds[size_t(i)], *const end = bytes + bounds[size_t(i) + 1];
        QList<QMSequencePtr> &records = parts[size_t(i)];
        // Residues are packed from the run's first byte, so the place to write lies at or before
        // the entry being read, as the in-place readers require.
        char *residues = begin;
        QMSlab slab;
        qsizetype released = 0;
        forEachEntry(i, begin, end, [&](auto &&makeRecord) {
            char *stop;
            records.append(makeRecord(residues, slab, stop));
            // This takes the place of startObserving, which must not be called again for these
            // records: a second registration would need a second removal.
            records.last()->addContainer(container);
            // What lies between the packed residues and the next entry is spent; given back
            // as it grows, it is not resident when the run's last records are made.
            if (stop - residues >= released + kReleaseStep) {
                // Releasing in steps keeps system calls few. With the step of 262144 bytes, a span
                // that has grown to 300000 is released, and the next release waits until it
                // reaches 562144.
                releaseUnusedPages(residues, stop);
                released = stop - residues;
            }
            return stop;
        });
        releaseUnusedPages(residues, end);
        // The records use the block without having counted themselves, so their references are
        // added in one go. Until then data's own reference keeps the block alive, which is why
        // data is let go only after all runs are done.
        QMSequence::addBlockReferences(data, int(records.size()));
    });
    array->m_sequences = joined(parts);
    // From here on the block lives as long as some record uses it.
    data = QByteArray();
    return array;
}

QMSequenceArrayPtr QMSequenceArray::withSequenceArray(const QMSequenceArray &array,
                                                      bool copyContent)
{
    QMSequenceArrayPtr copy = arrayWithArray(array.m_sequences, copyContent);
    // The cached type and its mark go together, so that an outdated cache stays marked as such in
    // the copy.
    copy->m_moleculeType = array.m_moleculeType;
    copy->m_moleculeTypeInvalidated = array.m_moleculeTypeInvalidated;
    return copy;
}

void QMSequenceArray::takeIvarsFrom(const QMSequenceArray &array)
{
    // Stands before the test for self, so taking over itself still posts a complete change while
    // the list stays as it is.
    willChangeCompletely();
    if (&array != this) {
        stopObservingAll();
        m_sequences = array.m_sequences;
        m_moleculeType = array.m_moleculeType;
        // Replaces the mark that willChangeCompletely has set, so a type already combined in the
        // other array need not be combined again here.
        m_moleculeTypeInvalidated = array.m_moleculeTypeInvalidated;
        for (const QMSequencePtr &sequence : std::as_const(m_sequences))
            startObserving(sequence);
    }
    didChangeCompletely();
}

// The list

quint32 QMSequenceArray::indexOfObjectIdenticalTo(const QMSequence *sequence) const
{
    // Compares addresses, not contents, so an equal copy is not found. A record listed twice gives
    // its first place.
    const auto found =
        std::find_if(m_sequences.cbegin(), m_sequences.cend(),
                     [sequence](const auto &member) { return member.get() == sequence; });
    return found == m_sequences.cend() ? QMNotFound : quint32(found - m_sequences.cbegin());
}

void QMSequenceArray::addObject(const QMSequencePtr &sequence)
{
    if (!sequence)
        return;
    // The new member's index is the count before it is appended, so the change has to be made
    // first; will and did then carry the same object.
    const auto change = QMSequenceArrayChange::member(ChangeType::Insert, count());
    willChangeMember(change);
    m_sequences.append(sequence);
    startObserving(sequence);
    didChangeMember(change);
}

void QMSequenceArray::insertObject(const QMSequencePtr &sequence, quint32 atIndex)
{
    if (!sequence)
        return;
    const auto change = QMSequenceArrayChange::member(ChangeType::Insert, atIndex);
    willChangeMember(change);
    m_sequences.insert(atIndex, sequence);
    startObserving(sequence);
    didChangeMember(change);
}

void QMSequenceArray::replaceObjectAtIndex(quint32 index, const QMSequencePtr &withObject)
{
    if (!withObject)
        return;
    const auto change = QMSequenceArrayChange::member(ChangeType::Replace, index);
    willChangeMember(change);
    // Observe the new member before letting the old one go, in case they are the same.
    startObserving(withObject);
    stopObserving(m_sequences.at(index));
    m_sequences[index] = withObject;
    didChangeMember(change);
}

void QMSequenceArray::removeObjectAtIndex(quint32 index)
{
    const auto change = QMSequenceArrayChange::member(ChangeType::Remove, index);
    willChangeMember(change);
    // Must come before removeAt, which may drop the last reference to the record.
    stopObserving(m_sequences.at(index));
    m_sequences.removeAt(index);
    didChangeMember(change);
}

void QMSequenceArray::removeLastObject()
{
    // Needs at least one member: with none, count() - 1 is no valid index.
    removeObjectAtIndex(count() - 1);
}

void QMSequenceArray::removeAllObjects()
{
    // Going from the end leaves the indexes of the remaining members as they are. Each removal
    // posts its own Remove change, so observers can follow the list step by step.
    while (!m_sequences.isEmpty())
        removeLastObject();
}

void QMSequenceArray::addObjectsFromArray(const QList<QMSequencePtr> &sequences)
{
    for (const QMSequencePtr &sequence : sequences)
        addObject(sequence);
}

// Observation of the members

void QMSequenceArray::startObserving(const QMSequencePtr &sequence)
{
    sequence->addContainer(this);
}

void QMSequenceArray::stopObserving(const QMSequencePtr &sequence)
{
    sequence->removeContainer(this);
}

void QMSequenceArray::stopObservingAll()
{
    for (const QMSequencePtr &sequence : std::as_const(m_sequences))
        sequence->removeContainer(this);
}

bool QMSequenceArray::isMoleculeTypeChange(const QMSequenceChange &change) const
{
    // Set while setMoleculeType works through the members. It posts one type change for the whole
    // array, and without this test the members' changes would add further pairs.
    if (m_ignoreSequenceMoleculeTypeChanges)
        return false;
    // A complete change may have replaced the type without naming the property.
    return change.isComplete() || change.changesProperty(QMSequenceProperty::moleculeType);
}

void QMSequenceArray::sequenceWillChange(const QMSequence &sequence,
                                         const QMSequenceChangePtr &change)
{
    post(QMSequenceArrayWillChange,
         QMSequenceArrayChange::memberChanged(indexOfObjectIdenticalTo(&sequence), change));
    if (isMoleculeTypeChange(*change)) {
        willChangeMoleculeType();
        // Marked after the will posts. A handler that asks for moleculeType() during them may
        // combine the old types and clear the mark, so marking earlier could leave the old value
        // cached after the change.
        m_moleculeTypeInvalidated = true;
    }
}

void QMSequenceArray::sequenceDidChange(const QMSequence &sequence,
                                        const QMSequenceChangePtr &change)
{
    post(QMSequenceArrayDidChange,
         QMSequenceArrayChange::memberChanged(indexOfObjectIdenticalTo(&sequence), change));
    if (isMoleculeTypeChange(*change))
        didChangeMoleculeType();
}

// Notifications

void QMSequenceArray::post(const QString &name, const QMSequenceArrayChangePtr &change) const
{
    NotificationCenter::defaultCenter().post(name, this, change);
}

void QMSequenceArray::changeValueForMoleculeType(bool isPrior) const
{
    NotificationCenter::defaultCenter().post(isPrior ? kWillChangeValue : kDidChangeValue, this);
}

platform::ObserverToken QMSequenceArray::observeKey(const void *observer, const QString &key,
                                                    KeyObserver handler) const
{
    if (key != kMoleculeTypeKey)
        return {};
    auto &center = NotificationCenter::defaultCenter();
    // One token must end both registrations: the did-change one rides on the will-change
    // one's handler, which owns it.
    auto didToken = std::make_shared<platform::ObserverToken>(center.addObserver(
        observer, kDidChangeValue, this,
        [key, handler](const platform::Notification &) { handler(key, false); }));
    return center.addObserver(
        observer, kWillChangeValue, this,
        [key, handler, didToken](const platform::Notification &) { handler(key, true); });
}

void QMSequenceArray::willChangeMember(const QMSequenceArrayChangePtr &change)
{
    post(QMSequenceArrayWillChange, change);
    willChangeMoleculeType();
    // The mark follows the posts here for the same reason as in sequenceWillChange.
    m_moleculeTypeInvalidated = true;
}

void QMSequenceArray::didChangeMember(const QMSequenceArrayChangePtr &change)
{
    post(QMSequenceArrayDidChange, change);
    didChangeMoleculeType();
}

void QMSequenceArray::willChangeMoleculeType()
{
    // Will posts the notification first and the key value second, did the other way round, so the
    // key-value pair lies inside the notification pair.
    post(QMSequenceArrayWillChange, QMSequenceArrayChange::moleculeTypeChanged());
    changeValueForMoleculeType(true);
}

void QMSequenceArray::didChangeMoleculeType()
{
    changeValueForMoleculeType(false);
    post(QMSequenceArrayDidChange, QMSequenceArrayChange::moleculeTypeChanged());
}

void QMSequenceArray::willChangeCompletely()
{
    post(QMSequenceArrayWillChange, QMSequenceArrayChange::complete());
    changeValueForMoleculeType(true);
    m_moleculeTypeInvalidated = true;
}

void QMSequenceArray::didChangeCompletely()
{
    changeValueForMoleculeType(false);
    post(QMSequenceArrayDidChange, QMSequenceArrayChange::complete());
}

// Key-value access

QVariant QMSequenceArray::valueForKey(const QString &key) const
{
    if (key == kMoleculeTypeKey) {
        const std::optional<QMMoleculeType> type = moleculeType();
        return type ? QVariant::fromValue(*type) : QVariant();
    }
    // Other keys give a list with one value per member in list order, such as "a" and "b" for the
    // names of two records. A key the records do not know gives invalid entries.
    QVariantList values;
    values.reserve(m_sequences.size());
    for (const QMSequencePtr &sequence : m_sequences)
        values.append(sequence->valueForProperty(key));
    return values;
}

void QMSequenceArray::setValueForKey(const QVariant &value, const QString &key)
{
    if (key == kMoleculeTypeKey) {
        if (value.canConvert<QMMoleculeType>())
            setMoleculeType(value.value<QMMoleculeType>());
        return;
    }
    for (const QMSequencePtr &sequence : std::as_const(m_sequences))
        sequence->setValueForProperty(value, key);
}

// Edited-object operations

bool QMSequenceArray::parseData(const QByteArray &data, const QString &format)
{
    // The complete change encloses the member changes that the parse posts itself. An unknown
    // format still posts the pair, but leaves the list as it was and answers false.
    willChangeCompletely();
    bool parsed = false;
    if (format == kEmbl || format == kSwissprot)
        parsed = parseEBIData(data);
    else if (format == kFasta)
        parsed = parseFastaData(data);
    else if (format == kRaw)
        parsed = parseRawData(data);
    didChangeCompletely();
    return parsed;
}

bool QMSequenceArray::writeTo(QIODevice *target, const QString &format) const
{
    // The members are written one after another to the same target, stopping at the first that
    // fails; those before it have then been written. An empty array writes nothing and answers
    // true.
    return std::all_of(
        m_sequences.cbegin(), m_sequences.cend(),
        [&](const QMSequencePtr &sequence) { return sequence->writeTo(target, format); });
}

bool QMSequenceArray::wouldGetLossyOutputWithFormat(const QString &format) const
{
    return std::any_of(m_sequences.cbegin(), m_sequences.cend(),
                       [&](const QMSequencePtr &sequence) {
                           return sequence->wouldGetLossyOutputWithFormat(format);
                       });
}

std::optional<QMMoleculeType> QMSequenceArray::moleculeType() const
{
    if (m_sequences.isEmpty())
        return std::nullopt;
    // Combines from the first member to the last and keeps the result until a change marks it
    // invalid, so repeated questions cost no pass over the list.
    if (m_moleculeTypeInvalidated) {
        QMMoleculeType combined = m_sequences.first()->moleculeType();
        for (qsizetype i = 1; i < m_sequences.size(); ++i)
            combined = combined.combineMoleculeType(m_sequences.at(i)->moleculeType());
        m_moleculeType = combined;
        m_moleculeTypeInvalidated = false;
    }
    return m_moleculeType;
}

void QMSequenceArray::setMoleculeType(const QMMoleculeType &moleculeType)
{
    willChangeMoleculeType();
    // Stored even without members, but moleculeType() answers none until there is one, and adding
    // one marks this value for recomputing.
    m_moleculeType = moleculeType;
    m_ignoreSequenceMoleculeTypeChanges = true;
    for (const QMSequencePtr &sequence : std::as_const(m_sequences))
        sequence->setMoleculeType(moleculeType);
    m_ignoreSequenceMoleculeTypeChanges = false;
    // The members have just been given this type, so the stored value stands without combining.
    m_moleculeTypeInvalidated = false;
    didChangeMoleculeType();
}

// Reading several entries

bool QMSequenceArray::parseEBIData(const QByteArray &data)
{
    // Swiss-Prot text comes through here as well and is read under the "embl" identifier, as both
    // go through the same flat-file reader.
    return parseEntries(data, kEmbl);
}

bool QMSequenceArray::parseFastaData(const QByteArray &data)
{
    return parseEntries(data, kFasta);
}

bool QMSequenceArray::parseRawData(const QByteArray &data)
{
    return parseEntries(data, kRaw);
}

bool QMSequenceArray::parseEntries(const QByteArray &data, const QString &format)
{
    // The old members go before the text is read, so a text that fails leaves the array empty.
    removeAllObjects();
    const std::optional<QList<QMSequencePtr>> records = readEntries(data, format);
    if (!records)
        return false;
    // Reached once the whole text could be read. addObject posts an Insert pair for each record,
    // which adoptUnobserved does not.
    for (const QMSequencePtr &sequence : *records)
        addObject(sequence);
    return true;
}

void QMSequenceArray::adoptUnobserved(QList<QMSequencePtr> &&sequences)
{
    // Meant for a new array: former members would be dropped from the list while still having this
    // array registered as their container.
    m_sequences = std::move(sequences);
    for (const QMSequencePtr &sequence : std::as_const(m_sequences))
        startObserving(sequence);
}

std::optional<QList<QMSequencePtr>> QMSequenceArray::readEntries(const QByteArray &data,
                                                                 const QString &format)
{
    const char *bytes = data.constData();
    const qsizetype size = data.size();
    // Each entry is read in place: the records keep none of the data's bytes.
    const auto read = [&](const char *start, const char *end, QList<QMSequencePtr> &run) {
        QMSequencePtr sequence =
            QMSequence::withData(QByteArray::fromRawData(start, end - start), format);
        if (!sequence)
            return false;
        run.append(std::move(sequence));
        return true;
    };
    // Raw text has no marks between entries, so it becomes one record whatever its length.
    if (format == kRaw)
        return QList<QMSequencePtr>{QMSequence::withData(data, kRaw)};
    if (format == kFasta) {
        if (size < 2)
            return std::nullopt;
        return readRuns(
            runBounds(size, [&](qsizetype at) { return fastaEntryAfter(bytes, size, at); }),
            [&](qsizetype begin, qsizetype end, QList<QMSequencePtr> &run) {
                return forEachFastaEntry(
                    bytes + begin, bytes + end,
                    [&](const char *start, const char *stop) { return read(start, stop, run); });
            });
    }
    if ((format != kEmbl && format != kSwissprot) || size < 6)
        return std::nullopt;
    const auto entryAfter = [&](qsizetype at) {
        const qsizetype end = nextEntryEnd(data, at);
        return end < 0 ? size : end + 2;
    };
    std::optional<QList<QMSequencePtr>> records =
        readRuns(runBounds(size, entryAfter), [&](qsizetype begin, qsizetype runEnd,
                                                  QList<QMSequencePtr> &run) {
            // A run ends where an entry ends or at the end of the text, so an end beyond runEnd
            // belongs to the next run. Text after the last "//" is passed over without failing.
            for (qsizetype end; (end = nextEntryEnd(data, begin)) >= 0 && end + 2 <= runEnd;
                 begin = end + 2) {
                if (!read(bytes + begin, bytes + end + 2, run))
                    return false;
            }
            return true;
        });
    // At least one entry.
    if (records && records->isEmpty())
        return std::nullopt;
    return records;
}

// Queries

quint32 QMSequenceArray::shortestLength() const
{
    if (m_sequences.isEmpty())
        return 0;
    quint32 shortest = m_sequences.first()->length();
    for (const QMSequencePtr &sequence : m_sequences)
        shortest = std::min(shortest, sequence->length());
    return shortest;
}

quint32 QMSequenceArray::longestLength() const
{
    quint32 longest = 0;
    for (const QMSequencePtr &sequence : m_sequences)
        longest = std::max(longest, sequence->length());
    return longest;
}

QByteArray QMSequenceArray::consensusSequenceInRange(QMRange range) const
{
    const quint64 longest = longestLength();
    const quint64 start = std::min<quint64>(range.location, longest);
    // The sum is taken in 64 bits: location 4294967290 with length 10 would wrap to 4 in 32 bits.
    // Clipping to the longest member can make the answer shorter than the range asked for.
    const quint64 end = std::min<quint64>(quint64(range.location) + range.length, longest);
    QByteArray consensus(qsizetype(end - start), '\0');
    const qsizetype members = m_sequences.size();
    const std::optional<QMMoleculeType> type = moleculeType();
    const bool nucleic = type && type->isNucleicAcid();
    static constexpr char bases[] = "ACGTU";
    std::array<qsizetype, kCountedCodes> counts{};
    for (quint64 column = start; column < end; ++column) {
        counts.fill(0);
        for (const QMSequencePtr &sequence : m_sequences) {
            // A member that has ended gives no vote but still counts in members, so it works
            // against a majority.
            if (sequence->length() <= column)
                continue;
            const char c = sequence->bytes()[column];
            if (nucleic) {
                const char u = upper(c);
                // strchr also finds the terminator of bases, so a zero byte has to be ruled out
                // first.
                if (u && std::strchr(bases, u))
                    ++counts[quint8(u)];
            } else if (isCounted(c)) {
                // Outside nucleic acids the case is kept, so "a" and "A" are votes for different
                // codes.
                ++counts[quint8(c)];
            }
        }
        const auto best = std::max_element(counts.cbegin(), counts.cend());
        // More than half of the members must agree, so at most one code can qualify and ties do
        // not matter. Of five members with A, A, A, a gap and C, 6 > 5 gives "A"; of four with two
        // A, 4 > 4 fails and the column keeps its zero byte.
        if (2 * *best > members)
            consensus[qsizetype(column - start)] = char(best - counts.cbegin());
    }
    return consensus;
}

bool QMSequenceArray::allSequencesEqualAtPosition(quint32 position) const
{
    if (position >= longestLength())
        return false;
    const char first = m_sequences.first()->bytes()[position];
    // Testing one member for a gap is enough, since the others must match this residue.
    if (first == '-' || first == ' ')
        return false;
    // Case does not matter here, and a member that ends before the column makes the answer false.
    return std::all_of(m_sequences.cbegin(), m_sequences.cend(), [&](const QMSequencePtr &s) {
        return s->length() > position && upper(s->bytes()[position]) == upper(first);
    });
}

quint32 QMSequenceArray::numSequencesEqualAtPosition(quint32 position) const
{
    const QList<quint32> counts = numSequencesEqualInRange({position, 1});
    return counts.isEmpty() ? 0 : counts.first();
}

QList<quint32> QMSequenceArray::numSequencesEqualInRange(QMRange range) const
{
    const quint64 longest = longestLength();
    const quint64 start = std::min<quint64>(range.location, longest);
    const quint64 end = std::min<quint64>(quint64(range.location) + range.length, longest);
    QList<quint32> best(qsizetype(end - start), 0);
    // Taken once before the threads start, as data() may detach. Through the plain pointer they
    // write to separate columns without touching the list itself.
    quint32 *const most = best.data();
    // Columns in blocks whose counts stay in the cache while every member adds its residues,
    // the blocks shared out among a few threads when there are millions of residues.
    constexpr quint64 BlockColumns = 256;
    constexpr quint64 ResiduesPerThread = 2'000'000;
    const quint64 blocks = (end - start + BlockColumns - 1) / BlockColumns;
    const quint64 residues = (end - start) * quint64(m_sequences.size());
    // One thread per two million residues, but no more than the processor offers, the blocks
    // allow, or four. hardware_concurrency may answer 0 when it does not know; the lower bound
    // lifts that to one.
    const auto threads = qsizetype(std::clamp<quint64>(
        std::min<quint64>(residues / ResiduesPerThread, std::thread::hardware_concurrency()), 1,
        std::min<quint64>(blocks, 4)));
    platform::runInParallel(threads, [&](qsizetype thread) {
        // Cuts fall on block borders, so no two threads write to the same column. With 1000
        // columns, four blocks and three threads, the shares are columns 0 to 256, 256 to 512 and
        // 512 to 1000, the last one cut at end.
        const quint64 from = start + blocks * quint64(thread) / quint64(threads) * BlockColumns;
        const quint64 to =
            std::min(end, start + blocks * quint64(thread + 1) / quint64(threads) * BlockColumns);
        countEqualResidues(from, to, most + (from - start), BlockColumns);
    });
    return best;
}

// Raises the entries of most, which must start at zero, to the largest number of members sharing
// one counted byte in each column; most points at the entry for column from. Upper and lower case
// have separate slots, so "a" and "A" do not add up.
void QMSequenceArray::countEqualResidues(quint64 from, quint64 to, quint32 *most,
                                         quint64 blockColumns) const
{
    // Each byte has a slot of counts; bytes that are not counted share the last one, whose
    // count never takes part in a column's largest.
    constexpr int Slots = kCountedCodes + 1;
    // Turns the test for counted bytes into a lookup, so the inner loop needs no branch for it.
    // The static table is filled once even when several threads arrive together.
    static const auto slotAndKeep = [] {
        std::array<std::pair<quint8, quint32>, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[size_t(c)] = isCounted(char(c)) ? std::pair{quint8(c), ~0u}
                                                  : std::pair{quint8(kCountedCodes), 0u};
        return table;
    }();
    // One row of 128 counts per column. With 256 columns the four-byte counts take 128 KiB, reused
    // from block to block.
    std::vector<quint32> counts(size_t(blockColumns * Slots));
    for (quint64 block = from; block < to; block += blockColumns) {
        const quint64 blockEnd = std::min(block + blockColumns, to);
        std::fill(counts.begin(), counts.end(), 0);
        quint32 *const blockMost = most + (block - from);
        for (const QMSequencePtr &sequence : m_sequences) {
            // A member that ends inside this block counts for the columns it has, and one that
            // ended earlier is skipped.
            const quint64 memberEnd = std::min<quint64>(blockEnd, sequence->length());
            if (memberEnd <= block)
                continue;
            const auto *residues = reinterpret_cast<const quint8 *>(sequence->bytes()) + block;
            const size_t n = size_t(memberEnd - block);
            quint32 *columnCounts = counts.data();
            // A column's largest count is kept as it grows.
            for (size_t k = 0; k < n; ++k, columnCounts += Slots) {
                const auto [slot, keep] = slotAndKeep[residues[k]];
                // The slot is raised first and the mask applied to the result, so an uncounted
                // byte gives 0. A column with A, A, C and a gap gives 1, 2, 1 and 0, and blockMost
                // ends at 2.
                const quint32 count = ++columnCounts[slot] & keep;
                blockMost[k] = std::max(blockMost[k], count);
            }
        }
    }
}

bool QMSequenceArray::gapInSequencesAtPosition(quint32 position) const
{
    if (position >= longestLength())
        return false;
    return std::any_of(m_sequences.cbegin(), m_sequences.cend(), [&](const QMSequencePtr &s) {
        // A member that has ended counts as a gap here, whereas a space does not. The length test
        // comes first so that the byte is read only within the residues.
        return s->length() <= position || s->bytes()[position] == '-';
    });
}

QString QMSequenceArray::alignmentStringOfWidth(quint32 width) const
{
    // A width of zero would keep the loop below from advancing.
    if (width == 0)
        return QString();
    const quint64 longest = longestLength();
    const bool withMatchLine = m_sequences.size() == 2;
    QByteArray text;
    // In 64 bits the start can pass the longest length without wrapping. Members ACGT and AGGTA at
    // width 3 give the lines "ACG", "| |", "AGG" and an empty one, then "T", "|", "TA" and an
    // empty one.
    for (quint64 blockStart = 0; blockStart < longest; blockStart += width) {
        for (qsizetype member = 0; member < m_sequences.size(); ++member) {
            const QMSequence &sequence = *m_sequences.at(member);
            const quint64 end = std::min<quint64>(blockStart + width, sequence.length());
            // A member that ended before this block gets an empty line, so the order of lines is
            // the same in each block.
            const qsizetype count = end > blockStart ? qsizetype(end - blockStart) : 0;
            const char *residues = count ? sequence.bytes() + blockStart : nullptr;
            // The line stops at a zero byte, as a C string would.
            const void *zero = count ? std::memchr(residues, '\0', size_t(count)) : nullptr;
            text.append(residues, zero ? static_cast<const char *>(zero) - residues : count);
            text.append('\n');
            if (member == 0 && withMatchLine) {
                const QMSequence &other = *m_sequences.at(1);
                for (qsizetype i = 0; i < count; ++i) {
                    const quint64 column = blockStart + quint64(i);
                    // Compares the bytes as they are: case counts, and two facing gaps are marked
                    // as a match.
                    text.append(column < other.length() && other.bytes()[column] == residues[i]
                                    ? '|'
                                    : ' ');
                }
                text.append('\n');
            }
        }
        text.append('\n');
    }
    return platform::Latin1::decode(text);
}
