#include "model/QMEBIFlatFile.h"

#include "model/QMSequence.h"
#include "platform/DeviceWriting.h"
#include "platform/Latin1.h"

#include <QBuffer>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace {

using platform::Latin1::decode;

// A line's text starts after its two-letter code and three blanks.
constexpr qsizetype kTextStart = 5;
constexpr qsizetype kResiduesPerLine = 60;
constexpr qsizetype kResiduesPerGroup = 10;
// 81 columns and the line feed; the count's last digit stands in column 81.
constexpr qsizetype kResidueLineSize = 82;
constexpr qsizetype kKeyWidth = 16;
constexpr qsizetype kLinesPerChunk = 4096;

constexpr quint64 kOnes = 0x0101010101010101ull;
constexpr quint64 kHighs = 0x8080808080808080ull;

constexpr quint16 lineCode(char first, char second)
{
    return quint16(quint8(first) << 8 | quint8(second));
}

bool isBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isBlankOrTab(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlankOrTab(text.back()))
        text.chop(1);
    return text;
}

bool startsWithDigit(QByteArrayView text)
{
    return !text.isEmpty() && text.front() >= '0' && text.front() <= '9';
}

// The text as a value that is never null, so an empty value stays a value.
QString decodeValue(QByteArrayView bytes)
{
    QString text = decode(bytes);
    return text.isNull() ? QStringLiteral("") : text;
}

// Lines ending at a CR or a LF. The next CR and the next LF are each searched once and
// remembered, so every byte is searched once whichever line ends the data uses.
class LineScanner
{
public:
    explicit LineScanner(QByteArrayView data) : m_data(data.data()), m_size(data.size()) {}

    // Text after the last line break is not a line.
    bool next(QByteArrayView &line)
    {
        if (m_nextLineFeed < m_position)
            m_nextLineFeed = find('\n');
        if (m_nextReturn < m_position)
            m_nextReturn = find('\r');
        const qsizetype lineEnd = std::min(m_nextLineFeed, m_nextReturn);
        if (lineEnd == m_size)
            return false;
        line = QByteArrayView(m_data + m_position, lineEnd - m_position);
        m_position = lineEnd + 1;
        return true;
    }

    qsizetype remaining() const { return m_size - m_position; }

private:
    qsizetype find(char c) const
    {
        const void *found = std::memchr(m_data + m_position, c, size_t(m_size - m_position));
        return found ? static_cast<const char *>(found) - m_data : m_size;
    }

    const char *m_data;
    qsizetype m_size;
    qsizetype m_position = 0;
    qsizetype m_nextLineFeed = -1;
    qsizetype m_nextReturn = -1;
};

bool groupHoldsBlank(const char *group)
{
    quint64 word;
    std::memcpy(&word, group, 8);
    const quint64 x = word ^ (kOnes * quint8(' '));
    return ((x - kOnes) & ~x & kHighs) || group[8] == ' ' || group[9] == ' ';
}

// Up to 60 residues from the line's sixth character on, skipping the blank after every
// tenth and stopping at a blank or the end of the line; the count that follows the
// residues is never reached on a well-formed line.
char *copyResidueLine(const char *p, const char *end, char *out)
{
    qsizetype copied = 0;
    while (copied < kResiduesPerLine && p < end) {
        if (end - p >= kResiduesPerGroup && !groupHoldsBlank(p)) {
            std::memcpy(out, p, kResiduesPerGroup);
            out += kResiduesPerGroup;
            copied += kResiduesPerGroup;
            p += kResiduesPerGroup + 1;
            continue;
        }
        for (;;) {
            if (p >= end || *p == ' ')
                return out;
            *out++ = *p++;
            if (++copied % kResiduesPerGroup == 0) {
                ++p;
                break;
            }
        }
    }
    return out;
}

// The residue buffer, filled through a pointer; sized once from the "SQ" line's count when
// there is one and grown only when the lines hold more.
class ResidueSink
{
public:
    // Reuses the buffer's capacity: parsing into a record again allocates nothing.
    explicit ResidueSink(QByteArray &&buffer) : m_buffer(std::move(buffer)) { m_buffer.resize(0); }

    void reserve(qsizetype count) { ensureSize(count); }

