/*
 * Routes named actions from menu items and controls to a responder that performs them. Attaching
 * an item records an optional fixed target and connects its signal; when that fires, the item's
 * action name goes to the fixed target or, without one, to the first responder in the window's
 * chain that answers to it. Validation finds its responder by the same rules, before a menu shows
 * and when a shortcut event arrives. The table of fixed targets is what ties attaching, sending
 * and validating together.
 */
#include "platform/ActionDispatcher.h"

#include "platform/Document.h"
#include "platform/Responder.h"
#include "platform/UndoManager.h"
#include "platform/WindowController.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace platform {

namespace {

const QString WindowResponderName = QStringLiteral("platform.windowResponder");

// What the window itself performs: closing and undo, with the undo manager its controller
// answers for it.
class WindowResponder : public QObject, public Responder
{
public:
    // The window is the QObject parent and so deletes this object, which keeps m_window usable in
    // the action lambdas.
    explicit WindowResponder(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(WindowResponderName);
        addAction(QStringLiteral("performClose:"), [this](QObject *) { m_window->close(); });
        addAction(QStringLiteral("undo:"), [this](QObject *) {
            if (UndoManager *manager = undoManager())
                manager->undo();
        });
        addAction(QStringLiteral("redo:"), [this](QObject *) {
            if (UndoManager *manager = undoManager())
                manager->redo();
        });
    }

    // Creates the responder on first use and finds it again by object name afterwards. The
    // static_cast relies on no other direct child of the window carrying that name.
    static WindowResponder *forWindow(QWidget *window)
    {
        for (QObject *child : window->children()) {
            if (child->objectName() == WindowResponderName)
                return static_cast<WindowResponder *>(child);
        }
        return new WindowResponder(window);
    }

    // Also refreshes the undo and redo titles, even when the answer is false, so a disabled item
    // still shows a current title. Other actions, such as performClose:, are valid at all times.
    bool validateMenuItem(QAction *item) override
    {
        const QString action = ActionDispatcher::actionName(item);
        UndoManager *manager = undoManager();
        if (action == u"undo:") {
            item->setText(manager ? manager->undoMenuItemTitle() : QStringLiteral("Undo"));
            return manager && manager->canUndo();
        }
        if (action == u"redo:") {
            item->setText(manager ? manager->redoMenuItemTitle() : QStringLiteral("Redo"));
            return manager && manager->canRedo();
        }
        return true;
    }

private:
    // Looked up on each use rather than stored, so a change of controller or undo manager takes
    // effect at once.
    UndoManager *undoManager() const
    {
        WindowController *controller = WindowController::forWindow(m_window);
        return controller ? controller->undoManager() : nullptr;
    }

    QWidget *m_window;
};

} // namespace

ActionDispatcher &ActionDispatcher::shared()
{
    // Allocated once and never deleted, so no destructor runs at exit while items may still refer
    // to it.
    static ActionDispatcher *dispatcher = new ActionDispatcher;
    return *dispatcher;
}

QString ActionDispatcher::actionName(const QObject *item)
{
    if (!item)
        return {};
    const QVariant action = item->property(ActionProperty);
    return action.isValid() ? action.toString() : QString();
}

int ActionDispatcher::tag(const QObject *sender)
{
    return sender ? sender->property(TagProperty).toInt() : 0;
}

QWidget *ActionDispatcher::windowOfSender(QObject *sender)
{
    QWidget *widget = qobject_cast<QWidget *>(sender);
    // An action is no widget, so the search starts from the first widget it was added to. For an
    // item in a menu bar's menu that is the popup menu, whose parents then lead to the bar and its
    // window.
    if (auto *action = qobject_cast<QAction *>(sender)) {
        for (QObject *object : action->associatedObjects()) {
            if ((widget = qobject_cast<QWidget *>(object)))
                break;
        }
    }
    // Menus pop up as windows of their own; the window is the one the menu bar is in.
    while (widget && widget->windowType() == Qt::Popup)
        widget = widget->parentWidget();
    return widget ? widget->window() : nullptr;
}

QList<Responder *> ActionDispatcher::responderChain(QWidget *window) const
{
    QList<Responder *> chain;
    if (window) {
        // Stops short of the window because the window is tested separately below, which keeps it
        // from entering the chain twice.
        for (QWidget *widget = window->focusWidget(); widget && widget != window;
             widget = widget->parentWidget()) {
            // A cross-cast: QWidget and Responder are unrelated types, and widgets that are not
            // responders are passed over.
            if (auto *responder = dynamic_cast<Responder *>(widget))
                chain.append(responder);
        }
        if (auto *responder = dynamic_cast<Responder *>(window))
            chain.append(responder);
        chain.append(WindowResponder::forWindow(window));
        if (WindowController *controller = WindowController::forWindow(window)) {
            chain.append(controller);
            if (Document *document = controller->document())
                chain.append(document);
        }
    }
    if (m_applicationResponder)
        chain.append(m_applicationResponder);
    return chain;
}

