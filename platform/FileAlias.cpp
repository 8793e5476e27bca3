#include "platform/FileAlias.h"

#include "platform/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QVariantMap>

#include <deque>
#include <sys/stat.h>

namespace platform {

namespace {

const QString PathKey = QStringLiteral("Path");
const QString HomeRelativePathKey = QStringLiteral("HomeRelativePath");
const QString NameKey = QStringLiteral("Name");
const QString DirectoryKey = QStringLiteral("Directory");
const QString DeviceKey = QStringLiteral("Device");
const QString InodeKey = QStringLiteral("Inode");
const QString BirthKey = QStringLiteral("Birth");
const QString KindKey = QStringLiteral("Kind");
const QString Kind = QStringLiteral("FileAlias");

// How many folders above the old place the search starts from, and how deep it goes.
constexpr int SearchAncestors = 3;
constexpr int SearchDepth = 3;

struct FileId
{
    bool exists = false;
    bool isDirectory = false;
    quint64 device = 0;
    quint64 inode = 0;
    // Milliseconds since the epoch; -1 where the file system keeps no creation time.
    qint64 birth = -1;
};

FileId fileId(const QString &path, bool withBirth = false)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    FileId id{true, S_ISDIR(status.st_mode), quint64(status.st_dev), quint64(status.st_ino)};
    if (withBirth) {
        const QDateTime birth = QFileInfo(path).birthTime();
        id.birth = birth.isValid() ? birth.toMSecsSinceEpoch() : -1;
    }
    return id;
}

QString homeRelative(const QString &path)
{
    const QString home = QDir::homePath();
    if (home.isEmpty() || home == QLatin1String("/") || !path.startsWith(home + QLatin1Char('/')))
        return {};
    return path.mid(home.size() + 1);
}

} // namespace

std::optional<FileAlias> FileAlias::withPath(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const FileId id = fileId(absolute, true);
    if (!id.exists)
        return std::nullopt;
    FileAlias alias;
    alias.m_path = QDir::cleanPath(absolute);
    alias.m_homeRelativePath = homeRelative(alias.m_path);
    alias.m_name = QFileInfo(alias.m_path).fileName();
    alias.m_isDirectory = id.isDirectory;
    alias.m_device = id.device;
    alias.m_inode = id.inode;
    alias.m_birth = id.birth;
    return alias;
}

std::optional<FileAlias> FileAlias::withURL(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    return withPath(url.toLocalFile());
}

std::optional<FileAlias> FileAlias::withData(const QByteArray &data)
{
    const std::optional<QVariant> plist = PropertyList::fromData(data);
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap record = plist->toMap();
    if (record.value(KindKey).toString() != Kind || record.value(PathKey).toString().isEmpty())
        return std::nullopt;
    FileAlias alias;
    alias.m_path = record.value(PathKey).toString();
    alias.m_homeRelativePath = record.value(HomeRelativePathKey).toString();
    alias.m_name = record.value(NameKey).toString();
    alias.m_isDirectory = record.value(DirectoryKey).toBool();
    alias.m_device = record.value(DeviceKey).toULongLong();
    alias.m_inode = record.value(InodeKey).toULongLong();
    alias.m_birth = record.value(BirthKey, -1).toLongLong();
    return alias;
}

QByteArray FileAlias::data() const
{
    QVariantMap record{{KindKey, Kind},
                       {PathKey, m_path},
                       {NameKey, m_name},
                       {DirectoryKey, m_isDirectory},
                       {DeviceKey, qint64(m_device)},
                       {InodeKey, qint64(m_inode)},
                       {BirthKey, m_birth}};
    if (!m_homeRelativePath.isEmpty())
        record.insert(HomeRelativePathKey, m_homeRelativePath);
    return PropertyList::toXMLData(record).value_or(QByteArray());
}

bool FileAlias::isTarget(const QString &path, bool requireInode) const
{
    const FileId id = fileId(path);
    if (!id.exists || id.isDirectory != m_isDirectory)
        return false;
    if (!requireInode)
        return true;
    if (id.device != m_device || id.inode != m_inode)
        return false;
    // An inode freed by a removal is soon given to a new file: the creation time tells.
    const qint64 birth = fileId(path, true).birth;
    return m_birth < 0 || birth < 0 || birth == m_birth;
}

QString FileAlias::path() const
{
    if (isTarget(m_path, false))
        return m_path;
    if (!m_homeRelativePath.isEmpty()) {
        const QString inHome = QDir::homePath() + QLatin1Char('/') + m_homeRelativePath;
        if (isTarget(inHome, false))
            return inHome;
    }
    return search();
}

QUrl FileAlias::URL() const
{
    const QString resolved = path();
    return resolved.isNull() ? QUrl() : QUrl::fromLocalFile(resolved);
}

// From the old place's nearest existing ancestor outwards, then the home folder, each searched
// breadth first to a bounded depth before the next (a folder already searched is not searched
// again): an inode match wins at once, else the first entry of the recorded name and kind
// below the nearest ancestor or the home folder. Searching the nearest place first finds a
// file moved beside its old place before a crowded shared folder further up uses up the
// search; names are not looked for up there, where other people's files may share a name.
QString FileAlias::search() const
{
    struct Folder
    {
        QString path;
        int depth;
    };
    struct Root
    {
        QString path;
        bool byName;
    };
    QList<Root> roots;
    QString folder = QFileInfo(m_path).absolutePath();
    while (!QFileInfo(folder).isDir() && folder != QLatin1String("/"))
        folder = QFileInfo(folder).absolutePath();
    for (int level = 0; level < SearchAncestors && folder != QLatin1String("/"); ++level) {
        roots.append({QDir::cleanPath(folder), level == 0});
        folder = QFileInfo(folder).absolutePath();
    }
    roots.append({QDir::cleanPath(QDir::homePath()), true});

    QString byName;
    QSet<QString> seen;
    int looked = 0;
    for (const Root &root : roots) {
        std::deque<Folder> queue{{root.path, 0}};
        while (!queue.empty() && looked < SearchLimit) {
            const Folder dir = queue.front();
            queue.pop_front();
            if (seen.contains(dir.path))
                continue;
            seen.insert(dir.path);
            const QFileInfoList entries = QDir(dir.path).entryInfoList(
                QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
            for (const QFileInfo &entry : entries) {
                if (++looked > SearchLimit)
                    break;
                const QString path = entry.absoluteFilePath();
                if (isTarget(path, true))
                    return path;
                if (root.byName && byName.isNull() && entry.fileName() == m_name &&
                    isTarget(path, false))
                    byName = path;
                if (entry.isDir() && !entry.isSymLink() && dir.depth + 1 < SearchDepth)
                    queue.push_back({path, dir.depth + 1});
            }
        }
    }
    return byName;
}

} // namespace platform
