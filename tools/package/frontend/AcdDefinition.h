#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace quarrow {

class ToolsTree;

// One qualifier of an EMBOSS program as its ACD file defines it.
struct AcdQualifier
{
    // How EMBOSS asks for it: always, when asked for options, or only when named.
    enum class Level
    {
        Standard,
        Additional,
        Advanced
    };

    QString type; // the ACD type: "integer", "seqall", "report" …
    QString name;
    QMap<QString, QString> attributes;
    Level level = Level::Advanced;
    // EMBOSS's own wording of the qualifier and of its default (from acdtable).
    QString description;
    QString defaultDescription;

    QString attribute(const QString &key) const { return attributes.value(key); }
    bool hasAttribute(const QString &key) const { return attributes.contains(key); }
    // The text a user reads as the field's label.
    QString prompt() const;
};

// The parameters of an EMBOSS program, read from its ACD file with EMBOSS's own tools:
// acdpretty normalises the file into one regular form, acdtable tells which qualifiers
// EMBOSS asks for and words them and their defaults.
class AcdDefinition
{
public:
    // Reads the program's ACD file of the tree; none with a reason on failure.
    static std::optional<AcdDefinition> read(const ToolsTree &tree, const QString &program,
                                             QString *error);
    // The two readings, exposed for their own use: the text of a .acdpretty file and the
    // HTML table acdtable prints.
    static std::optional<AcdDefinition> fromPretty(const QString &text, QString *error);
    void applyTable(const QString &html);

    QString program() const { return m_program; }
    QString documentation() const { return m_documentation; }
    const QList<AcdQualifier> &qualifiers() const { return m_qualifiers; }
    const AcdQualifier *qualifier(const QString &name) const;
    // The ACD variables ("variable: name value"), which expressions may name.
    const QMap<QString, QString> &variables() const { return m_variables; }

private:
    QString m_program;
    QString m_documentation;
    QList<AcdQualifier> m_qualifiers;
    QMap<QString, QString> m_variables;
};

} // namespace quarrow