Responder *ActionDispatcher::targetForAction(const QString &action, QWidget *window) const
{
    for (Responder *responder : responderChain(window)) {
        if (responder->respondsToAction(action))
            return responder;
    }
    return nullptr;
}

// A given target is used without asking whether it responds to the action; its performAction
// result alone decides the answer.
bool ActionDispatcher::sendAction(const QString &action, QObject *sender, Responder *target)
{
    if (!target) {
        QWidget *window = windowOfSender(sender);
        target = targetForAction(action, window ? window : QApplication::activeWindow());
    }
    return target && target->performAction(action, sender);
}

// Null means either that no target was fixed or that a watched one has been destroyed; callers
// tell the two apart with m_targets.contains. A target that is no QObject cannot be watched and
// must outlive the item.
Responder *ActionDispatcher::explicitTarget(QObject *item) const
{
    const auto target = m_targets.constFind(item);
    if (target == m_targets.cend())
        return nullptr;
    return !target->guarded || target->guard ? target->responder : nullptr;
}

void ActionDispatcher::setExplicitTarget(QObject *item, Responder *target)
{
    // The first target stays: a second call for the same item changes nothing. A null target
    // leaves no entry, so the item follows the chain.
    if (!target || m_targets.contains(item))
        return;
    auto *guard = dynamic_cast<QObject *>(target);
    // The flag is stored beside the guard because a null guard alone could mean either a destroyed
    // target or one that never was a QObject.
    m_targets.insert(item, {target, guard, guard != nullptr});
    // Without this removal, a new object allocated at the same address would inherit the old
    // target. The pointer serves only as a key here.
    connect(item, &QObject::destroyed, this, [this, item] { m_targets.remove(item); });
}

bool ActionDispatcher::isMenuItemValid(QAction *item)
{
    const QString action = actionName(item);
    if (action.isEmpty())
        return true;
    Responder *target = m_targets.contains(item) ? explicitTarget(item) : nullptr;
    if (!target) {
        // The fixed target is gone. The item is invalid rather than falling back to the chain,
        // where another responder might take its action.
        if (m_targets.contains(item))
            return false;
        QWidget *window = windowOfSender(item);
        target = targetForAction(action, window ? window : QApplication::activeWindow());
    }
    // The respondsToAction test matters for fixed targets; one found through the chain has already
    // passed it.
    return target && target->respondsToAction(action) && target->validateMenuItem(item);
}

void ActionDispatcher::validateMenu(QMenu *menu)
{
    // Covers one level only: an item that opens a submenu keeps its state, and the submenu needs
    // its own attachMenu.
    for (QAction *item : menu->actions()) {
        if (!item->isSeparator() && !item->menu())
            item->setEnabled(isMenuItemValid(item));
    }
}

// Attach an item once. Each call adds another connection, so a second one would send the action
// twice per trigger.
void ActionDispatcher::attachMenuItem(QAction *item, Responder *target)
{
    setExplicitTarget(item, target);
    item->installEventFilter(this);
    connect(item, &QAction::triggered, this, [this, item] { sendItemAction(item); });
}

void ActionDispatcher::attachMenu(QMenu *menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
    // Shortcuts reach only enabled items; they are validated when they fire.
    connect(menu, &QMenu::aboutToHide, this, [menu] {
        for (QAction *item : menu->actions())
            item->setEnabled(true);
    });
}

void ActionDispatcher::attachControl(QObject *control, Responder *target)
{
    setExplicitTarget(control, target);
    const auto send = [this, control] { sendItemAction(control); };
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        connect(button, &QAbstractButton::clicked, this, send);
    else if (auto *comboBox = qobject_cast<QComboBox *>(control))
        connect(comboBox, &QComboBox::activated, this, send);
    else if (control->metaObject()->indexOfSignal("actionSent()") >= 0)
        connect(control, SIGNAL(actionSent()), this, SLOT(controlSentAction()));
}

// Accepts the same kinds of object that attachControl connects, so the two must change together.
// The object must not be null, since its meta-object is read.
bool ActionDispatcher::isControl(const QObject *object)
{
    return qobject_cast<const QAbstractButton *>(object) ||
           qobject_cast<const QComboBox *>(object) ||
           object->metaObject()->indexOfSignal("actionSent()") >= 0;
}

void ActionDispatcher::controlSentAction()
{
    // sender() is set only while a signal is calling this slot, so a direct call would have no
    // item to send.
    sendItemAction(sender());
}

void ActionDispatcher::sendItemAction(QObject *item)
{
    const QString action = actionName(item);
    // Tests for an entry, not for a live target: an item whose target was destroyed sends nothing
    // instead of reaching the chain.
    if (m_targets.contains(item)) {
        if (Responder *target = explicitTarget(item))
            sendAction(action, item, target);
    } else {
        sendAction(action, item);
    }
}

bool ActionDispatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        // Items stay enabled while their menu is closed, so validity is worked out now. Returning
        // true swallows the event before the action can trigger.
        if (auto *item = qobject_cast<QAction *>(watched); item && !isMenuItemValid(item)) {
            QApplication::beep();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
