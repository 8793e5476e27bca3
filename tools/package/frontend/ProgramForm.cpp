/*
 * Builds a form with an editor for each ACD qualifier and turns its contents into the program's
 * command line. The constructor sorts the qualifiers by level into three layouts; addField()
 * registers a Field, and makeEditor() gives it the widgets its kind calls for. From then on the
 * widgets hold the values, and problemOf() and arguments() read them through value(). Edits to a
 * text, a pasted sequence or a checked list mark that field at once, while problems() checks them
 * all. arguments() does no checking of its own, so ask problems() first.
 */
#include "ProgramForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace quarrow {

namespace {

const QStringList InputTypes = {
    QStringLiteral("infile"),        QStringLiteral("filelist"),  QStringLiteral("datafile"),
    QStringLiteral("directory"),     QStringLiteral("dirlist"),   QStringLiteral("features"),
    QStringLiteral("codon"),         QStringLiteral("matrix"),    QStringLiteral("matrixf"),
    QStringLiteral("cpdb"),          QStringLiteral("scop"),      QStringLiteral("obo"),
    QStringLiteral("assembly"),      QStringLiteral("refseq"),    QStringLiteral("resource"),
    QStringLiteral("taxon"),         QStringLiteral("url"),       QStringLiteral("variation"),
    QStringLiteral("xml"),           QStringLiteral("text"),      QStringLiteral("tree"),
    QStringLiteral("properties"),    QStringLiteral("distances"), QStringLiteral("frequencies"),
    QStringLiteral("discretestates")};

// The graphics devices offered for plots; a file format comes first, as the form is
// run without a terminal.
const QStringList GraphDevices = {
    QStringLiteral("png"), QStringLiteral("pdf"),  QStringLiteral("svg"), QStringLiteral("ps"),
    QStringLiteral("cps"), QStringLiteral("data"), QStringLiteral("x11")};

bool isYes(const QString &value)
{
    return value.compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0 ||
           value.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0;
}

// Not the opposite of isYes(): an empty or computed value is neither, and a check box then stands
// between the two states.
bool isNo(const QString &value)
{
    return value.compare(QStringLiteral("N"), Qt::CaseInsensitive) == 0 ||
           value.compare(QStringLiteral("no"), Qt::CaseInsensitive) == 0;
}

// "$(name)" refers to a value and "@(...)" computes one; both are left to the program unless
// constant() or resolved() can settle them.
bool isExpression(const QString &text)
{
    return text.contains(QStringLiteral("$(")) || text.contains(QStringLiteral("@("));
}

// Twelve significant digits without trailing zeros: 10.0 gives "10" and 0.5 gives "0.5".
QString numberText(double value)
{
    return QString::number(value, 'g', 12);
}

} // namespace

// The editor pointers stay null unless the kind uses them, and value() and setValue() pick the
// editor by which one is set. The widgets belong to the form's widget tree, the Field to m_fields.
struct ProgramForm::Field
{
    AcdQualifier qualifier;
    // Starts as kindOfType() says, but a choice without known codes becomes Text.
    Kind kind = Kind::Text;
    // The value arguments() compares with to leave untouched fields out; a graph is passed
    // regardless.
    QString defaultValue;
    // Entry i belongs to row i of the combo box or list, so the two must be filled in the same
    // order.
    QStringList codes;    // of a list or selection
    bool several = false; // a list that takes more than one code
    QLineEdit *line = nullptr;
    QPlainTextEdit *paste = nullptr;
    QCheckBox *check = nullptr;
    QComboBox *combo = nullptr;
    QListWidget *list = nullptr;
    QLabel *label = nullptr;
};

