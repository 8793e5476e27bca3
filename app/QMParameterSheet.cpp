/*
 * Runs a parameter dialog from its interface file and hands the ending button's tag to a caller's
 * handler. load() must succeed before beginSheet() can show anything; loading fills the outlet
 * table through connectOutlets, and the value readers look controls up there by name. Buttons
 * arrive at endSheet, which may refuse a confirmation, while a rejected dialog goes straight to
 * end(0); both paths meet in end(), where the handler is used up.
 */
#include "app/QMParameterSheet.h"

#include "app/QMAppController.h"
#include "platform/ActionDispatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

const char *const ItemTagsProperty = "itemTags";
constexpr int ConfirmTag = 1;

} // namespace

QMParameterSheet::QMParameterSheet(const QString &nibName, const QStringList &outletNames,
                                   const QString &endAction, QObject *parent)
    : QObject(parent), m_nibName(nibName), m_outletNames(outletNames)
{
    setObjectName(nibName);
    if (!endAction.isEmpty())
        addAction(endAction, [this](QObject *sender) { endSheet(sender); });
    addAction(QStringLiteral("showHelp:"), [this](QObject *) { showHelp(); });
}

QMParameterSheet::~QMParameterSheet()
{
    // Showing the panel may have made it a child of the window. If the window has already deleted
    // it, the QPointer is null and this does nothing.
    delete m_panel.data();
}

bool QMParameterSheet::loadPanel(const QString &nibName, platform::InterfaceOwner *owner,
                                 const QPointer<QDialog> &panel)
{
    QList<QObject *> objects;
    if (!QMAppController::loadNibNamed(nibName, owner, &objects))
        return false;
    // The panel is a reference to the owner's pointer, which binding the outlets sets during the
    // load, so it can be tested only now.
    if (!panel || objects != QList<QObject *>{panel.data()}) {
        qDeleteAll(objects);
        return false;
    }
    return true;
}

void QMParameterSheet::presentPanel(QDialog *panel, QWidget *window)
{
    // The Qt::Dialog flag keeps the panel a window of its own; with a parent alone it would be
    // embedded in the window.
    panel->setParent(window, panel->windowFlags() | Qt::Dialog);
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    panel->open();
}

bool QMParameterSheet::load()
{
    if (!loadPanel(m_nibName, this, m_panel))
        return false;
    // Closed by the window manager or Escape, it ends like Cancel.
    connect(m_panel, &QDialog::rejected, this, [this] { end(0); });
    sheetLoaded();
    return true;
}

void QMParameterSheet::connectOutlets(platform::OutletBinder &outlets)
{
    m_outlets.clear();
    for (const QString &name : std::as_const(m_outletNames)) {
        QObject *object = nullptr;
        // Bound as plain QObject so that one list can hold controls of different classes; outlet()
        // casts on each lookup and gives null for the wrong class.
        outlets.bind(object, name);
        m_outlets.insert(name, object);
    }
    // Null when the first name is no QDialog or the list is empty, which makes loadPanel fail.
    m_panel = outlet<QDialog>(m_outletNames.value(0));
}

bool QMParameterSheet::isShown() const
{
    return m_panel && m_panel->isVisible();
}

QLineEdit *QMParameterSheet::field(const QString &name) const
{
    return outlet<QLineEdit>(name);
}

QAbstractButton *QMParameterSheet::button(const QString &name) const
{
    return outlet<QAbstractButton>(name);
}

QComboBox *QMParameterSheet::popUp(const QString &name) const
{
    return outlet<QComboBox>(name);
}

QString QMParameterSheet::text(const QString &fieldName) const
{
    const QLineEdit *edit = field(fieldName);
    return edit ? edit->text() : QString();
}

int QMParameterSheet::integerValue(const QString &fieldName) const
{
    // The fraction is cut off, not rounded: "2.9" gives 2.
    return int(numericValue(text(fieldName)));
}

float QMParameterSheet::floatValue(const QString &fieldName) const
{
    return float(numericValue(text(fieldName)));
}

bool QMParameterSheet::isOn(const QString &buttonName) const
{
    const QAbstractButton *control = button(buttonName);
    return control && control->isChecked();
}

