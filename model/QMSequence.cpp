/*
 * Keeps one sequence record: descriptive fields, features and residue bytes, read from and written
 * to raw, FASTA, EMBL and SWISS-PROT data. Fresh records come from withData or the in-place
 * readers and end in finishFreshRead, without notifications; parseData reloads an existing record
 * between a complete will-change and did-change. Setters and residue edits post a will-change,
 * alter the state and post a did-change. Features read from a flat file stay as text until
 * decodedFeatures() makes them, so code that edits the list calls it first. The vector code at the
 * top serves the molecule-type guess and the FASTA reader.
 */
#include "model/QMSequence.h"

#include "model/QMEBIFlatFile.h"
#include "platform/DeviceWriting.h"
#include "platform/Latin1.h"

#include <QBuffer>

#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <type_traits>

using platform::finishWrite;
using platform::IndexSet;
using platform::NotificationCenter;
using platform::writeAll;

namespace {

const QString kRaw = QStringLiteral("raw");
const QString kEmbl = QStringLiteral("embl");
const QString kSwissprot = QStringLiteral("swissprot");
const QString kFasta = QStringLiteral("fasta");

// The guess looks at the first 5000 residues at most and needs at least five, or ten after an
// edit.
constexpr quint32 kGuessLimit = 5000;
constexpr quint32 kGuessMinimum = 5;
constexpr quint32 kGuessAfterEditMinimum = 10;
// How far takeCaseFromResidues looks for a first letter.
constexpr quint32 kCaseLimit = 200;
constexpr qsizetype kFastaLineLength = 76;
// Output is gathered to about this many bytes before it goes to the device.
constexpr qsizetype kWriteChunk = 1 << 16;

// The molecule-type guess counts five classes of bytes; a byte may be in several. Each
// count has a 12-bit lane of one word, so that a byte costs one table load and one addition.
enum GuessLane
{
    GapLane,
    NucleicLane,
    ThymineLane,
    ProteinOnlyLane,
    // Bytes outside both plain DNA and the protein letters. U counts here as well as in
    // NucleicLane, which is how the guess tells RNA from DNA.
    ForeignLane,
    // The number of lanes: five of 12 bits take 60 of the word's 64 bits.
    GuessLanes
};
constexpr int kGuessLaneBits = 12;
constexpr quint64 kGuessLaneMask = (quint64(1) << kGuessLaneBits) - 1;
// No lane can overflow within this many bytes.
constexpr quint32 kGuessRun = quint32(kGuessLaneMask);

// The table behind the byte-wise count. B, D, H, K, M, N, R, S, V, W and Y belong to both the
// nucleic and the protein alphabet of validCharacters; they get no lane and weigh only through the
// examined length.
constexpr std::array<quint64, 256> kGuessIncrements = [] {
    constexpr auto lane = [](GuessLane l) { return quint64(1) << (l * kGuessLaneBits); };
    std::array<quint64, 256> increments{};
    for (int byte = 0; byte < 256; ++byte) {
        // Folds lower case, so that both cases of a letter share one classification.
        const int c = byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte;
        quint64 k = 0;
        if (c == '-')
            k = lane(GapLane);
        else if (c == '*')
            k = lane(ProteinOnlyLane);
        else if (c < 'A' || c > 'Z')
            k = lane(ForeignLane);
        else if (c == 'A' || c == 'C' || c == 'G')
            k = lane(NucleicLane);
        else if (c == 'T')
            k = lane(NucleicLane) | lane(ThymineLane);
        else if (c == 'U')
            k = lane(NucleicLane) | lane(ForeignLane);
        else if (c == 'J' || c == 'O')
            k = lane(ForeignLane);
        else if (std::string_view("EFILPQXZ").find(char(c)) != std::string_view::npos)
            k = lane(ProteinOnlyLane);
        increments[byte] = k;
    }
    return increments;
}();

using GuessBytes = quint8 __attribute__((vector_size(16)));

using GuessWords = quint64 __attribute__((vector_size(16)));

// Counts whole blocks of sixteen bytes of plain DNA (A, C, G and T in either case), the common
// case, with fewer tests than any bytes need; false, counting nothing, when a block holds
// another byte. Letters are compared upper-cased by clearing bit 0x20, which makes a letter of
// no other byte; each test is all ones where it holds, so subtracting it adds one.
bool addDnaBlockCounts(const quint8 *bytes, quint32 blocks, std::array<quint32, GuessLanes> &counts)
{
    GuessBytes all = ~GuessBytes{};
    // One byte-wide counter per vector position, so blocks must not exceed 255 or a counter would
    // wrap.
    GuessBytes thymine = {};
    for (quint32 b = 0; b < blocks; ++b) {
        GuessBytes v;
        std::memcpy(&v, bytes + 16 * b, 16);
        const GuessBytes u = v & 0xDF;
        const GuessBytes t = GuessBytes(u == 'T');
        // Collects the verdict over all blocks; one foreign byte anywhere clears its position for
        // good, so a single test after the loop is enough.
        all &= GuessBytes(u == 'A') | GuessBytes(u == 'C') | GuessBytes(u == 'G') | t;
        thymine -= t;
    }
    const GuessWords words = GuessWords(all);
    if ((words[0] & words[1]) != ~quint64(0))
        return false;
    // Each byte is A, C, G or T here, so all of them are nucleic and only the T count has to be
    // summed up.
    counts[NucleicLane] += 16 * blocks;
    for (int lane = 0; lane < 16; ++lane)
        counts[ThymineLane] += thymine[lane];
    return true;
}

// Adds the five counts of whole blocks of sixteen bytes, classified with vector compares
// (GCC/Clang vectors): a byte counts where the test holds in its lane, each lane a counter of
// at most 255 blocks. Answers the bytes counted. Runs of plain DNA take a shorter path until
// one holds something else.
quint32 addBlockCounts(const quint8 *bytes, quint32 count, std::array<quint32, GuessLanes> &counts)
{
    // The most a byte-wide counter can hold when each block adds at most one.
    constexpr quint32 maximumBlocks = 255;
    quint32 done = 0;
    bool plainDna = true;
    while (count - done >= 16) {
        const quint32 blocks = std::min((count - done) / 16, maximumBlocks);
        // A failed attempt counted nothing and left done alone, so the same blocks go through the
        // full classification below. After the first failure the short path is not tried again.
        plainDna = plainDna && addDnaBlockCounts(bytes + done, blocks, counts);
        if (plainDna) {
            done += 16 * blocks;
            continue;
        }
        GuessBytes sums[GuessLanes] = {};
        for (quint32 b = 0; b < blocks; ++b, done += 16) {
            GuessBytes v;
            std::memcpy(&v, bytes + done, 16);
            // Clearing bit 0x20 turns "a" (0x61) into "A" (0x41).
            const GuessBytes u = v & 0xDF;
            const auto is = [&u](char letter) { return GuessBytes(u == quint8(letter)); };
            const GuessBytes t = is('T');
            const GuessBytes acgt = is('A') | is('C') | is('G') | t;
            // Gap and star are compared with the unfolded byte, because clearing bit 0x20 would
            // turn "-" (0x2D) into 0x0D.
            const GuessBytes gap = GuessBytes(v == '-');
            const GuessBytes star = GuessBytes(v == '*');
            // In unsigned bytes anything below "A" wraps to a large number, so one comparison
            // checks both ends of the alphabet.
            const GuessBytes letter = GuessBytes(GuessBytes(u - 'A') < 26);
            const GuessBytes uracil = is('U');
            // The sums must follow the same classification as kGuessIncrements, which counts the
            // bytes left over; otherwise the guess would depend on where the blocks end.
            sums[GapLane] -= gap;
            sums[NucleicLane] -= acgt | uracil;
            sums[ThymineLane] -= t;
            sums[ProteinOnlyLane] -= is('E') | is('F') | is('I') | is('L') | is('P') | is('Q') |
                                     is('X') | is('Z') | star;
            sums[ForeignLane] -= ~(letter | gap | star) | uracil | is('J') | is('O');
        }
        // Empties the byte counters into the wide totals before the next run could overflow them.
        for (int l = 0; l < GuessLanes; ++l)
            for (int lane = 0; lane < 16; ++lane)
                counts[l] += sums[l][lane];
    }
    return done;
}

// The five counts over the bytes, in lane order.
std::array<quint32, GuessLanes> guessCounts(const quint8 *bytes, quint32 count)
{
    std::array<quint32, GuessLanes> counts{};
    // This is a number of bytes, not of blocks. For 5000 bytes there are 312 blocks, done as 255
    // and 57; that makes 4992 bytes and leaves 8 for the loop below.
    const quint32 blocks = addBlockCounts(bytes, count, counts);
    bytes += blocks;
    count -= blocks;
    for (quint32 start = 0; start < count; start += kGuessRun) {
        const quint32 end = std::min(count, start + kGuessRun);
        // Four sums, so that the additions need not wait for each other.
        quint64 sums[4] = {};
        quint32 i = start;
        for (; i + 4 <= end; i += 4) {
            sums[0] += kGuessIncrements[bytes[i]];
            sums[1] += kGuessIncrements[bytes[i + 1]];
            sums[2] += kGuessIncrements[bytes[i + 2]];
            sums[3] += kGuessIncrements[bytes[i + 3]];
        }
        for (; i < end; ++i)
            sums[0] += kGuessIncrements[bytes[i]];
        // Adding the four sums cannot carry from one lane into the next, since together they cover
        // at most kGuessRun bytes.
        const quint64 run = sums[0] + sums[1] + sums[2] + sums[3];
        // Takes each lane out of the word: three A and one T add up to 0x1004000, that is 4 in the
        // nucleic lane and 1 in the thymine lane.
        for (int l = 0; l < GuessLanes; ++l)
            counts[l] += quint32((run >> (l * kGuessLaneBits)) & kGuessLaneMask);
    }
    return counts;
}

bool isFastaSeparator(char c)
{
    // A tab is not a separator; it stays part of an identifier or of the residues.
    return c == ' ' || c == '\r' || c == '\n';
}

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Copies the residues of one FASTA entry from [p, end) to out, leaving out blanks, CR and LF
// and stopping at the next ">", where stop is left (end when there is none); answers the end
// of the copy. Out must have room for end - p bytes, or, in place, be p itself or lag behind
// it in the same buffer. Works sixteen bytes at a time with GCC/Clang vectors: each block is
// stored whole and the output advances only past the bytes before the first separator, so
// that no call is made per line.
template <bool InPlace>
char *copyResidues(const char *p, const char *end, char *out, const char *&stop)
{
    using Bytes = unsigned char __attribute__((vector_size(16)));
    using Words = quint64 __attribute__((vector_size(16)));
    // A matching byte is all ones; the first one is found by counting bits of its word.
    auto firstByte = [](quint64 word) {
        // The first byte in memory is the lowest of a little-endian word. A hit at byte 2 leaves
        // 16 zero bits below it, and 16 >> 3 = 2.
        if constexpr (std::endian::native == std::endian::little)
            return std::countr_zero(word) >> 3;
        else
            return std::countl_zero(word) >> 3;
    };
    while (end - p >= 16) {
        Bytes bytes;
        // The block is loaded before anything is stored, so an overlapping output cannot spoil it.
        std::memcpy(&bytes, p, 16);
        const Words found =
            Words((bytes == ' ') | (bytes == '\r') | (bytes == '\n') | (bytes == '>'));
        // No separator and no ">" in these sixteen bytes: keep all of them.
        if (!(found[0] | found[1])) {
            std::memcpy(out, &bytes, 16);
            out += 16;
            p += 16;
            continue;
        }
        // The first word holds the lower addresses, so its hit wins; only without one does the
        // second word count, eight bytes on.
        const int kept = found[0] ? firstByte(found[0]) : 8 + firstByte(found[1]);
        // Out lags p, so the whole block still fits; in place, only while it cannot reach
        // bytes after the separator, which are still to be read.
        std::memcpy(out, &bytes, !InPlace || p - out >= 16 ? 16 : kept);
        out += kept;
        p += kept;
        // The ">" is not consumed, so the caller finds stop pointing at it.
        if (*p == '>') {
            stop = p;
            return out;
        }
        // Steps over one separator only. For CR LF the next round finds the LF at once, keeps
        // nothing and steps over that too.
        ++p;
    }
    // The last bytes, fewer than sixteen, one at a time.
    for (; p < end && *p != '>'; ++p)
        if (!isFastaSeparator(*p))
            *out++ = *p;
    stop = p;
    return out;
}

// Where the FASTA entry that holds the given place ends: at the next ">" that begins a line,
// or at the end.
const char *fastaEntryEnd(const char *at, const char *end)
{
    for (; at < end; ++at) {
        at = static_cast<const char *>(std::memchr(at, '>', size_t(end - at)));
        if (!at)
            return end;
        // Reads the byte before the ">", so at must not be the first byte of the buffer; the
        // caller passes a place behind an entry's start.
        if (isLineBreak(at[-1]))
            return at;
    }
    return end;
}

bool isSuitableTarget(const QIODevice *target)
{
    return target && target->isWritable();
}

// A byte buffer is appended to; a file is written at its position.
void prepareTarget(QIODevice *target)
{
    if (auto *buffer = qobject_cast<QBuffer *>(target))
        buffer->seek(buffer->size());
}

// One header line must stay one line, or the file would read back as more entries.
QString withoutLineBreaks(QString text)
{
    // The pair goes first, so that CR LF becomes one blank and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The set holds the letters in one case only, the one asked for, plus the symbols.
platform::CharacterSet residueSet(const char *letters, bool uppercase, const char *symbols)
{
    QByteArray chars(letters);
    if (!uppercase)
        chars = chars.toLower();
    auto set = platform::CharacterSet::withCharacters(chars);
    set.addCharacters(symbols);
    return set;
}

} // namespace

QMSequence::QMSequence() = default;

QMSequence::~QMSequence()
{
    // Features may outlive the record.
    dropFeatures();
}

const QStringList &QMSequence::supportedFormatIdentifiers()
{
    static const QStringList identifiers{kRaw, kEmbl, kSwissprot, kFasta};
    return identifiers;
}

bool QMSequence::canReadFormatWithIdentifier(const QString &identifier)
{
    // Identifiers are compared exactly, letter case included.
    return !identifier.isEmpty() && supportedFormatIdentifiers().contains(identifier);
}

bool QMSequence::canWriteToFormatWithIdentifier(const QString &identifier)
{
    // Reading and writing cover the same formats.
    return canReadFormatWithIdentifier(identifier);
}

QString QMSequence::recommendedFormatIdentifier()
{
    return kEmbl;
}

QString QMSequence::recommendedNucleicFormatIdentifier()
{
    return kEmbl;
}

QString QMSequence::recommendedProteinFormatIdentifier()
{
    return kSwissprot;
}

// Null when the format is unknown or its reader refuses the data.
QMSequencePtr QMSequence::withData(const QByteArray &data, const QString &format)
{
    auto sequence = std::make_shared<QMSequence>();
    if (!sequence->parseInFormat(data, format))
        return nullptr;
    sequence->finishFreshRead();
    return sequence;
}

// Reads one entry and packs its residues into the same buffer, starting at residuesStart. On
// success entryEnd is where the next entry begins and residuesStart is the free place behind this
// record's terminator; on null both are as they were.
QMSequencePtr QMSequence::withFastaEntryInPlace(QByteArray &buffer, char *entry, char *textEnd,
                                                char *&entryEnd, char *&residuesStart,
                                                QMTextBlock &texts, QMSlab &slab)
{
    auto sequence = slab.makeShared<QMSequence>();
    const char *headerEnd = sequence->readFastaHeader(entry, textEnd, &texts);
    if (!headerEnd)
        return nullptr;
    // The residues end at the next ">", which mostly begins the next entry; one inside a
    // line leaves the rest of its entry unread.
    const char *stop;
    // The output may not run ahead of the input, so residuesStart must not lie behind the end of
    // the header.
    char *residuesEnd = copyResidues<true>(headerEnd, textEnd, residuesStart, stop);
    // For ">a", "AC>GT", ">b" on three lines the residues are "AC". The ">" after "C" does not
    // begin a line, so the search goes on and the entry ends at ">b".
    entryEnd = const_cast<char *>(
        stop == textEnd || isLineBreak(stop[-1]) ? stop : fastaEntryEnd(stop + 1, textEnd));
    // The header's ">" at least is gone, so the terminator stays within the entry.
    sequence->takeResiduesInPlace(buffer, residuesStart, residuesEnd);
    // Leaves the terminator alone and offers the next byte to the following record.
    residuesStart = residuesEnd + 1;
    sequence->finishFreshRead();
    return sequence;
}

QMSequencePtr QMSequence::withFlatFileEntryInPlace(QByteArray &buffer, char *entry, char *entryEnd,
                                                   char *&residuesStart, QMSlab &slab)
{
    QMEBIFlatFile::Entry read;
    char *residuesEnd = QMEBIFlatFile::parseInPlace(entry, entryEnd, read, residuesStart);
    if (!residuesEnd)
        return nullptr;
    auto sequence = slab.makeShared<QMSequence>();
    // Must precede takeResiduesInPlace, because takeEntry also assigns the residues and would
    // overwrite the hold.
    sequence->takeEntry(read);
    // Every residue line leaves its leading blanks behind and the entry holds more than its
    // residue lines, so the terminator stays within the entry.
    sequence->takeResiduesInPlace(buffer, residuesStart, residuesEnd);
    // As with FASTA entries, the next record's residues follow right behind the terminator.
    residuesStart = residuesEnd + 1;
    sequence->finishFreshRead();
    return sequence;
}

void QMSequence::takeResiduesInPlace(QByteArray &buffer, char *start, char *end)
{
    *end = '\0';
    // A hold of the block, narrowed to the residues, whose count the caller adds; an edit
    // copies the residues out first.
    m_sequenceData =
        QByteArray(QByteArray::DataPointer(buffer.data_ptr().d_ptr(), start, end - start));
}

void QMSequence::addBlockReferences(QByteArray &buffer, int count)
{
    // The arrays made by takeResiduesInPlace use the block without counting themselves. The number
    // added must match theirs: too few and the block is freed while still in use, too many and it
    // is not freed at all.
    buffer.data_ptr().d_ptr()->ref_.fetchAndAddRelaxed(count);
}

void QMSequence::finishFreshRead()
{
    // Sets the type directly, unlike guessType(), which goes through the setter and posts a
    // property change.
    takeCaseFromResidues();
    if (m_moleculeType.isUnknown())
        if (const std::optional<QMMoleculeType> type = guessedType())
            m_moleculeType = *type;
}

// The copy gets its own feature objects, so changing one does not touch the original. Without
// copyData the residue bytes are shared until either record edits them.
QMSequencePtr QMSequence::withSequence(const QMSequence &sequence, bool copyData)
{
    auto copy = std::make_shared<QMSequence>();
    copy->copyFieldsFrom(sequence);
    copy->m_isUppercase = sequence.m_isUppercase;
    for (const QMFeaturePtr &feature : sequence.featureList()) {
        QList<QMFeaturePtr> &features = copy->featureListToChange();
        features.append(feature->copy());
        copy->startObservingFeature(features.last());
    }
    // Features not yet made are copies once they are.
    copy->m_featuresUndecoded = sequence.m_featuresUndecoded;
    const QByteArray &data = sequence.m_sequenceData;
    // Building the array from pointer and size copies the bytes; the plain assignment only shares
    // them.
    copy->m_sequenceData = copyData ? QByteArray(data.constData(), data.size()) : data;
    return copy;
}

void QMSequence::copyFieldsFrom(const QMSequence &sequence)
{
    fields() = sequence.fields();
    setFlatFileLines(sequence.flatFileLines());
}

// Posts nothing itself; parseData calls it between its own notifications.
void QMSequence::clear()
{
    m_isUppercase = true;
    fields() = QMSequenceFields();
    setFlatFileLines(QByteArray());
    dropFeatures();
    // Keeps the buffer's capacity, so that parsing into the record again costs no allocation.
    m_sequenceData.truncate(0);
}

void QMSequence::takeIvarsFrom(const QMSequence &sequence)
{
    // Taking from itself would drop the features before they could be read.
    if (&sequence == this)
        return;
    willChangeCompletely();
    // Also clears m_featuresUndecoded, so the lines copied next are not decoded over the features
    // adopted below.
    dropFeatures();
    copyFieldsFrom(sequence);
    m_isUppercase = sequence.m_isUppercase;
    // Adopts the same feature objects, not copies: both records then observe them.
    adoptFeatures(sequence.decodedFeatures());
    m_sequenceData = sequence.m_sequenceData;
    didChangeCompletely();
}

// Properties

void QMSequence::setText(QString &field, const QString &key, const QString &value)
{
    // A null value means "no change"; to empty a field, pass an empty, non-null text. Null and
    // empty compare equal, so emptying a field that is null posts nothing.
    if (value.isNull() || value == field)
        return;
    willChangeProperty(key);
    field = value;
    didChangeProperty(key);
}

void QMSequence::setList(QStringList &field, const QString &key, const QStringList &value)
{
    if (value == field)
        return;
    willChangeProperty(key);
    field = value;
    didChangeProperty(key);
}

void QMSequence::setName(const QString &name)
{
    setText(m_name, QMSequenceProperty::name, name);
}

void QMSequence::setDataClass(const QString &dataClass)
{
    setText(m_dataClass, QMSequenceProperty::dataClass, dataClass);
}

void QMSequence::setMoleculeType(const QMMoleculeType &moleculeType)
{
    // An equal type, text included, posts no change.
    if (moleculeType.isEqualToMoleculeType(m_moleculeType))
        return;
    willChangeProperty(QMSequenceProperty::moleculeType);
    m_moleculeType = moleculeType;
    didChangeProperty(QMSequenceProperty::moleculeType);
}

void QMSequence::setDatabase(const QString &database)
{
    setText(m_database, QMSequenceProperty::database, database);
}

void QMSequence::setAccessionNumbers(const QString &accessionNumbers)
{
    setText(m_accessionNumbers, QMSequenceProperty::accessionNumbers, accessionNumbers);
}

void QMSequence::setSequenceVersion(const QString &sequenceVersion)
{
    setText(m_sequenceVersion, QMSequenceProperty::sequenceVersion, sequenceVersion);
}

void QMSequence::setDates(const QStringList &dates)
{
    setList(m_dates, QMSequenceProperty::dates, dates);
}

void QMSequence::setDescriptiveInformation(const QString &descriptiveInformation)
{
    setText(m_description, QMSequenceProperty::descriptiveInformation, descriptiveInformation);
}

void QMSequence::setKeywords(const QString &keywords)
{
    setText(m_keywords, QMSequenceProperty::keywords, keywords);
}

void QMSequence::setOrganismSpecies(const QString &organismSpecies)
{
    setText(m_organismSpecies, QMSequenceProperty::organismSpecies, organismSpecies);
}

void QMSequence::setOrganismClassification(const QString &organismClassification)
{
    setText(m_organismClassification, QMSequenceProperty::organismClassification,
            organismClassification);
}

void QMSequence::setOrganelle(const QString &organelle)
{
    setText(m_organelle, QMSequenceProperty::organelle, organelle);
}

void QMSequence::setComments(const QStringList &comments)
{
    setList(m_comments, QMSequenceProperty::comments, comments);
}

// The field of the given type behind a property key; null when there is none.
template <typename T> static T QMSequenceFields::*fieldMember(const QString &key)
{
    // forEachField offers each key with its member pointer; the constexpr test drops members of
    // another type at compile time, since they could not be assigned to found.
    T QMSequenceFields::*found = nullptr;
    QMSequenceFields::forEachField([&](const QString &fieldKey, auto member) {
        if constexpr (std::is_same_v<decltype(member), T QMSequenceFields::*>)
            if (fieldKey == key)
                found = member;
    });
    return found;
}

QString QMSequence::*QMSequence::textMember(const QString &key)
{
    // Converts from a member of the base QMSequenceFields to a member of QMSequence, which the
    // language does implicitly.
    return fieldMember<QString>(key);
}

QStringList QMSequence::*QMSequence::listMember(const QString &key)
{
    return fieldMember<QStringList>(key);
}

QVariant QMSequence::valueForProperty(const QString &key) const
{
    if (auto member = textMember(key))
        return text(this->*member);
    if (auto member = listMember(key))
        return this->*member;
    if (key == QMSequenceProperty::moleculeType)
        return QVariant::fromValue(m_moleculeType);
    // An unknown key gives an invalid QVariant.
    return {};
}

void QMSequence::setValueForProperty(const QVariant &value, const QString &key)
{
    // Invalid values, unknown keys and a molecule type of the wrong QVariant type are ignored
    // without a notification.
    if (!value.isValid())
        return;
    if (auto member = textMember(key))
        setText(this->*member, key, value.toString());
    else if (auto member = listMember(key))
        setList(this->*member, key, value.toStringList());
    else if (key == QMSequenceProperty::moleculeType &&
             value.metaType() == QMetaType::fromType<QMMoleculeType>())
        setMoleculeType(value.value<QMMoleculeType>());
}

// Features

void QMSequence::insertObjectInFeaturesAtIndex(const QMFeaturePtr &feature, quint32 index)
{
    if (!feature)
        return;
    // Must come before the edit: decoding later would replace the list and lose the inserted
    // feature. The index also refers to the decoded list, where it may equal the count to append.
    decodedFeatures();
    willChangeFeatureAtIndex(index, QMSequenceFeatureChangeType::insert);
    featureListToChange().insert(index, feature);
    startObservingFeature(feature);
    didChangeFeatureAtIndex(index, QMSequenceFeatureChangeType::insert);
}

void QMSequence::removeObjectFromFeaturesAtIndex(quint32 index)
{
    decodedFeatures();
    willChangeFeatureAtIndex(index, QMSequenceFeatureChangeType::remove);
    // Released while the list still holds it, because the index no longer leads to it after
    // removeAt.
    stopObservingFeature(featureList().at(index));
    featureListToChange().removeAt(index);
    didChangeFeatureAtIndex(index, QMSequenceFeatureChangeType::remove);
}

void QMSequence::relpaceObjectInFeaturesAtIndexWithObject(quint32 index,
                                                          const QMFeaturePtr &feature)
{
    // Compares pointers, so an equal but distinct feature object does take the place of the old
    // one.
    if (!feature || decodedFeatures().at(index) == feature)
        return;
    willChangeFeatureAtIndex(index, QMSequenceFeatureChangeType::replace);
    stopObservingFeature(featureList().at(index));
    featureListToChange()[index] = feature;
    startObservingFeature(feature);
    didChangeFeatureAtIndex(index, QMSequenceFeatureChangeType::replace);
}

void QMSequence::setFeatures(const QList<QMFeaturePtr> &features)
{
    // Works on its own list without null entries, which dropFeatures() below cannot empty even if
    // the caller passed this record's features.
    QList<QMFeaturePtr> given;
    given.reserve(features.size());
    for (const QMFeaturePtr &feature : features)
        if (feature)
            given.append(feature);
    const QList<QMFeaturePtr> &current = decodedFeatures();
    // Compared by content and in order. Equal lists leave the present objects in place and post
    // nothing.
    const bool equal =
        std::equal(current.cbegin(), current.cend(), given.cbegin(), given.cend(),
                   [](const auto &a, const auto &b) { return a->isEqualToFeature(*b); });
    if (equal)
        return;

    // The exchange is posted as two changes: going from three features to two removes indexes 0 to
    // 2 and then inserts 0 and 1.
    const IndexSet former(QMRange{0, countOfFeatures()});
    willChangeFeaturesAtIndexes(former, QMSequenceFeatureChangeType::remove);
    dropFeatures();
    didChangeFeaturesAtIndexes(former, QMSequenceFeatureChangeType::remove);

    const IndexSet inserted(QMRange{0, quint32(given.size())});
    willChangeFeaturesAtIndexes(inserted, QMSequenceFeatureChangeType::insert);
    adoptFeatures(given);
    didChangeFeaturesAtIndexes(inserted, QMSequenceFeatureChangeType::insert);
}

const QList<QMFeaturePtr> &QMSequence::decodedFeatures() const
{
    // Costs nothing once the features are made; the flag is set only by a flat-file read or a copy
    // of such a record.
    if (!m_featuresUndecoded)
        return featureList();
    // Making and observing the features it lists changes nothing a caller sees of the record.
    m_featuresUndecoded = false;
    const_cast<QMSequence *>(this)->adoptFeatures(
        QMEBIFlatFile::decodeFeatureTable(flatFileLines()));
    return featureList();
}

void QMSequence::startObservingFeature(const QMFeaturePtr &feature)
{
    feature->addOwner(this);
}

void QMSequence::stopObservingFeature(const QMFeaturePtr &feature)
{
    feature->removeOwner(this);
}

void QMSequence::adoptFeatures(const QList<QMFeaturePtr> &features)
{
    // Avoids creating an annotation just to store an empty list.
    if (features.isEmpty() && !m_annotation)
        return;
    // Overwrites the list without releasing what it held, so callers drop the old features first
    // or know that there are none.
    featureListToChange() = features;
    for (const QMFeaturePtr &feature : featureList())
        startObservingFeature(feature);
}

void QMSequence::dropFeatures()
{
    // Features not yet made are dropped by forgetting that they are due; the flat-file lines
    // themselves stay.
    m_featuresUndecoded = false;
    if (!m_annotation)
        return;
    for (const QMFeaturePtr &feature : featureList())
        stopObservingFeature(feature);
    m_annotation->features.clear();
}

// Answers a shared empty list when there is no annotation, so reading does not create one.
// Features still undecoded do not show here; use decodedFeatures() for them.
const QList<QMFeaturePtr> &QMSequence::featureList() const
{
    static const QList<QMFeaturePtr> none;
    return m_annotation ? m_annotation->features : none;
}

QList<QMFeaturePtr> &QMSequence::featureListToChange() const
{
    return annotation().features;
}

const QByteArray &QMSequence::flatFileLines() const
{
    static const QByteArray none;
    return m_annotation ? m_annotation->flatFileLines : none;
}

void QMSequence::setFlatFileLines(QByteArray lines)
{
    // Null lines are stored only to overwrite those of an existing annotation.
    if (!lines.isNull() || m_annotation)
        annotation().flatFileLines = std::move(lines);
}

QMSequence::Annotation &QMSequence::annotation() const
{
    // Created at the first need: a record without features and flat-file lines does without it.
    if (!m_annotation)
        m_annotation = std::make_unique<Annotation>();
    return *m_annotation;
}

IndexSet QMSequence::indexesOfFeature(const QMFeature *feature) const
{
    IndexSet indexes;
    const QList<QMFeaturePtr> &features = featureList();
    // Looks for the object itself, not for equal content, and goes through the whole list because
    // it may stand there more than once.
    for (qsizetype i = 0; i < features.size(); ++i)
        if (features.at(i).get() == feature)
            indexes.addIndex(quint32(i));
    return indexes;
}

// A feature that stands more than once changes at all its indexes.
void QMSequence::featureWillChange(const QMFeature &feature)
{
    willChangeFeaturesAtIndexes(indexesOfFeature(&feature), QMSequenceFeatureChangeType::modify);
}

void QMSequence::featureDidChange(const QMFeature &feature)
{
    didChangeFeaturesAtIndexes(indexesOfFeature(&feature), QMSequenceFeatureChangeType::modify);
}

// Residues

void QMSequence::getCharactersInRange(QMRange range, char *toBuffer) const
{
    // Widening the location first keeps the sum from wrapping in 32 bits. The buffer needs room
    // for range.length bytes; no terminator is written.
    Q_ASSERT(qsizetype(range.location) + range.length <= m_sequenceData.size());
    std::memcpy(toBuffer, m_sequenceData.constData() + range.location, range.length);
}

QByteArray QMSequence::dataWithCharactersInRange(QMRange range) const
{
    Q_ASSERT(qsizetype(range.location) + range.length <= m_sequenceData.size());
    return m_sequenceData.mid(range.location, range.length);
}

// The basis of the insert methods: an empty range inserts, a length of zero removes. The range
// counts in the residues before the edit, also in the did-change.
void QMSequence::replaceCharactersInRange(QMRange range, const char *withCharacters, quint32 length)
{
    Q_ASSERT(qsizetype(range.location) + range.length <= m_sequenceData.size());
    willChangeInRange(range, length);
    m_sequenceData.replace(range.location, range.length, QByteArrayView(withCharacters, length));
    didChangeInRange(range, length);
    // Guesses only while the type is unknown, so an edit does not override a type already set. It
    // runs after didChangeInRange and posts a property change of its own.
    if (this->length() >= kGuessAfterEditMinimum && m_moleculeType.isUnknown())
        guessType();
}

void QMSequence::replaceCharactersInRange(QMRange range, const QByteArray &withData)
{
    replaceCharactersInRange(range, withData.constData(), quint32(withData.size()));
}

void QMSequence::insertData(const QByteArray &data, quint32 atIndex)
{
    replaceCharactersInRange(QMRange{atIndex, 0}, data);
}

void QMSequence::insertCharacters(const char *characters, quint32 length, quint32 atIndex)
{
    replaceCharactersInRange(QMRange{atIndex, 0}, characters, length);
}

void QMSequence::removeCharactersInRange(QMRange range)
{
    // Removal makes no new guess, unlike a replacement.
    Q_ASSERT(qsizetype(range.location) + range.length <= m_sequenceData.size());
    willChangeInRange(range, 0);
    m_sequenceData.remove(range.location, range.length);
    didChangeInRange(range, 0);
}

void QMSequence::setLength(quint32 length)
{
    const quint32 old = this->length();
    if (length == old)
        return;
    // Described as an edit at the end: from 10 to 7 it is the range {7, 3} with nothing new, from
    // 10 to 12 the range {10, 0} with two new residues.
    const QMRange range = length < old ? QMRange{length, old - length} : QMRange{old, 0};
    const quint32 newLength = length < old ? 0 : length - old;
    willChangeInRange(range, newLength);
    // New places are filled with gaps; when shrinking, the fill character has no effect.
    m_sequenceData.resize(length, '-');
    didChangeInRange(range, newLength);
}

const platform::CharacterSet &QMSequence::validCharacters() const
{
    static const char *nucleic = "ABCDGHKMNRSTUVWY";
    static const char *protein = "ABCDEFGHIKLMNPQRSTVWXYZ";
    static const char *any = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Built once, in pairs of upper and lower case for nucleic, protein and any other type. Only
    // the nucleic pair lacks "*".
    static const platform::CharacterSet sets[6] = {
        residueSet(nucleic, true, "-"),  residueSet(nucleic, false, "-"),
        residueSet(protein, true, "-*"), residueSet(protein, false, "-*"),
        residueSet(any, true, "-*"),     residueSet(any, false, "-*"),
    };
    // Lower-case protein takes 2 + 1, the fourth set.
    const int kind = m_moleculeType.isNucleicAcid() ? 0 : m_moleculeType.isProtein() ? 2 : 4;
    return sets[kind + (m_isUppercase ? 0 : 1)];
}

void QMSequence::guessType()
{
    // Goes through the setter, so a successful guess is announced; without a verdict the type
    // stays.
    if (const std::optional<QMMoleculeType> type = guessedType())
        setMoleculeType(*type);
}

std::optional<QMMoleculeType> QMSequence::guessedType() const
{
    const quint32 examined = std::min(length(), kGuessLimit);
    if (examined < kGuessMinimum)
        return std::nullopt;
    const std::array<quint32, GuessLanes> counts =
        guessCounts(reinterpret_cast<const quint8 *>(m_sequenceData.constData()), examined);
    // Gaps, nucleic letters, T, protein-only letters and foreign bytes, in this order.
    const quint32 g = counts[GapLane], n = counts[NucleicLane], t = counts[ThymineLane],
                  p = counts[ProteinOnlyLane], f = counts[ForeignLane];
    // Single precision on purpose: the thresholds were tuned with it.
    const float l = float(examined);
    // Nucleic when more than 67% of the residues other than gaps are nucleic letters and no
    // protein-only letter occurs. "ACGUACGUAC" has n = 10, p = 0, t = 0 and f = 2 for its two U; 2
    // is not below 5%, but t is below half, and f > t makes it RNA.
    if (float(n) > 0.67f * float(examined - g) && p == 0 &&
        (float(f) < 0.05f * l || float(t) < 0.5f * l))
        return f > t ? m_moleculeType.rnaMoleculeType() : m_moleculeType.dnaMoleculeType();
    // Few foreign bytes and not nucleic: "MKVLAAGE" has only 3 nucleic letters of 8, less than
    // 5.36, and no foreign byte, so it is protein.
    if (float(f) < 0.05f * l)
        return m_moleculeType.proteinMoleculeType();
    return std::nullopt;
}

// Equality

bool QMSequence::isEqualToSequence(const QMSequence &sequence) const
{
    // Spares the comparison of a record with itself.
    if (&sequence == this)
        return true;
    const auto sameFeatures = [](const QList<QMFeaturePtr> &a, const QList<QMFeaturePtr> &b) {
        return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                          [](const auto &x, const auto &y) { return x->isEqualToFeature(*y); });
    };
    // The case flag and the kept flat-file lines take no part. Both feature lists are decoded here
    // if they were not yet.
    return fields() == sequence.fields() &&
           sameFeatures(decodedFeatures(), sequence.decodedFeatures()) &&
           m_sequenceData == sequence.m_sequenceData;
}