    // Room for one more line; no entry holds more residues than it has bytes left.
    char *room(qsizetype bytesLeft)
    {
        if (m_used + kResiduesPerLine > m_buffer.size()) {
            const qsizetype grown = std::max<qsizetype>(m_buffer.size() * 2, 4096);
            ensureSize(std::max(m_used + kResiduesPerLine, std::min(grown, m_used + bytesLeft)));
        }
        return m_buffer.data() + m_used;
    }

    void commit(const char *end) { m_used = end - m_buffer.constData(); }

    QByteArray take()
    {
        m_buffer.resize(m_used);
        if (m_buffer.capacity() - m_used > m_used / 8)
            m_buffer.squeeze();
        return std::move(m_buffer);
    }

private:
    void ensureSize(qsizetype size)
    {
        if (size <= m_buffer.size())
            return;
        // reserve() allocates exactly; growing by resize() alone would round up to a power
        // of two.
        if (size > m_buffer.capacity())
            m_buffer.reserve(size);
        m_buffer.resize(size);
    }

    QByteArray m_buffer;
    qsizetype m_used = 0;
};

// The first decimal number of an "SQ" line's text; 0 when it has none.
qsizetype declaredLength(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] < '0' || text[i] > '9'))
        ++i;
    qsizetype value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < (1ll << 40); ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Feature keys, qualifier names, data classes, databases and molecule types come from small
// vocabularies and recur throughout a file: each distinct one is decoded once per thread and
// then shared by every record and feature that uses it.
QString sharedName(QByteArrayView bytes)
{
    constexpr qsizetype kMaximumNames = 4096;
    thread_local QHash<QByteArray, QString> names;
    if (bytes.isEmpty())
        return decode(bytes);
    const auto found = names.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
    if (found != names.cend())
        return *found;
    QString name = decode(bytes);
    if (names.size() < kMaximumNames)
        names.insert(bytes.toByteArray(), name);
    return name;
}

// Line texts of one field, location or qualifier value, kept as views into the entry until
// the text is made, so that a text of one line is decoded without an intermediate copy.
class LineTexts
{
public:
    void clear() { m_lines.clear(); }
    void add(QByteArrayView line) { m_lines.append(line); }
    bool isEmpty() const { return m_lines.isEmpty(); }

    // The texts joined, with one blank between lines or none; a null view without lines.
    QByteArrayView joined(bool withBlank)
    {
        if (m_lines.size() <= 1)
            return m_lines.isEmpty() ? QByteArrayView() : m_lines.front();
        m_buffer.resize(0);
        for (QByteArrayView line : std::as_const(m_lines)) {
            if (withBlank && !m_buffer.isEmpty())
                m_buffer.append(' ');
            m_buffer.append(line);
        }
        return m_buffer;
    }

private:
    QVarLengthArray<QByteArrayView, 4> m_lines;
    QByteArray m_buffer;
};

// Gathers the "FT" lines of each feature and makes the feature when the next one begins.
class FeatureCollector
{
public:
    void addLine(QByteArrayView text)
    {
        qsizetype i = 0;
        if (!text.isEmpty() && !isBlankOrTab(text.front())) {
            finishFeature();
            while (i < text.size() && !isBlankOrTab(text[i]))
                ++i;
            m_key = text.first(i);
            m_isOpen = true;
        } else if (!m_isOpen) {
            return;
        }
        while (i < text.size() && isBlankOrTab(text[i]))
            ++i;
        if (i < text.size())
            addText(text.sliced(i));
    }

    QList<QMFeaturePtr> takeFeatures()
    {
        finishFeature();
        return QList<QMFeaturePtr>(m_features.cbegin(), m_features.cend());
    }

private:
    static bool holdsOddQuotes(QByteArrayView text) { return text.count('"') % 2 != 0; }

    void addText(QByteArrayView text)
    {
        // Inside an open quote a line that begins with "/" still belongs to the value.
        if (text.front() == '/' && !m_quoteIsOpen) {
            finishQualifier();
            m_qualifier.add(text);
            static constexpr QByteArrayView translation("/translation");
            m_isTranslation = text.startsWith(translation) && (text.size() == translation.size() ||
                                                               text[translation.size()] == '=');
            m_quoteIsOpen = holdsOddQuotes(text);
        } else if (!m_qualifier.isEmpty()) {
            m_qualifier.add(text);
            m_quoteIsOpen ^= holdsOddQuotes(text);
        } else {
            m_location.add(text);
        }
    }

