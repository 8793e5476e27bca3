/*
 * Turns an EMBOSS program's ACD file into a list of qualifiers in two passes. read() runs
 * acdpretty in a temporary folder and hands its text to fromPretty(), which pulls tokens one at a
 * time and builds the definition. The output of acdtable then goes to applyTable(), which finds
 * those qualifiers by name and sets their level, description and default wording, so it needs the
 * first pass done. The first pass must succeed, while without the second the definition is still
 * returned, with levels taken from the attributes.
 */
#include "AcdDefinition.h"

#include "ToolsTree.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace quarrow {

namespace {

struct Token
{
    enum Kind
    {
        Word,
        Colon,
        Open,
        Close,
        Quoted,
        End
    };
    Kind kind = End;
    QString text;
};

// The tokens of acdpretty's form: words, ":", "[", "]" and double-quoted values (no
// escapes; a value may run over several lines).
class Tokenizer
{
public:
    explicit Tokenizer(const QString &text) : m_text(text) {}

    // Each call returns the token at m_at and moves past it, so "integer: gap [" read in turn
    // gives Word, Colon, Word, Open. At the end of the text it keeps returning End.
    Token next()
    {
        // Spaces and comments, which run from "#" to the end of the line, part tokens.
        while (m_at < m_text.size() &&
               (m_text.at(m_at).isSpace() || m_text.at(m_at) == QLatin1Char('#'))) {
            if (m_text.at(m_at) == QLatin1Char('#')) {
                const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_at);
                m_at = end < 0 ? m_text.size() : end;
            } else {
                ++m_at;
            }
        }
        if (m_at >= m_text.size())
            return {Token::End, {}};
        const QChar c = m_text.at(m_at);
        if (c == QLatin1Char(':') || c == QLatin1Char('[') || c == QLatin1Char(']')) {
            ++m_at;
            return {c == QLatin1Char(':')   ? Token::Colon
                    : c == QLatin1Char('[') ? Token::Open
                                            : Token::Close,
                    QString(c)};
        }
        if (c == QLatin1Char('"')) {
            // A quote that is never closed gives End, which fromPretty() refuses inside an
            // attribute list.
            const qsizetype end = m_text.indexOf(QLatin1Char('"'), m_at + 1);
            if (end < 0)
                return {Token::End, {}};
            const QString value = m_text.mid(m_at + 1, end - m_at - 1);
            m_at = end + 1;
            return {Token::Quoted, normalisedValue(value)};
        }
        const qsizetype start = m_at;
        while (m_at < m_text.size() && !m_text.at(m_at).isSpace() &&
               !QStringLiteral(":[]\"#").contains(m_text.at(m_at)))
            ++m_at;
        return {Token::Word, m_text.mid(start, m_at - start)};
    }

private:
    // acdpretty wraps long values; a lone "\" marks a line break of the help text.
    static QString normalisedValue(const QString &raw)
    {
        QStringList lines = raw.split(QLatin1Char('\n'));
        for (QString &line : lines)
            line = line.trimmed();
        QString value = lines.join(QLatin1Char(' '));
        value.replace(QRegularExpression(QStringLiteral(" ?\\\\( |$)")), QStringLiteral("\n"));
        return value.trimmed();
    }

    QString m_text;
    qsizetype m_at = 0;
};

bool isYes(const QString &value)
{
    return value.compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0 ||
           value.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0;
}

AcdQualifier::Level levelFromAttributes(const AcdQualifier &qualifier)
{
    // An expression such as "$(x)" is not a yes, so a qualifier with just that falls through to
    // Advanced until applyTable() sets the level from the table.
    if (isYes(qualifier.attribute(QStringLiteral("parameter"))) ||
        isYes(qualifier.attribute(QStringLiteral("standard"))))
        return AcdQualifier::Level::Standard;
    if (isYes(qualifier.attribute(QStringLiteral("additional"))))
        return AcdQualifier::Level::Additional;
    return AcdQualifier::Level::Advanced;
}

// The text of a cell of acdtable's table: its tags dropped, its few entities decoded.
QString plainText(const QString &html)
{
    // Tags go before the entities are decoded, or a decoded "<" could be cut out as part of a tag.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.remove(tag);
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    // Last, so that "&amp;lt;" ends as the text "&lt;" and is not decoded twice.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.trimmed();
}

} // namespace

