#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <mutex>

class QSettings;

namespace platform {

// The user's settings over a QSettings file, with a registration domain that answers
// for keys the user never set. Reads are safe from any thread (the command runner's
// worker builds environments from them); changes are made on the main thread and
// announced by valueChanged on the thread that made them.
class UserDefaults : public QObject
{
    Q_OBJECT

public:
    // The application's settings: the file named by TARMELO_SETTINGS_FILE when that is
    // set, else Tarmelo/Tarmelo.conf in the user's configuration folder.
    static UserDefaults &standardUserDefaults();

    explicit UserDefaults(const QString &settingsFile, QObject *parent = nullptr);
    ~UserDefaults() override;

    // Moves to another settings file, keeping the registration domain (tests point the
    // shared instance at a temporary file this way).
    void setSettingsFile(const QString &path);
    QString settingsFile() const;

    // Merges the values into the registration domain.
    void registerDefaults(const QVariantMap &defaults);

    // The user's value, else the registered one, else an invalid QVariant.
    QVariant objectForKey(const QString &key) const;
    // Null when the key has no value or its value is not text.
    QString stringForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;
    QStringList stringArrayForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;
    QByteArray dataForKey(const QString &key) const;

    // An invalid value removes the user's value.
    void setObject(const QVariant &value, const QString &forKey);
    void setBool(bool value, const QString &forKey) { setObject(value, forKey); }
    void setInteger(qint64 value, const QString &forKey) { setObject(value, forKey); }
    void setDouble(double value, const QString &forKey) { setObject(value, forKey); }
    void removeObjectForKey(const QString &key) { setObject(QVariant(), key); }

    // Writes pending changes to the file; answers false when that fails.
    bool synchronize();

signals:
    // The value that objectForKey answers for the key may have changed.
    void valueChanged(const QString &key);

private:
    QVariant lockedObjectForKey(const QString &key) const;

    mutable std::mutex m_mutex;
    QSettings *m_settings = nullptr; // a child, so that it lives in our thread
    QVariantMap m_values;
    QVariantMap m_registered;
};

} // namespace platform
