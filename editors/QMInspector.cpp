/*
 * Provides the common behaviour of panels that follow an inspected window. The inspected window's
 * change signals lead to the virtual update(), which sets the title here and which subclasses
 * extend with their contents. Pending edits are committed before the panel turns to another
 * window, hides, closes or loses activation; only hiding and closing can be refused by a failed
 * commit.
 */
#include "editors/QMInspector.h"

#include "platform/ActionDispatcher.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QShortcut>
#include <QWidget>

namespace {

// The keys whose change refreshes an inspector; the undo manager is asked when needed.
bool isInspectionKey(const QString &key)
{
    return key == u"inspectionName" || key == u"inspectionView" || key == u"inspectionModel" ||
           key == u"inspectionSelection";
}

} // namespace

QMInspector::QMInspector() = default;

// Both connections lead to update(). Left to themselves they would end only in the QObject
// destructor, after this class's members are gone.
QMInspector::~QMInspector()
{
    disconnect(m_observation);
    disconnect(m_destruction);
}

// The commit runs while m_inspectable still names the former window. Passing the same window again
// keeps its connections but still refreshes the panel.
void QMInspector::setInspectable(QMWindowController *inspectable)
{
    // A change of main window is never refused.
    commit();
    if (inspectable != m_inspectable) {
        disconnect(m_observation);
        disconnect(m_destruction);
        m_inspectable = inspectable;
        observeInspectable();
    }
    update();
}

void QMInspector::observeInspectable()
{
    if (!m_inspectable)
        return;
    // Connections are made per window, and setInspectable cuts the old pair first; otherwise a
    // window no longer inspected would go on refreshing the panel.
    m_observation =
        connect(m_inspectable, &QMWindowController::valueChanged, this, [this](const QString &key) {
            if (isInspectionKey(key))
                update();
        });
    // The QPointer is already cleared when this runs: show the panel for nothing.
    m_destruction = connect(
        m_inspectable, &QObject::destroyed, this, [this] { update(); }, Qt::QueuedConnection);
}

void QMInspector::update()
{
    if (QWidget *panel = isWindowLoaded() ? window() : nullptr)
        panel->setWindowTitle(windowTitle());
}

QString QMInspector::windowTitleForName(const QString &name) const
{
    return name.isNull() ? QStringLiteral("Inspector")
                         : QStringLiteral("Inspector of %1").arg(name);
}

QString QMInspector::windowTitle() const
{
    // Without an inspected window the name is a null string, which selects the general title.
    return windowTitleForName(m_inspectable ? m_inspectable->inspectionName() : QString());
}

bool QMInspector::isVisible()
{
    return isWindowLoaded() && window()->isVisible();
}

bool QMInspector::isActive()
{
    return isVisible() && window()->isActiveWindow();
}

void QMInspector::show(QObject *)
{
    update();
    if (QWidget *panel = window()) {
        panel->show();
        panel->raise();
        panel->activateWindow();
    }
}

// A failed commit keeps the panel on screen, so the rejected input can still be corrected.
void QMInspector::hide(QObject *)
{
    if (isWindowLoaded() && commit())
        window()->hide();
}

// Asks for the active panel, not merely a visible one: a panel lying behind another window is
// brought forward, and only the next call hides it.
void QMInspector::toggle(QObject *sender)
{
    if (isActive())
        hide(sender);
    else
        show(sender);
}

platform::UndoManager *QMInspector::undoManager()
{
    return m_inspectable ? m_inspectable->inspectionUndoManager() : nullptr;
}

void QMInspector::windowDidLoad()
{
    QWidget *panel = window();
    // Changing the window flag hides a widget that is already showing, so it is set at loading,
    // before show() makes the panel visible.
    panel->setWindowFlag(Qt::Tool);
    // A panel has no menu bar: its undo and redo keys act on the inspected window's stack.
    for (const auto &[keys, action] : {std::pair{QKeySequence::Undo, QStringLiteral("undo:")},
                                       std::pair{QKeySequence::Redo, QStringLiteral("redo:")}}) {
        // As a child of the panel, the shortcut works only while the panel is the active window
        // and is deleted with it.
        auto *shortcut = new QShortcut(keys, panel);
        connect(shortcut, &QShortcut::activated, this, [shortcut, action] {
            platform::ActionDispatcher::shared().sendAction(action, shortcut);
        });
    }
}

bool QMInspector::eventFilter(QObject *watched, QEvent *event)
{
    if (isWindowLoaded() && watched == window()) {
        // Closing only hides the panel: inspectors live for the whole run.
        if (event->type() == QEvent::Close) {
            // An accepted close event makes Qt hide the panel, and an ignored one leaves it open.
            // Returning true keeps the event from the panel's own handler.
            event->setAccepted(commit());
            return true;
        }
        // The result is not used here, as a loss of activation cannot be refused, and the event
        // goes on to the base class.
        if (event->type() == QEvent::WindowDeactivate)
            commit();
    }
    return QMWindowController::eventFilter(watched, event);
}