// The order of the tests counts: "seqall" is a Sequence, but "seqoutall" must slip past that test
// to become an Output.
ProgramForm::Kind ProgramForm::kindOfType(const QString &acdType)
{
    if (acdType == QStringLiteral("boolean") || acdType == QStringLiteral("toggle"))
        return Kind::Boolean;
    if (acdType == QStringLiteral("integer"))
        return Kind::Integer;
    if (acdType == QStringLiteral("float"))
        return Kind::Float;
    if (acdType == QStringLiteral("list") || acdType == QStringLiteral("selection"))
        return Kind::Choice;
    if (acdType.startsWith(QStringLiteral("seq")) && !acdType.startsWith(QStringLiteral("seqout")))
        return Kind::Sequence;
    if (acdType == QStringLiteral("graph") || acdType == QStringLiteral("xygraph"))
        return Kind::Graph;
    if (acdType.startsWith(QStringLiteral("out")) || acdType.startsWith(QStringLiteral("seqout")) ||
        acdType == QStringLiteral("report") || acdType == QStringLiteral("align") ||
        acdType == QStringLiteral("featout"))
        return Kind::Output;
    if (InputTypes.contains(acdType))
        return Kind::InputFile;
    return Kind::Text;
}

ProgramForm::ProgramForm(const AcdDefinition &definition, QWidget *parent)
    : QWidget(parent), m_definition(definition)
{
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(
        QStringLiteral("<b>%1</b>: %2")
            .arg(definition.program().toHtmlEscaped(), definition.documentation().toHtmlEscaped()));
    title->setWordWrap(true);
    layout->addWidget(title);

    auto *standard = new QFormLayout;
    auto *additionalBox = new QGroupBox(tr("Options"));
    auto *additional = new QFormLayout(additionalBox);
    m_advanced = new QWidget;
    auto *advanced = new QFormLayout(m_advanced);
    // A long label puts its field on the line below rather than squeezing it.
    for (QFormLayout *form : {standard, additional, advanced})
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    advanced->setContentsMargins(0, 0, 0, 0);
    for (const AcdQualifier &qualifier : definition.qualifiers()) {
        switch (qualifier.level) {
        case AcdQualifier::Level::Standard:
            addField(qualifier, standard);
            break;
        case AcdQualifier::Level::Additional:
            addField(qualifier, additional);
            break;
        case AcdQualifier::Level::Advanced:
            addField(qualifier, advanced);
            break;
        }
    }
    layout->addLayout(standard);
    // The box owns its layout, so deleting it when no field went in removes both.
    if (additional->rowCount() > 0)
        layout->addWidget(additionalBox);
    else
        delete additionalBox;

    m_advancedToggle = new QToolButton;
    m_advancedToggle->setText(tr("Advanced options"));
    m_advancedToggle->setCheckable(true);
    m_advancedToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_advancedToggle->setArrowType(Qt::RightArrow);
    m_advancedToggle->setAutoRaise(true);
    connect(m_advancedToggle, &QToolButton::toggled, this, &ProgramForm::setAdvancedShown);
    layout->addWidget(m_advancedToggle);
    layout->addWidget(m_advanced);
    m_advanced->setVisible(false);
    m_advancedToggle->setVisible(advanced->rowCount() > 0);
    layout->addStretch(1);
}

ProgramForm::~ProgramForm()
{
    // Frees the Field structs; the widgets they point to are deleted by their parents.
    qDeleteAll(m_fields);
}

void ProgramForm::addField(const AcdQualifier &qualifier, QFormLayout *layout)
{
    // On the heap because the signal handlers made in makeEditor() keep a reference to it, so its
    // address must not change.
    auto *field = new Field;
    field->qualifier = qualifier;
    field->kind = kindOfType(qualifier.type);
    // Before makeEditor() and isRequired(), which look the field up by name: a missing entry would
    // leave the default of a check box or choice empty and show no bounds.
    m_fields.append(field);
    QWidget *editor = makeEditor(*field);
    QString text = qualifier.prompt();
    if (isRequired(qualifier.name))
        text += QStringLiteral(" *");
    field->label = new QLabel(text);
    // The tool tip names the qualifier and holds what the label leaves out.
    QString tip = QStringLiteral("-") + qualifier.name;
    const QString information = qualifier.attribute(QStringLiteral("information"));
    if (information != qualifier.prompt())
        tip += QStringLiteral("\n\n") + information;
    const QString help = qualifier.attribute(QStringLiteral("help"));
    if (!help.isEmpty())
        tip += QStringLiteral("\n\n") + help;
    field->label->setToolTip(tip);
    editor->setToolTip(tip);
    layout->addRow(field->label, editor);
}