    void finishQualifier()
    {
        if (m_qualifier.isEmpty())
            return;
        const QByteArrayView body = m_qualifier.joined(!m_isTranslation).sliced(1);
        const qsizetype equals = body.indexOf('=');
        if (equals < 0) {
            m_qualifiers.append(QMFeatureQualifier::qualifierWithName(sharedName(body)));
        } else {
            m_qualifiers.append(QMFeatureQualifier::qualifierWithName(
                sharedName(body.first(equals)), decodeValue(body.sliced(equals + 1))));
        }
        m_qualifier.clear();
        m_quoteIsOpen = false;
    }

    // A location text that does not parse is kept as it stands, its lines joined like free
    // text, so that writing the feature again gives it back (old Swiss-Prot lines such as
    // "CHAIN  1  141  Hemoglobin subunit alpha." among them).
    QMLocationPtr location()
    {
        if (m_location.isEmpty())
            return QMLocation::locationWithUnparsedDescriptor(QStringLiteral(""));
        if (QMLocationPtr parsed =
                QMLocation::locationWithDescriptor(decode(m_location.joined(false))))
            return parsed;
        return QMLocation::locationWithUnparsedDescriptor(decode(m_location.joined(true)));
    }

    void finishFeature()
    {
        if (!m_isOpen)
            return;
        finishQualifier();
        m_features.append(QMFeature::featureWithKey(
            sharedName(m_key), location(),
            QList<QMFeatureQualifierPtr>(m_qualifiers.cbegin(), m_qualifiers.cend())));
        m_qualifiers.clear();
        m_location.clear();
        m_isOpen = false;
    }

    QByteArrayView m_key;
    LineTexts m_location;
    LineTexts m_qualifier;
    // Gathered here and then copied into lists of their exact number.
    QVarLengthArray<QMFeatureQualifierPtr, 16> m_qualifiers;
    QVarLengthArray<QMFeaturePtr, 16> m_features;
    bool m_isOpen = false;
    bool m_isTranslation = false;
    bool m_quoteIsOpen = false;
};

// An "FT" line in the form the feature table is kept in: the key, one blank and the text
// for a feature's first line, one blank and the text for its further lines. The collector
// reads it as it reads the line itself; lines without text say nothing and are left out.
void appendFeatureLine(QByteArray &table, QByteArrayView line)
{
    const auto keyEnd = std::find_if(line.begin(), line.end(), isBlankOrTab);
    const auto textStart = std::find_if_not(keyEnd, line.end(), isBlankOrTab);
    if (keyEnd == line.begin() && textStart == line.end())
        return;
    table.append(QByteArrayView(line.begin(), keyEnd));
    table.append(' ');
    table.append(QByteArrayView(textStart, line.end()));
    table.append('\n');
}

// Gathers the feature table of the entry being read in a buffer each thread reuses, so that
// the entry's own copy is made at its exact size.
QByteArray &featureTableScratch()
{
    thread_local QByteArray scratch;
    return scratch;
}

class EntryReader
{
public:
    EntryReader(QByteArrayView data, QMEBIFlatFile::Entry &entry)
        : m_lines(data), m_entry(entry), m_residues(std::move(entry.residues)),
          m_featureTable(featureTableScratch())
    {
        m_featureTable.resize(0);
    }

    void read()
    {
        QByteArrayView line;
        while (m_lines.next(line)) {
            if (line.size() < 2)
                continue;
            if (line[0] == ' ' && line[1] == ' ') {
                readResidues(line);
                continue;
            }
            if (line[0] == '/' && line[1] == '/')
                break;
            if (line.size() > kTextStart - 1)
                readField(lineCode(line[0], line[1]), line.sliced(kTextStart));
        }
        finish();
    }

private:
    // Continuation lines of free text are joined with one blank; empty ones add nothing.
    static void appendJoined(LineTexts &field, QByteArrayView text)
    {
        if (!text.isEmpty())
            field.add(text);
    }

    void readResidues(QByteArrayView line)
    {
        if (line.size() <= kTextStart)
            return;
        char *out = m_residues.room(line.size() + m_lines.remaining());
        m_residues.commit(
            copyResidueLine(line.data() + kTextStart, line.data() + line.size(), out));
    }

