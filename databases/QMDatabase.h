#pragma once

#include "databases/QMDatabaseLink.h"

#include "model/QMMoleculeType.h"
#include "model/QMUUID.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QMBLASTQuery;
class QMDatabaseEntry;
class QMFileFormat;
class QMMRSQuery;
class QMSequence;

// Posted by a database's didChange, with the database (const QMDatabase *) as object and no
// user info.
inline const QString QMDatabaseChangedNotification =
    QStringLiteral("QMDatabaseChangedNotification");

// A database the user can query: a native package or a database of a service. Identified
// by its UUID; enabled unless the user turned it off. Held in shared pointers by the
// registry, the windows, queries and entries.
class QMDatabase : public std::enable_shared_from_this<QMDatabase>
{
public:
    // No UUID gives a fresh one.
    explicit QMDatabase(const std::optional<QMUUID> &uuid = std::nullopt);
    virtual ~QMDatabase() = default;
    QMDatabase(const QMDatabase &) = delete;
    QMDatabase &operator=(const QMDatabase &) = delete;

    quint32 hash() const { return m_uuid.hash(); }
    bool isEqualToDatabase(const QMDatabase &other) const { return m_uuid == other.m_uuid; }
    // Case-insensitive order of the display names: the order of every database list.
    int compareName(const QMDatabase &other) const;

    QMUUID UUID() const { return m_uuid; }

    // Every change of a database's stored state runs between the two.
    virtual void willChange() {}
    virtual void didChange();

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    virtual bool isAvailable() const { return false; }
    virtual bool supportsOperation(int operation) const;
    virtual std::optional<QMDatabaseLink> linkForOperation(int operation) const;
    virtual QString displayName() const { return {}; }
    // The display name as a plain name: letters, digits and spaces only, trimmed, at most
    // 19 characters; null without a display name, "Untitled" for an empty one.
    QString simpleName() const;

    virtual QString version() const { return {}; }
    virtual QUrl homepageURL() const { return {}; }
    virtual const QMFileFormat *entryFormat() const { return nullptr; }
    virtual std::optional<QMMoleculeType> entryMoleculeType() const { return std::nullopt; }
    virtual QStringList fields() const { return {}; }

    virtual quint32 entries() const { return 0; }
    virtual qint64 flatfileSize() const { return 0; }
    virtual qint64 indexSize() const { return 0; }
    virtual qint64 totalSize() const { return 0; }

    virtual void startUpdateIfNeeded() {}
    virtual bool isUpdating() const { return false; }

    std::shared_ptr<QMDatabaseEntry> entryWithIdentifier(const QString &identifier);
    // Queries of this database; the caller starts them.
    std::unique_ptr<QMMRSQuery> metadataQueryWithString(const QString &queryString);
    std::unique_ptr<QMBLASTQuery> homologyQueryWithSequence(std::shared_ptr<QMSequence> sequence,
                                                            const QString &program);

private:
    const QMUUID m_uuid;
    bool m_enabled = true;
};
