#pragma once

#include "platform/FileAlias.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

// Index statuses of a raw file.
inline const QString QMFlatfileStatusPending = QStringLiteral("Pending");
inline const QString QMFlatfileStatusSuccess = QStringLiteral("Success");
inline const QString QMFlatfileStatusFailure = QStringLiteral("Failure");
// Keys of a raw-file record in a package's "Info.plist".
inline const QString QMFlatfileAliasKey = QStringLiteral("Alias");
inline const QString QMFlatfileIndexStatusKey = QStringLiteral("IndexStatus");
inline const QString QMFlatfileURLKey = QStringLiteral("URL");
inline const QString QMFlatfileAttributesKey = QStringLiteral("Attributes");
// Keys of the recorded file attributes.
inline const QString NSFileCreationDate = QStringLiteral("NSFileCreationDate");
inline const QString NSFileModificationDate = QStringLiteral("NSFileModificationDate");
inline const QString NSFileSize = QStringLiteral("NSFileSize");
inline const QString NSFileType = QStringLiteral("NSFileType");

// One raw file of a native database: where it is, how its indexing went at the last save,
// and its attributes then, so that a later change of the file shows.
class QMNativeDatabaseFlatfile
{
public:
    // None when nothing exists there to refer to.
    static std::shared_ptr<QMNativeDatabaseFlatfile> flatfileWithFileURL(const QUrl &url);
    static std::shared_ptr<QMNativeDatabaseFlatfile> flatfileAtPath(const QString &path);
    // Values of the wrong kind are left out.
    static std::shared_ptr<QMNativeDatabaseFlatfile> withPlist(const QVariantMap &record);
    // The raw files of an info's "Files": records, or plain alias data (status "Pending");
    // items of any other kind are skipped.
    static QList<std::shared_ptr<QMNativeDatabaseFlatfile>>
    flatfilesWithPlist(const QVariantList &files);

    QMNativeDatabaseFlatfile(const std::optional<platform::FileAlias> &alias,
                             const QString &indexStatus, const QUrl &recordedURL,
                             const std::optional<QVariantMap> &recordedAttributes);

    QVariantMap plistRepresentation() const;

    const std::optional<platform::FileAlias> &alias() const { return m_alias; }
    void setAlias(const std::optional<platform::FileAlias> &alias) { m_alias = alias; }
    QString indexStatus() const { return m_indexStatus; }
    void setIndexStatus(const QString &status) { m_indexStatus = status; }
    QUrl recordedURL() const { return m_recordedURL; }
    void setRecordedURL(const QUrl &url) { m_recordedURL = url; }
    const std::optional<QVariantMap> &recordedAttributes() const { return m_recordedAttributes; }
    void setRecordedAttributes(const std::optional<QVariantMap> &attributes)
    {
        m_recordedAttributes = attributes;
    }

    // The alias's target, recorded; the recorded place when it cannot be found.
    QUrl URL();
    QString path();
    QString displayName();

    // Following a symbolic link; dates in whole seconds, as property lists keep them, so
    // that recorded and current attributes compare equal while the file is unchanged.
    std::optional<QVariantMap> currentAttributes();
    void recordCurrentAttributes() { m_recordedAttributes = currentAttributes(); }
    bool exists();
    bool readable();
    bool modified();

private:
    std::optional<platform::FileAlias> m_alias;
    QString m_indexStatus;
    QUrl m_recordedURL;
    std::optional<QVariantMap> m_recordedAttributes;
};