size_t QMSequence::hash() const
{
    // Features have no hash of their own; their count keeps equal records equal in hash.
    return QMSequenceFields::hash() ^ size_t(decodedFeatures().size()) ^ qHash(m_sequenceData);
}

// Formats

bool QMSequence::parseData(const QByteArray &data, const QString &format)
{
    // Observers get one pair of complete changes whatever the outcome; on failure the record is
    // left empty.
    willChangeCompletely();
    clear();
    const bool parsed = parseInFormat(data, format);
    if (parsed) {
        // Needs the new residues, so it cannot be part of clear(), which resets the case to upper.
        takeCaseFromResidues();
    } else {
        clear();
        m_sequenceData = QByteArray(); // an empty record keeps no residue memory
    }
    // Still inside the complete change, so a successful guess posts its property change before
    // didChangeCompletely().
    if (m_moleculeType.isUnknown())
        guessType();
    didChangeCompletely();
    return parsed;
}

bool QMSequence::parseInFormat(const QByteArray &data, const QString &format)
{
    // Both flat-file formats share one reader.
    if (format == kEmbl || format == kSwissprot)
        return parseEBIData(data);
    if (format == kFasta)
        return parseFastaData(data);
    if (format == kRaw)
        return parsePlainTextData(data);
    // An unknown format reads nothing and counts as failure.
    return false;
}

