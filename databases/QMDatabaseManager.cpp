/*
 * Loads the registry from a property list, writes it back after changes and tells observers about
 * both. Each database or service that joins is observed, so a change it posts comes back through
 * databaseChanged or databaseServiceChanged, which sort again and end in didChange. Mutators run
 * willChange, alter the lists, then call didChange, the one place that saves and posts. A change
 * group holds didChange back through a flag until the group ends.
 */
#include "databases/QMDatabaseManager.h"

#include "app/QMAppController.h"
#include "databases/QMDatabaseService.h"
#include "databases/QMExternalDatabase.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Gives the property list only when it is a dictionary with at least one of the two keys. One key
// is enough: with only the native key present, the other reads as an empty list. Anything else
// counts as no list, which lets readFromDisk try its next source.
std::optional<QVariantMap> readList(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<QVariant> plist = platform::PropertyList::readFile(path);
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap list = plist->toMap();
    if (!list.contains(QMDatabaseManagerNativeKey) && !list.contains(QMDatabaseManagerExternalKey))
        return std::nullopt;
    return list;
}

} // namespace

QMDatabaseManager *QMDatabaseManager::sharedInstance()
{
    static std::unique_ptr<QMDatabaseManager> shared;
    if (!shared) {
        const QString support = QMAppController::supportDirectory();
        if (support.isEmpty())
            return nullptr;
        shared = std::make_unique<QMDatabaseManager>(
            QUrl::fromLocalFile(support + QStringLiteral("/databases.plist")));
    }
    return shared.get();
}

QMDatabaseManager::QMDatabaseManager(const QUrl &plistURL) : m_plistURL(plistURL)
{
    readFromDisk();
}

QMDatabaseManager::~QMDatabaseManager() = default;

// Posts without writing, since the lists have just come from disk.
void QMDatabaseManager::didRead()
{
    platform::NotificationCenter::defaultCenter().post(
        QMDatabaseManagerDatabasesChangedNotification, this);
}

void QMDatabaseManager::didChange()
{
    if (m_ignoreChanges)
        return;
    // Saved before posting, so observers that look at the file find the new state.
    writeToDisk();
    platform::NotificationCenter::defaultCenter().post(
        QMDatabaseManagerDatabasesChangedNotification, this);
}

void QMDatabaseManager::startChangeGroup()
{
    willChange();
    m_ignoreChanges = true;
}

void QMDatabaseManager::endChangeGroup()
{
    // Cleared first, because didChange returns early while the flag is set and the group's single
    // write and post would be lost.
    m_ignoreChanges = false;
    didChange();
}

void QMDatabaseManager::noteNativeDatabaseSavedAtURL(const QUrl &packageURL)
{
    const QString path = QDir::cleanPath(packageURL.toLocalFile());
    bool found = false;
    // Loops over a copy of the list: a change posted during update() leads to databaseChanged,
    // which sorts the member list and would disturb a loop over it.
    for (const auto &database : NativeDatabases(m_nativeDatabases)) {
        if (database->packagePath() == path) {
            database->update();
            found = true;
        }
    }
    if (found)
        return;
    if (const std::optional<platform::FileAlias> alias = platform::FileAlias::withURL(packageURL))
        addNativeDatabase(QMNativeDatabase::databaseWithPackage(*alias));
}

QList<std::shared_ptr<QMDatabase>> QMDatabaseManager::databaseEnumerator() const
{
    QList<std::shared_ptr<QMDatabase>> all(m_nativeDatabases.cbegin(), m_nativeDatabases.cend());
    for (const auto &service : m_databaseServices)
        for (const auto &database : service->databases())
            all.append(database);
    return all;
}

std::shared_ptr<QMDatabase> QMDatabaseManager::databaseWithUUID(const QMUUID &uuid) const
{
    // The first match wins, so with equal UUIDs a native database comes before one of a service.
    for (const auto &database : databaseEnumerator())
        if (database->UUID() == uuid)
            return database;
    return nullptr;
}

void QMDatabaseManager::addNativeDatabase(const std::shared_ptr<QMNativeDatabase> &database)
{
    willChange();
    // Compares pointers, so two objects for the same package count as different. A null or already
    // listed database leaves the list alone, yet didChange still runs.
    if (database && !m_nativeDatabases.contains(database)) {
        observe(database);
        m_nativeDatabases.append(database);
        sortNativeDatabases();
    }
    didChange();
}

void QMDatabaseManager::removeNativeDatabase(const std::shared_ptr<QMNativeDatabase> &database)
{
    willChange();
    // The observation is keyed by the object's address and goes together with the list entry, so a
    // removed database no longer triggers a sort and a save here.
    m_observations.erase(database.get());
    m_nativeDatabases.removeAll(database);
    didChange();
}

