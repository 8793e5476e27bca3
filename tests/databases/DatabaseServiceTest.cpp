// Database services and their databases, and text queries and BLAST searches run for real
// against native packages and against a loopback service of the HTTP interface that
// serves the same packages.
#include "DatabaseClientFixture.h"
#include "LoopbackService.h"
#include "databases/QMBLASTHit.h"
#include "databases/QMBLASTHitSegment.h"
#include "databases/QMBLASTQuery.h"
#include "databases/QMDatabaseService.h"
#include "databases/QMExternalDatabase.h"
#include "databases/QMMRSHit.h"
#include "databases/QMMRSQuery.h"
#include "databases/QMQueryDelegate.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A clock that moves only when a test changes its seconds. It installs itself for the whole
// process while it lives, so only one may exist at a time. Tests declare it before the services,
// so that it is in place before their first update and is removed after they are gone.
class ManualClock : public platform::Clock
{
public:
    ManualClock() { platform::Clock::setCurrent(this); }
    ~ManualClock() override { platform::Clock::setCurrent(nullptr); }
    double now() const override { return seconds; }
    // Seconds since the epoch, as the tests compare it with toSecsSinceEpoch. The start is
    // arbitrary; only differences matter to the tests.
    double seconds = 2000000000;
};

// Records how a query ended. Until the callback arrives, finished is false and the other two
// fields say nothing.
struct Finish : QMQueryDelegate
{
    void queryFinished(QMQuery *, bool ok, const std::optional<platform::Error> &e) override
    {
        finished = true;
        successfully = ok;
        error = e;
    }
    bool finished = false;
    bool successfully = false;
    std::optional<platform::Error> error;
};

// Runs a query to its end.
Finish runToEnd(QMQuery &query)
{
    // Lives only as long as this call, while the query lives on in the caller; the delegate is
    // therefore taken away again before the return.
    Finish finish;
    // Set before the start, so that a query that fails at once still reports to it.
    query.setDelegate(&finish);
    query.start();
    // An EXPECT, because GoogleTest's ASSERT macros cannot be used in a function that returns a
    // value. If the wait runs out, the result has finished and successfully both false, and the
    // caller's own assertion fails.
    EXPECT_TRUE(waitFor([&] { return finish.finished; })) << "the query did not end";
    query.setDelegate(nullptr);
    return finish;
}

// The parts of a text hit that must agree between a package and a service. The defaulted
// comparison lets whole lists be compared, order included.
struct HitText
{
    QString identifier;
    QString description;
    qint32 score;
    friend bool operator==(const HitText &, const HitText &) = default;
};

// Only for text queries: each hit is used as a QMMRSHit without checking the cast, so BLAST
// results must not be passed in.
QList<HitText> mrsHits(const QMQuery &query)
{
    QList<HitText> found;
    for (const auto &entry : query.hits()) {
        const auto hit = std::dynamic_pointer_cast<QMMRSHit>(entry);
        found.append({hit->identifier(), hit->description(), hit->queryRelevance()});
    }
    return found;
}

// Walks the bases from the end and swaps each for the letter at the same position in "TGCA": A is
// 0 in "ACGT" and gives T, C is 1 and gives G. "AACG" becomes "CGTT". Lower case is accepted and
// comes out in upper case. Any other letter would give the index -1, which at() does not allow, so
// the input must be plain A, C, G and T.
QString reverseComplement(const QByteArray &bases)
{
    QString out;
    for (auto it = bases.rbegin(); it != bases.rend(); ++it)
        out += QChar(QByteArray("TGCA").at(
            QByteArray("ACGT").indexOf(char(QChar(*it).toUpper().toLatin1()))));
    return out;
}

