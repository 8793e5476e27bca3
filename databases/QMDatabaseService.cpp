/*
 * Keeps one service's list of databases in step with what the client script reports. An update
 * launches the command runner, whose output is fed piece by piece to the markup reader; the reader
 * calls back once for each closed "database" element, and the collected records become the new
 * list only when the command ends with code 0. The service also observes its databases, so that a
 * change in one of them is passed on as a change of the service. A property list form carries the
 * whole state, databases included, between runs.
 */
#include "databases/QMDatabaseService.h"

#include "databases/QMDatabaseClient.h"
#include "databases/QMExternalDatabase.h"
#include "platform/Clock.h"
#include "tools/QMCommandRunner.h"

namespace {

const QString ServiceKey = QStringLiteral("Service");
const QString URIKey = QStringLiteral("URI");
const QString URIsKey = QStringLiteral("URIs");
const QString NameKey = QStringLiteral("Name");
const QString UpdatedKey = QStringLiteral("Updated");
const QString DatabasesKey = QStringLiteral("Databases");
const QString MainMethod = QStringLiteral("main");

} // namespace

QMDatabaseService::QMDatabaseService(const QString &identifier, const QVariantMap &urls,
                                     const QString &displayName, const Databases &databases,
                                     const QDateTime &lastUpdateDate)
    : m_identifier(identifier), m_urls(convertedURLs(urls)), m_displayName(displayName),
      m_databases(databases),
      m_lastUpdateDate(lastUpdateDate.isValid() ? lastUpdateDate
                                                : QMExternalDatabase::distantPast()),
      m_updateCommandRunner(QMCommandRunner::create())
{
    // The runner and the reader both report back to this object; the destructor undoes both links.
    m_updateCommandRunner->setDelegate(this);
    m_markupReader.setDelegate(this);
    // In Latin-1 one byte is one character, so a piece of output that ends anywhere cannot split a
    // character.
    m_markupReader.setCharacterEncoding(QStringConverter::Latin1);
    observeDatabases();
}

std::unique_ptr<QMDatabaseService> QMDatabaseService::withPlist(const QVariantMap &record)
{
    // The single URI goes in first under "main" and the URIs map is merged over it, so a "main"
    // entry in that map wins when a record has both. plistRepresentation writes the map form only.
    // Stored databases that cannot be rebuilt are left out, and a missing date ends up as
    // distantPast through the constructor.
    QVariantMap urls;
    if (record.contains(URIKey))
        urls.insert(MainMethod, record.value(URIKey));
    urls.insert(record.value(URIsKey).toMap());
    Databases databases;
    for (const QVariant &stored : record.value(DatabasesKey).toList())
        if (auto database = QMExternalDatabase::withPlist(stored.toMap()))
            databases.append(std::move(database));
    return std::make_unique<QMDatabaseService>(
        record.value(ServiceKey, QStringLiteral("unknown")).toString(), urls,
        record.value(NameKey, QStringLiteral("Untitled")).toString(), databases,
        record.value(UpdatedKey).toDateTime());
}

QMDatabaseService::~QMDatabaseService()
{
    // The callbacks are cut before the runner is stopped, so that the end of the command cannot
    // call into an object that is being destroyed.
    m_observations.clear();
    m_updateCommandRunner->setDelegate(nullptr);
    m_updateCommandRunner->stop();
    m_markupReader.setDelegate(nullptr);
}

QMDatabaseService::URLs QMDatabaseService::convertedURLs(const QVariantMap &urls)
{
    URLs converted;
    for (auto it = urls.begin(); it != urls.end(); ++it) {
        QUrl url;
        if (it.value().typeId() == QMetaType::QUrl)
            url = it.value().toUrl();
        else if (it.value().typeId() == QMetaType::QString)
            url = QUrl(it.value().toString());
        else
            continue;
        // Normalising removes dot segments from the path: "/a/../b" is kept as "/b".
        converted.insert(it.key(), url.adjusted(QUrl::NormalizePathSegments));
    }
    return converted;
}

// Negative, zero or positive, as for a sort; names that differ in case only, such as "embl" and
// "EMBL", compare as 0.
int QMDatabaseService::compareName(const QMDatabaseService &other) const
{
    return m_displayName.compare(other.m_displayName, Qt::CaseInsensitive);
}

QVariantMap QMDatabaseService::plistRepresentation() const
{
    QVariantMap urls;
    // URLs are written as encoded strings, a form that convertedURLs accepts when the record is
    // read again.
    for (auto it = m_urls.begin(); it != m_urls.end(); ++it)
        urls.insert(it.key(), it.value().toString(QUrl::FullyEncoded));
    QVariantList databases;
    for (const auto &database : m_databases)
        databases.append(database->plistRepresentation());
    return {{ServiceKey, m_identifier},
            {URIsKey, urls},
            {NameKey, m_displayName},
            {UpdatedKey, m_lastUpdateDate},
            {DatabasesKey, databases}};
}

void QMDatabaseService::didChange()
{
    // The object is this service's address, so observers can register for one service rather than
    // for all.
    platform::NotificationCenter::defaultCenter().post(QMDatabaseServiceChangedNotification,
                                                       static_cast<const void *>(this));
}

void QMDatabaseService::setIdentifier(const QString &identifier)
{
    if (identifier == m_identifier)
        return;
    willChange();
    m_identifier = identifier;
    didChange();
}

void QMDatabaseService::setDisplayName(const QString &displayName)
{
    if (displayName == m_displayName)
        return;
    willChange();
    m_displayName = displayName;
    didChange();
}

