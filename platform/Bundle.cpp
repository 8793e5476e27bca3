/*
 * Locates the application's folder tree and finds resources in it. The main bundle is derived from
 * the running executable on first use, or replaced by setMainBundleRoot; a mutex guards the
 * current pointer and the list that owns the bundles. Each bundle reads its information dictionary
 * once, in its constructor, and lookups then test the disk on every call.
 */
#include "platform/Bundle.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

QString runningExecutablePath()
{
    // On Linux this entry links to the running binary; resolving it gives the real location even
    // when the program was started through a symbolic link.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Strips two levels: /opt/app/bin/tool gives /opt/app/bin, then /opt/app.
QString rootOfExecutable(const QString &executablePath)
{
    return QFileInfo(QFileInfo(executablePath).absolutePath()).absolutePath();
}

QString folderForType(const QString &type)
{
    if (type == u"ui" || type == u"nib")
        return QStringLiteral("interfaces");
    if (type == u"rtf" || type == u"rtfd")
        return QStringLiteral("help");
    return {};
}

std::mutex mainBundleMutex;
const Bundle *mainBundlePointer = nullptr;
// Every main bundle ever made, so that references handed out stay valid.
std::vector<std::unique_ptr<const Bundle>> &mainBundles()
{
    static std::vector<std::unique_ptr<const Bundle>> bundles;
    return bundles;
}

} // namespace

const Bundle &Bundle::mainBundle()
{
    std::lock_guard lock(mainBundleMutex);
    if (!mainBundlePointer) {
        const QString executable = runningExecutablePath();
        // Uses new because this constructor is private and out of make_unique's reach.
        mainBundles().push_back(
            std::unique_ptr<const Bundle>(new Bundle(rootOfExecutable(executable), executable)));
        mainBundlePointer = mainBundles().back().get();
    }
    return *mainBundlePointer;
}

void Bundle::setMainBundleRoot(const QString &rootPath)
{
    // Built before the lock is taken, so the dictionary file is not read while other callers wait.
    auto bundle = std::make_unique<const Bundle>(rootPath);
    std::lock_guard lock(mainBundleMutex);
    mainBundles().push_back(std::move(bundle));
    mainBundlePointer = mainBundles().back().get();
}

Bundle::Bundle(const QString &rootPath)
    : Bundle(rootPath, QDir(rootPath).filePath(QStringLiteral("bin/") +
                                               QFileInfo(runningExecutablePath()).fileName()))
{
}

Bundle::Bundle(const QString &rootPath, const QString &executablePath)
    : m_root(QDir(rootPath).absolutePath()), m_executablePath(executablePath)
{
    // The path depends on m_root, which the initializer list has already set. An unreadable file
    // or a top level that is no map leaves m_info empty.
    const std::optional<QVariant> info = PropertyList::readFile(infoDictionaryPath());
    if (info && info->typeId() == QMetaType::QVariantMap)
        m_info = info->toMap();
}

QString Bundle::resourcePath() const
{
    return m_root + QStringLiteral("/share/tarmelo/resources");
}

QString Bundle::infoDictionaryPath() const
{
    return m_root + QStringLiteral("/share/tarmelo/Info.plist");
}

QString Bundle::pathForResource(const QString &name, const QString &type) const
{
    if (name.isEmpty())
        return {};
    // For "Main" of type "nib" this tries Main.ui in the resource folder, then interfaces/Main.ui.
    const QString extension = type == u"nib" ? QStringLiteral("ui") : type;
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + extension;
    const QDir resources(resourcePath());
    const QString direct = resources.filePath(fileName);
    if (QFileInfo::exists(direct))
        return direct;
    const QString folder = folderForType(type);
    if (!folder.isEmpty()) {
        const QString inFolder = resources.filePath(folder + QLatin1Char('/') + fileName);
        if (QFileInfo::exists(inFolder))
            return inFolder;
    }
    return {};
}

} // namespace platform