QString AcdQualifier::prompt() const
{
    QString text = attribute(QStringLiteral("information"));
    if (text.isEmpty()) {
        // EMBOSS words files and sequences as "Sequence filename and optional format,
        // or reference (input USA)"; the label keeps what comes before.
        text = description.section(QStringLiteral(" filename"), 0, 0);
    }
    if (text.isEmpty())
        text = name;
    // A label of one sentence; the whole text is the field's tool tip.
    const qsizetype sentence = text.indexOf(QStringLiteral(". "));
    // "Gap penalty. Any number." becomes "Gap penalty"; without ". " the text is used whole.
    return sentence > 0 ? text.left(sentence) : text;
}

// error must not be null, as a failure writes its reason there.
std::optional<AcdDefinition> AcdDefinition::read(const ToolsTree &tree, const QString &program,
                                                 QString *error)
{
    // acdpretty writes "<program>.acdpretty" into its working folder.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *error = QStringLiteral("No temporary folder for reading the ACD file: %1")
                     .arg(folder.errorString());
        return std::nullopt;
    }
    const ToolsTree::Result pretty =
        tree.run(QStringLiteral("acdpretty"), {program, QStringLiteral("-auto")}, folder.path());
    QFile file(folder.filePath(program + QStringLiteral(".acdpretty")));
    if (!pretty.ran || pretty.exitCode != 0 || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The ACD file of %1 could not be read: %2")
                     .arg(program, QString::fromLocal8Bit(pretty.error).trimmed());
        return std::nullopt;
    }
    std::optional<AcdDefinition> definition =
        fromPretty(QString::fromLatin1(file.readAll()), error);
    if (!definition)
        return std::nullopt;
    // acdtable prints its table on the error stream.
    const ToolsTree::Result table =
        tree.run(QStringLiteral("acdtable"), {program, QStringLiteral("-auto")}, folder.path());
    // A failed table is no error: the levels from the attributes stand and the descriptions stay
    // empty.
    if (table.ran && table.exitCode == 0)
        definition->applyTable(QString::fromLatin1(table.output + table.error));
    return definition;
}

std::optional<AcdDefinition> AcdDefinition::fromPretty(const QString &text, QString *error)
{
    AcdDefinition definition;
    Tokenizer tokens(text);
    auto fail = [error](const QString &why) {
        *error = QStringLiteral("The ACD definition is malformed: %1").arg(why);
        return std::nullopt;
    };
    // Each turn reads one statement: "type: name", followed by nothing for an endsection, by a
    // quoted value for a variable, and by a bracketed attribute list for the rest.
    for (Token type = tokens.next(); type.kind != Token::End; type = tokens.next()) {
        if (type.kind != Token::Word || tokens.next().kind != Token::Colon)
            return fail(QStringLiteral("expected a type before \"%1\"").arg(type.text));
        const Token name = tokens.next();
        if (name.kind != Token::Word && name.kind != Token::Quoted)
            return fail(QStringLiteral("%1 has no name").arg(type.text));
        if (type.text == QStringLiteral("endsection"))
            continue;
        if (type.text == QStringLiteral("variable")) {
            const Token value = tokens.next();
            if (value.kind != Token::Quoted)
                return fail(QStringLiteral("variable %1 has no value").arg(name.text));
            // A variable given twice keeps its last value, unlike an attribute.
            definition.m_variables.insert(name.text, value.text);
            continue;
        }
        if (tokens.next().kind != Token::Open)
            return fail(QStringLiteral("%1 %2 has no attribute list").arg(type.text, name.text));
        AcdQualifier qualifier;
        qualifier.type = type.text;
        qualifier.name = name.text;
        // The end of the text is not Close, so the loop body runs once more and fails on the key;
        // cut-off input therefore cannot loop for ever.
        for (Token key = tokens.next(); key.kind != Token::Close; key = tokens.next()) {
            // Colon and value are read in separate statements to fix their order.
            const bool colon = tokens.next().kind == Token::Colon;
            const Token value = tokens.next();
            if (key.kind != Token::Word || !colon || value.kind != Token::Quoted)
                return fail(QStringLiteral("bad attribute of %1").arg(name.text));
            // A repeated attribute (several "relations") keeps its first value.
            if (!qualifier.attributes.contains(key.text))
                qualifier.attributes.insert(key.text, value.text);
        }
        // The application gives the program's name and documentation; a section is read to get
        // past its attributes and then dropped.
        if (type.text == QStringLiteral("application")) {
            definition.m_program = name.text;
            definition.m_documentation = qualifier.attribute(QStringLiteral("documentation"));
        } else if (type.text != QStringLiteral("section")) {
            qualifier.level = levelFromAttributes(qualifier);
            definition.m_qualifiers.append(qualifier);
        }
    }
    // Empty text ends up here, since the loop then has no turn.
    if (definition.m_program.isEmpty())
        return fail(QStringLiteral("no application"));
    return definition;
}