// Returns one box with the whole editor and fills in the field's pointers and default on the way.
// The object names follow the qualifier: for "gap" the box is "gap" and its text line "gap-text".
QWidget *ProgramForm::makeEditor(Field &field)
{
    const AcdQualifier &q = field.qualifier;
    const QString acdDefault = q.attribute(QStringLiteral("default"));
    // A default the program works out (from the input, or from another field as it will
    // be then) is left to it: the field stays empty and says what the program will take.
    const QString known = constant(acdDefault);
    field.defaultValue = known;

    auto *box = new QWidget;
    box->setObjectName(q.name);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // Puts its line into whatever row points to at the call, which the Sequence case uses.
    auto addLine = [&] {
        field.line = new QLineEdit(known);
        field.line->setObjectName(q.name + QStringLiteral("-text"));
        // acdtable calls some optional files "Required" too.
        if (known.isEmpty() && !q.defaultDescription.isEmpty() &&
            q.defaultDescription != QStringLiteral("Required"))
            field.line->setPlaceholderText(q.defaultDescription);
        // Connected once the default is in, since markField() needs the label, which addField()
        // makes after this method returns.
        connect(field.line, &QLineEdit::textChanged, this,
                [this, &field] { markField(field, problemOf(field)); });
        row->addWidget(field.line, 1);
    };
    // Call it after addLine(), as the chosen path goes into field.line; a cancelled dialog gives
    // an empty path and changes nothing.
    auto addChooser = [&](bool folder) {
        auto *choose = new QPushButton(tr("Choose…"));
        connect(choose, &QPushButton::clicked, this, [this, &field, folder] {
            const QString path =
                folder ? QFileDialog::getExistingDirectory(this, field.qualifier.prompt())
                       : QFileDialog::getOpenFileName(this, field.qualifier.prompt());
            if (!path.isEmpty())
                field.line->setText(path);
        });
        row->addWidget(choose);
    };

    switch (field.kind) {
    case Kind::Sequence: {
        auto *column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        auto *top = new QHBoxLayout;
        row->addLayout(column, 1);
        column->addLayout(top);
        // For the two helpers row now means the upper line, so the text and button land beside
        // each other above the paste box; the second swap puts row back.
        std::swap(row, top);
        addLine();
        field.line->setPlaceholderText(tr("file name or sequence address"));
        addChooser(false);
        std::swap(row, top);
        field.paste = new QPlainTextEdit;
        field.paste->setObjectName(q.name + QStringLiteral("-paste"));
        field.paste->setPlaceholderText(tr("or paste the sequence here (FASTA, EMBL, plain …)"));
        field.paste->setFixedHeight(field.paste->fontMetrics().lineSpacing() * 4 + 10);
        field.paste->setLineWrapMode(QPlainTextEdit::NoWrap);
        connect(field.paste, &QPlainTextEdit::textChanged, this,
                [this, &field] { markField(field, problemOf(field)); });
        column->addWidget(field.paste);
        break;
    }
    case Kind::InputFile:
        addLine();
        addChooser(q.type == QStringLiteral("directory") || q.type == QStringLiteral("dirlist"));
        break;
    case Kind::Output:
        addLine();
        if (q.type == QStringLiteral("outdir"))
            addChooser(true);
        break;
    case Kind::Graph:
        field.combo = new QComboBox;
        field.combo->addItems(GraphDevices);
        // This default is the form's own, so arguments() passes the device even when untouched.
        field.defaultValue = GraphDevices.first();
        row->addWidget(field.combo, 1);
        break;
    case Kind::Boolean:
        field.check = new QCheckBox;
        // A default that depends on the input is left to the program.
        field.check->setTristate(!isYes(known) && !isNo(known));
        // Partially checked stands for "not said": value() gives an empty text for it and
        // arguments() passes nothing.
        field.check->setCheckState(isYes(known)  ? Qt::Checked
                                   : isNo(known) ? Qt::Unchecked
                                                 : Qt::PartiallyChecked);
        // Read back so that the default has the "Y", "N" or empty form value() uses; an ACD
        // default of "yes" would otherwise differ from an untouched "Y".
        field.defaultValue = value(q.name);
        if (field.check->isTristate())
            field.check->setText(tr("(program decides: %1)").arg(q.defaultDescription));
        row->addWidget(field.check, 1);
        break;
    case Kind::Integer:
    case Kind::Float: {
        addLine();
        // The hint is worked out while the form is built; problemOf() asks for the bounds afresh
        // at each check.
        const std::optional<double> low = bound(q.name, QStringLiteral("minimum"));
        const std::optional<double> high = bound(q.name, QStringLiteral("maximum"));
        QString hint;
        if (low && high)
            hint = tr("%1 to %2").arg(numberText(*low), numberText(*high));
        else if (low)
            hint = tr("at least %1").arg(numberText(*low));
        else if (high)
            hint = tr("at most %1").arg(numberText(*high));
        if (!hint.isEmpty()) {
            auto *label = new QLabel(hint);
            label->setObjectName(q.name + QStringLiteral("-bounds"));
            label->setEnabled(false);
            row->addWidget(label);
        }
        break;
    }
    case Kind::Choice: {
        // A list pairs codes with labels and a selection has labels alone: with the default
        // delimiters "B:Bases;P:Protein" gives the codes B and P, while a selection's
        // "Bases;Protein" uses each entry as both.
        const bool list = q.type == QStringLiteral("list");
        QString delimiter = q.attribute(QStringLiteral("delimiter"));
        if (delimiter.isEmpty())
            delimiter = QStringLiteral(";");
        QString codeDelimiter = q.attribute(QStringLiteral("codedelimiter"));
        if (codeDelimiter.isEmpty())
            codeDelimiter = QStringLiteral(":");
        const QString values = q.attribute(QStringLiteral("values"));
        QStringList labels;
        if (!isExpression(values)) {
            for (const QString &item : values.split(delimiter, Qt::SkipEmptyParts)) {
                const QString entry = item.trimmed();
                if (entry.isEmpty())
                    continue;
                const qsizetype at = list ? entry.indexOf(codeDelimiter) : -1;
                field.codes.append(at < 0 ? entry : entry.left(at).trimmed());
                labels.append(at < 0 ? entry : entry.mid(at + codeDelimiter.size()).trimmed());
            }
        }
        if (field.codes.isEmpty()) {
            // Values worked out from the input: the user types the code.
            field.kind = Kind::Text;
            addLine();
            break;
        }
        // One choice unless a constant maximum says otherwise: "1" or none keeps the combo box,
        // "3" gives a list with check boxes.
        const QString most = constant(q.attribute(QStringLiteral("maximum")));
        field.several = list && (most.isEmpty() ? false : most.toInt() != 1);
        const QStringList chosen =
            known.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
        if (field.several) {
            field.list = new QListWidget;
            for (qsizetype i = 0; i < field.codes.size(); ++i) {
                auto *item = new QListWidgetItem(
                    QStringLiteral("%1  %2").arg(field.codes.at(i), labels.at(i)), field.list);
                item->setCheckState(chosen.contains(field.codes.at(i), Qt::CaseInsensitive)
                                        ? Qt::Checked
                                        : Qt::Unchecked);
            }
            field.list->setFixedHeight(
                field.list->sizeHintForRow(0) * std::min<qsizetype>(field.codes.size(), 6) + 6);
            // Connected after the boxes are set, because setting them can emit itemChanged and the
            // label that markField() colours does not exist yet.
            connect(field.list, &QListWidget::itemChanged, this,
                    [this, &field] { markField(field, problemOf(field)); });
            row->addWidget(field.list, 1);
        } else {
            field.combo = new QComboBox;
            for (qsizetype i = 0; i < field.codes.size(); ++i)
                field.combo->addItem(
                    list ? QStringLiteral("%1  %2").arg(field.codes.at(i), labels.at(i))
                         : labels.at(i));
            qsizetype index = 0;
            for (qsizetype i = 0; i < field.codes.size(); ++i) {
                if (!chosen.isEmpty() &&
                    field.codes.at(i).compare(chosen.first(), Qt::CaseInsensitive) == 0)
                    index = i;
            }
            field.combo->setCurrentIndex(int(index));
            row->addWidget(field.combo, 1);
        }
        // Read back so that it has the codes' own spelling: a default of "p" matches the code "P"
        // and is kept as "P".
        field.defaultValue = value(q.name);
        break;
    }
    case Kind::Text:
        addLine();
        break;
    }
    return box;
}

