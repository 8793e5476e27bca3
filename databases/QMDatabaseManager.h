#pragma once

#include "databases/QMNativeDatabase.h"

#include "platform/NotificationCenter.h"

#include <QList>
#include <QUrl>
#include <QVariantList>

#include <map>
#include <memory>

class QMDatabaseService;

// Posted by the manager, with the manager as object and no user info, after it read its
// list and after every change outside a change group.
inline const QString QMDatabaseManagerDatabasesChangedNotification =
    QStringLiteral("QMDatabaseManagerDatabasesChangedNotification");
// Keys of "databases.plist" (and of the "DefaultDatabases" resource).
inline const QString QMDatabaseManagerNativeKey = QStringLiteral("Native");
inline const QString QMDatabaseManagerExternalKey = QStringLiteral("External");

// The registry of the user's databases, kept in "databases.plist" in the support folder:
// the native packages, sorted by display name, and the database services with their
// databases.
// Every change rewrites the file (atomically) and posts the manager's notification, once
// per change group. Main thread only.
class QMDatabaseManager
{
public:
    using NativeDatabases = QList<std::shared_ptr<QMNativeDatabase>>;
    using DatabaseServices = QList<std::shared_ptr<QMDatabaseService>>;

    // Made on first use over the support folder's "databases.plist"; none without a
    // support folder (asked again on every call).
    static QMDatabaseManager *sharedInstance();

    // Reads the list at once.
    explicit QMDatabaseManager(const QUrl &plistURL);
    ~QMDatabaseManager();
    QMDatabaseManager(const QMDatabaseManager &) = delete;
    QMDatabaseManager &operator=(const QMDatabaseManager &) = delete;

    QUrl plistURL() const { return m_plistURL; }
    bool readSuccessfully() const { return m_readSuccessfully; }

    void willRead() {}
    void didRead();
    void willChange() {}
    void didChange();
    // One write and one notification at the end, whatever happened inside. No nesting.
    void startChangeGroup();
    void endChangeGroup();

    // The package's native databases reread it; when none lies there, a new one joins.
    void noteNativeDatabaseSavedAtURL(const QUrl &packageURL);

    // The native databases, then the databases of the services.
    QList<std::shared_ptr<QMDatabase>> databaseEnumerator() const;
    std::shared_ptr<QMDatabase> databaseWithUUID(const QMUUID &uuid) const;

    const NativeDatabases &nativeDatabases() const { return m_nativeDatabases; }
    qsizetype countOfNativeDatabases() const { return m_nativeDatabases.size(); }
    std::shared_ptr<QMNativeDatabase> objectInNativeDatabasesAtIndex(qsizetype index) const
    {
        return m_nativeDatabases.at(index);
    }
    void addNativeDatabase(const std::shared_ptr<QMNativeDatabase> &database);
    void removeNativeDatabase(const std::shared_ptr<QMNativeDatabase> &database);

    // In file order until one is added or changes.
    const DatabaseServices &databaseServices() const { return m_databaseServices; }
    qsizetype countOfDatabaseServices() const { return m_databaseServices.size(); }
    std::shared_ptr<QMDatabaseService> objectInDatabaseServicesAtIndex(qsizetype index) const
    {
        return m_databaseServices.at(index);
    }
    void addDatabaseService(const std::shared_ptr<QMDatabaseService> &service);
    void removeDatabaseService(const std::shared_ptr<QMDatabaseService> &service);
    // Every service refreshes its database list when it is stale.
    void startUpdatingDatabaseInfoIfNeeded();

    void databaseChanged();
    void databaseServiceChanged();
    // False when no list could be read; the lists then stay as they were.
    bool readFromDisk();
    bool writeToDisk() const;

private:
    void observe(const std::shared_ptr<QMNativeDatabase> &database);
    void observe(const std::shared_ptr<QMDatabaseService> &service);
    void sortNativeDatabases();
    void sortDatabaseServices();

    const QUrl m_plistURL;
    bool m_readSuccessfully = false;
    NativeDatabases m_nativeDatabases;
    DatabaseServices m_databaseServices;
    bool m_ignoreChanges = false;
    std::map<const void *, platform::ObserverToken> m_observations;
};
