/*
 * Adds up file sizes below a path and tells whether a file could be written at one, using POSIX
 * calls on the encoded path. sizeAt and directorySize call each other down the tree and share one
 * set of device and inode pairs, made anew for each recursiveFileSizeAtPath call. A failure adds 0
 * and is not reported, so a total may be partial.
 */
#include "model/QMFileManagerAdditions.h"

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <set>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QMFileManagerAdditions {

namespace {

using FileIdentity = std::pair<dev_t, ino_t>;

struct DirectoryCloser
{
    void operator()(DIR *directory) const { closedir(directory); }
};

quint64 sizeAt(const QByteArray &path, std::set<FileIdentity> &counted);

quint64 directorySize(const QByteArray &path, std::set<FileIdentity> &counted)
{
    const std::unique_ptr<DIR, DirectoryCloser> directory(opendir(path.constData()));
    if (!directory)
        return 0;
    quint64 total = 0;
    while (const dirent *entry = readdir(directory.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        total += sizeAt(path.endsWith('/') ? path + name : path + '/' + name, counted);
    }
    return total;
}

quint64 sizeAt(const QByteArray &path, std::set<FileIdentity> &counted)
{
    if (path.endsWith("/.DS_Store") || path == ".DS_Store")
        return 0;
    struct stat status;
    if (stat(path.constData(), &status) != 0)
        return 0;
    // Recorded before descending, so a link back to a folder being walked ends here instead of
    // recursing without end.
    if (!counted.insert({status.st_dev, status.st_ino}).second)
        return 0;
    if (S_ISREG(status.st_mode))
        return quint64(status.st_size);
    if (S_ISDIR(status.st_mode))
        return directorySize(path, counted);
    return 0;
}

bool isWritableDirectory(const QByteArray &path)
{
    struct stat status;
    return stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           access(path.constData(), W_OK) == 0;
}

} // namespace

quint64 recursiveFileSizeAtPath(const QString &path)
{
    std::set<FileIdentity> counted;
    return sizeAt(QFile::encodeName(path), counted);
}

bool isWritableOrCreatableFileAtPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat status;
    // stat follows links, so a link whose target is missing fails here and its parent folder
    // decides.
    if (stat(native.constData(), &status) == 0)
        return !S_ISDIR(status.st_mode) && access(native.constData(), W_OK) == 0;
    // A bare name such as "a.txt" is judged by the current directory.
    return isWritableDirectory(QFile::encodeName(QFileInfo(path).absolutePath()));
}

} // namespace QMFileManagerAdditions
