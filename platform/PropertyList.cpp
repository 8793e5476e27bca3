/*
 * Reads property lists, XML or binary, into trees of QVariant and writes such trees as XML. The
 * leading bytes choose between the two readers, which return no value on failure and hand back the
 * first reason they recorded. Dictionaries become QVariantMap, arrays QVariantList, dates UTC
 * QDateTime and data QByteArray, and the writer takes these types back. One nesting limit bounds
 * the recursion of readers and writer alike; the binary reader also counts the expanded size,
 * since its objects can be shared.
 */
#include "platform/PropertyList.h"

#include "platform/RegularFile.h"

#include <QDateTime>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Deeper nesting is refused rather than risking the stack on hostile input.
constexpr int MaximumDepth = 512;
// A binary list may refer to one object from many places; the values it expands to are
// held to this many objects and bytes, so that a few nested arrays sharing their members
// cannot expand into an exponential tree.
constexpr quint64 MaximumDecodedSize = quint64(1) << 26;

// The key of the one-entry dictionary that stands for a UID object of a binary list. The writer
// has no special case for it and writes an ordinary dictionary.
const QString UIDKey = QStringLiteral("CF$UID");

// Callers that don't want the reason pass null.
void setError(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
}

// Dates in a binary list are seconds counted from this instant, negative before it.
QDateTime referenceDate()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

// Gives signed integers from both readers the same type, qint64, whatever width they were stored
// in.
QVariant integerVariant(qint64 value)
{
    return QVariant::fromValue(value);
}

// ---- XML --------------------------------------------------------------------------------

class XMLReader
{
public:
    explicit XMLReader(const QByteArray &data) : m_xml(data) {}

