/*
 * Runs mktemp to make uniquely named files and folders, notes each path it gets back, and deletes
 * the noted paths on request. Both public makers go through create(), and its list is what the
 * removal walks.
 */
#include "tools/QMTemporaryFileManager.h"

#include "tools/QMCommandRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

QString executableName()
{
    // applicationFilePath() needs an application object; before one exists the /proc link gives
    // the name.
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
}

} // namespace

QMTemporaryFileManager &QMTemporaryFileManager::sharedInstance()
{
    // Never deleted, so it can still be used while static objects are destroyed at exit.
    static QMTemporaryFileManager *shared = new QMTemporaryFileManager;
    return *shared;
}

QMTemporaryFileManager::QMTemporaryFileManager() : QMTemporaryFileManager(QDir::tempPath()) {}

QMTemporaryFileManager::QMTemporaryFileManager(const QString &directory)
    : m_directory(directory.isNull() ? QStringLiteral("/tmp") : directory)
{
}

QString QMTemporaryFileManager::createTemporaryFile()
{
    return create(false);
}

QString QMTemporaryFileManager::createTemporaryDirectory()
{
    return create(true);
}

QString QMTemporaryFileManager::create(bool directory)
{
    QStringList arguments;
    if (directory)
        arguments.append(QStringLiteral("-d"));
    // mktemp puts random characters for the X's: folder "/tmp" and executable "app" ask for
    // "/tmp/app-XXXX".
    arguments.append(QDir(m_directory).filePath(executableName() + QStringLiteral("-XXXX")));
    QByteArray output;
    const int status = QMCommandRunner::runCommandAtPath(QStringLiteral("/usr/bin/mktemp"),
                                                         arguments, QByteArray(), &output, nullptr);
    if (status != 0 || output.isEmpty())
        return {};
    // Only mktemp's closing newline goes, as a folder name may itself hold one.
    if (output.endsWith('\n'))
        output.chop(1);
    // The path comes back in the encoding it was given in, that of file names.
    const QString path = QFile::decodeName(output);
    m_createdPaths.append(path);
    return path;
}

void QMTemporaryFileManager::removeAllCreatedFilesAndDirectories()
{
    for (const QString &path : std::as_const(m_createdPaths)) {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                    ignored);
    }
}