// Whether a client script for the location still runs (zombies do not count).
bool clientRunning(const QString &location)
{
    // Looks through the process table under /proc, so it works on Linux only.
    for (const QFileInfo &process : QDir("/proc").entryInfoList(QDir::Dirs)) {
        QFile commandLine(process.filePath() + "/cmdline");
        QFile stat(process.filePath() + "/stat");
        // Directories that are not processes have no such files, and a process may end between the
        // listing and the opening; both are passed over.
        if (!commandLine.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray words = commandLine.readAll();
        // The arguments in cmdline are separated by null bytes, which does not matter to a search
        // for parts. The location, with the port of the service, tells this client from those of
        // other tests. In stat the state follows the command name in parentheses, as in "812
        // (ruby) Z 1", so ") Z " marks a zombie.
        if (words.contains("db.rb") && words.contains(location.toUtf8()) &&
            !stat.readAll().contains(") Z "))
            return true;
    }
    return false;
}

// Adds the standard pair of served databases to the client fixture. Most tests start a loopback
// service with them and compare it with the packages it serves.
class DatabaseServiceTest : public DatabaseClientTest
{
protected:
    // EMBL declares every capability the tests use. Swiss-Prot deliberately has no capability
    // flags, so it shows that an operation that is not declared counts as unsupported. It also
    // names its format through "script" and not "format".
    QJsonArray servedDatabases() const
    {
        return {served("embl", emblPackage,
                       {{"name", "EMBL"},
                        {"format", "embl"},
                        {"moltype", "DNA"},
                        {"metadata", "true"},
                        {"homology", "true"},
                        {"fetch", "true"}}),
                served("swiss", swissPackage,
                       {{"name", "Swiss-Prot"}, {"script", "sprot"}, {"moltype", "protein"}})};
    }
};

} // namespace

TEST(ExternalDatabaseTest, InformationAnswersTheDatabaseQuestions)
{
    struct UrlCase
    {
        const char *value;
        const char *url;
    } urls[] = {{"www.ebi.ac.uk/embl", "http://www.ebi.ac.uk/embl"},
                {"https://example.org/db", "https://example.org/db"},
                {"", ""},
                {"file:///etc/passwd", ""},
                {"javascript://x.org/%0Aalert(1)", ""},
                {"ftp://example.org/", ""}};
    for (const UrlCase &c : urls) {
        QMExternalDatabase database({}, "db");
        database.setInfoDictionary({{"url", c.value}});
        EXPECT_EQ(database.homepageURL().toString(), c.url) << c.value;
    }
    QMExternalDatabase database({}, "db");
    // Without a name in the information, the identifier is shown.
    EXPECT_EQ(database.displayName(), "db");
    // Only the word "true" switches a capability on, in either capitalisation tried here; other
    // usual ways of saying yes do not.
    for (const auto &[value, yes] :
         {std::pair{"true", true}, {"True", true}, {"yes", false}, {"1", false}}) {
        database.setInfoDictionary({{"fetch", value}});
        EXPECT_EQ(database.supportsOperation(QMDatabaseOperationFetch), yes) << value;
    }
    // An unknown format falls back to the script, here "genbank", which stands for the format
    // "gb". The number of entries is read from the leading digits, so "42x" counts as 42.
    database.setInfoDictionary({{"format", "nonesuch"},
                                {"script", "genbank"},
                                {"entries", "42x"},
                                {"raw_size", qint64(5000000000)}});
    ASSERT_TRUE(database.entryFormat());
    EXPECT_EQ(database.entryFormat()->identifier(), "gb");
    EXPECT_EQ(database.entries(), 42u);
    // The size is expected in 32 bits: 5000000000 - 4294967296 = 705032704.
    EXPECT_EQ(database.flatfileSize(), qint64(qint32(5000000000)));
}