bool QMSequence::writeTo(QIODevice *target, const QString &format) const
{
    if (format == kEmbl || format == kSwissprot)
        return writeEBIDataTo(target);
    if (format == kFasta)
        return writeFastaDataTo(target);
    if (format == kRaw)
        return writeRawDataTo(target);
    return false;
}

void QMSequence::takeCaseFromResidues()
{
    // The default when no letter is found among the residues examined.
    m_isUppercase = true;
    const quint32 examined = std::min(length(), kCaseLimit);
    for (quint32 i = 0; i < examined; ++i) {
        const char c = m_sequenceData.at(i);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            // The first letter decides for the whole record: "--acGT" counts as lower case. In
            // ASCII the small letters lie above "Z".
            m_isUppercase = c <= 'Z';
            return;
        }
    }
}

bool QMSequence::parseFastaData(const QByteArray &data)
{
    const char *end = data.constData() + data.size();
    const char *headerEnd = readFastaHeader(data.constData(), end);
    if (!headerEnd)
        return false;
    // Only the first entry counts: the residues end at the next ">". The rest of the data is
    // their upper bound; what later entries or blanks leave unused is given back below.
    m_sequenceData.resize(end - headerEnd);
    char *out = m_sequenceData.data();
    const char *stop;
    m_sequenceData.truncate(copyResidues<false>(headerEnd, end, out, stop) - out);
    // Gives memory back only when more than an eighth of the size is spare: 800 residues in room
    // for 1000 are moved, in room for 850 they stay.
    if (m_sequenceData.capacity() - m_sequenceData.size() > m_sequenceData.size() / 8)
        m_sequenceData.squeeze();
    return true;
}