QString ProgramForm::constant(const QString &text)
{
    // A literal, or a choice between two equal literals ("@($(acdprotein) ? 10.0 : 10.0)").
    static const QRegularExpression sameEitherWay(
        QStringLiteral("^@\\(\\s*[^?]+\\?\\s*([^:()]+?)\\s*:\\s*([^:()]+?)\\s*\\)$"));
    if (!isExpression(text))
        return text;
    const QRegularExpressionMatch choice = sameEitherWay.match(text.trimmed());
    // The branches are compared as text, so "10.0" and "10" count as different and give an empty
    // result.
    if (choice.hasMatch() && choice.captured(1) == choice.captured(2) &&
        !isExpression(choice.captured(1)))
        return choice.captured(1);
    return {};
}

// With "60" in the field "width", "$(width)" gives "60". A name that is neither a field nor a
// variable gives an empty text.
QString ProgramForm::resolved(const QString &text, int depth) const
{
    // A plain reference to another field takes its present value, one to a variable the
    // variable's; anything else computed is the program's to work out.
    static const QRegularExpression reference(QStringLiteral("^\\$\\(([A-Za-z0-9_]+)\\)$"));
    const QRegularExpressionMatch match = reference.match(text.trimmed());
    // The depth limit stops variables that refer to each other in a circle; constant() then finds
    // an expression and returns an empty text.
    if (!match.hasMatch() || depth > 8)
        return constant(text);
    const QString name = match.captured(1);
    // A field hides a variable of the same name.
    if (field(name))
        return value(name);
    return resolved(m_definition.variables().value(name), depth + 1);
}