TEST(ExternalDatabaseTest, StoredRecordsComeBack)
{
    // Has both the single "URI" and the map "URIs"; the main address in the map wins. It has no
    // name, so the service is shown as "Untitled", and its second database has no identifier and
    // is dropped.
    const QVariantMap record{
        {"Service", "mrs"},
        {"URI", "http://a.example/mrs"},
        {"URIs", QVariantMap{{"main", "http://b.example/mrs"}, {"blast", "http://c.example/b"}}},
        {"Databases", QVariantList{QVariantMap{{"Identifier", "embl"},
                                               {"Enabled", true},
                                               {"Info", QVariantMap{{"name", "EMBL"}}}},
                                   QVariantMap{{"Info", QVariantMap{}}}}}};
    const auto service = QMDatabaseService::withPlist(record);
    EXPECT_EQ(service->displayName(), "Untitled");
    EXPECT_EQ(service->URLForMethod("list").toString(), "http://b.example/mrs");
    EXPECT_EQ(service->URLForMethod("blast").toString(), "http://c.example/b");
    ASSERT_EQ(service->databases().size(), 1);
    // The record held no UUID, so one was made on the first reading. Writing and reading again
    // must keep it, or stored references to the database would be lost.
    const auto again = QMDatabaseService::withPlist(service->plistRepresentation());
    ASSERT_EQ(again->databases().size(), 1);
    EXPECT_EQ(again->databases().first()->UUID(), service->databases().first()->UUID());
    EXPECT_TRUE(again->databases().first()->isEnabled());
    EXPECT_EQ(again->databases().first()->displayName(), "EMBL");
    // The action string joins the kind of service, the method and the address as
    // kind.method@address. It is the form in which the client script is told what to do and where.
    EXPECT_EQ(service->updateLink().actionString(), "mrs.list@http://b.example/mrs");
}

TEST(DatabaseServiceUnitTest, ListRecordsBecomeDatabasesWithLinksOfTheServiceURLs)
{
    // Only BLAST has an address of its own; the other operations must fall back to the main one.
    QMDatabaseService service(
        "mrs", {{"main", "http://a.example/mrs"}, {"blast", "http://b.example/bl"}}, "Example");
    // The second record has no id and makes no database.
    service.updateWithInformation({{{"id", "embl"}, {"name", "EMBL"}}, {{"name", "no id"}}});
    ASSERT_EQ(service.databases().size(), 1);
    const auto embl = service.databases().first();
    for (const auto &[operation, action] :
         {std::pair{QMDatabaseOperationInfo, "mrs.info@http://a.example/mrs"},
          {QMDatabaseOperationQuery, "mrs.query@http://a.example/mrs"},
          {QMDatabaseOperationFetch, "mrs.fetch@http://a.example/mrs"},
          {QMDatabaseOperationBLAST, "mrs.blast@http://b.example/bl"}}) {
        const auto link = embl->linkForOperation(operation);
        ASSERT_TRUE(link);
        EXPECT_EQ(link->actionString(), action);
        EXPECT_EQ(link->identifier(), "embl");
    }
    // A choice of the user, which must survive the next list from the service.
    embl->setEnabled(false);
    // A known id updates the existing object and merges into its information: the version is
    // added, while the name stays although this record has none. The one enabled database is then
    // "sw", since new databases start enabled and EMBL stays off.
    service.updateWithInformation({{{"id", "embl"}, {"version", "2"}}, {{"id", "sw"}}});
    ASSERT_EQ(service.databases().size(), 2);
    EXPECT_EQ(service.databases().first(), embl);
    EXPECT_FALSE(embl->isEnabled());
    EXPECT_EQ(embl->version(), "2");
    EXPECT_EQ(embl->displayName(), "EMBL");
    EXPECT_EQ(service.enabledDatabases().size(), 1);
    // A database missing from the list is removed, even one that the user had set up.
    service.updateWithInformation({{{"id", "sw"}}});
    EXPECT_EQ(service.databases().size(), 1);
    EXPECT_FALSE(service.databaseWithIdentifier("embl"));
}