// Fills database, name and description from a line such as ">db:name some words" and returns where
// the residues may begin. The texts come from the given block if there is one, else each is
// decoded on its own. Null when the data does not start with ">" or has nothing after it.
const char *QMSequence::readFastaHeader(const char *begin, const char *end, QMTextBlock *texts)
{
    const auto decode = [texts](const char *from, const char *to) {
        const QByteArrayView bytes(from, to);
        return texts ? texts->decode(bytes) : platform::Latin1::decode(bytes);
    };
    if (end - begin < 2 || *begin != '>')
        return nullptr;
    const char *p = begin + 1;
    // Blanks between ">" and the identifier are allowed.
    while (p < end && *p == ' ')
        ++p;
    const char *identifierEnd = p;
    while (identifierEnd < end && !isFastaSeparator(*identifierEnd))
        ++identifierEnd;
    // Database and name when the identifier holds exactly one colon.
    const auto *colon = static_cast<const char *>(std::memchr(p, ':', size_t(identifierEnd - p)));
    // "a:b" gives database "a" and name "b"; "a:b:c" has two colons and becomes the name as a
    // whole.
    if (colon && !std::memchr(colon + 1, ':', size_t(identifierEnd - colon - 1))) {
        m_database = decode(p, colon);
        m_name = decode(colon + 1, identifierEnd);
    } else {
        m_name = decode(p, identifierEnd);
    }
    // The header ends without a description. The returned place may be a line break, which
    // copyResidues leaves out.
    if (identifierEnd == end || *identifierEnd != ' ')
        return identifierEnd;
    // All that follows the first blank on the line is description, further blanks included.
    const char *descriptionStart = identifierEnd + 1;
    const char *headerEnd = descriptionStart;
    while (headerEnd < end && !isLineBreak(*headerEnd))
        ++headerEnd;
    m_description = decode(descriptionStart, headerEnd);
    return headerEnd;
}

