#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

// A tools tree of empty folders (laid out as the application's defaults describe it) in
// a temporary folder, registered as the tools package; fake programs are added per test.
// The user's own "Path." values are cleared when it is made and when it goes.
class QuarrowFixture
{
public:
    QuarrowFixture();
    ~QuarrowFixture();
    QuarrowFixture(const QuarrowFixture &) = delete;
    QuarrowFixture &operator=(const QuarrowFixture &) = delete;

    // The "Path." values of the DefaultPreferences resource.
    static QVariantMap defaultPathPreferences();
    // Removes the user's values of every "Path." key.
    static void clearUserPaths();

    QString root() const { return m_dir.path(); }
    // A path below the root, such as "emboss/bin".
    QString path(const QString &relative) const;
    // Writes an executable shell script into a folder of the tree; answers its path.
    QString addProgram(const QString &folder, const QString &name, const QByteArray &body) const;

private:
    QTemporaryDir m_dir;
};

// Sets (or with a null value unsets) an environment variable until it goes.
class EnvironmentGuard
{
public:
    EnvironmentGuard(const char *name, const QByteArray &value);
    ~EnvironmentGuard();

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_saved;
};
