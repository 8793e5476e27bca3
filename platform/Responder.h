#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QAction;
class QObject;

namespace platform {

// An object that performs named actions ("print:", "saveDocumentTo:") sent by menu items,
// shortcuts and controls, and decides whether the items of the actions it performs are
// enabled. The action dispatcher finds the first responder of the chain that performs an
// action.
class Responder
{
public:
    using ActionHandler = std::function<void(QObject *sender)>;

    virtual ~Responder() = default;

    bool respondsToAction(const QString &action) const { return m_actions.contains(action); }
    // Answers false, doing nothing, when it does not perform the action.
    bool performAction(const QString &action, QObject *sender);

    // Whether a menu item whose action this responder performs is enabled now; it may also
    // retitle the item (Undo <name>). Enabled unless an override says otherwise.
    virtual bool validateMenuItem(QAction *item);

protected:
    // The handler usually forwards to a virtual member, so that overrides take effect.
    void addAction(const QString &action, ActionHandler handler);

private:
    QHash<QString, ActionHandler> m_actions;
};

} // namespace platform