bool QMSequence::parsePlainTextData(const QByteArray &data)
{
    // Takes each byte as a residue, line breaks too, and shares the data instead of copying it.
    m_sequenceData = data;
    return true;
}

bool QMSequence::writeFastaDataTo(QIODevice *target) const
{
    if (!isSuitableTarget(target))
        return false;
    prepareTarget(target);

    // The database and a colon precede the name only when there is a database, the form
    // readFastaHeader takes apart.
    QString header = text(m_database).isEmpty() ? text(m_name) : m_database + u':' + m_name;
    if (!m_accessionNumbers.isEmpty())
        header += u' ' + m_accessionNumbers;
    if (!m_description.isEmpty())
        header += u' ' + m_description;
    QByteArray chunk = '>' + platform::Latin1::encode(withoutLineBreaks(header)) + '\n';

    const char *residues = m_sequenceData.constData();
    const qsizetype total = m_sequenceData.size();
    // The size is checked after each line, so residue lines can pass the limit by one line and its
    // break at most.
    chunk.reserve(kWriteChunk + kFastaLineLength + 1);
    for (qsizetype start = 0; start < total; start += kFastaLineLength) {
        // The last line may be shorter: 160 residues give lines of 76, 76 and 8.
        chunk.append(residues + start, std::min(kFastaLineLength, total - start));
        chunk.append('\n');
        if (chunk.size() >= kWriteChunk) {
            if (!writeAll(target, chunk))
                return false;
            // Empties the text but keeps the reserved memory for the next lines.
            chunk.resize(0);
        }
    }
    // Writes what is left, at least the header when the record is small; finishWrite is reached
    // only if that worked.
    return writeAll(target, chunk) && finishWrite(target);
}

