/*
 * Answers what the running application is called, which version it has and where its files lie.
 * Values from the main bundle's information dictionary and the system version are read on first
 * request and kept in optionals under one mutex. Resource lookups go to the bundle and report a
 * miss through the current alert presenter, while the support folder is checked afresh and made on
 * demand.
 */
#include "platform/AppResources.h"

#include "platform/AlertPresenter.h"
#include "platform/Bundle.h"
#include "platform/SystemInfo.h"
#include "platform/TextValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

namespace platform {

namespace {

const QString SupportFolderName = QStringLiteral("Orlendo");

// A value that is not a string counts as missing, which lets appName move on to its next source.
QString infoText(const QString &key)
{
    const QVariant value = Bundle::mainBundle().objectForInfoDictionaryKey(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString processName()
{
    return QString::fromLocal8Bit(program_invocation_short_name);
}

// Text is parsed by TextValue and fractions are cut toward zero, so 12.7 gives 12. A missing key
// arrives as an invalid variant and gives 0.
int integerValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return TextValue::intValue(value.toString());
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return int(value.toLongLong());
    case QMetaType::Double:
        return int(value.toDouble());
    default:
        return 0;
    }
}

} // namespace

AppResources &AppResources::shared()
{
    static AppResources resources;
    return resources;
}

QString AppResources::pathForResource(const QString &name, const QString &type)
{
    const QString path = Bundle::mainBundle().pathForResource(name, type);
    if (!path.isNull() && QFileInfo::exists(path))
        return path;
    Alert alert;
    alert.messageText = QStringLiteral("Couldn't load application resource.");
    // The three-argument arg() substitutes in one pass, so a "%1" inside a resource name stays as
    // it is. appName() locks m_mutex, which is not recursive, so this must run without the lock
    // held.
    alert.informativeText =
        QStringLiteral("The resource %1.%2 couldn't be found in the application bundle. Has %3 "
                       "been moved on disk while it was running? In that case, either relaunch "
                       "the application or restore it to the original location and try again.")
            .arg(name, type, appName());
    alert.buttonTitles = {QStringLiteral("OK")};
    AlertPresenter::current().runModal(alert);
    return {};
}

QString AppResources::appName()
{
    std::lock_guard lock(m_mutex);
    if (!m_appName) {
        QString name = infoText(CFBundleDisplayName);
        if (name.isEmpty())
            name = infoText(CFBundleName);
        if (name.isEmpty())
            name = processName();
        m_appName = name;
    }
    return *m_appName;
}

QString AppResources::appVersion()
{
    std::lock_guard lock(m_mutex);
    // An empty optional means not read yet; a null string inside it means read and missing, so a
    // missing key is not looked up again.
    if (!m_appVersion)
        m_appVersion = infoText(CFBundleShortVersionString);
    return *m_appVersion;
}

int AppResources::projectVersion()
{
    std::lock_guard lock(m_mutex);
    if (!m_projectVersion)
        m_projectVersion =
            integerValue(Bundle::mainBundle().objectForInfoDictionaryKey(CFBundleVersion));
    return *m_projectVersion;
}

int AppResources::osVersion()
{
    std::lock_guard lock(m_mutex);
    if (!m_osVersion)
        m_osVersion = SystemInfo::osVersion();
    return *m_osVersion;
}

QString AppResources::supportDirectory() const
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    const QString path = QDir(base).filePath(SupportFolderName);
    const QFileInfo info(path);
    // A link to a folder is a folder; a plain file, or a link to anything else (also a
    // dangling one), is in the way.
    if ((info.exists() || info.isSymLink()) && !info.isDir())
        QFile::remove(path);
    // A new QFileInfo is needed because info may hold cached results from before the removal.
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
    // Looks at the disk instead of mkpath's result, so any failure above ends in null and a folder
    // made meanwhile by another process still counts.
    return QFileInfo(path).isDir() ? path : QString();
}

void AppResources::resetForTesting()
{
    std::lock_guard lock(m_mutex);
    m_appName.reset();
    m_appVersion.reset();
    m_projectVersion.reset();
    m_osVersion.reset();
}

} // namespace platform
