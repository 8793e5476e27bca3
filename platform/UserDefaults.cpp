/*
 * Keeps settings in two in-memory maps, the values read from an INI file and the registered
 * fallbacks, and guards both with one mutex. A lookup tries m_values first, then m_registered, and
 * the typed getters convert what it finds. Writes go to m_values and m_settings under the same
 * lock. valueChanged goes out after the lock is released, because std::mutex is not recursive and
 * a slot that reads a setting would deadlock.
 */
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

namespace platform {

namespace {

QString standardSettingsFile()
{
    const QString fromEnvironment = qEnvironmentVariable("TARMELO_SETTINGS_FILE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarmelo/Tarmelo.conf");
}

// Numbers and booleans count as text too, since they have a plain string form; lists, maps and
// byte arrays do not.
bool isText(const QVariant &value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QString || type == QMetaType::Int || type == QMetaType::LongLong ||
           type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Double ||
           type == QMetaType::Bool;
}

} // namespace

UserDefaults &UserDefaults::standardUserDefaults()
{
    // The static initializer runs once even when threads race here. moveToThread takes the
    // QSettings child along with its parent.
    static UserDefaults *shared = [] {
        auto *defaults = new UserDefaults(standardSettingsFile());
        // The settings write themselves back from the event loop of their thread, so they
        // belong to the main thread even when a worker asks first.
        if (QCoreApplication *app = QCoreApplication::instance();
            app && QThread::currentThread() != app->thread())
            defaults->moveToThread(app->thread());
        return defaults;
    }();
    return *shared;
}

UserDefaults::UserDefaults(const QString &settingsFile, QObject *parent) : QObject(parent)
{
    setSettingsFile(settingsFile);
}

UserDefaults::~UserDefaults()
{
    synchronize();
}

void UserDefaults::setSettingsFile(const QString &path)
{
    QStringList changedKeys;
    {
        std::lock_guard lock(m_mutex);
        // Null only on the call from the constructor; later, the old file's pending changes are
        // written before its object goes.
        if (m_settings) {
            m_settings->sync();
            delete m_settings;
        }
        m_settings = new QSettings(path, QSettings::IniFormat, this);
        QVariantMap values;
        for (const QString &key : m_settings->allKeys())
            values.insert(key, m_settings->value(key));
        // Keys of the old and the new file are both announced, even where the value is equal: with
        // a, b before and b, c after, the signal fires for a, b and c.
        changedKeys = m_values.keys() + values.keys();
        m_values = values;
    }
    changedKeys.removeDuplicates();
    for (const QString &key : std::as_const(changedKeys))
        emit valueChanged(key);
}

QString UserDefaults::settingsFile() const
{
    std::lock_guard lock(m_mutex);
    return m_settings->fileName();
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QStringList changedKeys;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
            // A key the user has set hides its registered value, so a new default changes nothing
            // a reader sees and is not announced; neither is one equal to the old default.
            if (!m_values.contains(it.key()) && m_registered.value(it.key()) != it.value())
                changedKeys.append(it.key());
            m_registered.insert(it.key(), it.value());
        }
    }
    for (const QString &key : std::as_const(changedKeys))
        emit valueChanged(key);
}

// The caller must hold m_mutex; locking again here would deadlock.
QVariant UserDefaults::lockedObjectForKey(const QString &key) const
{
    const auto user = m_values.constFind(key);
    if (user != m_values.cend())
        return *user;
    return m_registered.value(key);
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return lockedObjectForKey(key);
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return isText(value) ? value.toString() : QString();
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    // The settings file keeps booleans as the words "true" and "false".
    if (value.metaType().id() == QMetaType::QString) {
        // Text such as "2" counts as true; "0" gives 0 and "no" fails to parse, which also gives
        // 0, so both are false.
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("yes") ||
               text.toLongLong() != 0;
    }
    return value.toBool();
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    bool ok = false;
    // Text such as "3.7" is no integer, so it goes through double and is cut to 3; text that is no
    // number gives 0.
    const qint64 integer = value.toLongLong(&ok);
    return ok ? integer : static_cast<qint64>(value.toDouble());
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return objectForKey(key).toDouble();
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.canConvert<QVariantList>() && value.metaType().id() != QMetaType::QString
               ? value.toList()
               : QVariantList();
}

QStringList UserDefaults::stringArrayForKey(const QString &key) const
{
    QStringList strings;
    for (const QVariant &item : arrayForKey(key)) {
        // One element that is not text empties the whole result, so callers do not get a list with
        // gaps.
        if (!isText(item))
            return {};
        strings.append(item.toString());
    }
    return strings;
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

void UserDefaults::setObject(const QVariant &value, const QString &forKey)
{
    {
        std::lock_guard lock(m_mutex);
        // Removing the user's value uncovers the registered one, if there is one.
        if (value.isValid()) {
            m_values.insert(forKey, value);
            m_settings->setValue(forKey, value);
        } else {
            m_values.remove(forKey);
            m_settings->remove(forKey);
        }
    }
    emit valueChanged(forKey);
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

} // namespace platform
