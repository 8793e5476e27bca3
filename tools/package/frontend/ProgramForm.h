#pragma once

#include "AcdDefinition.h"

#include <QDir>
#include <QStringList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace quarrow {

// The form of one EMBOSS program: a field per qualifier of its ACD definition, the
// qualifiers EMBOSS asks for first, its advanced ones folded away. It checks what was
// entered and turns it into the program's argument vector.
class ProgramForm : public QWidget
{
    Q_OBJECT
public:
    enum class Kind
    {
        Sequence,
        InputFile,
        Output,
        Graph,
        Boolean,
        Integer,
        Float,
        Choice,
        Text
    };
    static Kind kindOfType(const QString &acdType);

    explicit ProgramForm(const AcdDefinition &definition, QWidget *parent = nullptr);
    ~ProgramForm() override;

    const AcdDefinition &definition() const { return m_definition; }
    QStringList fieldNames() const;
    Kind kind(const QString &name) const;
    // The field's text: a file name or number as typed, "Y"/"N" (or empty when the
    // program decides) for a check box, the chosen codes joined by "," for a list.
    QString value(const QString &name) const;
    void setValue(const QString &name, const QString &value);
    // A sequence typed or pasted into the field, used in place of its file name.
    void setPastedSequence(const QString &name, const QString &text);
    // The default the field starts with; empty when the program works it out itself.
    QString defaultValue(const QString &name) const;
    // The bounds of a number, as far as they are known before the program runs.
    std::optional<double> minimum(const QString &name) const;
    std::optional<double> maximum(const QString &name) const;
    // The codes a list or selection offers, in order.
    QStringList choices(const QString &name) const;
    bool allowsSeveralChoices(const QString &name) const;
    bool isRequired(const QString &name) const;
    bool isFolded(const QString &name) const;
    bool advancedShown() const;
    void setAdvancedShown(bool shown);

    // What keeps the program from running, one sentence each; the fields concerned are
    // marked. Empty when everything is in order.
    QStringList problems();
    // The argument vector for the program; pasted sequences are written into the folder
    // first. None with a reason when a file cannot be written.
    std::optional<QStringList> arguments(const QDir &pasteFolder, QString *error) const;

private:
    struct Field;
    Field *field(const QString &name) const;
    void addField(const AcdQualifier &qualifier, QFormLayout *layout);
    QWidget *makeEditor(Field &field);
    static QString constant(const QString &text);
    QString resolved(const QString &text, int depth = 0) const;
    std::optional<double> bound(const QString &name, const QString &attribute) const;
    QString problemOf(const Field &field) const;
    void markField(Field &field, const QString &problem);

    AcdDefinition m_definition;
    QList<Field *> m_fields;
    QWidget *m_advanced = nullptr;
    QToolButton *m_advancedToggle = nullptr;
};

} // namespace quarrow