    // Accepts a value inside a plist element or standing alone as the root. The stream must be on
    // a start element whenever readValue is called.
    std::optional<QVariant> read(QString *error)
    {
        std::optional<QVariant> result;
        if (nextElement()) {
            if (m_xml.name() == u"plist") {
                if (nextElement())
                    result = readValue(0);
                // After its value the plist element has to close; a second value makes the whole
                // read fail.
                if (result && !atEndOfElement())
                    result.reset();
            } else {
                result = readValue(0);
            }
        }
        if (result && !m_xml.hasError()) {
            // Reads on to the end, since broken markup after the value only shows up as a stream
            // error once it is parsed.
            while (!m_xml.atEnd())
                m_xml.readNext();
        }
        if (m_xml.hasError() || !result) {
            QString reason = m_reason.isEmpty() ? m_xml.errorString() : m_reason;
            // Reached without any error when the plist element is empty, for instance.
            if (reason.isEmpty())
                reason = QStringLiteral("The data is not a property list.");
            setError(error, reason);
            return std::nullopt;
        }
        return result;
    }

private:
    // Moves to the next start element; false at an end element, the end or on text.
    bool nextElement()
    {
        // An error also ends the loop with false, so callers that take false for the end of a
        // container must check hasError afterwards. Comments, the DTD and white space between
        // elements are passed over.
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument:
                return false;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    return fail(QStringLiteral("Unexpected text in a property list."));
                break;
            default:
                break;
            }
        }
        return false;
    }

    bool atEndOfElement()
    {
        if (nextElement())
            return fail(QStringLiteral("More than one value where one was expected."));
        return !m_xml.hasError() && m_xml.tokenType() == QXmlStreamReader::EndElement;
    }

    bool fail(const QString &reason)
    {
        // The first reason is the most precise one; callers further out may fail again while
        // unwinding. Raising the error on the stream as well makes their hasError checks stop the
        // read.
        if (m_reason.isEmpty())
            m_reason = reason;
        m_xml.raiseError(reason);
        return false;
    }

    std::optional<QVariant> failed(const QString &reason)
    {
        fail(reason);
        return std::nullopt;
    }

    // Leaves the stream on the element's end tag, so that the next call of nextElement starts
    // behind it. A child element inside the text is an error.
    std::optional<QString> text()
    {
        QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            return std::nullopt;
        return content;
    }

    std::optional<QVariant> readValue(int depth)
    {
        // The outermost value has depth 0, so a value at depth 512 is still read and one at 513 is
        // refused.
        if (depth > MaximumDepth)
            return failed(QStringLiteral("The property list is nested too deeply."));
        const QStringView name = m_xml.name();
        if (name == u"dict")
            return readDictionary(depth);
        if (name == u"array")
            return readArray(depth);
        // Copied because the name is only a view into the reader, which moves on when the text is
        // read.
        const QString element = name.toString();
        const std::optional<QString> content = text();
        if (!content)
            return std::nullopt;
        if (element == u"string")
            return QVariant(*content);
        if (element == u"integer")
            return readInteger(content->trimmed());
        if (element == u"real")
            return readReal(content->trimmed());
        if (element == u"true" || element == u"false") {
            // <true/> and <true></true> are both accepted, while text between the tags is refused
            // instead of ignored.
            if (!content->trimmed().isEmpty())
                return failed(QStringLiteral("A boolean element holds text."));
            return QVariant(element == u"true");
        }
        if (element == u"date")
            return readDate(content->trimmed());
        if (element == u"data")
            return readData(*content);
        return failed(QStringLiteral("Unknown property-list element <%1>.").arg(element));
    }

    // Expects key and value elements in turn and leaves the stream on the dictionary's end tag.
    // When a key appears twice, the later value replaces the earlier one.
    std::optional<QVariant> readDictionary(int depth)
    {
        QVariantMap dictionary;
        while (nextElement()) {
            if (m_xml.name() != u"key")
                return failed(QStringLiteral("A dictionary value has no key."));
            const std::optional<QString> key = text();
            if (!key)
                return std::nullopt;
            if (!nextElement())
                return failed(QStringLiteral("The key \"%1\" has no value.").arg(*key));
            std::optional<QVariant> value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            dictionary.insert(*key, std::move(*value));
        }
        // The loop also ends on an error; without this check a dictionary cut off in the middle
        // would pass for a complete one.
        if (m_xml.hasError())
            return std::nullopt;
        return QVariant(dictionary);
    }

    std::optional<QVariant> readArray(int depth)
    {
        QVariantList array;
        while (nextElement()) {
            std::optional<QVariant> value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            array.append(std::move(*value));
        }
        // Tells the array's end tag from an error, as for dictionaries.
        if (m_xml.hasError())
            return std::nullopt;
        return QVariant(array);
    }

    std::optional<QVariant> readInteger(const QString &content)
    {
        bool ok = false;
        const qint64 value = content.toLongLong(&ok);
        if (ok)
            return integerVariant(value);
        // Only values beyond the signed range get here and become unsigned: 9223372036854775807
        // stays a qint64, 9223372036854775808 becomes a quint64. Larger ones, and text that is not
        // decimal, fail.
        const quint64 large = content.toULongLong(&ok);
        if (ok)
            return QVariant::fromValue(large);
        return failed(QStringLiteral("\"%1\" is not an integer.").arg(content));
    }

    std::optional<QVariant> readReal(const QString &content)
    {
        // The special values are matched by name in any case, including the spellings that
        // writeReal produces.
        const QString lower = content.toLower();
        if (lower == u"nan")
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (lower == u"inf" || lower == u"+inf" || lower == u"infinity" || lower == u"+infinity")
            return QVariant(std::numeric_limits<double>::infinity());
        if (lower == u"-inf" || lower == u"-infinity")
            return QVariant(-std::numeric_limits<double>::infinity());
        bool ok = false;
        const double value = content.toDouble(&ok);
        if (!ok)
            return failed(QStringLiteral("\"%1\" is not a real number.").arg(content));
        return QVariant(value);
    }

    std::optional<QVariant> readDate(const QString &content)
    {
        QDateTime date = QDateTime::fromString(content, Qt::ISODate);
        if (!date.isValid())
            return failed(QStringLiteral("\"%1\" is not a date.").arg(content));
        // A time with an offset is converted: 12:00:00+02:00 becomes 10:00:00 UTC.
        return QVariant(date.toUTC());
    }

    std::optional<QVariant> readData(const QString &content)
    {
        QByteArray base64;
        base64.reserve(content.size());
        // White space, such as the line breaks of wrapped data, has to go because the strict
        // decoding below refuses it. A character outside ASCII becomes '!', which is not in the
        // Base64 alphabet, so decoding fails. Cutting it to one byte could yield a valid letter:
        // U+0141 would turn into 'A'.
        for (QChar c : content) {
            if (!c.isSpace())
                base64.append(char(c.unicode() < 128 ? c.unicode() : '!'));
        }
        auto decoded =
            QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return failed(QStringLiteral("A data element is not valid Base64."));
        return QVariant(decoded.decoded);
    }

    QXmlStreamReader m_xml;
    QString m_reason;
};