void QMDatabaseService::setURLs(const QVariantMap &urls)
{
    // Unlike the other setters this one does not compare first: setting equal URLs still drops the
    // list. The observations go before the databases because they are keyed by the addresses of
    // those databases. The date is put back so that startUpdateIfNeeded counts the empty list as
    // stale.
    willChange();
    m_urls = convertedURLs(urls);
    m_observations.clear();
    m_databases.clear();
    m_lastUpdateDate = QMExternalDatabase::distantPast();
    startUpdate();
    didChange();
}

QUrl QMDatabaseService::URLForMethod(const QString &method) const
{
    // With neither the method nor "main" in the map the result is an empty URL.
    return m_urls.value(method, m_urls.value(MainMethod));
}

std::shared_ptr<QMExternalDatabase>
QMDatabaseService::databaseWithIdentifier(const QString &identifier) const
{
    for (const auto &database : m_databases)
        if (database->identifier() == identifier)
            return database;
    return nullptr;
}

QMDatabaseService::Databases QMDatabaseService::enabledDatabases() const
{
    Databases enabled;
    for (const auto &database : m_databases)
        if (database->isEnabled())
            enabled.append(database);
    return enabled;
}

QMDatabaseLink QMDatabaseService::updateLink() const
{
    return QMDatabaseLink(m_identifier, QMDatabaseListMethod, URLForMethod(QMDatabaseListMethod),
                          QString(), QString());
}

QMDatabaseLink QMDatabaseService::databaseLinkForIdentifier(const QString &identifier,
                                                            const QString &method) const
{
    return QMDatabaseLink(m_identifier, method, URLForMethod(method), identifier, identifier);
}

void QMDatabaseService::startUpdateIfNeeded()
{
    // Both terms are in seconds: the clock's value as it is, the stored date from milliseconds. An
    // age of exactly 300 is still fresh, 301 starts an update, and a stored date in the future
    // gives a negative age and starts nothing.
    const double age =
        platform::Clock::current().now() - m_lastUpdateDate.toMSecsSinceEpoch() / 1000.0;
    if (age > FreshSeconds)
        startUpdate();
}

void QMDatabaseService::startUpdate()
{
    // One run at a time: the records and the reader's state are shared by all runs, so a second
    // launch would mix two answers.
    if (isUpdating())
        return;
    // An earlier run may have stopped in the middle of an element, so its records and the reader's
    // position are cleared before new output arrives.
    m_updateInformation.clear();
    m_markupReader.reset();
    QMDatabaseClient::configure(*m_updateCommandRunner, {updateLink().actionString()});
    m_updateCommandRunner->setStdinWriteMode(QMCommandRunnerStdinNull);
    m_updateCommandRunner->setStdoutReadMode(QMCommandRunnerReadDelegateAndCollect);
    m_updateCommandRunner->launch();
}

void QMDatabaseService::stopUpdate()
{
    m_updateCommandRunner->stop();
}

bool QMDatabaseService::isUpdating() const
{
    return m_updateCommandRunner->isActive();
}

// The new list follows the order of the records, and a database without a record drops out. A
// known identifier keeps the same object, so that others who hold it go on seeing its changes.
// Records without an "id" are skipped.
void QMDatabaseService::updateWithInformation(const QList<QVariantMap> &records)
{
    Databases list;
    for (const QVariantMap &record : records) {
        const QString identifier = record.value(QStringLiteral("id")).toString();
        if (identifier.isEmpty())
            continue;
        auto database = databaseWithIdentifier(identifier);
        if (!database) {
            // A new database gets four links, one per method, each with the service's URL for that
            // method.
            QMExternalDatabase::Links links;
            for (const char *method : {"info", "query", "blast", "fetch"})
                links.append(databaseLinkForIdentifier(identifier, QString::fromLatin1(method)));
            database = std::make_shared<QMExternalDatabase>(links, identifier);
        }
        database->addInfoFromDictionary(record);
        list.append(database);
    }
    m_observations.clear();
    m_databases = list;
    observeDatabases();
    // The clock gives seconds and the date takes milliseconds. The stamp is set here alone, after
    // a list has been taken over, which makes it the time of the last success.
    m_lastUpdateDate =
        QDateTime::fromMSecsSinceEpoch(qint64(platform::Clock::current().now() * 1000), Qt::UTC);
    didChange();
}

void QMDatabaseService::observeDatabases()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    for (const auto &database : m_databases) {
        // The base class address serves as both the observed object and the map key; it need not
        // equal the address of the derived object, so the cast must stay the same in both uses.
        const auto *object = static_cast<const QMDatabase *>(database.get());
        m_observations[object] =
            center.addObserver(this, QMDatabaseChangedNotification, object,
                               [this](const platform::Notification &) { didChange(); });
    }
}

void QMDatabaseService::markupReaderLeavingContext(QMSpartanMarkupReader *reader,
                                                   const QString &name)
{
    if (name != QLatin1String("database"))
        return;
    QVariantMap record;
    // The properties are read now because the context is still the current one while it is being
    // left.
    const QMSpartanMarkupProperties properties = reader->currentContextProperties();
    for (auto it = properties.begin(); it != properties.end(); ++it)
        record.insert(it.key(), it.value());
    m_updateInformation.append(record);
}

void QMDatabaseService::commandRunnerGotOutputData(QMCommandRunner *runner, const QByteArray &data)
{
    if (runner == m_updateCommandRunner.get())
        m_markupReader.readData(data);
}

void QMDatabaseService::commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code)
{
    if (runner != m_updateCommandRunner.get())
        return;
    // After a failure the old list and the old date both stay, so the next startUpdateIfNeeded
    // tries again. The partial records are dropped in either case.
    if (code == 0)
        updateWithInformation(m_updateInformation);
    m_updateInformation.clear();
}
