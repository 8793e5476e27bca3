/*
 * Puts a downloaded application in place of the running one, or saves the download to a user
 * folder when that cannot be done. Installing has two stages. First the new folder is moved beside
 * the running one, a relaunch command is started that waits on its input, and the application is
 * asked to quit. Then, as it quits, the running folder goes to the trash, the new one takes its
 * final place and the command receives the path to start. The controller holds itself alive
 * between the stages.
 */
#include "update/QMUpdateController.h"

#include "platform/Bundle.h"
#include "platform/DocumentController.h"
#include "platform/AlertPresenter.h"
#include "platform/ReleaseLater.h"
#include "tools/QMCommandRunner.h"
#include "tools/QMTemporaryFileManager.h"
#include "update/QMUpdateJob.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <filesystem>

namespace {

const QString RelaunchCommandPath = QStringLiteral("/usr/bin/xargs");
// xargs reads the new executable's path, ended by a NUL, and starts it in a session of its
// own, so that nothing of this process's ending reaches it; without a path it starts nothing.
const QStringList RelaunchArguments = {QStringLiteral("-0"), QStringLiteral("-r"),
                                       QStringLiteral("-n"), QStringLiteral("1"),
                                       QStringLiteral("--"), QStringLiteral("/usr/bin/setsid")};
const QString InfoDictionaryPath = QStringLiteral("share/tarmelo/Info.plist");
const QString ResourcesPath = QStringLiteral("share/tarmelo/resources");

void revealInFileManager(const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A successful send means the message was queued, not that a file manager answered. The
    // fallback opens the folder that contains the item, without selecting it.
    if (!bus.isConnected() || !bus.send(call))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).path()));
}

// One revealer for the whole process, returned by reference so that setItemRevealer() can replace
// it.
std::function<void(const QString &)> &itemRevealer()
{
    static std::function<void(const QString &)> revealer = revealInFileManager;
    return revealer;
}

QString executableName()
{
    return QFileInfo(platform::Bundle::mainBundle().executablePath()).fileName();
}

bool existsOrIsLink(const QString &path)
{
    // exists() follows links and is false for a dangling one, so the link itself is tested too;
    // otherwise its name would pass for free.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// The first application folder in the tree, depth first in name order; links are not
// followed.
QString findApplicationFolder(const QString &folder, const QString &relativePath)
{
    // The result is relative to folder, which stays the same through the recursion while
    // relativePath grows. A match at /tmp/u/pkg/App under /tmp/u gives "pkg/App"; a null string
    // means none was found. The top folder itself is not tested.
    const QString path = relativePath.isEmpty() ? folder : folder + QLatin1Char('/') + relativePath;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString relative = relativePath.isEmpty()
                                     ? entry.fileName()
                                     : relativePath + QLatin1Char('/') + entry.fileName();
        // A folder is tested before its contents, so an application nested inside another is not
        // picked.
        if (QMUpdateController::isApplicationFolder(entry.filePath(), executableName()))
            return relative;
        const QString inside = findApplicationFolder(folder, relative);
        if (!inside.isNull())
            return inside;
    }
    return {};
}

// A name from the server becomes one file name, never a path.
QString fileNameFrom(const QString &name, const QString &fallback)
{
    QString result = name;
    // "2.1/beta" becomes "2.1-beta".
    result.replace(QLatin1Char('/'), QLatin1Char('-'));
    return result.isEmpty() || result == u"." || result == u".." ? fallback : result;
}

} // namespace

QMUpdateController::QMUpdateController(std::shared_ptr<QMJob> job)
    : QMJobController(std::move(job)), m_relaunchCommandRunner(QMCommandRunner::create())
{
    m_relaunchCommandRunner->setDelegate(this);
}

QMUpdateController::~QMUpdateController()
{
    disconnect(m_terminationObservation);
    // Cleared before stop(), so that the runner cannot call back into a controller being
    // destroyed.
    m_relaunchCommandRunner->setDelegate(nullptr);
    // A command that has its path must live on to start the new application; one still waiting for
    // it is ended.
    if (!m_relaunchHandedOver)
        m_relaunchCommandRunner->stop();
    if (!m_createdDownloadDirectory.isEmpty() && !m_keepDownloadDirectory) {
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(m_createdDownloadDirectory).toStdString(),
                                    ignored);
    }
}

std::shared_ptr<QMUpdateController>
QMUpdateController::updateControllerWithVersion(QMVersionPtr version)
{
    // Without a folder the job fails at its start and says so.
    const QString folder = QMTemporaryFileManager::sharedInstance().createTemporaryDirectory();
    std::shared_ptr<QMUpdateController> controller =
        withJob(QMUpdateJob::jobWithVersion(std::move(version), folder));
    // The destructor deletes this folder with all it holds, unless an item had to be left in it.
    if (controller)
        controller->m_createdDownloadDirectory = folder;
    return controller;
}