// The characters XML 1.0 allows: tab, line feed and carriage return are the only control
// characters below 0x20, and surrogates, U+FFFE and U+FFFF are left out.
bool isXMLCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Checks UTF-16 text for characters XML allows. A proper surrogate pair stands for a code point
// from U+10000 up, all of which are allowed, so it is stepped over whole; half a pair is refused.
bool canCarry(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate() || !isXMLCharacter(c.unicode())) {
            return false;
        }
    }
    return true;
}

class XMLWriter
{
public:
    explicit XMLWriter(QByteArray *output) : m_xml(output)
    {
        m_xml.setAutoFormatting(true);
        // A negative indent means tabs, here one for each level.
        m_xml.setAutoFormattingIndent(-1);
    }

    // Stops at the first value that cannot be written and leaves the output incomplete, so the
    // caller must discard it when this returns false.
    bool write(const QVariant &value)
    {
        m_xml.writeStartDocument();
        m_xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
        m_xml.writeStartElement(QStringLiteral("plist"));
        m_xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        if (!writeValue(value, 0))
            return false;
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
        return !m_xml.hasError();
    }

    QString reason() const { return m_reason; }

private:
    bool fail(const QString &reason)
    {
        m_reason = reason;
        return false;
    }

    // Used for keys and strings, the only text that comes from outside. Numbers, dates and Base64
    // consist of plain ASCII and are written without the check.
    bool writeText(const QString &element, const QString &text)
    {
        if (!canCarry(text))
            return fail(QStringLiteral("The text \"%1\" holds characters a property list "
                                       "cannot carry.")
                            .arg(text));
        m_xml.writeTextElement(element, text);
        return true;
    }

    // Writes the keys in the order given and fetches each value through the callable, so that maps
    // and hashes share this code.
    bool writeDictionary(const QStringList &keys, const auto &valueOf, int depth)
    {
        m_xml.writeStartElement(QStringLiteral("dict"));
        for (const QString &key : keys) {
            if (!writeText(QStringLiteral("key"), key) || !writeValue(valueOf(key), depth + 1))
                return false;
        }
        m_xml.writeEndElement();
        return true;
    }

