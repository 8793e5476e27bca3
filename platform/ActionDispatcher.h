#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace platform {

class Responder;

// Sends named actions along the responder chain of a window: its focus widget and that
// widget's ancestors (those that are responders), the window itself (performClose:, undo:,
// redo: with the window controller's undo manager), the window controller, the controller's
// document and last the application responder. Menu items are validated by the object that
// would perform their action before their menu shows and before their shortcut fires; an
// item whose action nobody performs is disabled.
//
// Interface files name actions, tags and targets in dynamic properties of menu items and
// controls: "action" ("print:"), "tag" (an integer) and "target" ("owner" for the file's
// owner, "firstResponder" for the chain). Main thread only.
class ActionDispatcher : public QObject
{
    Q_OBJECT

public:
    static inline const char *const ActionProperty = "action";
    static inline const char *const TagProperty = "tag";
    static inline const char *const TargetProperty = "target";

    static ActionDispatcher &shared();

    // The item's action name; null when it has none.
    static QString actionName(const QObject *item);
    // The sender's tag; 0 without one.
    static int tag(const QObject *sender);
    // The window a menu item, menu or control belongs to; none when it belongs to none.
    static QWidget *windowOfSender(QObject *sender);

    Responder *applicationResponder() const { return m_applicationResponder; }
    // Not owned; none removes it.
    void setApplicationResponder(Responder *responder) { m_applicationResponder = responder; }

    // Without a window, the application responder alone.
    QList<Responder *> responderChain(QWidget *window) const;
    Responder *targetForAction(const QString &action, QWidget *window) const;
    // To the target when one is given, else along the chain of the sender's window (the
    // active window when the sender has none). False when nobody performed it.
    bool sendAction(const QString &action, QObject *sender, Responder *target = nullptr);

    // Whether the item's target performs its action and validates the item; does not change
    // whether the item is enabled.
    bool isMenuItemValid(QAction *item);
    // Enables or disables each item of the menu by isMenuItemValid.
    void validateMenu(QMenu *menu);

    // Triggering sends the item's action (to the target when one is given; a target that is
    // also a QObject is watched and the item goes quiet when it goes). Its shortcut fires
    // only when the item is valid then.
    void attachMenuItem(QAction *item, Responder *target = nullptr);
    // Validates the menu's items before it shows.
    void attachMenu(QMenu *menu);
    // Buttons send on click, pop-up buttons and combo boxes on activation, other controls
    // when they emit their signal actionSent().
    void attachControl(QObject *control, Responder *target = nullptr);
    static bool isControl(const QObject *object);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void controlSentAction();

private:
    ActionDispatcher() = default;
    // To the item's fixed target while it is there, else along the chain.
    void sendItemAction(QObject *item);
    Responder *explicitTarget(QObject *item) const;
    void setExplicitTarget(QObject *item, Responder *target);

    Responder *m_applicationResponder = nullptr;
    // Items sent to a fixed target, and whether that target is still there.
    struct Target
    {
        Responder *responder;
        QPointer<QObject> guard;
        bool guarded;
    };
    QHash<QObject *, Target> m_targets;
};

} // namespace platform
