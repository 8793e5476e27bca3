#include "model/QMEBIFlatFile.h"

#include "model/QMSequence.h"
#include "model/QMSlab.h"
#include "model/QMTextBlock.h"
#include "platform/DeviceWriting.h"
#include "platform/Latin1.h"

#include <QBuffer>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using platform::Latin1::decode;

// A line's text starts after its two-letter code and three blanks.
constexpr qsizetype kTextStart = 5;
constexpr qsizetype kResiduesPerLine = 60;
constexpr qsizetype kResiduesPerGroup = 10;
// 81 columns and the line feed; the count's last digit stands in column 81.
constexpr qsizetype kResidueLineSize = 82;
// Six groups of ten and their separating blanks after the five blanks, and the line feed.
constexpr qsizetype kProteinLineSize = 71;
constexpr qsizetype kKeyWidth = 16;
constexpr qsizetype kLinesPerChunk = 4096;

constexpr quint64 kOnes = 0x0101010101010101ull;
constexpr quint64 kHighs = 0x8080808080808080ull;

constexpr quint16 lineCode(char first, char second)
{
    return quint16(quint8(first) << 8 | quint8(second));
}

constexpr quint16 kID = lineCode('I', 'D');
constexpr quint16 kAC = lineCode('A', 'C');
constexpr quint16 kSV = lineCode('S', 'V');
constexpr quint16 kDT = lineCode('D', 'T');
constexpr quint16 kDE = lineCode('D', 'E');
constexpr quint16 kKW = lineCode('K', 'W');
constexpr quint16 kOS = lineCode('O', 'S');
constexpr quint16 kOC = lineCode('O', 'C');
constexpr quint16 kOG = lineCode('O', 'G');
constexpr quint16 kFH = lineCode('F', 'H');
constexpr quint16 kFT = lineCode('F', 'T');
constexpr quint16 kCC = lineCode('C', 'C');
constexpr quint16 kSQ = lineCode('S', 'Q');

// The codes of the lines made from the record, in the order they are written where the
// lines read hold none of them.
constexpr std::array<quint16, 13> kFieldCodes = {kID, kAC, kSV, kDT, kDE, kKW, kOS,
                                                 kOC, kOG, kFH, kFT, kCC, kSQ};

quint16 codeOf(QByteArrayView line)
{
    return line.size() >= 2 ? lineCode(line[0], line[1]) : 0;
}

// Free-text fields, wrapped at word boundaries; lists of items ended by ";" (accession
// numbers, keywords, the classification) only after an item where one allows, since other
// readers (EMBOSS) end an item at every line's end.
struct TextField
{
    quint16 code;
    const char *prefix;
    QString QMSequenceFields::*member;
    QString (QMSequence::*value)() const;
    bool isList;
};
constexpr std::array<TextField, 6> kTextFields = {{
    {kAC, "AC   ", &QMSequenceFields::m_accessionNumbers, &QMSequence::accessionNumbers, true},
    {kDE, "DE   ", &QMSequenceFields::m_description, &QMSequence::descriptiveInformation, false},
    {kKW, "KW   ", &QMSequenceFields::m_keywords, &QMSequence::keywords, true},
    {kOS, "OS   ", &QMSequenceFields::m_organismSpecies, &QMSequence::organismSpecies, false},
    {kOC, "OC   ", &QMSequenceFields::m_organismClassification, &QMSequence::organismClassification,
     true},
    {kOG, "OG   ", &QMSequenceFields::m_organelle, &QMSequence::organelle, false},
}};