    bool writeArray(const QVariantList &list, int depth)
    {
        m_xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant &element : list) {
            if (!writeValue(element, depth + 1))
                return false;
        }
        m_xml.writeEndElement();
        return true;
    }

    bool writeReal(double value)
    {
        QString text;
        if (std::isnan(value))
            text = QStringLiteral("nan");
        else if (std::isinf(value))
            text = value > 0 ? QStringLiteral("+infinity") : QStringLiteral("-infinity");
        else
            text = QString::number(value, 'g', QLocale::FloatingPointShortest);
        m_xml.writeTextElement(QStringLiteral("real"), text);
        return true;
    }

    // Chooses the element by the variant's exact type; nothing is converted on a guess. A refused
    // member makes every enclosing call return false.
    bool writeValue(const QVariant &value, int depth)
    {
        if (depth > MaximumDepth)
            return fail(QStringLiteral("The value is nested too deeply."));
        switch (value.typeId()) {
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            return writeDictionary(
                map.keys(), [&](const QString &k) { return map.value(k); }, depth);
        }
        case QMetaType::QVariantHash: {
            const QVariantHash hash = value.toHash();
            QStringList keys = hash.keys();
            // A hash has no fixed order; sorting makes equal hashes give equal output.
            keys.sort();
            return writeDictionary(
                keys, [&](const QString &k) { return hash.value(k); }, depth);
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            // A string list is converted to a list of variants, each written as a string element.
            return writeArray(value.toList(), depth);
        case QMetaType::QString:
            return writeText(QStringLiteral("string"), value.toString());
        case QMetaType::Bool:
            m_xml.writeEmptyElement(value.toBool() ? QStringLiteral("true")
                                                   : QStringLiteral("false"));
            return true;
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::SChar:
            m_xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
            return true;
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            // Kept apart from the signed types because values above 9223372036854775807 do not fit
            // a qint64.
            m_xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toULongLong()));
            return true;
        case QMetaType::Double:
        case QMetaType::Float:
            return writeReal(value.toDouble());
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            if (!date.isValid())
                return fail(QStringLiteral("An invalid date cannot be written."));
            m_xml.writeTextElement(QStringLiteral("date"),
                                   date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
            return true;
        }
        case QMetaType::QByteArray:
            m_xml.writeTextElement(QStringLiteral("data"),
                                   QString::fromLatin1(value.toByteArray().toBase64()));
            return true;
        default:
            // An empty variant ends here too, with its type given as none. Members are not
            // skipped, as that would lose data silently.
            return fail(QStringLiteral("A value of type %1 cannot be written in a property list.")
                            .arg(QString::fromLatin1(value.isValid() ? value.typeName() : "none")));
        }
    }

    QXmlStreamWriter m_xml;
    QString m_reason;
};

// ---- Binary -----------------------------------------------------------------------------

class BinaryReader
{
public:
    // Keeps only a pointer to the bytes, so the data must outlive the reader.
    explicit BinaryReader(const QByteArray &data)
        : m_bytes(reinterpret_cast<const uchar *>(data.constData())), m_size(quint64(data.size()))
    {
    }

    // Compares seven of the header's eight bytes; the last one, which completes the version, may
    // be anything.
    static bool isBinary(const QByteArray &data) { return data.startsWith("bplist0"); }

    std::optional<QVariant> read(QString *error)
    {
        std::optional<QVariant> result;
        if (readTrailer()) {
            // Sized only after the trailer has been checked, so the object count is already
            // bounded by the length of the data. Both tables are indexed by object number.
            m_inProgress.assign(m_objectCount, false);
            m_decoded.resize(m_objectCount);
            result = readObject(m_topObject, 0);
        }
        if (!result)
            setError(error, m_reason);
        return result;
    }

private:
    static constexpr quint64 HeaderSize = 8;
    static constexpr quint64 TrailerSize = 32;

    std::optional<QVariant> failed(const QString &reason)
    {
        // Later failures while unwinding do not replace the first reason.
        if (m_reason.isEmpty())
            m_reason = reason;
        return std::nullopt;
    }

    std::optional<QVariant> malformed()
    {
        return failed(QStringLiteral("The binary property list is malformed."));
    }

    // Big-endian unsigned integer of 1 to 8 bytes inside the object area.
    std::optional<quint64> unsignedAt(quint64 offset, quint64 width, quint64 end) const
    {
        // Subtracts instead of adding offset and width, since a sum of values taken from the data
        // could wrap around. The order matters: offset must not exceed end before the subtraction.
        if (width < 1 || width > 8 || offset > end || end - offset < width)
            return std::nullopt;
        quint64 value = 0;
        // Each step moves the earlier bytes up by eight bits: 01 02 gives 0x0102, or 258.
        for (quint64 i = 0; i < width; ++i)
            value = (value << 8) | m_bytes[offset + i];
        return value;
    }