    void readField(quint16 code, QByteArrayView text)
    {
        switch (code) {
        case lineCode('I', 'D'):
            readIdentification(text);
            break;
        case lineCode('A', 'C'):
            appendJoined(m_accessionNumbers, text);
            break;
        case lineCode('S', 'V'):
            m_entry.sequenceVersion = decode(text);
            break;
        case lineCode('D', 'T'):
            m_entry.dates.append(decode(text));
            break;
        case lineCode('D', 'E'):
            appendJoined(m_description, text);
            break;
        case lineCode('K', 'W'):
            appendJoined(m_keywords, text);
            break;
        case lineCode('O', 'S'):
            appendJoined(m_organismSpecies, text);
            break;
        case lineCode('O', 'C'):
            appendJoined(m_organismClassification, text);
            break;
        case lineCode('O', 'G'):
            appendJoined(m_organelle, text);
            break;
        case lineCode('C', 'C'):
            m_entry.comments.append(decode(text));
            break;
        case lineCode('F', 'T'):
            appendFeatureLine(m_featureTable, text);
            break;
        case lineCode('S', 'Q'):
            m_residues.reserve(std::min(declaredLength(text), m_lines.remaining()));
            break;
        default:
            break;
        }
    }

    // "name; SV version; topology; molecule type; data class; division; length" in the
    // current form; "name data class; molecule type; [division;] length" in the older EMBL
    // and the Swiss-Prot forms.
    void readIdentification(QByteArrayView text)
    {
        QVarLengthArray<QByteArrayView, 8> parts;
        for (qsizetype start = 0;;) {
            const qsizetype semicolon = text.indexOf(';', start);
            const qsizetype end = semicolon < 0 ? text.size() : semicolon;
            parts.append(trimmed(text.sliced(start, end - start)));
            if (semicolon < 0)
                break;
            start = semicolon + 1;
        }
        const QMMoleculeType unknown;
        if (parts.size() >= 6) {
            m_entry.name = decode(parts[0]);
            QByteArrayView version = parts[1];
            if (version.size() >= 2 && (version[0] | 0x20) == 's' && (version[1] | 0x20) == 'v')
                version = trimmed(version.sliced(2));
            m_entry.sequenceVersion = sharedName(version);
            QByteArray type = parts[2].toByteArray();
            if (!type.isEmpty() && !parts[3].isEmpty())
                type.append(' ');
            type.append(parts[3]);
            m_entry.moleculeType = unknown.moleculeTypeWithString(sharedName(type));
            m_entry.dataClass = sharedName(parts[4]);
            m_entry.database = sharedName(parts[5]);
            return;
        }
        const QByteArrayView first = parts[0];
        const auto firstBlank = std::find_if(first.begin(), first.end(), isBlankOrTab);
        if (firstBlank == first.end()) {
            m_entry.name = decode(first);
        } else {
            const auto lastBlank = std::find_if(first.rbegin(), first.rend(), isBlankOrTab).base();
            m_entry.name = decode(QByteArrayView(first.begin(), firstBlank));
            m_entry.dataClass = sharedName(QByteArrayView(lastBlank, first.end()));
        }
        // In the Swiss-Prot form the second part is already the length.
        if (parts.size() >= 2 && !startsWithDigit(parts[1]))
            m_entry.moleculeType = unknown.moleculeTypeWithString(sharedName(parts[1]));
        if (parts.size() >= 4)
            m_entry.database = sharedName(parts[2]);
    }

    void finish()
    {
        m_entry.accessionNumbers = decode(m_accessionNumbers.joined(true));
        m_entry.description = decode(m_description.joined(true));
        m_entry.keywords = decode(m_keywords.joined(true));
        m_entry.organismSpecies = decode(m_organismSpecies.joined(true));
        m_entry.organismClassification = decode(m_organismClassification.joined(true));
        m_entry.organelle = decode(m_organelle.joined(true));
        m_entry.featureTable = m_featureTable.isEmpty()
                                   ? QByteArray()
                                   : QByteArray(m_featureTable.constData(), m_featureTable.size());
        m_entry.residues = m_residues.take();
    }

    LineScanner m_lines;
    QMEBIFlatFile::Entry &m_entry;
    LineTexts m_accessionNumbers;
    LineTexts m_description;
    LineTexts m_keywords;
    LineTexts m_organismSpecies;
    LineTexts m_organismClassification;
    LineTexts m_organelle;
    ResidueSink m_residues;
    QByteArray &m_featureTable;
};