bool QMSequence::writeRawDataTo(QIODevice *target) const
{
    if (!isSuitableTarget(target))
        return false;
    prepareTarget(target);
    return writeAll(target, m_sequenceData) && finishWrite(target);
}

bool QMSequence::parseEBIData(const QByteArray &data)
{
    QMEBIFlatFile::Entry entry;
    // The cleared record's residue buffer keeps its capacity for the reader to fill.
    entry.residues = std::move(m_sequenceData);
    const bool parsed = QMEBIFlatFile::parse(data, entry);
    // Taken over even after a failed parse, since the residue buffer was moved into the entry;
    // parseData then clears the record.
    takeEntry(entry);
    return parsed;
}

void QMSequence::takeEntry(QMEBIFlatFile::Entry &entry)
{
    fields() = std::move(entry.fields());
    // Has to stand before the next line, because dropFeatures() resets m_featuresUndecoded.
    dropFeatures();
    // Only notes that there is a feature table; decodedFeatures() later makes the features from
    // the lines stored below.
    m_featuresUndecoded = !entry.featureTable.isNull();
    setFlatFileLines(std::move(entry.lines));
    m_sequenceData = std::move(entry.residues);
}

bool QMSequence::writeEBIDataTo(QIODevice *target) const
{
    return QMEBIFlatFile::write(*this, target);
}