std::shared_ptr<QMUpdateController> QMUpdateController::withJob(std::shared_ptr<QMJob> job)
{
    // updateJob() casts without a check and relies on other kinds of job being refused here.
    if (!std::dynamic_pointer_cast<QMUpdateJob>(job))
        return nullptr;
    return create<QMUpdateController>(std::move(job));
}

QMUpdateJob *QMUpdateController::updateJob() const
{
    return static_cast<QMUpdateJob *>(job().get());
}

void QMUpdateController::setItemRevealer(std::function<void(const QString &)> revealer)
{
    itemRevealer() = std::move(revealer);
}

bool QMUpdateController::isApplicationFolder(const QString &path, const QString &executableName)
{
    const QDir folder(path);
    const QFileInfo executable(folder.filePath(QStringLiteral("bin/") + executableName));
    return !executableName.isEmpty() && executable.isFile() && executable.isExecutable() &&
           QFileInfo(folder.filePath(InfoDictionaryPath)).isFile();
}

bool QMUpdateController::canInstallInPlace()
{
    const QString root = platform::Bundle::mainBundle().bundlePath();
    const QFileInfo resources(QDir(root).filePath(ResourcesPath));
    // A build tree links its resources to the sources: it is no copy to replace.
    if (!isApplicationFolder(root, executableName()) || !resources.isDir() || resources.isSymLink())
        return false;
    // The parent must be writable because installing adds, removes and renames entries there, not
    // inside the application folder.
    return QFileInfo(QFileInfo(root).absolutePath()).isWritable();
}

bool QMUpdateController::isRelaunchPending() const
{
    return m_relaunchCommandRunner->isActive() && !m_relaunchHandedOver;
}

// Answers true once the whole item is at the new path, and false with the source still in place.
// It does not overwrite.
bool QMUpdateController::moveItem(const QString &from, const QString &to)
{
    namespace fs = std::filesystem;
    // A plain rename would silently replace an existing file or an empty folder.
    if (existsOrIsLink(to) || !existsOrIsLink(from))
        return false;
    const fs::path source(QFile::encodeName(from).toStdString());
    const fs::path destination(QFile::encodeName(to).toStdString());
    std::error_code error;
    fs::rename(source, destination, error);
    if (!error)
        return true;
    // A rename cannot cross file systems, as from a temporary folder to a home on another disk.
    // That case goes on to a copy; other errors end here.
    if (error != std::errc::cross_device_link)
        return false;
    fs::copy(source, destination, fs::copy_options::recursive | fs::copy_options::copy_symlinks,
             error);
    // Removing the partial copy frees the name again, and the source has not been touched yet.
    if (error) {
        std::error_code ignored;
        fs::remove_all(destination, ignored);
        return false;
    }
    // A failure here still counts as a move: the copy is complete, and at worst the source is left
    // over.
    fs::remove_all(source, error);
    return true;
}

// Numbers go before the extension and start at 2: if notes.txt is taken it tries "notes 2.txt",
// then "notes 3.txt". The name is free at the time of the call but not reserved.
QString QMUpdateController::freePathInFolder(const QString &folder, const QString &name)
{
    const QDir destination(folder);
    QString path = destination.filePath(name);
    const QFileInfo item(name);
    const QString base = item.completeBaseName();
    const QString extension =
        item.suffix().isEmpty() ? QString() : QLatin1Char('.') + item.suffix();
    for (int counter = 2; existsOrIsLink(path); ++counter)
        path = destination.filePath(QStringLiteral("%1 %2").arg(base).arg(counter) + extension);
    return path;
}

QString QMUpdateController::executablePathInFolder(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("bin/") + executableName());
}

// The end of the download

void QMUpdateController::jobDone()
{
    // install() runs only if the running copy can be replaced. If either step answers false, the
    // controller switches to saving, so the download still reaches the user.
    if (!m_downloadOnly && !(canInstallInPlace() && install()))
        m_downloadOnly = true;
    if (m_downloadOnly)
        saveDownloadedItems();
}

void QMUpdateController::saveDownloadedItems()
{
    const QString unpacked = updateJob()->targetDirectory();
    // The home folder serves when neither a download nor a desktop folder exists.
    QString destination = QDir::homePath();
    for (const auto location :
         {QStandardPaths::DownloadLocation, QStandardPaths::DesktopLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            destination = folder;
            break;
        }
    }
    const QFileInfoList items = QDir(unpacked).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &item : items) {
        const QString saved = freePathInFolder(destination, item.fileName());
        if (moveItem(item.filePath(), saved)) {
            itemRevealer()(saved);
        } else {
            // The item stays in the temporary folder and is shown there, so the destructor must
            // not delete that folder.
            m_keepDownloadDirectory = true;
            itemRevealer()(item.filePath());
        }
    }
}