// Writing

bool isSpacing(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether the residues hold a blank, tab or line break; bytes below "!" are rare, so a
// word-wide test for them rules out most of the data at once.
bool holdsSpacing(const char *p, qsizetype size)
{
    constexpr quint64 belowExclamation = kOnes * 0x21;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if (((word - belowExclamation) & ~word & kHighs) &&
            std::any_of(p + i, p + i + 8, isSpacing))
            return true;
    }
    return std::any_of(p + i, p + size, isSpacing);
}

// The residues as written: the record's own bytes, or a copy without spacing when a raw
// text left blanks or line breaks among them.
class WrittenResidues
{
public:
    explicit WrittenResidues(const QMSequence &sequence)
        : m_data(sequence.bytes()), m_size(sequence.length())
    {
        if (!holdsSpacing(m_data, m_size))
            return;
        m_filtered.resize(m_size);
        char *end = std::remove_copy_if(m_data, m_data + m_size, m_filtered.data(), isSpacing);
        m_filtered.resize(end - m_filtered.constData());
        m_data = m_filtered.constData();
        m_size = m_filtered.size();
    }

    const char *data() const { return m_data; }
    qsizetype size() const { return m_size; }

private:
    QByteArray m_filtered;
    const char *m_data;
    qsizetype m_size;
};

// Latin-1 text on one line: a line break (CR LF counting as one) becomes one blank, so
// the entry always reads back as one entry.
void appendText(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *o = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\n') {
            *o++ = ' ';
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            *o++ = c < 256 ? char(c) : '?';
        }
    }
    out.resize(o - out.constData());
}

void appendNumber(QByteArray &out, quint64 number)
{
    char digits[20];
    char *d = digits + sizeof digits;
    do {
        *--d = char('0' + number % 10);
        number /= 10;
    } while (number);
    out.append(d, digits + sizeof digits - d);
}

void appendLine(QByteArray &out, const char *code, QStringView text)
{
    out.append(code);
    appendText(out, text);
    out.append('\n');
}

void appendLineUnlessEmpty(QByteArray &out, const char *code, QStringView text)
{
    if (!text.isEmpty())
        appendLine(out, code, text);
}

void appendFeature(QByteArray &out, const QMFeature &feature)
{
    const QString key = feature.key();
    const QMLocationPtr location = feature.location();
    if (key.isEmpty() || !location)
        return;
    out.append("FT   ");
    appendText(out, key);
    // At least one blank, so that a long key never runs into its location.
    out.append(std::max<qsizetype>(kKeyWidth - key.size(), 1), ' ');
    appendText(out, location->descriptor());
    out.append('\n');
    for (const QMFeatureQualifierPtr &qualifier : feature.qualifiers()) {
        out.append("FT                   /");
        appendText(out, qualifier->name());
        if (qualifier->hasValue()) {
            out.append('=');
            appendText(out, qualifier->value());
        }
        out.append('\n');
    }
}

// Everything up to and including the "SQ" line.
QByteArray header(const QMSequence &sequence, qsizetype length)
{
    const char *unit = sequence.moleculeType().isProtein() ? " AA" : " BP";
    QByteArray out;
    out.reserve(4096);
    const QString name = sequence.name();
    const QString dataClass = sequence.dataClass();
    out.append("ID   ");
    appendText(out, name.isEmpty() ? QStringLiteral("-") : name);
    out.append("   ");
    appendText(out, dataClass.isEmpty() ? QStringLiteral("standard") : dataClass);
    out.append("; ");
    appendText(out, sequence.moleculeType().string());
    out.append("; ");
    appendText(out, sequence.database());
    out.append(";   ");
    appendNumber(out, quint64(length));
    out.append(unit).append('\n');

    appendLineUnlessEmpty(out, "AC   ", sequence.accessionNumbers());
    appendLineUnlessEmpty(out, "SV   ", sequence.sequenceVersion());
    for (const QString &date : sequence.dates())
        appendLine(out, "DT   ", date);
    appendLineUnlessEmpty(out, "DE   ", sequence.descriptiveInformation());
    appendLineUnlessEmpty(out, "KW   ", sequence.keywords());
    appendLineUnlessEmpty(out, "OS   ", sequence.organismSpecies());
    appendLineUnlessEmpty(out, "OC   ", sequence.organismClassification());
    appendLineUnlessEmpty(out, "OG   ", sequence.organelle());

    const QList<QMFeaturePtr> features = sequence.features();
    if (!features.isEmpty())
        out.append("FH   Key             Location/Qualifiers\nFH\n");
    for (const QMFeaturePtr &feature : features)
        appendFeature(out, *feature);
    for (const QString &comment : sequence.comments())
        appendLine(out, "CC   ", comment);

    out.append("SQ   Sequence ");
    appendNumber(out, quint64(length));
    out.append(unit).append(";\n");
    return out;
}

