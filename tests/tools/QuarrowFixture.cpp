/*
 * Builds a throwaway tools tree and points the path preferences at it, so that tests find their
 * own scripts instead of installed programs. The constructor clears the user's path values, makes
 * the folders and registers the application's path defaults with the root replaced.
 * EnvironmentGuard does the like for one environment variable, restoring it when it is destroyed.
 */
#include "QuarrowFixture.h"

#include "TestSupport.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "tools/QMQuarrowController.h"

#include <QDir>

QuarrowFixture::QuarrowFixture()
{
    clearUserPaths();
    for (const char *folder : {"emboss/bin", "emboss/acd", "emboss/data", "emboss/html",
                               "blast/bin", "staden/bin", "mrs/bin", "mrs/data"})
        QDir(root()).mkpath(QString::fromLatin1(folder));
    QVariantMap paths = defaultPathPreferences();
    // Replaces only the root; the other defaults stay as the application ships them.
    paths.insert(QMPathQuarrowKey, root());
    platform::UserDefaults::standardUserDefaults().registerDefaults(paths);
}

QuarrowFixture::~QuarrowFixture()
{
    clearUserPaths();
}

QVariantMap QuarrowFixture::defaultPathPreferences()
{
    const QString file = platform::Bundle::mainBundle().pathForResource(
        QStringLiteral("DefaultPreferences"), QStringLiteral("plist"));
    // A resource that cannot be read gives an empty map, not an error.
    const QVariantMap all = platform::PropertyList::readFile(file).value_or(QVariant()).toMap();
    QVariantMap paths;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("Path.")))
            paths.insert(it.key(), it.value());
    }
    return paths;
}

void QuarrowFixture::clearUserPaths()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    // The keys are listed by hand, so a new path preference has to be added here.
    for (const QString &key :
         {QMPathQuarrowKey, QMPathEMBOSSKey, QMPathEMBOSSCommandsKey, QMPathEMBOSSACDKey,
          QMPathEMBOSSDataKey, QMPathEMBOSSHTMLDocsKey, QMPathBLASTKey, QMPathBLASTCommandsKey,
          QMPathStadenKey, QMPathStadenCommandsKey, QMPathMRSKey, QMPathMRSCommandsKey,
          QMPathMRSDataKey})
        defaults.removeObjectForKey(key);
}

QString QuarrowFixture::path(const QString &relative) const
{
    return QDir(root()).filePath(relative);
}

QString QuarrowFixture::addProgram(const QString &folder, const QString &name,
                                   const QByteArray &body) const
{
    return writeFile(QDir(path(folder)).filePath(name), "#!/bin/sh\n" + body + "\n");
}

// The old state is saved before the body changes it. The name is kept as a pointer, so it must
// outlive the guard.
EnvironmentGuard::EnvironmentGuard(const char *name, const QByteArray &value)
    : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

EnvironmentGuard::~EnvironmentGuard()
{
    // A variable that was set but empty is set again, not removed.
    if (m_wasSet)
        qputenv(m_name, m_saved);
    else
        qunsetenv(m_name);
}