bool QMUpdateController::install()
{
    const QString unpacked = updateJob()->targetDirectory();
    const QString found = findApplicationFolder(unpacked, QString());
    if (found.isNull())
        return false;
    const QString running = QDir::cleanPath(platform::Bundle::mainBundle().bundlePath());
    const QDir parent(QFileInfo(running).absolutePath());
    const QString placed = parent.filePath(found);
    // When the new folder's name is taken beside the running one, the target is the running
    // folder's own path. With /opt/tarmelo running and "tarmelo" found, the new copy waits under a
    // name made from the version and later becomes /opt/tarmelo. If "tarmelo-2" is found and free,
    // both paths are /opt/tarmelo-2 and no second move is needed.
    m_applicationTargetPath = existsOrIsLink(placed) ? running : placed;
    if (existsOrIsLink(placed)) {
        const QString name =
            fileNameFrom(updateJob()->version()->fullName(), QFileInfo(found).fileName());
        m_applicationTemporaryPath = freePathInFolder(parent.path(), name);
    } else {
        m_applicationTemporaryPath = placed;
    }
    if (!moveItem(QDir(unpacked).filePath(found), m_applicationTemporaryPath)) {
        // Both paths are reset because nothing was placed; the caller then saves the download
        // instead.
        m_applicationTemporaryPath.clear();
        m_applicationTargetPath.clear();
        return false;
    }
    startRelaunchAndQuit();
    return true;
}

// Once the new folder is in place, this starts the waiting command and only then asks to quit, so
// the application does not close without something to start its successor.
void QMUpdateController::startRelaunchAndQuit()
{
    QMCommandRunner &runner = *m_relaunchCommandRunner;
    runner.setCommandPath(RelaunchCommandPath);
    runner.setArguments(RelaunchArguments);
    // The pipe is what makes the command wait: it reads until applicationWillTerminate() writes
    // the path and closes it.
    runner.setStdinWriteMode(QMCommandRunnerStdinPipe);
    // The new application outlives this process and with it any pipe read here.
    runner.setStdoutReadMode(QMCommandRunnerReadNull);
    runner.setStderrReadMode(QMCommandRunnerReadNull);
    runner.setWorkingDirectory(QDir::homePath());
    if (!runner.launch())
        return; // the new folder stays beside the running one
    // Keeps the controller alive until the quit, even if its other owners let go. Should the quit
    // be called off, the hold and the connection below remain, and the next quit finishes the
    // installation.
    m_selfHold = std::static_pointer_cast<QMUpdateController>(shared_from_this());
    if (QCoreApplication *application = QCoreApplication::instance())
        m_terminationObservation = connect(application, &QCoreApplication::aboutToQuit, this,
                                           &QMUpdateController::applicationWillTerminate);
    // After the current event: quitting asks about unsaved documents in panels of its own.
    QTimer::singleShot(0, this, [] {
        platform::DocumentController::sharedDocumentController().terminate(nullptr);
    });
}

void QMUpdateController::applicationWillTerminate()
{
    disconnect(m_terminationObservation);
    QString finalPath = m_applicationTemporaryPath;
    const QString running = QDir::cleanPath(platform::Bundle::mainBundle().bundlePath());
    // The order matters: the running folder must be gone first, because moveItem() refuses a taken
    // path and the target may be that very folder. If a step fails, finalPath keeps the temporary
    // path, where the new application still lies and can be started.
    if (QFileInfo::exists(running) && QFile::moveToTrash(running) &&
        m_applicationTemporaryPath != m_applicationTargetPath &&
        moveItem(m_applicationTemporaryPath, m_applicationTargetPath))
        finalPath = m_applicationTargetPath;
    if (QFile *input = m_relaunchCommandRunner->stdinFileHandle()) {
        // The NUL ends the path for xargs, so spaces in it do no harm.
        input->write(executablePathInFolder(finalPath).toUtf8() + '\0');
        input->close();
        // Set before the hold is released, since the destructor would otherwise stop the command.
        m_relaunchHandedOver = true;
    }
    // Released later because dropping the last reference here would destroy the controller inside
    // its own slot.
    platform::releaseAfterCurrentEvent(std::exchange(m_selfHold, nullptr));
}

void QMUpdateController::jobFailed()
{
    const QString reason = updateJob()->failureReason();
    platform::Alert alert;
    alert.messageText = QStringLiteral("Failed to download update.");
    // The job's own reason takes precedence; the general text stands in when it gives none.
    alert.informativeText =
        reason.isEmpty()
            ? QStringLiteral("The new version couldn't be downloaded. Please try again later.")
            : reason;
    alert.buttonTitles = {QStringLiteral("OK")};
    platform::AlertPresenter::current().runModal(alert);
}