int QMParameterSheet::selectedTag(const QString &name) const
{
    if (const QComboBox *items = popUp(name))
        return selectedItemTag(items);
    // A matrix with no checked cell and one whose checked cell has tag 0 both give 0;
    // selectedCellTag tells them apart.
    return selectedCellTag(m_outlets.value(name)).value_or(0);
}

double QMParameterSheet::numericValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    int end = 0;
    // Collects the characters a number may contain, without checking their order; a comma ends the
    // run, so "1,5" reads as 1.
    while (end < trimmed.size() &&
           (trimmed.at(end).isDigit() || QStringLiteral("+-.eE").contains(trimmed.at(end))))
        ++end;
    // Shortens the run until it parses: "5eV" leaves "5e", which is no number, then "5", which
    // gives 5.
    for (int length = end; length > 0; --length) {
        bool ok = false;
        const double value = trimmed.left(length).toDouble(&ok);
        if (ok)
            return value;
    }
    return 0;
}

int QMParameterSheet::selectedItemTag(const QComboBox *popUp)
{
    if (!popUp || popUp->currentIndex() < 0)
        return 0;
    const QStringList tags =
        popUp->property(ItemTagsProperty).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Items without a tag of their own answer their index. With tags "10 20", item 1 gives 20 and
    // item 2 gives 2.
    if (popUp->currentIndex() >= tags.size())
        return popUp->currentIndex();
    return tags.at(popUp->currentIndex()).toInt();
}

std::optional<int> QMParameterSheet::selectedCellTag(const QObject *matrix)
{
    if (!matrix)
        return std::nullopt;
    for (const QRadioButton *cell : matrix->findChildren<QRadioButton *>()) {
        if (cell->isChecked())
            return platform::ActionDispatcher::tag(cell);
    }
    return std::nullopt;
}

// The matrix must not be null. Checking a cell relies on the radio buttons' own exclusivity to
// clear the others, and a tag that no cell carries leaves the selection as it was.
void QMParameterSheet::selectCellWithTag(QObject *matrix, int tag)
{
    for (QRadioButton *cell : matrix->findChildren<QRadioButton *>()) {
        if (platform::ActionDispatcher::tag(cell) == tag)
            cell->setChecked(true);
    }
}

void QMParameterSheet::showHelpPages(const QStringList &programs)
{
    QMAppController *app = QMAppController::sharedAppController();
    if (programs.isEmpty() || !app) {
        QApplication::beep();
        return;
    }
    for (const QString &program : programs)
        app->showHelpForEMBOSSCommand(program);
}

void QMParameterSheet::addSheetAction(const QString &action, ActionHandler handler)
{
    addAction(action, std::move(handler));
}

void QMParameterSheet::beginSheet(QWidget *window, EndHandler ended)
{
    // Without a loaded panel the handler is dropped and never called.
    if (!m_panel)
        return;
    m_ended = std::move(ended);
    presentPanel(m_panel, window);
}

void QMParameterSheet::endSheet(QObject *sender)
{
    const int tag = platform::ActionDispatcher::tag(sender);
    // Only a confirmation is checked; Cancel and other tags end the sheet whatever the fields
    // hold.
    if (tag == ConfirmTag && m_confirmCheck && !m_confirmCheck())
        return;
    end(tag);
}

void QMParameterSheet::end(int tag)
{
    // Hiding a QDialog does not emit rejected, so ending by a button does not come back here with
    // tag 0.
    if (m_panel)
        m_panel->hide();
    // The subclass hook runs before the handler, which can therefore rely on what the hook has
    // done.
    if (tag == ConfirmTag)
        sheetConfirmed();
    // The handler may open the sheet again.
    EndHandler ended = std::move(m_ended);
    // A moved-from std::function has no specified content, so it is cleared explicitly. This
    // happens before the call, as clearing afterwards would wipe a handler set by reopening the
    // sheet.
    m_ended = nullptr;
    if (ended)
        ended(tag);
}

void QMParameterSheet::showHelp()
{
    // With no help pages set the list is empty, which ends in a beep.
    showHelpPages(m_helpPages ? m_helpPages() : QStringList());
}