    bool readTrailer()
    {
        // With header and trailer present, the fixed reads below stay inside the data, so their
        // results can be dereferenced unchecked.
        if (m_size < HeaderSize + TrailerSize) {
            failed(QStringLiteral("The binary property list is truncated."));
            return false;
        }
        const quint64 trailer = m_size - TrailerSize;
        m_offsetSize = m_bytes[trailer + 6];
        m_refSize = m_bytes[trailer + 7];
        m_objectCount = *unsignedAt(trailer + 8, 8, m_size);
        m_topObject = *unsignedAt(trailer + 16, 8, m_size);
        m_offsetTable = *unsignedAt(trailer + 24, 8, m_size);
        // The offset table must lie between header and trailer and have room for every object.
        // Dividing avoids an overflow in count times size: 20 bytes with 2-byte entries hold at
        // most 10 objects. The other methods rely on these bounds without repeating them.
        const bool valid = m_offsetSize >= 1 && m_offsetSize <= 8 && m_refSize >= 1 &&
                           m_refSize <= 8 && m_objectCount > 0 && m_topObject < m_objectCount &&
                           m_offsetTable >= HeaderSize && m_offsetTable <= trailer &&
                           m_objectCount <= (trailer - m_offsetTable) / m_offsetSize;
        if (!valid)
            malformed();
        return valid;
    }

    std::optional<quint64> offsetOfObject(quint64 ref) const
    {
        if (ref >= m_objectCount)
            return std::nullopt;
        // The product cannot overflow, because readTrailer checked that the whole table fits in
        // the data.
        const auto offset =
            unsignedAt(m_offsetTable + ref * m_offsetSize, m_offsetSize, m_size - TrailerSize);
        // Objects lie between the header and the offset table, so at least the marker byte can be
        // read at the offset returned.
        if (!offset || *offset < HeaderSize || *offset >= m_offsetTable)
            return std::nullopt;
        return offset;
    }

    // The count in the marker's low nibble, or in the integer that follows when it is 0xF.
    std::optional<quint64> countAt(quint64 &offset, uchar marker) const
    {
        // 0xA3 means three members. With 0xAF an integer object follows: 0x10 0x14 gives 20.
        const quint64 nibble = marker & 0x0F;
        if (nibble != 0x0F)
            return nibble;
        if (offset >= m_offsetTable || (m_bytes[offset] & 0xF0) != 0x10)
            return std::nullopt;
        // The nibble is a power of two: 0 for one byte, 3 for eight. Anything larger gives a width
        // that unsignedAt refuses.
        const quint64 width = quint64(1) << (m_bytes[offset] & 0x0F);
        const auto count = unsignedAt(offset + 1, width, m_offsetTable);
        if (!count)
            return std::nullopt;
        // Moves the caller's offset past the count, to where the contents begin.
        offset += 1 + width;
        return count;
    }

    bool fits(quint64 offset, quint64 count, quint64 unit) const
    {
        // Whether count items of unit bytes lie before the offset table; written as a division so
        // that a huge count cannot overflow.
        return offset <= m_offsetTable && count <= (m_offsetTable - offset) / unit;
    }

    // An object read once is shared by every place that refers to it (QVariant copies share
    // their data); its expanded size and height still count wherever it appears.
    std::optional<QVariant> readObject(quint64 ref, int depth)
    {
        if (depth > MaximumDepth)
            return failed(QStringLiteral("The property list is nested too deeply."));
        const auto start = offsetOfObject(ref);
        if (!start)
            return malformed();
        if (!m_decoded[ref]) {
            // The object is still being read further up the call chain, so following the reference
            // would recurse without end, as with an array that contains itself.
            if (m_inProgress[ref])
                return failed(QStringLiteral("The binary property list refers to itself."));
            // The two counters serve the innermost object being read. The outer object's values
            // are put aside and come back once this one is stored; after a failure they no longer
            // matter, since the whole read is given up.
            const quint64 outerExpanded = std::exchange(m_expanded, 0);
            const int outerHeight = std::exchange(m_height, 0);
            m_inProgress[ref] = true;
            std::optional<QVariant> value = readObjectAt(*start, depth);
            m_inProgress[ref] = false;
            if (!value)
                return std::nullopt;
            // The members' sizes, one for the object itself and its own text or bytes. An array of
            // the strings "ab" and "cd" counts 3 + 3 + 1 = 7.
            const quint64 size = m_expanded + 1 + payloadSize(*value);
            m_decoded[ref] = Decoded{*std::move(value), size, m_height};
            m_expanded = outerExpanded;
            m_height = outerHeight;
        }
        const Decoded &decoded = *m_decoded[ref];
        // A stored object may turn up again deeper than where it was first read, with no recursion
        // to notice it. One with three levels below it is refused at depth 510, as 513 exceeds the
        // limit.
        if (depth + decoded.height > MaximumDepth)
            return failed(QStringLiteral("The property list is nested too deeply."));
        // The running sum stays at or below the maximum, so the subtraction cannot wrap.
        if (decoded.size > MaximumDecodedSize - m_expanded)
            return failed(QStringLiteral("The binary property list expands to too large a value."));
        m_expanded += decoded.size;
        // The parent is at least one level higher than its highest member; an array of plain
        // strings has height 1.
        m_height = std::max(m_height, decoded.height + 1);
        return decoded.value;
    }