TEST_F(DatabaseServiceTest, ServiceRefreshesItsListAndDatabasesTheirInformation)
{
    ManualClock clock;
    LoopbackService loopback(*packages, servedDatabases());
    // A port of 0 would mean that the loopback service did not start, and the failures after that
    // would be misleading.
    ASSERT_GT(loopback.port(), 0);
    QMDatabaseService service("mrs", {{"main", loopback.url()}}, "Loopback");
    int changes = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMDatabaseServiceChangedNotification, static_cast<const void *>(&service),
        [&](const platform::Notification &) { ++changes; });

    // The service has never been updated, so it counts as stale and the request starts at once.
    service.startUpdateIfNeeded();
    ASSERT_TRUE(waitFor([&] { return !service.isUpdating(); }));
    ASSERT_EQ(service.databases().size(), 2);
    const auto embl = service.databaseWithIdentifier("embl");
    ASSERT_TRUE(embl);
    EXPECT_EQ(embl->displayName(), "EMBL");
    EXPECT_EQ(embl->entryFormat()->identifier(), "embl");
    EXPECT_TRUE(embl->entryMoleculeType()->isNucleicAcid());
    EXPECT_TRUE(embl->supportsOperation(QMDatabaseOperationBLAST));
    EXPECT_FALSE(
        service.databaseWithIdentifier("swiss")->supportsOperation(QMDatabaseOperationQuery));
    EXPECT_EQ(service.lastUpdate().toSecsSinceEpoch(), qint64(clock.seconds));
    // At least one notification is needed; the exact number is left open, since an update may
    // announce more than one step.
    EXPECT_GE(changes, 1);

    // Fresh for 300 seconds, stale after.
    embl->setEnabled(false);
    // The limit itself is still fresh: at 300 seconds nothing starts, and one second later, at
    // 301, the update does.
    clock.seconds += 300;
    service.startUpdateIfNeeded();
    EXPECT_FALSE(service.isUpdating());
    clock.seconds += 1;
    service.startUpdateIfNeeded();
    EXPECT_TRUE(service.isUpdating());
    ASSERT_TRUE(waitFor([&] { return !service.isUpdating(); }));
    EXPECT_EQ(service.databaseWithIdentifier("embl"), embl) << "a known databank keeps its object";
    EXPECT_FALSE(embl->isEnabled());

    // The information refresh replaces the whole dictionary.
    EXPECT_TRUE(embl->infoDictionary().contains("id"));
    // The database keeps its own time of update. It starts a request here although the service
    // refreshed its list a moment ago.
    embl->startUpdateIfNeeded();
    ASSERT_TRUE(embl->isUpdating());
    ASSERT_TRUE(waitFor([&] { return !embl->isUpdating(); }));
    EXPECT_EQ(embl->lastUpdate().toSecsSinceEpoch(), qint64(clock.seconds));
    EXPECT_EQ(embl->infoDictionary().value("name"), "EMBL");
    // The "id" came with the list record. It disappears because the information reply has no such
    // key and nothing is merged, unlike with the list.
    EXPECT_FALSE(embl->infoDictionary().contains("id"));
    // At 299 seconds the information is still fresh, so no request starts.
    clock.seconds += 299;
    embl->startUpdateIfNeeded();
    EXPECT_FALSE(embl->isUpdating());
}