std::optional<double> ProgramForm::bound(const QString &name, const QString &attribute) const
{
    // A list's minimum and maximum count its choices; only numbers have bounds.
    const Field *f = field(name);
    if (!f || (f->kind != Kind::Integer && f->kind != Kind::Float))
        return std::nullopt;
    bool ok = false;
    // Empty or unreadable text fails the conversion, so a bound that cannot be worked out here
    // counts as no bound.
    const double value = resolved(f->qualifier.attribute(attribute)).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Null for an unknown name, which the callers turn into an empty or neutral answer.
ProgramForm::Field *ProgramForm::field(const QString &name) const
{
    for (Field *field : m_fields) {
        if (field->qualifier.name == name)
            return field;
    }
    return nullptr;
}

QStringList ProgramForm::fieldNames() const
{
    QStringList names;
    for (const Field *field : m_fields)
        names.append(field->qualifier.name);
    return names;
}

ProgramForm::Kind ProgramForm::kind(const QString &name) const
{
    const Field *f = field(name);
    return f ? f->kind : Kind::Text;
}

// An empty result covers an unknown name, a blank line and a box left between yes and no. A pasted
// sequence is not part of it; problemOf() and arguments() look at that themselves.
QString ProgramForm::value(const QString &name) const
{
    const Field *f = field(name);
    if (!f)
        return {};
    if (f->check) {
        switch (f->check->checkState()) {
        case Qt::Checked:
            return QStringLiteral("Y");
        case Qt::Unchecked:
            return QStringLiteral("N");
        default:
            return {};
        }
    }
    if (f->list) {
        QStringList chosen;
        for (int i = 0; i < f->list->count(); ++i) {
            if (f->list->item(i)->checkState() == Qt::Checked)
                chosen.append(f->codes.at(i));
        }
        // Codes come in list order, not in the order they were checked, as in "a,c".
        return chosen.join(QLatin1Char(','));
    }
    // A graph has no codes, so its shown text is the value.
    if (f->combo)
        return f->kind == Kind::Graph ? f->combo->currentText()
                                      : f->codes.value(f->combo->currentIndex());
    // Spaces alone count as an empty field.
    return f->line ? f->line->text().trimmed() : QString();
}

void ProgramForm::setValue(const QString &name, const QString &value)
{
    Field *f = field(name);
    if (!f)
        return;
    if (f->check) {
        f->check->setCheckState(isYes(value)  ? Qt::Checked
                                : isNo(value) ? Qt::Unchecked
                                              : Qt::PartiallyChecked);
    } else if (f->list) {
        // Expects the form value() writes, codes in their own spelling with commas and no spaces
        // between.
        const QStringList chosen = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int i = 0; i < f->list->count(); ++i)
            f->list->item(i)->setCheckState(chosen.contains(f->codes.at(i)) ? Qt::Checked
                                                                            : Qt::Unchecked);
    } else if (f->combo) {
        const qsizetype index =
            f->kind == Kind::Graph ? GraphDevices.indexOf(value) : f->codes.indexOf(value);
        if (index >= 0)
            f->combo->setCurrentIndex(int(index));
    } else if (f->line) {
        f->line->setText(value);
    }
}