const TextField *textField(quint16 code)
{
    for (const TextField &field : kTextFields)
        if (field.code == code)
            return &field;
    return nullptr;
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

    // Text after the last line break is a last line, so that a file whose last residue line
    // has no line break still gives its residues.
    bool next(QByteArrayView &line)
    {
        if (m_position >= m_size)
            return false;
        if (m_nextLineFeed < m_position)
            m_nextLineFeed = find('\n');
        if (m_nextReturn < m_position)
            m_nextReturn = find('\r');
        const qsizetype lineEnd = std::min(m_nextLineFeed, m_nextReturn);
        line = QByteArrayView(m_data + m_position, lineEnd - m_position);
        m_position = lineEnd + 1;
        return true;
    }

    qsizetype remaining() const { return std::max<qsizetype>(m_size - m_position, 0); }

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
// residues is never reached on a well-formed line. Out may lag p in the same buffer.
char *copyResidueLine(const char *p, const char *end, char *out)
{
    qsizetype copied = 0;
    while (copied < kResiduesPerLine && p < end) {
        if (end - p >= kResiduesPerGroup && !groupHoldsBlank(p)) {
            std::memmove(out, p, kResiduesPerGroup);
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
// then shared by every record and feature that uses it. The names met last stand in a small
// table before the hash, found by their length and ends, as a table of many features asks
// for a few names over and over.
QString sharedName(QByteArrayView bytes)
{
    constexpr qsizetype kMaximumNames = 4096;
    struct Recent
    {
        QByteArray bytes;
        QString name;
    };
    thread_local QHash<QByteArray, QString> names;
    thread_local std::array<Recent, 64> recent;
    if (bytes.isEmpty())
        return decode(bytes);
    Recent &slot =
        recent[size_t(bytes.size() * 7 + quint8(bytes.front()) * 3 + quint8(bytes.back())) %
               recent.size()];
    if (slot.bytes == bytes)
        return slot.name;
    const auto found = names.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
    QString name = found != names.cend() ? *found : decode(bytes);
    if (found == names.cend() && names.size() < kMaximumNames)
        names.insert(bytes.toByteArray(), name);
    slot = {bytes.toByteArray(), name};
    return name;
}

// The molecule type of an ID line's text; the few texts of a file are each read once per
// thread.
QMMoleculeType sharedMoleculeType(QByteArrayView text)
{
    constexpr qsizetype kMaximumTypes = 256;
    thread_local QHash<QByteArray, QMMoleculeType> types;
    const auto found = types.constFind(QByteArray::fromRawData(text.data(), text.size()));
    if (found != types.cend())
        return *found;
    const QMMoleculeType type = QMMoleculeType().moleculeTypeWithString(sharedName(text));
    if (types.size() < kMaximumTypes)
        types.insert(text.toByteArray(), type);
    return type;
}

// Line texts of one field, location or qualifier value, kept as views into the entry until
// the text is made, so that a text of one line is decoded without an intermediate copy.
class LineTexts
{
public:
    void clear() { m_lines.clear(); }
    void add(QByteArrayView line) { m_lines.append(line); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    qsizetype size() const { return m_lines.size(); }
    QByteArrayView at(qsizetype i) const { return m_lines.at(i); }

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
// Features, their locations and qualifiers are made in the slab and their texts decoded into
// the text block, so that a table of many features costs few allocations.
class FeatureCollector
{
public:
    // The features of a table are made together and mostly go together, and tables are read
    // one after another: one slab and one text block a thread serve them all.
    FeatureCollector() : m_slab(threadSlab()), m_texts(threadTexts()) {}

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
        if (equals < 0)
            m_qualifiers.append(qualifier(sharedName(body)));
        else
            m_qualifiers.append(
                qualifier(sharedName(body.first(equals)), value(body.sliced(equals + 1))));
        m_qualifier.clear();
        m_quoteIsOpen = false;
    }

    // The location in the grammar; else a UniProt one, from and to in columns ("25  282
    // description", the old tables, the description becoming a note) or with unknown ends
    // ("?..31"); else the text kept as it stands, its lines joined like free text, so that
    // writing the feature again gives it back.
    QMLocationPtr location()
    {
        if (m_location.isEmpty())
            return QMLocation::locationWithUnparsedDescriptor(QStringLiteral(""), &m_slab);
        const QByteArrayView joined = m_location.joined(false);
        if (QMLocationPtr parsed =
                QMLocation::locationWithDescriptor(m_texts.decode(joined), &m_slab))
            return parsed;
        if (QMLocationPtr columns = columnLocation())
            return columns;
        const qsizetype dots = joined.indexOf("..");
        if (const auto text = dots > 0
                                  ? uniProtLocation(joined.first(dots), joined.sliced(dots + 2))
                                  : uniProtLocation(joined, joined))
            if (QMLocationPtr parsed = QMLocation::locationWithDescriptor(decode(*text), &m_slab))
                return parsed;
        return QMLocation::locationWithUnparsedDescriptor(decode(m_location.joined(true)), &m_slab);
    }

    QMLocationPtr columnLocation()
    {
        const QByteArrayView first = m_location.at(0);
        const auto fromEnd = std::find_if(first.begin(), first.end(), isBlankOrTab);
        const auto toStart = std::find_if_not(fromEnd, first.end(), isBlankOrTab);
        const auto toEnd = std::find_if(toStart, first.end(), isBlankOrTab);
        if (fromEnd == first.end() || toStart == first.end())
            return nullptr;
        const auto text =
            uniProtLocation(QByteArrayView(first.begin(), fromEnd), QByteArrayView(toStart, toEnd));
        if (!text)
            return nullptr;
        QMLocationPtr location = QMLocation::locationWithDescriptor(decode(*text), &m_slab);
        if (!location)
            return nullptr;
        QByteArray note;
        const auto appendWords = [&note](QByteArrayView words) {
            words = trimmed(words);
            if (words.isEmpty())
                return;
            if (!note.isEmpty())
                note.append(' ');
            note.append(words);
        };
        appendWords(QByteArrayView(toEnd, first.end()));
        for (qsizetype i = 1; i < m_location.size(); ++i)
            appendWords(m_location.at(i));
        if (!note.isEmpty())
            m_qualifiers.insert(m_qualifiers.cbegin(),
                                qualifier(sharedName("note"), decodeValue(quoted(note))));
        return location;
    }

    static QByteArray quoted(QByteArrayView text)
    {
        QByteArray value("\"");
        for (char c : text) {
            value.append(c);
            if (c == '"')
                value.append('"');
        }
        return value.append('"');
    }

    // A UniProt position as the grammar writes it: "12", "<12", ">12"; "?12" (uncertain) is
    // taken as 12 and "?" (unknown) gives an empty text. None when it is no position.
    static std::optional<QByteArray> uniProtPosition(QByteArrayView token)
    {
        QByteArray position;
        if (!token.isEmpty() &&
            (token.front() == '<' || token.front() == '>' || token.front() == '?')) {
            if (token.front() != '?')
                position.append(token.front());
            token = token.sliced(1);
            if (token.isEmpty())
                return position.isEmpty() ? std::optional<QByteArray>(position) : std::nullopt;
        }
        if (token.isEmpty() ||
            !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return position.append(token);
    }

    // From and to as a location text; an unknown end lies beyond the known one.
    static std::optional<QByteArray> uniProtLocation(QByteArrayView fromToken,
                                                     QByteArrayView toToken)
    {
        std::optional<QByteArray> from = uniProtPosition(fromToken);
        std::optional<QByteArray> to = uniProtPosition(toToken);
        if (!from || !to || (from->isEmpty() && to->isEmpty()))
            return std::nullopt;
        const auto number = [](const QByteArray &position) {
            return position.front() == '<' || position.front() == '>' ? position.sliced(1)
                                                                      : position;
        };
        if (from->isEmpty())
            from = '<' + number(*to);
        if (to->isEmpty())
            to = '>' + number(*from);
        return *from == *to ? *from : *from + ".." + *to;
    }

    void finishFeature()
    {
        if (!m_isOpen)
            return;
        finishQualifier();
        QMLocationPtr location = this->location();
        m_features.append(m_slab.makeShared<QMFeature>(
            sharedName(m_key), std::move(location),
            QList<QMFeatureQualifierPtr>(m_qualifiers.cbegin(), m_qualifiers.cend())));
        m_qualifiers.clear();
        m_location.clear();
        m_isOpen = false;
    }

    static QMSlab &threadSlab()
    {
        thread_local QMSlab slab;
        return slab;
    }

    static QMTextBlock &threadTexts()
    {
        thread_local QMTextBlock texts;
        return texts;
    }

    QMFeatureQualifierPtr qualifier(const QString &name, const QString &value = QString())
    {
        return m_slab.makeShared<const QMFeatureQualifier>(name, value);
    }

    // A value is never null, so that an empty one stays a value.
    QString value(QByteArrayView bytes)
    {
        QString text = m_texts.decode(bytes);
        return text.isNull() ? QStringLiteral("") : text;
    }

    QMSlab &m_slab;
    QMTextBlock &m_texts;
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

// Gathers the lines of the entry being read in a buffer each thread reuses, so that the
// entry's own copy is made at its exact size.
QByteArray &linesScratch()
{
    thread_local QByteArray scratch;
    return scratch;
}

// The buffer's bytes at their exact size; null when there are none.
QByteArray exactCopy(const QByteArray &buffer)
{
    return buffer.isEmpty() ? QByteArray() : QByteArray(buffer.constData(), buffer.size());
}

class EntryReader
{
public:
    // With inPlace the residues are written from there on, in the same buffer as the data
    // and not after its start (see QMEBIFlatFile::parseInPlace), instead of into the entry.
    EntryReader(QByteArrayView data, QMEBIFlatFile::Entry &entry, char *inPlace = nullptr)
        : m_lines(data), m_entry(entry), m_residues(std::move(entry.residues)),
          m_keptLines(linesScratch()), m_residueLines(residueLinesScratch()), m_inPlace(inPlace)
    {
        m_keptLines.resize(0);
        m_residueLines.clear();
    }

    // Where the residues written in place end.
    char *inPlaceEnd() const { return m_inPlace; }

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
            keep(line);
            if (line.size() > kTextStart - 1)
                readField(lineCode(line[0], line[1]), line.sliced(kTextStart));
        }
        finish();
    }

private:
    // The entry's lines are mostly one run of the data (line feeds ending them, none left
    // out between them): the run is copied once at the end, and the lines are gathered one
    // by one only from where that stops being so.
    void keep(QByteArrayView line)
    {
        const char *end = line.data() + line.size();
        // Whether the line feed after the line is inside the data and is the line's end.
        const bool endsInLineFeed = m_lines.remaining() > 0 && *end == '\n';
        if (m_keptLines.isEmpty() && endsInLineFeed &&
            (m_keptRun.isNull() || m_keptRun.end() == line.data())) {
            m_keptRun =
                QByteArrayView(m_keptRun.isNull() ? line.data() : m_keptRun.data(), end + 1);
            return;
        }
        if (!m_keptRun.isNull()) {
            m_keptLines.append(m_keptRun);
            m_keptRun = QByteArrayView();
        }
        m_keptLines.append(line).append('\n');
    }

    // Lines of free text lose their leading blanks (the indentation of continuation lines)
    // and are joined with one blank; empty ones add nothing.
    static void appendJoined(LineTexts &field, QByteArrayView text)
    {
        while (!text.isEmpty() && isBlankOrTab(text.front()))
            text = text.sliced(1);
        if (!text.isEmpty())
            field.add(text);
    }

    void readResidues(QByteArrayView line)
    {
        if (line.size() <= kTextStart)
            return;
        // In place, the residues overwrite the lines before them: they are written once
        // every other line has been read and copied.
        if (m_inPlace) {
            m_residueLines.push_back(line);
            return;
        }
        char *out = m_residues.room(line.size() + m_lines.remaining());
        m_residues.commit(
            copyResidueLine(line.data() + kTextStart, line.data() + line.size(), out));
    }

    void readField(quint16 code, QByteArrayView text)
    {
        switch (code) {
        case kID:
            readIdentification(text);
            break;
        case kSV:
            m_entry.m_sequenceVersion = decode(text);
            break;
        case kDT:
            m_entry.m_dates.append(decode(text));
            break;
        case kCC:
            m_entry.m_comments.append(decode(text));
            break;
        case kFT:
            m_holdsFeatures = true;
            break;
        case kSQ:
            if (!m_inPlace)
                m_residues.reserve(std::min(declaredLength(text), m_lines.remaining()));
            break;
        default:
            if (const TextField *field = textField(code))
                appendJoined(m_texts[field - kTextFields.begin()], text);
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
        if (parts.size() >= 6) {
            m_entry.m_name = decode(parts[0]);
            QByteArrayView version = parts[1];
            if (version.size() >= 2 && (version[0] | 0x20) == 's' && (version[1] | 0x20) == 'v')
                version = trimmed(version.sliced(2));
            m_entry.m_sequenceVersion = sharedName(version);
            thread_local QByteArray type;
            type.resize(0);
            type.append(parts[2]);
            if (!type.isEmpty() && !parts[3].isEmpty())
                type.append(' ');
            type.append(parts[3]);
            m_entry.m_moleculeType = sharedMoleculeType(type);
            m_entry.m_dataClass = sharedName(parts[4]);
            m_entry.m_database = sharedName(parts[5]);
            return;
        }
        const QByteArrayView first = parts[0];
        const auto firstBlank = std::find_if(first.begin(), first.end(), isBlankOrTab);
        if (firstBlank == first.end()) {
            m_entry.m_name = decode(first);
        } else {
            const auto lastBlank = std::find_if(first.rbegin(), first.rend(), isBlankOrTab).base();
            m_entry.m_name = decode(QByteArrayView(first.begin(), firstBlank));
            m_entry.m_dataClass = sharedName(QByteArrayView(lastBlank, first.end()));
        }
        // In the Swiss-Prot form the second part is already the length.
        if (parts.size() >= 2 && !startsWithDigit(parts[1]))
            m_entry.m_moleculeType = sharedMoleculeType(parts[1]);
        if (parts.size() >= 4)
            m_entry.m_database = sharedName(parts[2]);
    }

    void finish()
    {
        for (qsizetype i = 0; i < qsizetype(kTextFields.size()); ++i)
            m_entry.*kTextFields[i].member = decode(m_texts[i].joined(true));
        if (m_keptLines.isEmpty())
            m_entry.lines = m_keptRun.isEmpty() ? QByteArray() : m_keptRun.toByteArray();
        else
            m_entry.lines = exactCopy(m_keptLines);
        m_entry.featureTable = m_holdsFeatures ? m_entry.lines : QByteArray();
        m_entry.residues = m_residues.take();
        for (QByteArrayView line : m_residueLines)
            m_inPlace =
                copyResidueLine(line.data() + kTextStart, line.data() + line.size(), m_inPlace);
    }

    static std::vector<QByteArrayView> &residueLinesScratch()
    {
        thread_local std::vector<QByteArrayView> scratch;
        return scratch;
    }

    LineScanner m_lines;
    QMEBIFlatFile::Entry &m_entry;
    std::array<LineTexts, kTextFields.size()> m_texts;
    ResidueSink m_residues;
    QByteArray &m_keptLines;
    QByteArrayView m_keptRun;
    std::vector<QByteArrayView> &m_residueLines;
    char *m_inPlace;
    bool m_holdsFeatures = false;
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

constexpr qsizetype kLineWidth = 80;

bool isDigits(QStringView text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The position of the blank at which free text is best cut for a line of at most the
// width, or the first one after it; -1 when there is none. The cut blank is the last of a
// run, so that the reader's one joining blank restores the text; in a list it follows ";"
// where that can be had.
qsizetype wrapPosition(QByteArrayView text, qsizetype width, bool isList)
{
    const auto isCut = [text](qsizetype i, bool afterItem) {
        return text[i] == ' ' && text[i + 1] != ' ' && (!afterItem || text[i - 1] == ';') &&
               std::any_of(text.begin(), text.begin() + i, [](char c) { return c != ' '; });
    };
    for (const bool afterItem : {isList, false}) {
        for (qsizetype i = std::min(width, text.size() - 2); i > 0; --i)
            if (isCut(i, afterItem))
                return i;
    }
    for (qsizetype i = width + 1; i < text.size() - 1; ++i)
        if (isCut(i, false))
            return i;
    return -1;
}

void appendWrapped(QByteArray &out, const char *prefix, QStringView text, bool isList)
{
    QByteArray bytes;
    appendText(bytes, text);
    QByteArrayView rest = bytes;
    constexpr qsizetype width = kLineWidth - kTextStart;
    for (qsizetype cut; rest.size() > width && (cut = wrapPosition(rest, width, isList)) > 0;
         rest = rest.sliced(cut + 1))
        out.append(prefix).append(rest.first(cut)).append('\n');
    out.append(prefix).append(rest).append('\n');
}

quint8 upper(char c)
{
    return quint8(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// How often each byte stands among the residues, letters counted in upper case.
std::array<qsizetype, 256> residueCounts(const char *residues, qsizetype length)
{
    std::array<qsizetype, 256> counts{};
    for (qsizetype i = 0; i < length; ++i)
        ++counts[upper(residues[i])];
    return counts;
}

// The check sums of the Swiss-Prot "SQ" lines over the upper-cased residues: the CRC of the
// reflected polynomial, from the initial value, without a final inversion.
template <typename Crc, Crc polynomial, Crc initial> Crc checkSum(const char *p, qsizetype size)
{
    static const std::array<Crc, 256> table = [] {
        std::array<Crc, 256> t{};
        for (Crc i = 0; i < 256; ++i) {
            Crc part = i;
            for (int bit = 0; bit < 8; ++bit)
                part = part & 1 ? part >> 1 ^ polynomial : part >> 1;
            t[i] = part;
        }
        return t;
    }();
    Crc crc = initial;
    for (qsizetype i = 0; i < size; ++i)
        crc = crc >> 8 ^ table[(crc ^ upper(p[i])) & 0xFF];
    return crc;
}

constexpr auto crc64 = checkSum<quint64, 0xD800000000000000ull, 0>;

// The average mass of a protein in daltons, as Swiss-Prot gives it: its residues' average
// masses and one water; B and Z count as the mean of their two amino acids, other letters
// as nothing.
double averageMass(const char *residues, qsizetype length)
{
    static const std::array<double, 26> masses = {
        71.0788, 114.5962, 103.1388, 115.0886, 129.1155, 147.1766, 57.0519,  137.1411, 113.1594,
        0,       128.1741, 113.1594, 131.1926, 114.1038, 237.3018, 97.1167,  128.1307, 156.1875,
        87.0782, 101.1051, 150.0388, 99.1326,  186.2132, 0,        163.1760, 128.6231};
    const std::array<qsizetype, 256> counts = residueCounts(residues, length);
    double mass = 18.01524;
    for (qsizetype letter = 0; letter < 26; ++letter)
        mass += masses[letter] * double(counts['A' + letter]);
    return mass;
}
constexpr auto crc32 = checkSum<quint32, 0xEDB88320u, 0xFFFFFFFFu>;

// Whether an "SQ" line read from a file still describes the residues: its length, base
// counts and check sum are those of the residues (a molecular weight is taken as right when
// a check sum confirms the residues). A line saying what cannot be checked is not kept.
bool describesResidues(QByteArrayView line, const char *residues, qsizetype length)
{
    std::optional<std::array<qsizetype, 256>> counted;
    const auto countOf = [&](QByteArrayView symbol) {
        if (!counted)
            counted = residueCounts(residues, length);
        const std::array<qsizetype, 256> &counts = *counted;
        if (symbol == "other")
            return length - counts['A'] - counts['C'] - counts['G'] - counts['T'];
        return counts[quint8(symbol.front())];
    };
    bool summed = false, weighed = false;
    QByteArrayView rest = line.sliced(std::min<qsizetype>(kTextStart, line.size()));
    // "Sequence 100 BP; 25 A; ...; 0 other;" or "SEQUENCE 472 AA; 52595 MW; 700B... CRC64;"
    while (!(rest = trimmed(rest)).isEmpty()) {
        const qsizetype semicolon = rest.indexOf(';');
        QByteArrayView item = trimmed(rest.first(semicolon < 0 ? rest.size() : semicolon));
        rest = semicolon < 0 ? QByteArrayView() : rest.sliced(semicolon + 1);
        if (item.startsWith("Sequence") || item.startsWith("SEQUENCE"))
            item = trimmed(item.sliced(8));
        const auto blank = std::find_if(item.begin(), item.end(), isBlankOrTab);
        const QByteArrayView value(item.begin(), blank);
        const QByteArrayView unit = trimmed(QByteArrayView(blank, item.end()));
        bool ok = false;
        if (unit == "BP" || unit == "AA") {
            ok = value.toLongLong() == length;
        } else if (unit == "A" || unit == "C" || unit == "G" || unit == "T" || unit == "other") {
            ok = value.toLongLong(&ok) == countOf(unit) && ok;
        } else if (unit == "MW") {
            ok = weighed = true;
        } else if (unit == "CRC64") {
            ok = summed = value.toULongLong(&ok, 16) == crc64(residues, length) && ok;
        } else if (unit == "CRC32") {
            ok = summed = value.toUInt(&ok, 16) == crc32(residues, length) && ok;
        }
        if (!ok)
            return false;
    }
    return summed || !weighed;
}

// The molecule type of the current EMBL ID line without its topology, which has a field of
// its own, in the line's vocabulary when the type has no text from a file.
QString emblMoleculeType(const QMMoleculeType &type)
{
    QString text = type.customString();
    if (text.isNull()) {
        if (type.isGenomicDNA())
            return QStringLiteral("genomic DNA");
        if (type.isMessengerRNA() || type.isTransferRNA() || type.isRibosomalRNA())
            return type.standardString().remove(QLatin1String("Circular "));
        return type.isRNA() ? QStringLiteral("unassigned RNA") : QStringLiteral("unassigned DNA");
    }
    for (const QLatin1String topology : {QLatin1String("linear"), QLatin1String("circular")})
        if (text.startsWith(topology, Qt::CaseInsensitive))
            text = text.sliced(topology.size()).trimmed();
    return text.isEmpty() ? QStringLiteral("unassigned DNA") : text;
}

// The number the ID line gives as version: the version itself, or what follows the last "."
// of an "accession.version" text; 1, the first version, when there is none.
QString idVersion(const QString &version)
{
    if (isDigits(version))
        return version;
    const QString last = version.sliced(version.lastIndexOf(u'.') + 1);
    return isDigits(last) ? last : QStringLiteral("1");
}

// "ID   X1; SV 1; linear; genomic DNA; STD; HUM; 70 BP." for nucleic acids and other types,
// "ID   CYC_HUMAN               Reviewed;         105 AA." for proteins.
void appendIdentification(QByteArray &out, const QMSequence &sequence, qsizetype length)
{
    const QString name = sequence.name().isEmpty() ? QStringLiteral("-") : sequence.name();
    const QString dataClass = sequence.dataClass();
    const QMMoleculeType type = sequence.moleculeType();
    out.append("ID   ");
    if (type.isProtein()) {
        constexpr qsizetype nameWidth = 24, classWidth = 11, lengthWidth = 10;
        const qsizetype start = out.size();
        appendText(out, name);
        out.append(std::max<qsizetype>(nameWidth - (out.size() - start), 1), ' ');
        const qsizetype classStart = out.size();
        appendText(out, dataClass.isEmpty() ? QStringLiteral("Unreviewed") : dataClass);
        out.append(';');
        out.append(std::max<qsizetype>(classWidth - (out.size() - classStart), 0), ' ');
        QByteArray number;
        appendNumber(number, quint64(length));
        out.append(std::max<qsizetype>(lengthWidth - number.size(), 1), ' ');
        out.append(number).append(" AA.\n");
        return;
    }
    appendText(out, name);
    out.append("; SV ");
    appendText(out, idVersion(sequence.sequenceVersion()));
    out.append(type.isCircular() ? "; circular; " : "; linear; ");
    appendText(out, emblMoleculeType(type));
    out.append("; ");
    // The older form's "standard" is the current "STD".
    const bool isStandard = dataClass.isEmpty() ||
                            dataClass.compare(QLatin1String("standard"), Qt::CaseInsensitive) == 0;
    appendText(out, isStandard ? QStringLiteral("STD") : dataClass);
    out.append("; ");
    appendText(out, sequence.database());
    out.append("; ");
    appendNumber(out, quint64(length));
    out.append(" BP.\n");
}

// One entry's lines but its residue lines and "//": the lines it was read from where they
// still say what the record holds, new ones for what changed or was never read.
class EntryWriter
{
public:
    EntryWriter(const QMSequence &sequence, QByteArrayView readLines, bool featuresAsRead,
                const char *residues, qsizetype length)
        : m_sequence(sequence), m_featuresAsRead(featuresAsRead), m_residues(residues),
          m_length(length),
          // Features as read are given back as their lines, never made for it.
          m_features(featuresAsRead ? QList<QMFeaturePtr>() : sequence.features()),
          m_hasFeatures(featuresAsRead || !m_features.isEmpty())
    {
        LineScanner scanner(readLines);
        for (QByteArrayView line; scanner.next(line);)
            m_lines.append(line);
        if (!m_lines.isEmpty())
            EntryReader(readLines, m_read).read();
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            if (const qsizetype field = fieldIndex(codeOf(m_lines[i])); field >= 0)
                m_lastLine[field] = i;
    }

    // Everything before the residue lines, and what follows them before "//".
    void write(QByteArray &header, QByteArray &trailer)
    {
        m_out = &header;
        m_trailer = &trailer;
        if (!holds(kID)) {
            appendIdentification(*m_out, m_sequence, identifiedLength());
            writeMissingAfter(kID);
        }
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const QByteArrayView line = m_lines[i];
            const quint16 code = codeOf(line);
            const qsizetype field = fieldIndex(code);
            if (field < 0) {
                appendLine(line);
                continue;
            }
            writeFieldLine(code, line);
            if (m_lastLine[field] == i)
                writeMissingAfter(code);
        }
        // The residues end every entry, after whatever else it holds.
        if (!holds(kSQ))
            writeField(kSQ);
    }

private:
    static qsizetype fieldIndex(quint16 code)
    {
        const auto found = std::find(kFieldCodes.begin(), kFieldCodes.end(), code);
        return found == kFieldCodes.end() ? -1 : found - kFieldCodes.begin();
    }

    bool holds(quint16 code) const { return m_lastLine[fieldIndex(code)] >= 0; }

    // The residues' number; for a constructed (CON) entry, read without residues or "SQ"
    // line, the length its ID line gave, which its "CO" line builds.
    qsizetype identifiedLength() const
    {
        if (m_length > 0 || holds(kSQ) || !holds(kID))
            return m_length;
        const QByteArrayView line = m_lines[m_lastLine[fieldIndex(kID)]];
        return declaredLength(line.sliced(line.lastIndexOf(';') + 1));
    }

    void appendLine(QByteArrayView line) { m_out->append(line).append('\n'); }

    // A line of a field's code: given back while the field holds what it was read with,
    // else the field written once where its first line stood.
    void writeFieldLine(quint16 code, QByteArrayView line)
    {
        const qsizetype field = fieldIndex(code);
        if (code == kFH) {
            if (m_hasFeatures)
                appendLine(line);
            return;
        }
        if (code == kSQ) {
            if (!m_written[field])
                writeReadSequenceLine(line);
        } else if (isAsRead(code)) {
            if (code != kFT)
                appendLine(line);
            else if (!m_written[field])
                writeFeatures();
        } else if (!m_written[field]) {
            writeField(code);
        }
        m_written[field] = true;
    }

    // The "SQ" line read while it describes the residues; else a new one, with the base
    // counts the entry had, true to the residues. The residue lines follow it.
    void writeReadSequenceLine(QByteArrayView line)
    {
        if (describesResidues(line, m_residues, m_length)) {
            appendLine(line);
            m_out = m_trailer;
        } else {
            writeNewSequenceLine(line.contains(" A;") && !m_sequence.moleculeType().isProtein());
        }
    }

    bool isAsRead(quint16 code) const
    {
        if (const TextField *text = textField(code))
            return m_read.*text->member == (m_sequence.*text->value)();
        switch (code) {
        case kID:
            return false;
        case kSV:
            return m_read.m_sequenceVersion == m_sequence.sequenceVersion();
        case kDT:
            return m_read.m_dates == m_sequence.dates();
        case kCC:
            return m_read.m_comments == m_sequence.comments();
        default:
            return true; // features decide feature by feature
        }
    }

    // The fields whose codes the lines read do not hold, up to the next code they do; the
    // residues' "SQ" line comes last of all.
    void writeMissingAfter(quint16 code)
    {
        for (qsizetype field = fieldIndex(code) + 1;
             field < qsizetype(kFieldCodes.size()) - 1 && m_lastLine[field] < 0; ++field)
            writeField(kFieldCodes[field]);
    }

    void writeField(quint16 code)
    {
        if (const TextField *text = textField(code)) {
            const QString value = (m_sequence.*text->value)();
            if (!value.isEmpty())
                appendWrapped(*m_out, text->prefix, value, text->isList);
            return;
        }
        switch (code) {
        case kID:
            appendIdentification(*m_out, m_sequence, identifiedLength());
            break;
        case kSV:
            // The current ID line holds a plain version number itself.
            if (const QString version = m_sequence.sequenceVersion();
                !version.isEmpty() && (m_sequence.moleculeType().isProtein() || !isDigits(version)))
                appendLineUnlessEmpty(*m_out, "SV   ", version);
            break;
        case kDT:
            for (const QString &date : m_sequence.dates())
                ::appendLine(*m_out, "DT   ", date);
            break;
        case kFH:
            // Swiss-Prot tables have no header.
            if (m_hasFeatures && !holds(kFT))
                m_out->append("FH   Key             Location/Qualifiers\nFH\n");
            break;
        case kFT:
            for (const QMFeaturePtr &feature : m_features)
                appendFeature(*m_out, *feature);
            break;
        case kCC:
            for (const QString &comment : m_sequence.comments())
                ::appendLine(*m_out, "CC   ", comment);
            break;
        case kSQ:
            // A constructed (CON) entry read without residues has no "SQ" line.
            if (m_length == 0 && !m_lines.isEmpty())
                break;
            writeNewSequenceLine(false);
            break;
        }
    }

    // "SQ   Sequence 100 BP;", with counts "SQ   Sequence 100 BP; 25 A; 25 C; 25 G; 25 T;
    // 0 other;"; for proteins the Swiss-Prot line "SQ   SEQUENCE   472 AA;  52595 MW;
    // 700B468E4D251994 CRC64;", the only one Swiss-Prot readers take.
    void writeNewSequenceLine(bool withCounts)
    {
        if (m_sequence.moleculeType().isProtein()) {
            char line[96];
            const int size = std::snprintf(
                line, sizeof line, "SQ   SEQUENCE%6lld AA;%7lld MW;  %016llX CRC64;\n",
                qlonglong(m_length), qlonglong(std::llround(averageMass(m_residues, m_length))),
                qulonglong(crc64(m_residues, m_length)));
            m_out->append(line, size);
            m_out = m_trailer;
            return;
        }
        m_out->append("SQ   Sequence ");
        appendNumber(*m_out, quint64(m_length));
        m_out->append(" BP;");
        if (withCounts) {
            const std::array<qsizetype, 256> counts = residueCounts(m_residues, m_length);
            qsizetype other = m_length;
            for (const char base : {'A', 'C', 'G', 'T'}) {
                m_out->append(' ');
                appendNumber(*m_out, quint64(counts[quint8(base)]));
                m_out->append(' ').append(base).append(';');
                other -= counts[quint8(base)];
            }
            m_out->append(' ');
            appendNumber(*m_out, quint64(other));
            m_out->append(" other;");
        }
        m_out->append('\n');
        m_out = m_trailer;
    }

    // Each feature as it was read while it is unchanged, else written anew; features of the
    // table read that the record no longer has are left out.
    void writeFeatures()
    {
        QList<QByteArrayView> table;
        for (QByteArrayView line : std::as_const(m_lines))
            if (codeOf(line) == kFT)
                table.append(line);
        if (m_featuresAsRead) {
            for (QByteArrayView line : std::as_const(table))
                appendLine(line);
            return;
        }
        const QList<ReadFeature> read = readFeatures(table);
        qsizetype next = 0;
        for (const QMFeaturePtr &feature : m_features) {
            constexpr qsizetype window = 16;
            qsizetype found = next;
            const qsizetype end = std::min(read.size(), next + window);
            while (found < end &&
                   !(read[found].feature && read[found].feature->isEqualToFeature(*feature)))
                ++found;
            if (found == end) {
                appendFeature(*m_out, *feature);
                continue;
            }
            for (QByteArrayView line : read[found].lines)
                appendLine(line);
            next = found + 1;
        }
    }

    struct ReadFeature
    {
        QMFeaturePtr feature;
        QList<QByteArrayView> lines;
    };

    static QList<ReadFeature> readFeatures(const QList<QByteArrayView> &table)
    {
        QList<ReadFeature> features;
        for (QByteArrayView line : table) {
            const QByteArrayView text = line.sliced(std::min<qsizetype>(kTextStart, line.size()));
            if (features.isEmpty() || (!text.isEmpty() && !isBlankOrTab(text.front())))
                features.append(ReadFeature());
            features.last().lines.append(line);
        }
        for (ReadFeature &read : features) {
            FeatureCollector collector;
            for (QByteArrayView line : std::as_const(read.lines))
                collector.addLine(line.sliced(std::min<qsizetype>(kTextStart, line.size())));
            const QList<QMFeaturePtr> made = collector.takeFeatures();
            if (!made.isEmpty())
                read.feature = made.front();
        }
        return features;
    }

    const QMSequence &m_sequence;
    const bool m_featuresAsRead;
    const char *m_residues;
    const qsizetype m_length;
    const QList<QMFeaturePtr> m_features;
    const bool m_hasFeatures;
    QList<QByteArrayView> m_lines;
    QMEBIFlatFile::Entry m_read;
    std::array<qsizetype, kFieldCodes.size()> m_lastLine = filled(-1);
    std::array<bool, kFieldCodes.size()> m_written{};
    QByteArray *m_out = nullptr;
    QByteArray *m_trailer = nullptr;

    static std::array<qsizetype, kFieldCodes.size()> filled(qsizetype value)
    {
        std::array<qsizetype, kFieldCodes.size()> values;
        values.fill(value);
        return values;
    }
};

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

// A Swiss-Prot residue line: the groups of ten without a count, which Swiss-Prot readers
// (Biopython's among them) would take for residues. Gives the end of the line.
char *formatProteinLine(char *out, const char *residues, qsizetype count)
{
    std::memset(out, ' ', kTextStart);
    char *o = out + kTextStart;
    for (qsizetype done = 0; done < count; done += kResiduesPerGroup) {
        const qsizetype n = std::min(kResiduesPerGroup, count - done);
        if (done > 0)
            *o++ = ' ';
        std::memcpy(o, residues + done, size_t(n));
        o += n;
    }
    *o++ = '\n';
    return o;
}

} // namespace

bool QMEBIFlatFile::parse(QByteArrayView data, Entry &entry)
{
    if (data.size() < 6)
        return false;
    // A byte-order mark some editors put before the first line would hide the ID line.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    EntryReader(data, entry).read();
    return true;
}

char *QMEBIFlatFile::parseInPlace(char *begin, char *end, Entry &entry, char *residuesStart)
{
    QByteArrayView data(begin, end);
    if (data.size() < 6)
        return nullptr;
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    EntryReader reader(data, entry, residuesStart);
    reader.read();
    return reader.inPlaceEnd();
}

QList<QMFeaturePtr> QMEBIFlatFile::decodeFeatureTable(QByteArrayView table)
{
    FeatureCollector features;
    LineScanner lines(table);
    for (QByteArrayView line; lines.next(line);)
        if (line.size() > kTextStart - 1 && codeOf(line) == kFT)
            features.addLine(line.sliced(kTextStart));
    return features.takeFeatures();
}

bool QMEBIFlatFile::write(const QMSequence &sequence, QIODevice *target)
{
    if (!target || !target->isWritable())
        return false;
    const WrittenResidues residues(sequence);
    const qsizetype length = residues.size();
    const qsizetype lines = (length + kResiduesPerLine - 1) / kResiduesPerLine;
    const bool isProtein = sequence.moleculeType().isProtein();
    const qsizetype lineSize = isProtein ? kProteinLineSize : kResidueLineSize;
    QByteArray chunk;
    QByteArray trailer;
    EntryWriter(sequence, sequence.flatFileLines(), sequence.m_featuresUndecoded, residues.data(),
                length)
        .write(chunk, trailer);

    if (auto *buffer = qobject_cast<QBuffer *>(target)) {
        buffer->seek(buffer->size());
        // One allocation for the whole entry: a large record never holds its text twice.
        buffer->buffer().reserve(buffer->size() + chunk.size() + lines * lineSize + trailer.size() +
                                 3);
    }
    for (qsizetype line = 0; line < lines;) {
        const qsizetype batch = std::min(lines - line, kLinesPerChunk);
        const qsizetype at = chunk.size();
        chunk.resize(at + batch * lineSize);
        char *out = chunk.data() + at;
        for (qsizetype end = line + batch; line < end; ++line) {
            const qsizetype start = line * kResiduesPerLine;
            const qsizetype count = std::min(kResiduesPerLine, length - start);
            if (isProtein) {
                out = formatProteinLine(out, residues.data() + start, count);
            } else {
                formatResidueLine(out, residues.data() + start, count, quint64(start + count));
                out += kResidueLineSize;
            }
        }
        chunk.resize(out - chunk.constData());
        if (line < lines) {
            if (!platform::writeAll(target, chunk))
                return false;
            chunk.resize(0);
        }
    }
    chunk.append(trailer).append("//\n");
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