TEST_F(DatabaseServiceTest, RegistryKeepsServicesAndForgetsDatabanksTheServiceDropped)
{
    const QUrl listURL = QUrl::fromLocalFile(packages->path("services/databases.plist"));
    // Reads the file itself and not the manager's state, so it shows what has been stored at that
    // moment. The file must exist already, as the result of the reading is used unchecked.
    const auto storedIdentifiers = [&] {
        QStringList found;
        const QVariantMap list = platform::PropertyList::readFile(listURL.toLocalFile())->toMap();
        for (const QVariant &service : list.value(QMDatabaseManagerExternalKey).toList())
            for (const QVariant &database : service.toMap().value("Databases").toList())
                found << database.toMap().value("Identifier").toString();
        return found;
    };
    // Kept beyond the block so that its UUID can be compared with the one read back after the
    // first manager is gone.
    std::shared_ptr<QMExternalDatabase> embl;
    {
        // The block ends both the manager and the loopback service, so whatever the second manager
        // knows can only come from the file.
        LoopbackService loopback(*packages, servedDatabases());
        QMDatabaseManager manager(listURL);
        manager.addDatabaseService(std::make_shared<QMDatabaseService>(
            "mrs", QVariantMap{{"main", loopback.url()}}, "Loopback"));
        manager.startUpdatingDatabaseInfoIfNeeded();
        const auto service = manager.objectInDatabaseServicesAtIndex(0);
        ASSERT_TRUE(waitFor([&] { return !service->isUpdating(); }));
        // Nobody asked for a save: the arrival of the list alone must have stored it.
        EXPECT_EQ(storedIdentifiers(), QStringList({"embl", "swiss"}));
        embl = service->databaseWithIdentifier("embl");
        // The lookup also finds databases inside services, not only native ones.
        EXPECT_EQ(manager.databaseWithUUID(embl->UUID()), embl);
    }
    QMDatabaseManager manager(listURL);
    ASSERT_EQ(manager.countOfDatabaseServices(), 1);
    const auto service = manager.objectInDatabaseServicesAtIndex(0);
    // Checked without any wait, because both databases come from the file and not from a request.
    ASSERT_EQ(service->databases().size(), 2);
    EXPECT_EQ(service->databaseWithIdentifier("embl")->UUID(), embl->UUID());

    LoopbackService fewer(*packages, {servedDatabases().at(0)});
    // A change of address starts the update by itself, so there is only the end to wait for.
    service->setURLs({{"main", fewer.url()}});
    ASSERT_TRUE(waitFor([&] { return !service->isUpdating(); }));
    EXPECT_EQ(service->databases().size(), 1);
    // The dropped databank must leave the file as well, or it would be back at the next start.
    EXPECT_EQ(storedIdentifiers(), QStringList({"embl"}));
}

TEST_F(DatabaseServiceTest, QueriesGiveTheSameHitsFromThePackageAndFromTheService)
{
    LoopbackService loopback(*packages, servedDatabases());
    // Both are held as the base type, so that the same loop runs the same steps on either and any
    // difference lies in the database alone.
    const std::shared_ptr<QMDatabase> native = database(emblPackage);
    const std::shared_ptr<QMDatabase> remote = externalDatabase(loopback.url(), "embl");
    QList<QList<HitText>> results;
    for (const auto &db : {native, remote}) {
        const auto query = db->metadataQueryWithString("de:rhodopsin");
        const Finish finish = runToEnd(*query);
        // The error is read only when the assertion fails; after a success there need not be one.
        ASSERT_TRUE(finish.successfully) << finish.error->description.toStdString();
        EXPECT_TRUE(query->hasHitCount());
        EXPECT_EQ(query->totalHitCount(), quint32(query->hits().size()));
        results << mrsHits(*query);
        ASSERT_FALSE(results.last().isEmpty());
        // Looked up by identifier, since its place among the hits is not what is being tested.
        const auto rhodopsin =
            std::find_if(results.last().begin(), results.last().end(),
                         [](const HitText &hit) { return hit.identifier == "Z46957"; });
        ASSERT_NE(rhodopsin, results.last().end());
        EXPECT_TRUE(rhodopsin->description.contains("rhodopsin", Qt::CaseInsensitive));
        // The first hit carries the full relevance of 100. The entry looked for may stand lower,
        // so it only has to be above 0.
        EXPECT_EQ(results.last().first().score, 100);
        EXPECT_GT(rhodopsin->score, 0);
        // The expected text follows the number of hits, because a single one is worded as "One
        // match" and not as "1 matches".
        const QString expected =
            query->hits().size() == 1
                ? QString("One match for \"de:rhodopsin\" in %1.").arg(db->displayName())
                : QString("%1 matches for \"de:rhodopsin\" in %2.")
                      .arg(query->hits().size())
                      .arg(db->displayName());
        EXPECT_EQ(query->statusString(), expected);
    }
    // Compares identifiers, descriptions, scores and their order in one step.
    EXPECT_EQ(results.first(), results.last());
}

