/*
 * Looks up outlets by object name and supplies the owner's default action target.
 */
#include "platform/InterfaceOwner.h"

#include "platform/Responder.h"

#include <QWidget>

namespace platform {

QObject *OutletBinder::findObject(const QString &objectName) const
{
    if (!m_root || objectName.isEmpty())
        return nullptr;
    if (m_root->objectName() == objectName)
        return m_root;
    return m_root->findChild<QObject *>(objectName);
}

// The cast reaches Responder when the concrete owner also derives from it, and gives null
// otherwise.
Responder *InterfaceOwner::interfaceActionTarget()
{
    return dynamic_cast<Responder *>(this);
}

} // namespace platform
