/*
 * Looks preferences up in two layers, stored defaults first and the controller's initial values
 * second, while writes go to the stored defaults alone.
 */
#include "platform/DefaultsController.h"

#include "platform/UserDefaults.h"

namespace platform {

DefaultsController &DefaultsController::sharedUserDefaultsController()
{
    static DefaultsController controller(UserDefaults::standardUserDefaults());
    return controller;
}

DefaultsController::DefaultsController(UserDefaults &defaults) : m_defaults(defaults) {}

QVariant DefaultsController::value(const QString &key) const
{
    const QVariant value = m_defaults.objectForKey(key);
    // Only an invalid variant falls through, so a stored false, 0 or empty string still wins over
    // the initial value.
    return value.isValid() ? value : m_initialValues.value(key);
}

void DefaultsController::setValue(const QVariant &value, const QString &key)
{
    m_defaults.setObject(value, key);
}

} // namespace platform
