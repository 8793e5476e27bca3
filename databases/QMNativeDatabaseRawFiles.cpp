/*
 * Keeps a package's folder of symbolic links in step with the list of raw files. Linking makes the
 * folder, clears the old links and then numbers the new ones from 1. It does not filter duplicates
 * itself, so a caller wanting one link per file passes the list through withoutDuplicates() first.
 */
#include "databases/QMNativeDatabaseRawFiles.h"

#include "databases/QMNativeDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace QMNativeDatabaseRawFiles {

QString linkDirectoryPath(const QString &packagePath)
{
    return packagePath + QStringLiteral("/raw/") + QMNativeDatabase::defaultDataFileName();
}

Flatfiles withoutDuplicates(const Flatfiles &flatfiles)
{
    Flatfiles unique;
    QSet<QString> seen;
    for (const auto &flatfile : flatfiles) {
        const QString path = flatfile->path();
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // A missing file has no canonical path, so its cleaned spelling serves: "/a/../b" and "/b"
        // match. Entries without a path share the empty key, and only the first stays.
        const QString key = canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        unique.append(flatfile);
    }
    return unique;
}

bool clearRawFiles(const QString &packagePath)
{
    const QDir folder(linkDirectoryPath(packagePath));
    bool cleared = true;
    // The System filter makes dangling links show up; without it they would stay and block new
    // links of the same name.
    for (const QFileInfo &entry : folder.entryInfoList(QDir::AllEntries | QDir::System |
                                                       QDir::Hidden | QDir::NoDotAndDotDot))
        if (entry.isSymLink() && !QFile::remove(entry.absoluteFilePath()))
            cleared = false;
    return cleared;
}

bool linkRawFiles(const QString &packagePath, const Flatfiles &flatfiles, QString extension)
{
    const QString folder = linkDirectoryPath(packagePath);
    // Clearing comes first because QFile::link() does not replace an existing entry.
    if (!QDir().mkpath(folder) || !clearRawFiles(packagePath))
        return false;
    if (extension.isEmpty())
        extension = QStringLiteral("dat");
    int number = 0;
    for (const auto &flatfile : flatfiles) {
        const QString target = QFileInfo(flatfile->path()).canonicalFilePath();
        const bool linked =
            !target.isEmpty() && QFileInfo(target).isReadable() &&
            QFile::link(target,
                        QStringLiteral("%1/file%2.%3").arg(folder).arg(number + 1).arg(extension));
        // Only a success uses up a number: if the second of three files is unreadable, the third
        // becomes "file2".
        if (linked)
            ++number;
        flatfile->setIndexStatus(linked ? QMFlatfileStatusSuccess : QMFlatfileStatusFailure);
        flatfile->recordCurrentAttributes();
    }
    return true;
}

} // namespace QMNativeDatabaseRawFiles