TEST_F(DatabaseServiceTest, BLASTSearchesGiveSegmentsWithAlignmentsAndLocations)
{
    LoopbackService loopback(*packages, servedDatabases());
    const auto native = database(emblPackage);
    // The query is an entry of the database that is searched, so the best hit is known beforehand:
    // the entry itself, over its full length.
    const QMSequencePtr entry = QMSequence::withData(fetch(native, "Z46957"), "embl");
    ASSERT_TRUE(entry);
    // Copies the first 200 bases; the entry must be at least that long.
    const QByteArray part(entry->bytes(), 200);
    const auto minus = std::make_shared<QMSequence>();
    minus->insertData(reverseComplement(part).toLatin1(), 0);
    minus->setName("minus");
    // The casts to the base type are needed because all elements of the list must have one type.
    for (const std::shared_ptr<QMDatabase> &db :
         {std::shared_ptr<QMDatabase>(native),
          std::shared_ptr<QMDatabase>(externalDatabase(loopback.url(), "embl"))}) {
        SCOPED_TRACE(db->displayName().toStdString());
        const auto query = db->homologyQueryWithSequence(entry, "blastn");
        const Finish finish = runToEnd(*query);
        ASSERT_TRUE(finish.successfully) << finish.error->description.toStdString();
        ASSERT_FALSE(query->hits().isEmpty());
        const auto best = std::dynamic_pointer_cast<QMBLASTHit>(query->hits().first());
        EXPECT_EQ(best->identifier(), "Z46957");
        EXPECT_FALSE(best->description().isEmpty());
        EXPECT_EQ(best->length(), entry->length());
        ASSERT_FALSE(best->segments().isEmpty());
        const auto segment = best->segments().first();
        EXPECT_EQ(segment->qLocation()->descriptor(), QString("1..%1").arg(entry->length()));
        EXPECT_EQ(segment->hLocation()->descriptor(), QString("1..%1").arg(entry->length()));
        EXPECT_EQ(segment->identity(), entry->length());
        // Two rows: the query and the hit.
        EXPECT_EQ(segment->alignment()->count(), 2u);
        // Bounds and not exact values, because an E-value depends on the size of the database
        // searched.
        EXPECT_LT(best->bestEValue(), 1e-50);
        EXPECT_GT(best->bestBitScore(), 100);

        // The reversed piece matches the same 200 bases on the other strand. The query keeps its
        // own direction as 1..200, and the strand shows only in the hit's location, as
        // complement(1..200).
        const auto reverse = db->homologyQueryWithSequence(minus, "blastn");
        ASSERT_TRUE(runToEnd(*reverse).successfully);
        ASSERT_FALSE(reverse->hits().isEmpty());
        const auto hit = std::dynamic_pointer_cast<QMBLASTHit>(reverse->hits().first());
        EXPECT_EQ(hit->identifier(), "Z46957");
        EXPECT_EQ(hit->segments().first()->qLocation()->completeLocationDescriptor(), "1..200");
        EXPECT_EQ(hit->segments().first()->hLocation()->completeLocationDescriptor(),
                  "complement(1..200)");
        EXPECT_EQ(hit->hLocation()->descriptor(), "complement(1..200)");
        // The name given to the sequence above appears in the status, and the wording again
        // depends on the number of hits.
        EXPECT_EQ(reverse->statusString(),
                  QString("%1 %2 for minus in %3.")
                      .arg(reverse->hits().size())
                      .arg(reverse->hits().size() == 1 ? "hit" : "hits", db->displayName()));
    }
}