// One residue line of up to 60 residues in groups of ten, the count right-aligned to
// column 81.
void formatResidueLine(char *out, const char *residues, qsizetype count, quint64 number)
{
    std::memset(out, ' ', kResidueLineSize - 1);
    out[kResidueLineSize - 1] = '\n';
    char *o = out + kTextStart;
    if (count == kResiduesPerLine) {
        for (qsizetype group = 0; group < kResiduesPerLine / kResiduesPerGroup; ++group)
            std::memcpy(o + group * (kResiduesPerGroup + 1), residues + group * kResiduesPerGroup,
                        kResiduesPerGroup);
    } else {
        for (qsizetype done = 0; done < count; done += kResiduesPerGroup) {
            const qsizetype n = std::min(kResiduesPerGroup, count - done);
            std::memcpy(o, residues + done, size_t(n));
            o += n + 1;
        }
    }
    char *digit = out + kResidueLineSize - 2;
    do {
        *digit-- = char('0' + number % 10);
        number /= 10;
    } while (number);
}

} // namespace

bool QMEBIFlatFile::parse(QByteArrayView data, Entry &entry)
{
    if (data.size() < 6)
        return false;
    EntryReader(data, entry).read();
    return true;
}

QList<QMFeaturePtr> QMEBIFlatFile::decodeFeatureTable(QByteArrayView table)
{
    FeatureCollector features;
    LineScanner lines(table);
    for (QByteArrayView line; lines.next(line);)
        features.addLine(line);
    return features.takeFeatures();
}

bool QMEBIFlatFile::write(const QMSequence &sequence, QIODevice *target)
{
    if (!target || !target->isWritable())
        return false;
    const WrittenResidues residues(sequence);
    const qsizetype length = residues.size();
    const qsizetype lines = (length + kResiduesPerLine - 1) / kResiduesPerLine;
    QByteArray chunk = header(sequence, length);

    if (auto *buffer = qobject_cast<QBuffer *>(target)) {
        buffer->seek(buffer->size());
        // One allocation for the whole entry: a large record never holds its text twice.
        buffer->buffer().reserve(buffer->size() + chunk.size() + lines * kResidueLineSize + 3);
    }
    for (qsizetype line = 0; line < lines;) {
        const qsizetype batch = std::min(lines - line, kLinesPerChunk);
        const qsizetype at = chunk.size();
        chunk.resize(at + batch * kResidueLineSize);
        char *out = chunk.data() + at;
        for (qsizetype end = line + batch; line < end; ++line, out += kResidueLineSize) {
            const qsizetype start = line * kResiduesPerLine;
            const qsizetype count = std::min(kResiduesPerLine, length - start);
            formatResidueLine(out, residues.data() + start, count, quint64(start + count));
        }
        if (line < lines) {
            if (!platform::writeAll(target, chunk))
                return false;
            chunk.resize(0);
        }
    }
    chunk.append("//\n");
    return platform::writeAll(target, chunk) && platform::finishWrite(target);
}

bool QMEBIFlatFile::wouldGetLossyOutputWithFormat(const QMSequence &sequence, const QString &format)
{
    if (format == QLatin1String("embl"))
        return false;
    const bool losesGenBankFields = !sequence.comments().isEmpty() ||
                                    !sequence.keywords().isEmpty() || !sequence.dates().isEmpty() ||
                                    !sequence.database().isEmpty();
    if (format == QLatin1String("gb"))
        return losesGenBankFields;
    return losesGenBankFields || !sequence.organelle().isEmpty() ||
           !sequence.organismClassification().isEmpty() || !sequence.organismSpecies().isEmpty() ||
           !sequence.sequenceVersion().isEmpty();
}