void AcdDefinition::applyTable(const QString &html)
{
    // Rows of the outer table begin a line; the sections' headings name the levels, and
    // the table ends its list of the program's own qualifiers at "Associated qualifiers".
    static const QRegularExpression rowStart(QStringLiteral("^<tr[^>]*>"),
                                             QRegularExpression::MultilineOption);
    static const QRegularExpression heading(QStringLiteral("<th[^>]*colspan=5>([^<]*)</th>"));
    // Takes the bare name: "-[no]brief" gives "brief" and "[-asequence]" gives "asequence".
    static const QRegularExpression firstCell(
        QStringLiteral("^\\s*<td>\\[?-(?:\\[no\\])?([A-Za-z0-9_]+)\\]?(?:<br>|</td>)"));
    static const QRegularExpression cell(QStringLiteral("<td>(.*?)</td>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    // Stays empty until the first level heading, so rows before it are skipped.
    std::optional<AcdQualifier::Level> level;
    // Splitting at row tags that begin a line keeps a nested table, whose rows do not, inside its
    // outer row.
    for (const QString &row : html.split(rowStart)) {
        const QRegularExpressionMatch title = heading.match(row);
        if (title.hasMatch()) {
            const QString text = title.captured(1);
            if (text.startsWith(QStringLiteral("Standard")))
                level = AcdQualifier::Level::Standard;
            else if (text.startsWith(QStringLiteral("Additional")))
                level = AcdQualifier::Level::Additional;
            else if (text.startsWith(QStringLiteral("Advanced")))
                level = AcdQualifier::Level::Advanced;
            else
                return;
            continue;
        }
        const QRegularExpressionMatch name = firstCell.match(row);
        if (!level || !name.hasMatch())
            continue;
        // Names the ACD text did not define are passed over; the table adds no qualifiers.
        auto found =
            std::find_if(m_qualifiers.begin(), m_qualifiers.end(),
                         [&](const AcdQualifier &q) { return q.name == name.captured(1); });
        if (found == m_qualifiers.end())
            continue;
        // The table's level replaces the one worked out from the attributes.
        found->level = *level;
        // Cells: qualifier, type, description, allowed values, default; the default is
        // the row's last line, after the nested tables of a list's values.
        QStringList cells;
        // Cells of nested tables are matched as well, which is why the default is not taken by its
        // position.
        for (auto it = cell.globalMatch(row); it.hasNext();)
            cells.append(it.next().captured(1));
        if (cells.size() >= 3)
            found->description = plainText(cells.at(2).section(QStringLiteral("</td>"), 0, 0));
        const qsizetype lastLine = row.lastIndexOf(QStringLiteral("\n<td>"));
        if (lastLine >= 0) {
            // Skips the five characters of the line break and the opening cell tag.
            const QString last = row.mid(lastLine + 5);
            found->defaultDescription = plainText(last.section(QStringLiteral("</td>"), 0, 0));
        }
    }
}

// Null when there is no such name. The pointer leads into the definition's own list, so it must
// not outlive the definition.
const AcdQualifier *AcdDefinition::qualifier(const QString &name) const
{
    for (const AcdQualifier &qualifier : m_qualifiers) {
        if (qualifier.name == name)
            return &qualifier;
    }
    return nullptr;
}

} // namespace quarrow
