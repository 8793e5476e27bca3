#pragma once

#include "databases/QMNativeDatabaseFlatfile.h"

#include <QList>
#include <QString>

#include <memory>

// The "raw" side of a package: the folder "raw/database" of links "file1.<ext>",
// "file2.<ext>" ... to the user's raw files, which the indexers read. Remade at every
// save; only the package's own links are ever removed, never the files they point to.
namespace QMNativeDatabaseRawFiles {

using Flatfiles = QList<std::shared_ptr<QMNativeDatabaseFlatfile>>;

// The folder of links inside a package.
QString linkDirectoryPath(const QString &packagePath);
// The list without later entries naming a file already listed (canonical paths compared,
// so a file reached through a link or a second spelling counts once).
Flatfiles withoutDuplicates(const Flatfiles &flatfiles);
// Removes the package's links (symbolic links only); false when one cannot be removed.
bool clearRawFiles(const QString &packagePath);
// Clears the links and links every readable file, in order, as "file%d.<extension>"
// ("dat" for an empty extension); each file gets the status "Success" or "Failure" and its
// current attributes. False when the folder cannot be made.
bool linkRawFiles(const QString &packagePath, const Flatfiles &flatfiles, QString extension);

} // namespace QMNativeDatabaseRawFiles
