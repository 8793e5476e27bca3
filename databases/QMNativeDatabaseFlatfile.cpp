/*
 * Converts raw-file records to and from property-list form, finds the file behind a record and
 * tells whether it has changed since its attributes were recorded. Lookups ask the alias first and
 * fall back to the recorded URL. A successful lookup also overwrites that URL, so even plain
 * queries such as exists() or displayName() can change the object and what is saved next. Change
 * detection sets a fresh attribute map against the stored one, so it depends on
 * recordCurrentAttributes() or on a record loaded with its attributes.
 */
#include "databases/QMNativeDatabaseFlatfile.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// Drops the fraction and fixes the zone, so 12:00:00.750 UTC becomes 12:00:00 UTC. A fraction kept
// on one side only would make modified() report an untouched file.
QDateTime wholeSeconds(const QDateTime &date)
{
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
}

// Sockets, devices and other special files end up as unknown.
QString fileType(const QFileInfo &info)
{
    if (info.isDir())
        return QStringLiteral("NSFileTypeDirectory");
    if (info.isFile())
        return QStringLiteral("NSFileTypeRegular");
    return QStringLiteral("NSFileTypeUnknown");
}

} // namespace

std::shared_ptr<QMNativeDatabaseFlatfile>
QMNativeDatabaseFlatfile::flatfileWithFileURL(const QUrl &url)
{
    const std::optional<platform::FileAlias> alias = platform::FileAlias::withURL(url);
    if (!alias)
        return nullptr;
    // With no attributes recorded yet, modified() is true for the new object as long as the file
    // exists.
    return std::make_shared<QMNativeDatabaseFlatfile>(alias, QMFlatfileStatusPending, url,
                                                      std::nullopt);
}