TEST_F(DatabaseServiceTest, ValuesReachTheServiceAsTheirOwnPathSegmentsAndParameters)
{
    LoopbackService loopback(*packages, servedDatabases());
    const auto remote = externalDatabase(loopback.url(), "embl");
    const auto link = *remote->linkForOperation(QMDatabaseOperationFetch);
    // The entry must come through the service exactly as it is read from the package.
    EXPECT_EQ(client(link, {"embl", "Z46957"}).output, fetch(database(emblPackage), "Z46957"));
    // Each identifier has characters with a meaning in a URL: steps up the path, the start of a
    // query or fragment, a space and a plus. The service must see it as one value, which the error
    // proves by naming it unchanged.
    for (const char *identifier : {"..", "../../databases", "Z46957?x=1#y", "a b+c"}) {
        const ProgramRun result = client(link, {"embl", identifier});
        EXPECT_NE(result.status, 0) << identifier;
        EXPECT_TRUE(result.error.contains(QString("no entry '%1'").arg(identifier)))
            << result.error.toStdString();
    }
    // Without escaping, "&q=kinase" would become a second parameter and "#" would cut off the
    // rest. As one search text it matches nothing, whereas "rhodopsin" alone has matches in this
    // database.
    const auto query = remote->metadataQueryWithString("rhodopsin&q=kinase#");
    ASSERT_TRUE(runToEnd(*query).successfully);
    EXPECT_EQ(query->totalHitCount(), 0u);
    // Only web locations are reached as services.
    const ProgramRun other = clientWithArguments({"mrs.info@ftp://127.0.0.1/mrs", "embl"});
    EXPECT_NE(other.status, 0);
    // An address that is not a web address is taken for a local database location and refused as
    // such, so the message speaks of local databases.
    EXPECT_TRUE(other.error.startsWith("ERROR: not a local database location"))
        << other.error.toStdString();
}

TEST_F(DatabaseServiceTest, ServiceSegmentsOutsideTheQueryOrTheHitAreDropped)
{
    // Builds one segment from its four coordinates; the scores and the aligned letters are the
    // same for each, so only the coordinates decide which ones are kept.
    const auto hsp = [](int qfrom, int qto, int hfrom, int hto) {
        return QJsonObject{{"qfrom", qfrom}, {"qto", qto},     {"hfrom", hfrom},
                           {"hto", hto},     {"qseq", "ACGT"}, {"hseq", "ACGT"},
                           {"rscore", 8},    {"bscore", 16.5}, {"evalue", "2e-3"}};
    };
    QJsonObject canned = served("canned", emblPackage, {{"name", "Canned"}});
    // The query has 16 bases and the hit 40, counted from 1. The first segment fits both. The
    // second ends at 17 in the query, the third at 41 in the hit, and the fourth starts at 0, so
    // only one remains.
    canned.insert(
        "blast",
        QJsonObject{{"total", 1},
                    {"hits", QJsonArray{QJsonObject{
                                 {"id", "H1"},
                                 {"description", "canned hit"},
                                 {"length", 40},
                                 {"hsps", QJsonArray{hsp(16, 13, 40, 37), hsp(14, 17, 1, 4),
                                                     hsp(1, 4, 38, 41), hsp(0, 3, 1, 4)}}}}}});
    LoopbackService loopback(*packages, {canned});
    const auto sequence = std::make_shared<QMSequence>();
    sequence->insertData("ACGTACGTACGTACGT", 0);
    const auto query =
        externalDatabase(loopback.url(), "canned")->homologyQueryWithSequence(sequence, "blastn");
    ASSERT_TRUE(runToEnd(*query).successfully);
    ASSERT_EQ(query->hits().size(), 1);
    const auto hit = std::dynamic_pointer_cast<QMBLASTHit>(query->hits().first());
    ASSERT_EQ(hit->segments().size(), 1);
    const auto segment = hit->segments().first();
    // Coordinates running from high to low mean the other strand: 16 to 13 becomes
    // complement(13..16), and 40 to 37 becomes complement(37..40).
    EXPECT_EQ(segment->qLocation()->completeLocationDescriptor(), "complement(13..16)");
    EXPECT_EQ(segment->hLocation()->completeLocationDescriptor(), "complement(37..40)");
    // The reply holds the E-value as text, which has to be read as a number.
    EXPECT_DOUBLE_EQ(segment->eValue(), 2e-3);
    EXPECT_EQ(segment->rawScore(), 8);
}