void QMDatabaseManager::addDatabaseService(const std::shared_ptr<QMDatabaseService> &service)
{
    willChange();
    if (service && !m_databaseServices.contains(service)) {
        observe(service);
        m_databaseServices.append(service);
        sortDatabaseServices();
    }
    didChange();
}

void QMDatabaseManager::removeDatabaseService(const std::shared_ptr<QMDatabaseService> &service)
{
    willChange();
    m_observations.erase(service.get());
    m_databaseServices.removeAll(service);
    didChange();
}

void QMDatabaseManager::startUpdatingDatabaseInfoIfNeeded()
{
    // A copy again, because a service that posts a change while it starts its update makes
    // databaseServiceChanged sort the member list.
    for (const auto &service : DatabaseServices(m_databaseServices))
        service->startUpdateIfNeeded();
}

void QMDatabaseManager::databaseServiceChanged()
{
    willChange();
    sortNativeDatabases();
    sortDatabaseServices();
    didChange();
}

void QMDatabaseManager::databaseChanged()
{
    willChange();
    sortNativeDatabases();
    didChange();
}

void QMDatabaseManager::observe(const std::shared_ptr<QMNativeDatabase> &database)
{
    // The map key is the plain object address, the same one that removal erases. The
    // notification's object is instead the address as a QMDatabase, the base class, because
    // observers must register with the pointer that the poster uses.
    m_observations[database.get()] = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMDatabaseChangedNotification, static_cast<const QMDatabase *>(database.get()),
        [this](const platform::Notification &) { databaseChanged(); });
}

void QMDatabaseManager::observe(const std::shared_ptr<QMDatabaseService> &service)
{
    m_observations[service.get()] = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMDatabaseServiceChangedNotification, static_cast<const void *>(service.get()),
        [this](const platform::Notification &) { databaseServiceChanged(); });
}

void QMDatabaseManager::sortDatabaseServices()
{
    // Stable, so services whose names compare equal keep their relative order from one sort to the
    // next.
    std::stable_sort(m_databaseServices.begin(), m_databaseServices.end(),
                     [](const auto &a, const auto &b) { return a->compareName(*b) < 0; });
}

void QMDatabaseManager::sortNativeDatabases()
{
    std::stable_sort(m_nativeDatabases.begin(), m_nativeDatabases.end(),
                     [](const auto &a, const auto &b) { return a->compareName(*b) < 0; });
}

bool QMDatabaseManager::readFromDisk()
{
    std::optional<QVariantMap> list = readList(m_plistURL.toLocalFile());
    // The bundled defaults step in when the user's list is missing or unusable. They are only
    // read: writeToDisk goes to m_plistURL, so the first change stores them as the user's own
    // list.
    if (!list)
        list = readList(QMAppController::pathForResource(QStringLiteral("DefaultDatabases"),
                                                         QStringLiteral("plist")));
    if (!list)
        return false;
    willRead();
    // Drops the observations of databases and services together, before both loops register the
    // new objects.
    m_observations.clear();
    m_nativeDatabases.clear();
    for (const QVariant &record : list->value(QMDatabaseManagerNativeKey).toList()) {
        const auto database = QMNativeDatabase::withPlist(record.toMap());
        // Records that yield no database or have no package path are left out, before they are
        // observed or listed.
        if (!database || database->packagePath().isNull())
            continue;
        observe(database);
        m_nativeDatabases.append(database);
    }
    sortNativeDatabases();
    m_databaseServices.clear();
    for (const QVariant &record : list->value(QMDatabaseManagerExternalKey).toList()) {
        std::shared_ptr<QMDatabaseService> service = QMDatabaseService::withPlist(record.toMap());
        observe(service);
        m_databaseServices.append(service);
    }
    didRead();
    m_readSuccessfully = true;
    return true;
}

bool QMDatabaseManager::writeToDisk() const
{
    if (!m_plistURL.isLocalFile())
        return false;
    const QString path = m_plistURL.toLocalFile();
    // Creates just the last folder of the path; its parent must exist already.
    QDir().mkdir(QFileInfo(path).absolutePath());
    QVariantList native;
    for (const auto &database : m_nativeDatabases)
        native.append(database->plistRepresentation());
    QVariantList external;
    for (const auto &service : m_databaseServices)
        external.append(service->plistRepresentation());
    const QVariantMap list{{QMDatabaseManagerNativeKey, native},
                           {QMDatabaseManagerExternalKey, external}};
    return platform::PropertyList::writeXMLFile(list, path);
}