bool QMSequence::wouldGetLossyOutputWithFormat(const QString &format) const
{
    return QMEBIFlatFile::wouldGetLossyOutputWithFormat(*this, format);
}

// Change notifications

void QMSequence::postWillChange(const QMSequenceChangePtr &change)
{
    // Containers hear of a coming change before the observers of the notification centre, and of a
    // finished one after them, so the two calls nest.
    m_containers.forEach(
        [&](Container &container) { container.sequenceWillChange(*this, change); });
    NotificationCenter::defaultCenter().post(QMSequenceWillChange, this, change);
}

void QMSequence::postDidChange(const QMSequenceChangePtr &change)
{
    NotificationCenter::defaultCenter().post(QMSequenceDidChange, this, change);
    m_containers.forEach([&](Container &container) { container.sequenceDidChange(*this, change); });
}

void QMSequence::willChangeInRange(QMRange range, quint32 newLength)
{
    // The range counts in the residues before the change; newLength is how many take its place.
    postWillChange(QMSequenceChange::residues(range, newLength));
}

void QMSequence::didChangeInRange(QMRange range, quint32 newLength)
{
    postDidChange(QMSequenceChange::residues(range, newLength));
}

void QMSequence::willChangeProperties(const QStringList &keys)
{
    postWillChange(QMSequenceChange::properties(keys));
}

