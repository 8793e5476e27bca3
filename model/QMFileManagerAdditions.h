#pragma once

#include <QString>

namespace QMFileManagerAdditions {

// Total bytes of the regular files at or below the path, following symbolic
// links; ".DS_Store" files and unreadable paths count 0. Each file and folder
// (device and inode) counts once, so links back into the tree and hard links
// add nothing more.
quint64 recursiveFileSizeAtPath(const QString &path);
// An existing path: not a folder and writable; a missing one: its parent is a
// writable folder.
bool isWritableOrCreatableFileAtPath(const QString &path);

} // namespace QMFileManagerAdditions
