/*
 * Parses the text tables of EMBOSS reports and tabular BLAST output into one QVariantMap per data
 * line. The table type given at construction picks the known columns, the separator and whether
 * the first line that is neither empty nor a comment is a header. tableFromData works out where
 * each column stands, then reads the data lines through those indexes and converts each field by
 * its column's kind. A generic table has no known columns: its header supplies the keys and its
 * values stay text. The number readers take the number a field begins with and ignore the rest.
 */
#include "analysis/QMTableOutputInterpreter.h"

#include "platform/Latin1.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <span>

namespace {

// The type a field gets in the record: a qint32, a float or the unchanged text.
enum class Kind
{
    Integer,
    Float,
    String,
};

struct Column
{
    // The 0-based field index, used when the header names none of the table's columns.
    int position;
    // The name under which the value is stored in the record, whatever the header calls it.
    const char *key;
    Kind kind;
    // Header words of the EMBOSS reports that name this column (compared without case).
    std::initializer_list<const char *> headerWords;
};

// The keys start, end and those of the cuts are the ones the sequence strip's data source lists
// for its site records, so they must change together.
const Column restrictionSiteColumns[] = {
    {0, "start", Kind::Integer, {"Start"}},
    {1, "end", Kind::Integer, {"End"}},
    {2, "enzymeName", Kind::String, {"Enzyme_name"}},
    {3, "restrictionSite", Kind::String, {"Restriction_site"}},
    {4, "fivePrime", Kind::Integer, {"5prime"}},
    {5, "threePrime", Kind::Integer, {"3prime"}},
    {6, "fivePrimeRev", Kind::Integer, {"5primerev"}},
    {7, "threePrimeRev", Kind::Integer, {"3primerev"}},
};

// Columns 4 to 7 of the table are read by position and dropped.
const Column meltingTemperatureColumns[] = {
    {0, "start", Kind::Integer, {"Start"}},      {1, "end", Kind::Integer, {"End"}},
    {2, "meltingTemp", Kind::Float, {"Tm"}},     {3, "gcPercentage", Kind::Float, {"GC"}},
    {8, "sequence", Kind::String, {"Sequence"}},
};

const Column tandemRepeatsColumns[] = {
    {0, "start", Kind::Integer, {"Start"}},        {1, "end", Kind::Integer, {"End"}},
    {2, "score", Kind::Integer, {"Score"}},        {3, "size", Kind::Integer, {"Size"}},
    {4, "count", Kind::Integer, {"Count"}},        {5, "identity", Kind::Float, {"Identity"}},
    {6, "consensus", Kind::String, {"Consensus"}},
};

// Header words are tried in order: Pattern counts only when no field is called Pattern_name.
const Column patternSearchColumns[] = {
    {0, "start", Kind::Integer, {"Start"}},
    {1, "end", Kind::Integer, {"End"}},
    {2, "pattern_name", Kind::String, {"Pattern_name", "Pattern"}},
    {3, "mismatch", Kind::Integer, {"Mismatch"}},
    {4, "sequence", Kind::String, {"Sequence"}},
};

// Tabular BLAST output has no header line, only comments.
const Column blastColumns[] = {
    {0, "query_id", Kind::String, {}},        {1, "subject_id", Kind::String, {}},
    {2, "percent_identity", Kind::Float, {}}, {3, "alignment_length", Kind::Integer, {}},
    {4, "mismatches", Kind::Integer, {}},     {5, "gap_openings", Kind::Integer, {}},
    {6, "q_start", Kind::Integer, {}},        {7, "q_end", Kind::Integer, {}},
    {8, "s_start", Kind::Integer, {}},        {9, "s_end", Kind::Integer, {}},
    {10, "e_value", Kind::Float, {}},         {11, "bit_score", Kind::Float, {}},
};

// The spans point into the constant tables above, which live as long as the program. A generic
// table gets an empty span.
std::span<const Column> columnsOfType(QMTableType type)
{
    switch (type) {
    case QMRestrictionSiteTable:
        return restrictionSiteColumns;
    case QMMeltingTemperatureTable:
        return meltingTemperatureColumns;
    case QMTandemRepeatsTable:
        return tandemRepeatsColumns;
    case QMPatternSearchTable:
        return patternSearchColumns;
    case QMBLASTTable:
        return blastColumns;
    case QMGenericTable:
        break;
    }
    return {};
}

// Where each column stands in the lines: found by header word when the header names any
// column, else the fixed positions; -1 for a column the header lacks.
QList<int> columnIndexes(std::span<const Column> columns, const QStringList &header)
{
    // Names and positions are never mixed. With the header "Start End Score Enzyme_name",
    // enzymeName is read from field 3 and restrictionSite gets -1; falling back to its position 3
    // would read the enzyme's name as the site.
    QList<int> byName, byPosition;
    bool named = false;
    for (const Column &column : columns) {
        int found = -1;
        for (const char *word : column.headerWords) {
            for (qsizetype i = 0; found < 0 && i < header.size(); ++i) {
                if (header.at(i).compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                    found = int(i);
            }
        }
        // The BLAST columns have no header words, so for them this stays false and the positions
        // apply.
        named = named || found >= 0;
        byName.append(found);
        byPosition.append(column.position);
    }
    return named ? byName : byPosition;
}

QVariant convertedValue(const QString &text, Kind kind)
{
    switch (kind) {
    case Kind::Integer:
        return QMTableOutputInterpreter::integerValue(text);
    case Kind::Float:
        return QMTableOutputInterpreter::floatValue(text);
    case Kind::String:
        break;
    }
    return text;
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool isDigit(QChar c)
{
    // ASCII digits only: QChar::isDigit would also accept digits of other scripts, which
    // std::from_chars cannot read.
    return c >= u'0' && c <= u'9';
}

// The end of the run of digits that begins at index.
qsizetype skipDigits(const QString &text, qsizetype index)
{
    // Returns index itself when no digit stands there or the text has ended, which is how callers
    // detect an empty run.
    while (index < text.size() && isDigit(text.at(index)))
        ++index;
    return index;
}

} // namespace

QMTableOutputInterpreter::QMTableOutputInterpreter(QMTableType tableType)
    : m_tableType(tableType), m_headerRow(tableType != QMBLASTTable),
      m_tabSeparator(tableType == QMBLASTTable)
{
}

std::shared_ptr<QMTableOutputInterpreter> QMTableOutputInterpreter::interpreter()
{
    return std::make_shared<QMTableOutputInterpreter>(QMGenericTable);
}

std::shared_ptr<QMTableOutputInterpreter>
QMTableOutputInterpreter::interpreterForRestrictionSiteTable()
{
    return std::make_shared<QMTableOutputInterpreter>(QMRestrictionSiteTable);
}

std::shared_ptr<QMTableOutputInterpreter>
QMTableOutputInterpreter::interpreterForMeltingTemperatureTable()
{
    return std::make_shared<QMTableOutputInterpreter>(QMMeltingTemperatureTable);
}

std::shared_ptr<QMTableOutputInterpreter>
QMTableOutputInterpreter::interpreterForTandemRepeatsTable()
{
    return std::make_shared<QMTableOutputInterpreter>(QMTandemRepeatsTable);
}

std::shared_ptr<QMTableOutputInterpreter>
QMTableOutputInterpreter::interpreterForPatternSearchTable()
{
    return std::make_shared<QMTableOutputInterpreter>(QMPatternSearchTable);
}

std::shared_ptr<QMTableOutputInterpreter> QMTableOutputInterpreter::interpreterForBLASTTable()
{
    return std::make_shared<QMTableOutputInterpreter>(QMBLASTTable);
}

QVariant QMTableOutputInterpreter::objectFromData(const QByteArray &data) const
{
    // Output without data lines still gives a valid QVariant holding an empty table, unlike the
    // sequence interpreter, which gives an invalid one.
    return QVariant::fromValue(tableFromData(data));
}

QStringList QMTableOutputInterpreter::fieldsOfLine(const QString &line) const
{
    // Empty fields are kept between tabs, so that later columns keep their index. Runs of spaces
    // are mere padding and count as one separator: "12   40 EcoRI" has three fields.
    if (m_tabSeparator)
        return line.split(QLatin1Char('\t'));
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QMTable QMTableOutputInterpreter::tableFromData(const QByteArray &data) const
{
    const std::span<const Column> columns = columnsOfType(m_tableType);
    QMTable table;
    bool haveHeader = false;
    QStringList header;
    // With no header yet this gives the fixed positions. BLAST tables use them throughout; the
    // other types replace them when the header line comes.
    QList<int> indexes = columnIndexes(columns, header);

    const QStringList lines = platform::Latin1::decode(data).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = fieldsOfLine(line);
        if (m_headerRow && !haveHeader) {
            haveHeader = true;
            header = fields;
            indexes = columnIndexes(columns, header);
            continue;
        }
        QVariantMap record;
        if (m_tableType == QMGenericTable) {
            // Fields beyond the header have no key, and header names beyond a short line get no
            // value.
            const qsizetype count = std::min(header.size(), fields.size());
            for (qsizetype i = 0; i < count; ++i) {
                if (fields.at(i) != QLatin1String("."))
                    record.insert(header.at(i), fields.at(i));
            }
        } else {
            for (qsizetype i = 0; i < qsizetype(columns.size()); ++i) {
                const int index = indexes.at(i);
                // The header lacks the column or the line is too short: the key is left out of the
                // record.
                if (index < 0 || index >= fields.size())
                    continue;
                const QString &text = fields.at(index);
                // A lone dot marks a missing value. Converted as a number it would become 0, so
                // the key is left out and readers can tell the two cases apart.
                if (m_tableType != QMBLASTTable && text == QLatin1String("."))
                    continue;
                record.insert(QLatin1String(columns[i].key), convertedValue(text, columns[i].kind));
            }
            if (m_tableType == QMBLASTTable) {
                // The range is made from the raw text of both fields, such as "12-80", and only
                // when the line reaches the second of them.
                if (fields.size() > 7)
                    record.insert(QStringLiteral("q_range"), fields.at(6) + u'-' + fields.at(7));
                if (fields.size() > 9)
                    record.insert(QStringLiteral("s_range"), fields.at(8) + u'-' + fields.at(9));
            }
        }
        // A record is added even when it stayed empty, so records and data lines match one to one.
        table.append(record);
    }
    return table;
}

qint32 QMTableOutputInterpreter::integerValue(const QString &text)
{
    // Spaces and the sign are handled here because std::from_chars accepts neither leading blanks
    // nor a plus sign.
    qsizetype index = 0;
    while (index < text.size() && isSpace(text.at(index)))
        ++index;
    bool negative = false;
    if (index < text.size() && (text.at(index) == u'+' || text.at(index) == u'-'))
        negative = text.at(index++) == u'-';
    const qsizetype end = skipDigits(text, index);
    // No digits after the optional sign: "abc" and "-" give 0, while "12abc" goes on with 12.
    if (end == index)
        return 0;
    const QByteArray digits = text.mid(index, end - index).toLatin1();
    qint64 magnitude = 0;
    const auto [ptr, status] =
        std::from_chars(digits.constData(), digits.constData() + digits.size(), magnitude);
    Q_UNUSED(ptr);
    // One more than the largest qint32, since the sign is applied later: "-2147483648" must keep
    // its full magnitude. The same magnitude without a minus is brought down to 2147483647 by the
    // clamp.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    // On overflow std::from_chars leaves magnitude at 0, so the status has to be tested as well as
    // the value.
    if (status == std::errc::result_out_of_range || magnitude > limit)
        magnitude = limit;
    const qint64 value = negative ? -magnitude : magnitude;
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

float QMTableOutputInterpreter::floatValue(const QString &text)
{
    // The number's extent is found by hand first, so words such as "inf" or "nan", which
    // std::from_chars would accept, give 0.
    qsizetype index = 0;
    while (index < text.size() && isSpace(text.at(index)))
        ++index;
    bool negative = false;
    if (index < text.size() && (text.at(index) == u'+' || text.at(index) == u'-'))
        negative = text.at(index++) == u'-';
    const qsizetype start = index;
    qsizetype end = skipDigits(text, index);
    bool hasDigits = end > start;
    if (end < text.size() && text.at(end) == u'.') {
        const qsizetype fractionEnd = skipDigits(text, end + 1);
        // Digits on either side of the point are enough: "5." and ".5" are numbers, a point alone
        // is not.
        hasDigits = hasDigits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!hasDigits)
        return 0;
    bool negativeExponent = false;
    if (end < text.size() && (text.at(end) == u'e' || text.at(end) == u'E')) {
        qsizetype exponent = end + 1;
        if (exponent < text.size() && (text.at(exponent) == u'+' || text.at(exponent) == u'-'))
            negativeExponent = text.at(exponent++) == u'-';
        const qsizetype exponentEnd = skipDigits(text, exponent);
        // The exponent counts only if it has digits: "3e" and "3e+" are read as 3, "3e2" as 300.
        if (exponentEnd > exponent)
            end = exponentEnd;
    }
    const QByteArray number = text.mid(start, end - start).toLatin1();
    double value = 0;
    const auto [ptr, status] =
        std::from_chars(number.constData(), number.constData() + number.size(), value);
    Q_UNUSED(ptr);
    // Too large and too small report the same error and leave value at 0, so the exponent's sign
    // decides: 1e-400 becomes 0 and 1e400 infinity.
    if (status == std::errc::result_out_of_range)
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    // Narrowed last: 1e-180 fits a double but becomes 0 as a float.
    return float(negative ? -value : value);
}