void QMSequence::didChangeProperties(const QStringList &keys)
{
    postDidChange(QMSequenceChange::properties(keys));
}

void QMSequence::willChangeFeaturesAtIndexes(const IndexSet &indexes,
                                             QMSequenceFeatureChangeType changeType)
{
    postWillChange(QMSequenceChange::features(indexes, changeType));
}

void QMSequence::didChangeFeaturesAtIndexes(const IndexSet &indexes,
                                            QMSequenceFeatureChangeType changeType)
{
    postDidChange(QMSequenceChange::features(indexes, changeType));
}

void QMSequence::willChangeFeatureAtIndex(quint32 index, QMSequenceFeatureChangeType changeType)
{
    // A single index goes the way of the sets, so observers handle one form of feature change.
    willChangeFeaturesAtIndexes(IndexSet(index), changeType);
}

void QMSequence::didChangeFeatureAtIndex(quint32 index, QMSequenceFeatureChangeType changeType)
{
    didChangeFeaturesAtIndexes(IndexSet(index), changeType);
}

void QMSequence::willChangeCompletely()
{
    // Stands for a change of everything at once, when no range, key or index would describe it.
    postWillChange(QMSequenceChange::complete());
}

void QMSequence::didChangeCompletely()
{
    postDidChange(QMSequenceChange::complete());
}