    // Counts a string in UTF-16 units and data in bytes. Containers add nothing here because their
    // members are counted through m_expanded.
    static quint64 payloadSize(const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::QString:
            return quint64(value.toString().size());
        case QMetaType::QByteArray:
            return quint64(value.toByteArray().size());
        default:
            return 0;
        }
    }

    std::optional<QVariant> readObjectAt(quint64 offset, int depth)
    {
        const uchar marker = m_bytes[offset++];
        // The high four bits give the kind of object; the low four hold a value, a width or a
        // count, depending on the kind.
        switch (marker >> 4) {
        case 0x0:
            // Of the kind-0 markers only false (0x08) and true (0x09) are accepted.
            if (marker == 0x08 || marker == 0x09)
                return QVariant(marker == 0x09);
            return malformed();
        case 0x1:
            return readInteger(offset, marker & 0x0F);
        case 0x2:
            return readReal(offset, marker & 0x0F);
        case 0x3:
            if (marker != 0x33)
                return malformed();
            return readDate(offset);
        case 0x8: {
            // A UID's low nibble is its length less one: 0x80 is followed by one byte, 0x83 by
            // four.
            const auto uid = unsignedAt(offset, (marker & 0x0F) + 1, m_offsetTable);
            if (!uid)
                return malformed();
            return QVariant(QVariantMap{{UIDKey, integerVariant(qint64(*uid))}});
        }
        case 0xA:
        // Both kinds share the layout of a count and references, and both become lists.
        case 0xC:
            return readArray(offset, marker, depth);
        case 0xD:
            return readDictionary(offset, marker, depth);
        default:
            // Takes the text and data kinds and refuses every marker it doesn't know.
            return readBytes(offset, marker);
        }
    }

    std::optional<QVariant> readInteger(quint64 offset, uchar exponent)
    {
        if (exponent > 4)
            return malformed();
        if (exponent == 4) {
            // 128-bit: written for unsigned values beyond the signed 64-bit range.
            const auto high = unsignedAt(offset, 8, m_offsetTable);
            const auto low = unsignedAt(offset + 8, 8, m_offsetTable);
            if (!high || !low)
                return malformed();
            // With the upper half zero, the value becomes unsigned only if it is too large for a
            // qint64, the same split as in the XML reader.
            if (*high == 0)
                return *low > quint64(std::numeric_limits<qint64>::max())
                           ? QVariant::fromValue(*low)
                           : integerVariant(qint64(*low));
            // An upper half of all ones over a negative lower half is a sign-extended 64-bit
            // number, so the lower half alone holds the value.
            if (*high == ~quint64(0) && qint64(*low) < 0)
                return integerVariant(qint64(*low));
            return failed(QStringLiteral("An integer exceeds 64 bits."));
        }
        // Exponent 1 means two bytes, where FF FF is 65535; exponent 3 means eight bytes, where
        // all ones give -1.
        const auto value = unsignedAt(offset, quint64(1) << exponent, m_offsetTable);
        if (!value)
            return malformed();
        // Eight-byte integers are signed; the shorter ones are not.
        return integerVariant(qint64(*value));
    }

    std::optional<QVariant> readReal(quint64 offset, uchar exponent)
    {
        if (exponent == 2) {
            const auto bits = unsignedAt(offset, 4, m_offsetTable);
            if (!bits)
                return malformed();
            // unsignedAt has already put the bytes in order, so the bits are copied as they are
            // into a float. Only 4-byte and 8-byte reals are accepted.
            const quint32 word = quint32(*bits);
            float value;
            std::memcpy(&value, &word, sizeof value);
            return QVariant(double(value));
        }
        if (exponent == 3) {
            const auto bits = unsignedAt(offset, 8, m_offsetTable);
            if (!bits)
                return malformed();
            double value;
            std::memcpy(&value, &*bits, sizeof value);
            return QVariant(value);
        }
        return malformed();
    }

    std::optional<QVariant> readDate(quint64 offset)
    {
        const std::optional<QVariant> seconds = readReal(offset, 3);
        // A date is stored like an 8-byte real; infinity and NaN name no moment in time and are
        // refused.
        if (!seconds || !std::isfinite(seconds->toDouble()))
            return malformed();
        // Rounds to whole milliseconds: 0.0016 seconds become 2. The limit keeps the conversion to
        // qint64 within range, as 1e17 is far below its maximum of about 9.2e18.
        const double milliseconds = std::round(seconds->toDouble() * 1000.0);
        if (std::fabs(milliseconds) > 1e17)
            return malformed();
        return QVariant(referenceDate().addMSecs(qint64(milliseconds)));
    }

    std::optional<QVariant> readBytes(quint64 offset, uchar marker)
    {
        const auto count = countAt(offset, marker);
        if (!count)
            return malformed();
        // Taken after countAt, which may have moved the offset past a separate count. Each case
        // checks the length before it reads through this pointer, and the result gets its own
        // copy.
        const char *bytes = reinterpret_cast<const char *>(m_bytes + offset);
        switch (marker >> 4) {
        case 0x4:
            if (!fits(offset, *count, 1))
                return malformed();
            return QVariant(QByteArray(bytes, qsizetype(*count)));
        case 0x5:
            if (!fits(offset, *count, 1))
                return malformed();
            return QVariant(QString::fromLatin1(bytes, qsizetype(*count)));
        case 0x6: {
            // This count is in 16-bit units, not bytes, hence the unit of 2; a character made of a
            // surrogate pair counts twice.
            if (!fits(offset, *count, 2))
                return malformed();
            QString text(qsizetype(*count), Qt::Uninitialized);
            for (quint64 i = 0; i < *count; ++i)
                text[qsizetype(i)] =
                    QChar(char16_t((m_bytes[offset + 2 * i] << 8) | m_bytes[offset + 2 * i + 1]));
            return QVariant(text);
        }
        case 0x7:
            // For UTF-8 the count is in bytes, so the resulting string may be shorter.
            if (!fits(offset, *count, 1))
                return malformed();
            return QVariant(QString::fromUtf8(bytes, qsizetype(*count)));
        default:
            return malformed();
        }
    }

    std::optional<std::vector<quint64>> readRefs(quint64 &offset, quint64 count)
    {
        // Checked before reserving, so that a false count cannot ask for more memory than the data
        // could fill. It also lets each reference be dereferenced unchecked.
        if (!fits(offset, count, m_refSize))
            return std::nullopt;
        std::vector<quint64> refs;
        refs.reserve(count);
        // Leaves the offset behind the last reference, where a dictionary's values follow its
        // keys.
        for (quint64 i = 0; i < count; ++i, offset += m_refSize)
            refs.push_back(*unsignedAt(offset, m_refSize, m_offsetTable));
        return refs;
    }

    std::optional<QVariant> readArray(quint64 offset, uchar marker, int depth)
    {
        const auto count = countAt(offset, marker);
        const auto refs = count ? readRefs(offset, *count) : std::nullopt;
        if (!refs)
            return malformed();
        QVariantList array;
        array.reserve(qsizetype(refs->size()));
        for (quint64 ref : *refs) {
            // The reason was recorded where the member failed, so it is only passed on.
            std::optional<QVariant> value = readObject(ref, depth + 1);
            if (!value)
                return std::nullopt;
            array.append(std::move(*value));
        }
        return QVariant(array);
    }

    std::optional<QVariant> readDictionary(quint64 offset, uchar marker, int depth)
    {
        const auto count = countAt(offset, marker);
        // All key references come first, then as many value references: marker 0xD2 with one-byte
        // references is followed by two keys and two values. Each step runs only if the one before
        // succeeded, so a single test at the end covers all three.
        const auto keys = count ? readRefs(offset, *count) : std::nullopt;
        const auto values = keys ? readRefs(offset, *count) : std::nullopt;
        if (!values)
            return malformed();
        QVariantMap dictionary;
        for (size_t i = 0; i < keys->size(); ++i) {
            const std::optional<QVariant> key = readObject((*keys)[i], depth + 1);
            if (!key)
                return std::nullopt;
            // Keys are objects like any other and could be of any kind, but the map needs text.
            if (key->typeId() != QMetaType::QString)
                return failed(QStringLiteral("A dictionary key is not a string."));
            std::optional<QVariant> value = readObject((*values)[i], depth + 1);
            if (!value)
                return std::nullopt;
            // A repeated key keeps its last value, as in the XML reader.
            dictionary.insert(key->toString(), std::move(*value));
        }
        return QVariant(dictionary);
    }

    const uchar *m_bytes;
    quint64 m_size;
    quint64 m_offsetSize = 0;
    quint64 m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    quint64 m_offsetTable = 0;
    struct Decoded
    {
        QVariant value;
        quint64 size; // objects and bytes of the whole expanded value
        int height;   // levels of nesting below it
    };

    // True while an object is being read, which reveals references that lead back to it.
    std::vector<bool> m_inProgress;
    // Empty until the object has been read completely; later references take the stored value.
    std::vector<std::optional<Decoded>> m_decoded;
    // Of the objects being read: the expanded size of their members so far, and the height.
    quint64 m_expanded = 0;
    int m_height = 0;
    QString m_reason;
};

} // namespace