void ProgramForm::setPastedSequence(const QString &name, const QString &text)
{
    if (Field *f = field(name); f && f->paste)
        f->paste->setPlainText(text);
}

QString ProgramForm::defaultValue(const QString &name) const
{
    const Field *f = field(name);
    return f ? f->defaultValue : QString();
}

std::optional<double> ProgramForm::minimum(const QString &name) const
{
    return bound(name, QStringLiteral("minimum"));
}

std::optional<double> ProgramForm::maximum(const QString &name) const
{
    return bound(name, QStringLiteral("maximum"));
}

QStringList ProgramForm::choices(const QString &name) const
{
    const Field *f = field(name);
    return f ? f->codes : QStringList();
}

bool ProgramForm::allowsSeveralChoices(const QString &name) const
{
    const Field *f = field(name);
    return f && f->several;
}

bool ProgramForm::isRequired(const QString &name) const
{
    // A required field is a Standard qualifier with no default attribute, not even an empty one,
    // and without leave to be null.
    const Field *f = field(name);
    if (!f || f->qualifier.level != AcdQualifier::Level::Standard ||
        f->qualifier.hasAttribute(QStringLiteral("default")) ||
        isYes(f->qualifier.attribute(QStringLiteral("nullok"))))
        return false;
    // Of the remaining types only inputs and patterns are demanded; a number, output or plain text
    // may stay empty.
    const QString type = f->qualifier.type;
    return f->kind == Kind::Sequence || f->kind == Kind::InputFile ||
           type == QStringLiteral("pattern") || type == QStringLiteral("regexp");
}

bool ProgramForm::isFolded(const QString &name) const
{
    const Field *f = field(name);
    return f && f->qualifier.level == AcdQualifier::Level::Advanced;
}

bool ProgramForm::advancedShown() const
{
    return m_advancedToggle->isChecked();
}

void ProgramForm::setAdvancedShown(bool shown)
{
    // When called from code this can emit toggled, which calls the method once more with the same
    // value and then stops.
    m_advancedToggle->setChecked(shown);
    m_advancedToggle->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    m_advanced->setVisible(shown);
}

// Returns the first problem as a sentence for the user, or an empty text. It changes nothing, so
// both the edit handlers and problems() can call it.
QString ProgramForm::problemOf(const Field &field) const
{
    const QString name = field.qualifier.name;
    const QString text = value(name);
    const QString prompt = field.qualifier.prompt();
    // Pasted text satisfies the field whatever the line holds, as arguments() prefers it too.
    if (field.kind == Kind::Sequence && field.paste &&
        !field.paste->toPlainText().trimmed().isEmpty())
        return {};
    if (text.isEmpty()) {
        if (isRequired(name))
            return tr("%1 (-%2) is required.").arg(prompt, name);
        if (field.list && field.qualifier.attribute(QStringLiteral("minimum")).toInt() > 0)
            return tr("%1 (-%2): choose at least one.").arg(prompt, name);
        return {};
    }
    if (field.kind != Kind::Integer && field.kind != Kind::Float)
        return {};
    bool ok = false;
    double number = 0;
    if (field.kind == Kind::Integer) {
        // The whole text must be an integer: "12" passes, "1.5" and "12a" do not.
        number = double(text.toLongLong(&ok));
        if (!ok)
            return tr("%1 (-%2) must be a whole number, not \"%3\".").arg(prompt, name, text);
    } else {
        number = text.toDouble(&ok);
        if (!ok)
            return tr("%1 (-%2) must be a number, not \"%3\".").arg(prompt, name, text);
    }
    // A bound such as "$(width)" follows the other field's present value, so the same number may
    // pass now and fail later.
    const std::optional<double> low = minimum(name);
    const std::optional<double> high = maximum(name);
    // Both ends are allowed values: with 0 to 100, 100 passes and 120 gives "must be from 0 to
    // 100, not 120".
    if ((low && number < *low) || (high && number > *high)) {
        const QString range = low && high
                                  ? tr("from %1 to %2").arg(numberText(*low), numberText(*high))
                              : low ? tr("at least %1").arg(numberText(*low))
                                    : tr("at most %1").arg(numberText(*high));
        return tr("%1 (-%2) must be %3, not %4.").arg(prompt, name, range, text);
    }
    return {};
}

