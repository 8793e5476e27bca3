/*
 * Shows properties of the inspected sequence in editable fields and writes finished edits back to
 * it. connectOutlets() collects the widgets that carry a property key, update() picks the
 * sequence, and refreshFields() fills the fields from it, through a value transformer where a
 * field names one. Edits take the opposite path through commitField(), and the sequence's change
 * notification refreshes the fields again. A flag keeps the two directions apart, so filling a
 * field is not taken for an edit.
 */
#include "editors/QMPropertiesInspector.h"

#include "app/QMValueTransformers.h"
#include "editors/QMInspectorManager.h"
#include "platform/ValueTransformer.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// What a field of the interface file says of itself.
const char *const PropertyKeyName = "propertyKey";
const char *const TransformerName = "valueTransformer";

QString propertyKeyOf(const QWidget *field)
{
    return field->property(PropertyKeyName).toString();
}

std::shared_ptr<platform::ValueTransformer> transformerOf(const QWidget *field)
{
    // A field that names no transformer exchanges its value with the sequence as plain text.
    const QString name = field->property(TransformerName).toString();
    return name.isEmpty() ? nullptr : platform::ValueTransformer::valueTransformerForName(name);
}

QString textOf(const QWidget *field)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return line->text();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(field))
        return text->toPlainText();
    return QString();
}

void setTextOf(QWidget *field, const QString &value)
{
    // Unchanged text keeps the caret and the field's own undo.
    if (textOf(field) == value)
        return;
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->setText(value);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(field))
        text->setPlainText(value);
}

bool isReadOnly(const QWidget *field)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return line->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(field))
        return text->isReadOnly();
    // Widgets of other kinds have no text to read here, so counting them as read-only keeps
    // commitField() from writing an empty string to their property.
    return true;
}

} // namespace

QMPropertiesInspector *QMPropertiesInspector::sharedInstance()
{
    return QMInspectorManager::sharedInspector<QMPropertiesInspector>();
}

QMPropertiesInspector::QMPropertiesInspector()
{
    // The fields name the application's transformers.
    QMValueTransformers::registerValueTransformers();
}

QMPropertiesInspector::~QMPropertiesInspector() = default;

QString QMPropertiesInspector::defaultNibName() const
{
    return QStringLiteral("InspectProperties");
}

QString QMPropertiesInspector::windowTitleForName(const QString &name) const
{
    return name.isNull() ? QStringLiteral("Properties")
                         : QStringLiteral("Properties of %1").arg(name);
}

void QMPropertiesInspector::connectOutlets(platform::OutletBinder &outlets)
{
    // Starts afresh, so that binding again leaves no fields of an earlier panel in the list.
    m_fields.clear();
    for (QWidget *widget : outlets.root()->findChildren<QWidget *>()) {
        if (propertyKeyOf(widget).isEmpty())
            continue;
        m_fields.append(widget);
        // A line edit reports by itself when Return is pressed or the focus leaves it. Other
        // widgets are watched through eventFilter() for the loss of focus.
        if (auto *line = qobject_cast<QLineEdit *>(widget))
            connect(line, &QLineEdit::editingFinished, this, [this, line] { commitField(line); });
        else
            widget->installEventFilter(this);
    }
}

void QMPropertiesInspector::windowDidLoad()
{
    QMInspector::windowDidLoad();
    // The field list is empty until the outlets are connected, so the fields are filled once the
    // window has loaded.
    update();
}

QWidget *QMPropertiesInspector::fieldForProperty(const QString &key) const
{
    for (QWidget *field : m_fields) {
        if (propertyKeyOf(field) == key)
            return field;
    }
    return nullptr;
}

bool QMPropertiesInspector::eventFilter(QObject *watched, QEvent *event)
{
    // A text of several lines is finished when the user leaves it.
    if (event->type() == QEvent::FocusOut) {
        if (auto *field = qobject_cast<QWidget *>(watched); field && m_fields.contains(field))
            commitField(field);
    }
    return QMInspector::eventFilter(watched, event);
}

void QMPropertiesInspector::update()
{
    setSequence(inspectable() ? inspectable()->inspectionModel().as<QMSequence>() : nullptr);
    QMInspector::update();
}

void QMPropertiesInspector::setSequence(const QMSequencePtr &sequence)
{
    // The observer is tied to one sequence object and is replaced only when another one is
    // inspected. The fields are refreshed either way, as the same sequence may have new values.
    if (sequence != m_sequence) {
        m_observation.reset();
        m_sequence = sequence;
        if (m_sequence)
            m_observation = platform::NotificationCenter::defaultCenter().addObserver(
                this, QMSequenceDidChange, m_sequence.get(),
                [this](const platform::Notification &) { refreshFields(); });
    }
    refreshFields();
}

void QMPropertiesInspector::refreshFields()
{
    // While this is set commitField() returns at once, so a signal or focus change caused by
    // filling or disabling a field does not write its text back.
    m_refreshing = true;
    for (QWidget *field : std::as_const(m_fields)) {
        field->setEnabled(bool(m_sequence));
        if (!m_sequence) {
            setTextOf(field, QString());
            continue;
        }
        QVariant value = m_sequence->valueForProperty(propertyKeyOf(field));
        if (const auto transformer = transformerOf(field))
            value = transformer->transformedValue(value);
        setTextOf(field, value.toString());
    }
    m_refreshing = false;
}

void QMPropertiesInspector::commitField(QWidget *field)
{
    if (m_refreshing || !m_sequence || isReadOnly(field))
        return;
    QVariant value = textOf(field);
    // Text shown through a one-way transformer cannot be turned back into a value, so such a field
    // is never written.
    if (const auto transformer = transformerOf(field)) {
        if (!transformer->allowsReverseTransformation())
            return;
        value = transformer->reverseTransformedValue(value);
    }
    // The sequence ignores a value equal to its own, so an untouched field changes nothing.
    m_sequence->setValueForProperty(value, propertyKeyOf(field));
}

bool QMPropertiesInspector::commit()
{
    // Covers a field that still has the focus and so has not reported its edit. This has to run
    // while m_sequence is still the sequence the text was typed for.
    for (QWidget *field : std::as_const(m_fields))
        commitField(field);
    return QMInspector::commit();
}