std::optional<QVariant> PropertyList::fromData(const QByteArray &data, QString *error)
{
    // Whatever lacks the binary header is tried as XML, so empty or foreign data fails there with
    // that reader's reason.
    if (BinaryReader::isBinary(data))
        return BinaryReader(data).read(error);
    return XMLReader(data).read(error);
}

// Property lists are settings and resources: anything larger is no such file.
constexpr qint64 MaximumFileSize = qint64(64) << 20;

bool PropertyList::isNumber(const QVariant &value)
{
    // Bool counts as a number here. The long, short and char types do not, although the writer
    // accepts them; neither reader produces them.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

std::optional<QVariant> PropertyList::readFile(const QString &path, QString *error)
{
    const std::optional<QByteArray> data = RegularFile::read(path, error, MaximumFileSize);
    if (!data)
        return std::nullopt;
    // The value holds copies of its text and data and so may outlive the bytes read here.
    return fromData(*data, error);
}

std::optional<QByteArray> PropertyList::toXMLData(const QVariant &value, QString *error)
{
    QByteArray output;
    XMLWriter writer(&output);
    // On failure the partly written output is dropped and only the reason reaches the caller.
    if (!writer.write(value)) {
        setError(error, writer.reason());
        return std::nullopt;
    }
    return output;
}

bool PropertyList::writeXMLFile(const QVariant &value, const QString &path, QString *error)
{
    // The value is converted before the file is opened, so one that cannot be written leaves an
    // existing file untouched.
    const std::optional<QByteArray> data = toXMLData(value, error);
    if (!data)
        return false;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit. If opening, writing or
    // committing fails, a short write included, the earlier file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size() || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

} // namespace platform