TEST_F(DatabaseServiceTest, UnreachableServiceGivesWhereTheConnectionFailed)
{
    ManualClock clock;
    // No service listens on port 1 of the local machine, so the connection is refused at once and
    // the test need not wait for a timeout.
    const auto unreachable = externalDatabase("http://127.0.0.1:1/mrs", "embl");
    const auto sequence = std::make_shared<QMSequence>();
    sequence->insertData("ACGTACGTACGTAAAT", 0);
    const auto blast = unreachable->homologyQueryWithSequence(sequence, "blastn");
    const Finish finish = runToEnd(*blast);
    EXPECT_FALSE(finish.successfully);
    ASSERT_TRUE(finish.error);
    EXPECT_EQ(finish.error->description,
              "the database service cannot be reached. Connection failed to 127.0.0.1:1 "
              "(Connection refused)");
    // The failure is reported under the client script's path, which shows where it arose.
    EXPECT_TRUE(finish.error->domain.endsWith("/db.rb"));
    EXPECT_EQ(finish.error->code, 1);

    const auto mrs = unreachable->metadataQueryWithString("kinase");
    EXPECT_FALSE(runToEnd(*mrs).successfully);
    EXPECT_EQ(mrs->statusString(), "Searching for \"kinase\" in EMBL failed.");

    QMDatabaseService service("mrs", {{"main", "http://127.0.0.1:1/mrs"}}, "Gone");
    service.startUpdate();
    ASSERT_TRUE(waitFor([&] { return !service.isUpdating(); }));
    EXPECT_TRUE(service.databases().isEmpty());
    // A failed update is not stamped with the clock's time. The service still counts as stale, so
    // the next check may try again without waiting 300 seconds.
    EXPECT_EQ(service.lastUpdate(), QMExternalDatabase::distantPast());
}

TEST_F(DatabaseServiceTest, StoppedQueryEndsItsScriptAndIsAborted)
{
    // The last argument holds the service's answers back, so that the query is still running when
    // it is stopped.
    LoopbackService slow(*packages, servedDatabases(), 60);
    const auto query = externalDatabase(slow.url(), "embl")->metadataQueryWithString("kinase");
    // Set directly and not through runToEnd, which would wait for the end and leave no moment to
    // stop the query.
    Finish finish;
    query->setDelegate(&finish);
    query->start();
    ASSERT_TRUE(query->isRunning());
    QElapsedTimer timer;
    timer.start();
    // The script must be seen running first; otherwise the stop could come before there is a
    // process to end, and the last check would prove nothing.
    ASSERT_TRUE(waitFor([&] { return clientRunning(slow.url()); }, 5000));
    // The condition never holds, so this is a plain pause of half a second that gives the script
    // time to get into its request.
    waitFor([] { return false; }, 500);
    query->stop();
    ASSERT_TRUE(waitFor([&] { return finish.finished; }, 10000));
    // Measured from just after the start, so it also covers the wait for the script and the pause.
    // The query has to end because of the stop, long before the service would answer.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(query->isRunning());
    EXPECT_TRUE(query->aborted());
    EXPECT_FALSE(finish.successfully);
    // A stopped query has a wording of its own, different from that of a failed one.
    EXPECT_EQ(query->statusString(), "Matches for \"kinase\" in EMBL (aborted).");
    // Waited for separately, as the process may disappear from the table a little after the query
    // has reported its end.
    EXPECT_TRUE(waitFor([&] { return !clientRunning(slow.url()); }, 5000))
        << "the client script outlived its stopped query";
}