void ProgramForm::markField(Field &field, const QString &problem)
{
    // Check boxes have no entry here, so they are never marked.
    QWidget *editor = field.line    ? static_cast<QWidget *>(field.line)
                      : field.list  ? static_cast<QWidget *>(field.list)
                      : field.combo ? static_cast<QWidget *>(field.combo)
                                    : nullptr;
    if (!editor)
        return;
    editor->setProperty("problem", problem);
    editor->setStyleSheet(problem.isEmpty() ? QString()
                                            : QStringLiteral("background-color: #ffd6d6;"));
    if (field.paste)
        field.paste->setStyleSheet(editor->styleSheet());
    field.label->setStyleSheet(problem.isEmpty() ? QString() : QStringLiteral("color: #b00000;"));
}

// Goes through all the fields instead of stopping at the first, so old marks are cleared as well.
// Not const, as it styles widgets and may unfold the advanced section.
QStringList ProgramForm::problems()
{
    QStringList found;
    for (Field *field : m_fields) {
        const QString problem = problemOf(*field);
        markField(*field, problem);
        if (!problem.isEmpty()) {
            found.append(problem);
            // A problem in the folded section would otherwise be reported but out of sight.
            if (field->qualifier.level == AcdQualifier::Level::Advanced)
                setAdvancedShown(true);
        }
    }
    return found;
}

// Arguments follow the order of the definition's qualifiers. error must not be null, as a failed
// write puts its reason there.
std::optional<QStringList> ProgramForm::arguments(const QDir &pasteFolder, QString *error) const
{
    QStringList arguments;
    for (const Field *field : m_fields) {
        const QString option = QStringLiteral("-") + field->qualifier.name;
        const QString text = value(field->qualifier.name);
        // Pasted text wins over a file name. For "asequence" it goes to "asequence.seq" in the
        // folder, replacing one from an earlier run, so the folder must last until the program has
        // read it.
        if (field->paste && !field->paste->toPlainText().trimmed().isEmpty()) {
            QFile file(pasteFolder.filePath(field->qualifier.name + QStringLiteral(".seq")));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(field->paste->toPlainText().toUtf8() + '\n') < 0) {
                *error = tr("The pasted sequence could not be written to %1: %2")
                             .arg(file.fileName(), file.errorString());
                return std::nullopt;
            }
            arguments << option << file.fileName();
            continue;
        }
        switch (field->kind) {
        case Kind::Boolean:
            // A changed "Y" is passed as "-name" and a changed "N" as "-noname", so unchecking
            // "brief", on by default, gives "-nobrief".
            if (!text.isEmpty() && text != field->defaultValue)
                arguments << (text == QStringLiteral("Y")
                                  ? option
                                  : QStringLiteral("-no") + field->qualifier.name);
            break;
        case Kind::Graph:
            arguments << option << text;
            break;
        case Kind::Text:
            // A default cleared on purpose is passed as the empty text.
            if (text != field->defaultValue && !(text.isEmpty() && field->defaultValue.isEmpty()))
                arguments << option << text;
            break;
        default:
            // A cleared field is left out, so the program takes its own default. The comparison is
            // by text: with the default "10.0", typing "10" passes "10".
            if (!text.isEmpty() && text != field->defaultValue)
                arguments << option << text;
            break;
        }
    }
    // Stops EMBOSS from prompting for values that were left out, which no one could answer without
    // a terminal.
    arguments << QStringLiteral("-auto");
    return arguments;
}

} // namespace quarrow