std::shared_ptr<QMNativeDatabaseFlatfile>
QMNativeDatabaseFlatfile::flatfileAtPath(const QString &path)
{
    // A relative path is resolved against the current directory now, so a later change of
    // directory cannot shift the recorded place.
    return flatfileWithFileURL(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

std::shared_ptr<QMNativeDatabaseFlatfile>
QMNativeDatabaseFlatfile::withPlist(const QVariantMap &record)
{
    const QVariant alias = record.value(QMFlatfileAliasKey);
    const QVariant status = record.value(QMFlatfileIndexStatusKey);
    const QVariant url = record.value(QMFlatfileURLKey);
    const QVariant attributes = record.value(QMFlatfileAttributesKey);
    std::optional<platform::FileAlias> fileAlias;
    // A missing key yields an invalid QVariant, which fails the type test just as a value of the
    // wrong kind does.
    if (alias.typeId() == QMetaType::QByteArray)
        fileAlias = platform::FileAlias::withData(alias.toByteArray());
    // An absent status becomes a null string, not an empty one; plistRepresentation() relies on
    // the difference to leave the key out again.
    return std::make_shared<QMNativeDatabaseFlatfile>(
        fileAlias, status.typeId() == QMetaType::QString ? status.toString() : QString(),
        url.typeId() == QMetaType::QString ? QUrl(url.toString()) : QUrl(),
        attributes.typeId() == QMetaType::QVariantMap ? std::optional(attributes.toMap())
                                                      : std::nullopt);
}

QList<std::shared_ptr<QMNativeDatabaseFlatfile>>
QMNativeDatabaseFlatfile::flatfilesWithPlist(const QVariantList &files)
{
    QList<std::shared_ptr<QMNativeDatabaseFlatfile>> flatfiles;
    for (const QVariant &item : files) {
        if (item.typeId() == QMetaType::QVariantMap) {
            flatfiles.append(withPlist(item.toMap()));
        } else if (item.typeId() == QMetaType::QByteArray) {
            // Bare alias data carries no URL of its own, so the alias is resolved at once to give
            // the object a place to fall back on.
            if (const auto alias = platform::FileAlias::withData(item.toByteArray()))
                flatfiles.append(std::make_shared<QMNativeDatabaseFlatfile>(
                    alias, QMFlatfileStatusPending, alias->URL(), std::nullopt));
        }
    }
    return flatfiles;
}

QMNativeDatabaseFlatfile::QMNativeDatabaseFlatfile(
    const std::optional<platform::FileAlias> &alias, const QString &indexStatus,
    const QUrl &recordedURL, const std::optional<QVariantMap> &recordedAttributes)
    : m_alias(alias), m_indexStatus(indexStatus), m_recordedURL(recordedURL),
      m_recordedAttributes(recordedAttributes)
{
}

QVariantMap QMNativeDatabaseFlatfile::plistRepresentation() const
{
    QVariantMap record;
    if (m_alias)
        record.insert(QMFlatfileAliasKey, m_alias->data());
    if (!m_indexStatus.isNull())
        record.insert(QMFlatfileIndexStatusKey, m_indexStatus);
    if (!m_recordedURL.isEmpty())
        record.insert(QMFlatfileURLKey, m_recordedURL.toString(QUrl::FullyEncoded));
    if (m_recordedAttributes)
        record.insert(QMFlatfileAttributesKey, *m_recordedAttributes);
    return record;
}

QUrl QMNativeDatabaseFlatfile::URL()
{
    const QUrl resolved = m_alias ? m_alias->URL() : QUrl();
    if (resolved.isEmpty())
        return m_recordedURL;
    m_recordedURL = resolved;
    return resolved;
}

QString QMNativeDatabaseFlatfile::path()
{
    // Null, not empty, marks an alias that did not resolve. The fallback then accepts only a file
    // URL; any other recorded URL gives a null path, which the callers test as empty.
    const QString resolved = m_alias ? m_alias->path() : QString();
    if (resolved.isNull())
        return m_recordedURL.isLocalFile() ? m_recordedURL.toLocalFile() : QString();
    m_recordedURL = QUrl::fromLocalFile(resolved);
    return resolved;
}

QString QMNativeDatabaseFlatfile::displayName()
{
    return QFileInfo(path()).fileName();
}

std::optional<QVariantMap> QMNativeDatabaseFlatfile::currentAttributes()
{
    const QString filePath = path();
    if (filePath.isEmpty())
        return std::nullopt;
    // The canonical path is empty for a missing file or a dangling link, so both fail the exists()
    // test below.
    const QFileInfo info(QFileInfo(filePath).canonicalFilePath());
    if (!info.exists())
        return std::nullopt;
    // Linux file systems may not know a creation date; the metadata change stands in.
    const QDateTime created =
        info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    return QVariantMap{{NSFileCreationDate, wholeSeconds(created)},
                       {NSFileModificationDate, wholeSeconds(info.lastModified())},
                       {NSFileSize, info.size()},
                       {NSFileType, fileType(info)}};
}

bool QMNativeDatabaseFlatfile::exists()
{
    const QString filePath = path();
    return !filePath.isEmpty() && QFileInfo::exists(filePath);
}

bool QMNativeDatabaseFlatfile::readable()
{
    const QString filePath = path();
    return !filePath.isEmpty() && QFileInfo(filePath).isReadable();
}

bool QMNativeDatabaseFlatfile::modified()
{
    const std::optional<QVariantMap> current = currentAttributes();
    // Absent on both sides counts as unchanged. Absent on one side only, as when a recorded file
    // has been deleted, counts as modified.
    if (!m_recordedAttributes && !current)
        return false;
    if (!m_recordedAttributes || !current)
        return true;
    // Only these four keys are compared, so extra recorded entries have no effect, while a
    // recorded map lacking one of them counts as modified.
    for (const QString &key : {NSFileCreationDate, NSFileModificationDate, NSFileSize, NSFileType})
        if (m_recordedAttributes->value(key) != current->value(key))
            return true;
    return false;
}
