#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace platform {

class UserDefaults;

// The shared controller through which preference controls read and write user defaults:
// values come from the user defaults, else from the initial values the application gave
// it at launch. Main thread only.
class DefaultsController
{
public:
    static DefaultsController &sharedUserDefaultsController();

    explicit DefaultsController(UserDefaults &defaults);

    UserDefaults &defaults() const { return m_defaults; }

    QVariantMap initialValues() const { return m_initialValues; }
    void setInitialValues(const QVariantMap &initialValues) { m_initialValues = initialValues; }

    QVariant value(const QString &key) const;
    void setValue(const QVariant &value, const QString &key);

private:
    UserDefaults &m_defaults;
    QVariantMap m_initialValues;
};

} // namespace platform
