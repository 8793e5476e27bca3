#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace platform {

// A stored reference to a file or folder that keeps finding its target after a move or a
// rename. It records the absolute path, the path relative to the home folder (when the
// target lies inside it), the (device, inode) pair and the name, and resolves them in that
// order: the path when something of the same kind still lies there, the home-relative path
// under the current home folder, then a bounded search, near the old place and in the
// home folder, for the recorded inode with its creation time (a move or rename on the same
// disk; a reused inode has a new creation time) or, failing
// that, the recorded name (close to the old place or in the home folder only).
//
// The data form is an XML property list of those values, so it can be stored in other
// property lists. A plain value; resolving never changes it.
class FileAlias
{
public:
    // None when nothing exists at the path.
    static std::optional<FileAlias> withPath(const QString &path);
    static std::optional<FileAlias> withURL(const QUrl &url);
    // None when the data is not an alias record.
    static std::optional<FileAlias> withData(const QByteArray &data);

    QByteArray data() const;
    // The target's path now, or null when it cannot be found.
    QString path() const;
    // The file URL of path(), or an empty URL.
    QUrl URL() const;
    // The path the record was made from.
    QString recordedPath() const { return m_path; }

    // How many folder entries the search looks at, at most, before it gives up.
    static constexpr int SearchLimit = 20000;

    friend bool operator==(const FileAlias &a, const FileAlias &b)
    {
        return a.m_path == b.m_path && a.m_device == b.m_device && a.m_inode == b.m_inode;
    }

private:
    FileAlias() = default;
    bool isTarget(const QString &path, bool requireInode) const;
    QString search() const;

    QString m_path;
    QString m_homeRelativePath;
    QString m_name;
    bool m_isDirectory = false;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_birth = -1;
};

} // namespace platform
