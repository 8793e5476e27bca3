#include "platform/Responder.h"

namespace platform {

bool Responder::performAction(const QString &action, QObject *sender)
{
    const auto handler = m_actions.constFind(action);
    if (handler == m_actions.cend())
        return false;
    // A copy: the handler may remove its responder's actions or the responder itself.
    const ActionHandler run = *handler;
    run(sender);
    return true;
}

bool Responder::validateMenuItem(QAction *)
{
    return true;
}

void Responder::addAction(const QString &action, ActionHandler handler)
{
    m_actions.insert(action, std::move(handler));
}

} // namespace platform
