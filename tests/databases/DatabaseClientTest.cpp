// Native database packages made from emboss-test's EMBL and Swiss-Prot files, indexed by
// "mrs.pl" and "blast_create" and answered by the client script "db.rb", all run for real
// through the command runner as the application runs them.
#include "DatabaseClientFixture.h"
#include "databases/QMDatabaseManager.h"
#include "model/QMFileFormat.h"
#include "model/QMSequence.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

// Counts by reading the flat file directly, which gives an expected number that owes nothing to
// the index. The empty piece after the last newline is not counted as long as the prefix is not
// empty.
int countLines(const QString &path, const QByteArray &start)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    int count = 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        count += line.startsWith(start) ? 1 : 0;
    return count;
}

} // namespace

TEST_F(DatabaseClientTest, PackagesAreListedSavedAndReadBack)
{
    const QUrl list = QUrl::fromLocalFile(packages->path("support/databases.plist"));
    QMDatabaseManager manager(list);
    // Swiss-Prot is noted first and yet is expected at index 1 below, so the list does not simply
    // keep the order of saving.
    manager.noteNativeDatabaseSavedAtURL(QUrl::fromLocalFile(swissPackage));
    manager.noteNativeDatabaseSavedAtURL(QUrl::fromLocalFile(emblPackage));
    // A second manager on the same URL shares no object with the first, so what it lists has to
    // come from the saved file.
    QMDatabaseManager again(list);
    ASSERT_EQ(again.countOfNativeDatabases(), 2);
    EXPECT_EQ(again.objectInNativeDatabasesAtIndex(0)->displayName(), "EMBL samples");
    EXPECT_EQ(again.objectInNativeDatabasesAtIndex(1)->displayName(), "Swiss-Prot samples");
    EXPECT_TRUE(
        again.objectInNativeDatabasesAtIndex(1)->supportsOperation(QMDatabaseOperationBLAST));
    EXPECT_EQ(again.objectInNativeDatabasesAtIndex(1)->entryMoleculeType()->string(),
              QMMoleculeType().moleculeTypeWithString("Protein").string());
    // One record is expected for each EMBL file that makePackage() was given.
    const auto info = again.objectInNativeDatabasesAtIndex(0)->info();
    EXPECT_EQ(info.value(QMNativeDatabaseFilesKey).toList().size(), 13);
}

TEST_F(DatabaseClientTest, QueriesByWordsAndByField)
{
    const auto swiss = database(swissPackage);
    const ContextCollector words = query(swiss, "cruciferin");
    ASSERT_FALSE(words.named("hitcount").isEmpty());
    EXPECT_TRUE(identifiers(words).contains("CRU4_ARATH"));
    const auto first = words.named("hit").first();
    // A hit names the database by its identifier inside the package, not by the title "Swiss-Prot
    // samples".
    EXPECT_EQ(first.value("database"), "database");
    EXPECT_EQ(first.value("score"), "100");
    EXPECT_FALSE(first.value("description").isEmpty());

    // Every Arabidopsis entry, and only those.
    const int arabidopsis = countLines(SwissFile, "OS   Arabidopsis thaliana");
    // With a single entry, the comparisons below would also pass for a search that stops at its
    // first hit.
    ASSERT_GT(arabidopsis, 1);
    const ContextCollector field = query(swiss, "os:arabidopsis");
    // The reported total and the hits really listed are separate values, and both have to match
    // the count from the flat file.
    EXPECT_EQ(field.named("hitcount").first().value("total").toInt(), arabidopsis);
    EXPECT_EQ(field.named("hit").size(), arabidopsis);
    // The same word finds nothing in the description field, which shows that the field prefix
    // limits the search and is not dropped.
    EXPECT_EQ(query(swiss, "de:arabidopsis").named("hit").size(), 0);
    // Combines an upper-case field name, a trailing wildcard and a plain word in one query.
    EXPECT_TRUE(identifiers(query(swiss, "OS:arabid* cruciferin")).contains("CRU4_ARATH"));

    const auto embl = database(emblPackage);
    EXPECT_TRUE(identifiers(query(embl, "de:rhodopsin")).contains("Z46957"));
    // What the user types is words, never query syntax.
    EXPECT_EQ(query(embl, "\"rhodopsin\" NEAR(x) -- )").named("hit").size(), 0);
}

TEST_F(DatabaseClientTest, EntriesAreFetchedByIdentifierOrAccessionByteForByte)
{
    const QByteArray entry = fetch(database(swissPackage), "CRU4_ARATH");
    ASSERT_TRUE(entry.startsWith("ID   CRU4_ARATH"));
    // An entry includes its "//" terminator and the newline after it.
    EXPECT_TRUE(entry.endsWith("//\n"));
    QFile file(SwissFile);
    file.open(QIODevice::ReadOnly);
    // The entry has to occur in the flat file as one unbroken run of bytes, which rules out any
    // re-wrapping or change of encoding.
    EXPECT_TRUE(file.readAll().contains(entry));
    // An accession typed in lower case leads to the same entry as the identifier.
    EXPECT_EQ(fetch(database(swissPackage), "p15455"), entry);

    const QMSequencePtr sequence =
        QMSequence::withData(fetch(database(emblPackage), "Z46957"), "embl");
    ASSERT_TRUE(sequence);
    EXPECT_GT(sequence->length(), 0u);
}

TEST_F(DatabaseClientTest, FetchesFromTheEntriesFileOrWithoutOneFromTheDatabank)
{
    // "mrs.pl" writes an entries file beside the databank for fetches; a package without
    // one, with one older than its databank, or with a damaged one fetches from the databank.
    const QString package = packages->makePackage("Fetched.tdb", {{"Name", "Fetched"}});
    QFile::link(EmblFolder + "/rod.dat", package + "/raw/database/file1.embl");
    ASSERT_EQ(indexWithMRS(package, QMFileFormat::formatWithIdentifier("embl")).status, 0);
    const QString databank = package + "/data/database";
    const QString entries = package + "/data/entries+index/database";
    ASSERT_TRUE(QFileInfo::exists(entries));
    QFile raw(EmblFolder + "/rod.dat");
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray flatfile = raw.readAll();
    // Cuts the expected entry out of the flat file. The 4 is the length of "\n//\n", so with the
    // ID line at 100 and the terminator found at 900 the entry is 804 bytes long. The semicolon
    // keeps an identifier from matching a longer one that begins with it.
    const auto entryText = [&](const QByteArray &identifier) {
        const qsizetype start = flatfile.indexOf("ID   " + identifier + ";");
        return flatfile.mid(start, flatfile.indexOf("\n//\n", start) + 4 - start);
    };
    // The same link serves all states below. Each fetch starts a new client process, which has to
    // judge the entries file afresh.
    const auto link = *database(package)->linkForOperation(QMDatabaseOperationFetch);

    // The states are applied one after another to the same package, so their order matters:
    // halving needs the intact file, and the last state removes the copy that the third put in
    // place.
    const std::function<void()> states[] = {
        [] {},
        [&] {
            // Truncated: no trailer to find the names by.
            QFile file(entries);
            ASSERT_TRUE(file.resize(file.size() / 2));
        },
        [&] {
            // Another databank's, left from before the databank was rebuilt.
            QFile::remove(entries);
            ASSERT_TRUE(QFile::copy(swissPackage + "/data/entries+index/database", entries));
            QFile file(entries);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // The copy is intact and holds the Swiss-Prot names, so its age, an hour before the
            // databank, is what marks it as stale. If it were used, "CRU4_ARATH" would be found
            // here, and the cases expect it not to be. The file has to be open for its time to be
            // set.
            ASSERT_TRUE(file.setFileTime(QFileInfo(databank).lastModified().addSecs(-3600),
                                         QFileDevice::FileModificationTime));
        },
        [&] { ASSERT_TRUE(QFile::remove(entries)); },
    };
    // Besides real names in either letter case, the cases hold "M1190", which is only the
    // beginning of real accessions, and an entry that belongs to the other package. Those two must
    // miss in each state.
    struct Case
    {
        QString name;
        QByteArray identifier; // empty: no such entry
    } cases[] = {
        {"Z46957", "Z46957"},
        {"l48662", "L48662"},
        {"M11905", "M11905"},
        // A secondary accession of three entries names the first of them.
        {"X01958", "M11903"},
        {"x01958", "M11903"},
        {"M1190", ""},
        {"CRU4_ARATH", ""},
    };
    // Four states with seven names each make 28 client runs. The label gives the state's index and
    // the name, such as "2 X01958", to tell which run failed.
    for (size_t state = 0; state < std::size(states); ++state) {
        states[state]();
        for (const Case &c : cases) {
            const ProgramRun result = client(link, {link.identifier(), c.name});
            const std::string label = std::to_string(state) + " " + c.name.toStdString();
            if (c.identifier.isEmpty()) {
                EXPECT_EQ(result.status, 1) << label;
                EXPECT_TRUE(result.error.contains("no entry '" + c.name + "'")) << label;
                // A miss must leave the output empty, so that a caller cannot take anything there
                // for an entry.
                EXPECT_TRUE(result.output.isEmpty()) << label;
            } else {
                EXPECT_EQ(result.status, 0) << label << result.error.toStdString();
                EXPECT_EQ(result.output, entryText(c.identifier)) << label;
            }
        }
    }
}

TEST_F(DatabaseClientTest, BLASTSearchesFindTheEntryTheQueryCameFrom)
{
    struct Case
    {
        QString package;
        QString identifier;
        QString format;
        QString program;
    } cases[] = {{swissPackage, "CRU4_ARATH", "swissprot", "blastp"},
                 {emblPackage, "Z46957", "embl", "blastn"}};
    for (const Case &c : cases) {
        const auto db = database(c.package);
        const QMSequencePtr query = QMSequence::withData(fetch(db, c.identifier), c.format);
        ASSERT_TRUE(query);
        // Built with an explicit length, so the sequence's bytes need no terminating zero.
        const QByteArray residues(query->bytes(), query->length());
        const auto link = db->linkForOperation(QMDatabaseOperationBLAST);
        ASSERT_TRUE(link);
        EXPECT_TRUE(link->actionString().startsWith("ncb.blast@file://"));
        // The program name travels as an argument and the residues through standard input.
        const ProgramRun result = client(*link, {link->identifier(), c.program}, residues);
        ASSERT_EQ(result.status, 0) << result.error.toStdString();
        const ContextCollector hits = read(result.output);
        ASSERT_FALSE(hits.named("hit").isEmpty());
        const auto best = hits.named("hit").first();
        EXPECT_EQ(best.value("identifier"), c.identifier);
        // The best hit is the query's own entry, so both have the same length.
        EXPECT_EQ(best.value("length").toUInt(), query->length());
        // The collector keeps all contexts in one flat list, so this is the first aligned segment
        // of the whole output.
        const auto hsp = hits.named("hsp").first();
        // Positions count from 1 and include the end: a query of 450 residues gives "1..450".
        EXPECT_EQ(hsp.value("qloc"), QString("1..%1").arg(query->length()));
        // A sequence aligned with itself over its full length shows the same text on both sides.
        EXPECT_EQ(hsp.value("qseq"), hsp.value("hseq"));
        EXPECT_LT(hsp.value("evalue").toDouble(), 1e-50);
    }
}

TEST_F(DatabaseClientTest, MovedPackageIsFoundAgainThroughItsReference)
{
    const QUrl list = QUrl::fromLocalFile(packages->path("moved/databases.plist"));
    const QString original = packages->makePackage("Movable.tdb", {{"Name", "Movable"}});
    QDir().mkpath(original + "/raw/database");
    QFile::link(EmblFolder + "/rod.dat", original + "/raw/database/file1.embl");
    ASSERT_EQ(indexWithMRS(original, QMFileFormat::formatWithIdentifier("embl")).status, 0);
    // The temporary manager is gone at the end of this statement, so the one made after the move
    // knows only what was saved.
    QMDatabaseManager(list).noteNativeDatabaseSavedAtURL(QUrl::fromLocalFile(original));

    QDir().mkpath(packages->path("moved/away"));
    // Both the folder and the package name change, so the path known when the list was saved leads
    // nowhere.
    ASSERT_TRUE(QDir().rename(original, packages->path("moved/away/Renamed.tdb")));
    QMDatabaseManager again(list);
    ASSERT_EQ(again.countOfNativeDatabases(), 1);
    const auto moved = again.objectInNativeDatabasesAtIndex(0);
    EXPECT_EQ(moved->packagePath(), packages->path("moved/away/Renamed.tdb"));
    // The index still answers after the move, since nothing it needs is tied to the old package
    // path.
    EXPECT_EQ(identifiers(query(moved, "de:rhodopsin")), QStringList{"Z46957"});
}

TEST_F(DatabaseClientTest, BadInputGivesAReadableErrorAndAFailingStatus)
{
    const auto link = *database(emblPackage)->linkForOperation(QMDatabaseOperationQuery);
    // Taken from a real link, so the cases that use it go wrong in another part of their arguments
    // and not in the location.
    const QString location = link.dictionary().value(QMDatabaseLinkLocationKey).toString();
    // The error is only a piece of the expected message; the "ERROR: " in front is checked
    // separately.
    struct Case
    {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{}, "usage"},
        {{"mrs.bogus@" + location, "database"}, "unknown action 'bogus'"},
        {{"mrs.query@" + location, "nothere", "x"}, "has no index"},
        {{"mrs.query@" + location, "../data/database", "x"}, "not a database identifier"},
        {{"mrs.query@file:///tmp/x%zz", "database", "x"}, "malformed location"},
        {{"mrs.query@/no/scheme", "database", "x"}, "not a local database location"},
        {{"mrs.query@" + location, "database", "zz:word"}, "no field 'zz'"},
        {{"mrs.query@" + location, "database", "*"}, "no words"},
        {{"mrs.fetch@" + location, "database", "NOSUCHENTRY"}, "no entry 'NOSUCHENTRY'"},
        {{"ncb.blast@" + location, "database", "blastz"}, "unknown BLAST program"},
        {{"mrs.fetch"}, "no location"},
    };
    for (const Case &c : cases) {
        // Input is sent in each case, so "blastz" is turned down for its name and not for want of
        // a query.
        const ProgramRun result = clientWithArguments(c.arguments, "ACGT");
        EXPECT_NE(result.status, 0) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(result.error.startsWith("ERROR: ")) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(c.error)) << result.error.toStdString();
        EXPECT_TRUE(result.output.isEmpty());
    }
}

TEST_F(DatabaseClientTest, FailedOrStoppedIndexBuildLeavesThePreviousIndex)
{
    const QString package = packages->makePackage("Stoppable.tdb", {{"Name", "Stoppable"}});
    QFile::link(EmblFolder + "/rod.dat", package + "/raw/database/file1.embl");
    const QMFileFormat *embl = QMFileFormat::formatWithIdentifier("embl");
    ASSERT_EQ(indexWithMRS(package, embl).status, 0);
    // Reads the index anew at each call, so the comparison is of contents and not of file times.
    const auto checksum = [&] {
        QFile file(package + "/data/database");
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    };
    const QByteArray before = checksum();

    const ProgramRun missingScript = indexWithMRS(package, embl, "nosuchparser");
    EXPECT_EQ(missingScript.status, 1);
    EXPECT_TRUE(missingScript.error.startsWith("ERROR: ")) << missingScript.error.toStdString();
    // A script name that leads out of the script folder has to fail as well.
    EXPECT_EQ(indexWithMRS(package, embl, "../embl").status, 1);

    // Stopped in the middle of a long build.
    for (int copy = 2; copy <= 30; ++copy)
        QFile::link(SwissFile, package + QString("/raw/database/file%1.embl").arg(copy));
    // Stops the program from within its first output callback, when it is known to be running, and
    // keeps the code it ended with.
    class StopOnFirstOutput : public QMCommandRunnerDelegate
    {
    public:
        void commandRunnerGotOutputData(QMCommandRunner *runner, const QByteArray &) override
        {
            runner->stop();
        }
        void commandRunnerCommandEndedWithCode(QMCommandRunner *, int code) override
        {
            status = code;
        }
        int status = -1;
    } delegate;
    // Uses launch() and a delegate instead of the run() helper, because the stop has to come while
    // the program is still working.
    const auto runner = QMCommandRunner::create();
    runner->setDelegate(&delegate);
    runner->setCommandPath(QMQuarrowController::sharedInstance().pathToMRSCommand("mrs.pl"));
    runner->setArguments({"create", "-d", "database", "-s", "uniprot"});
    runner->setEnvironmentAdditions(mrsEnvironment(package));
    runner->setStdinWriteMode(QMCommandRunnerStdinNull);
    ASSERT_TRUE(runner->launch());
    // The wait lasts until the process is gone and the delegate has its code as well; a status
    // below 0 means that the end was not yet reported. Events have to be processed meanwhile for
    // the callbacks to arrive.
    while (runner->isActive() || delegate.status < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_NE(delegate.status, 0);
    EXPECT_EQ(checksum(), before);
    // Hidden files are listed too, so a leftover temporary file would show up. The folder
    // "entries+index" does not, as only files are asked for.
    EXPECT_EQ(QDir(package + "/data").entryList(QDir::Files | QDir::Hidden),
              QStringList{"database"});
}

TEST_F(DatabaseClientTest, Latin1TextOfTheFlatFilesReachesTheReaderUnchanged)
{
    const QString package = packages->makePackage("Accents.tdb", {{"Name", "Accents"}});
    QFile rod(EmblFolder + "/rod.dat");
    rod.open(QIODevice::ReadOnly);
    QByteArray entry = rod.readAll();
    // Keeps the first entry only, with its 4 bytes of "\n//\n".
    entry = entry.left(entry.indexOf("\n//\n") + 4);
    // The 1 steps over the newline, so the position is the start of the first DE line. The
    // replacement then runs up to the newline before the next XX line and turns several DE lines
    // into one, with its accented letters as single Latin-1 bytes.
    const qsizetype de = entry.indexOf("\nDE   ") + 1;
    entry.replace(de, entry.indexOf("\nXX", de) - de, "DE   Prot\xe9ine kinase gr\xfcn");
    QFile::link(packages->writeFile("accents.embl", entry), package + "/raw/database/file1.embl");
    ASSERT_EQ(indexWithMRS(package, QMFileFormat::formatWithIdentifier("embl")).status, 0);

    // The first word is typed with its accent and the second without, and both have to find the
    // one entry.
    for (const QString &word : {QString::fromUtf8("prot\xc3\xa9ine"), QString("de:proteine")}) {
        const auto hits = query(database(package), word).named("hit");
        ASSERT_EQ(hits.size(), 1) << word.toStdString();
        EXPECT_EQ(hits.first().value("description"),
                  QString::fromLatin1("Prot\xe9ine kinase gr\xfcn"));
    }
    // The fetch has to return the single Latin-1 bytes, whereas the query result above is compared
    // as decoded text.
    EXPECT_TRUE(fetch(database(package), "L48662").contains("Prot\xe9ine kinase gr\xfcn"));
}

TEST_F(DatabaseClientTest, StoppedClientEndsTheProgramItRuns)
{
    // A BLAST program that only waits, found first on the path.
    const QString pidFile = packages->path("fake/blastn.pid");
    // "exec" lets sleep take over the shell's process, so the number written by "echo $$" is that
    // of the program that waits.
    const QString fake = packages->writeFile("fake/blastn", "#!/bin/sh\necho $$ > \"$PIDFILE\"\n"
                                                            "exec sleep 60\n");
    // Without execute permission the file could not be started as a program.
    QFile::setPermissions(fake, QFile::permissions(fake) | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", packages->path("fake") + ":" + environment.value("PATH"));
    environment.insert("PIDFILE", pidFile);
    // A temporary folder of the test's own makes it possible to see whether the client cleans up.
    // It has to exist before the client starts.
    QDir().mkpath(packages->path("fake/tmp"));
    environment.insert("TMPDIR", packages->path("fake/tmp"));

    const auto link = *database(emblPackage)->linkForOperation(QMDatabaseOperationBLAST);
    // Started directly, since the client() helper returns only after the script has ended and
    // gives no process id to signal.
    QProcess client;
    client.setProcessEnvironment(environment);
    client.start(QMAppController::pathForResource("dbclient", QString()) + "/db.rb",
                 {link.actionString(), link.identifier(), "blastn"});
    ASSERT_TRUE(client.waitForStarted());
    client.write("ACGTACGTACGT");
    client.waitForBytesWritten();
    // Closing the channel marks the end of the query for a client that reads its input to the end.
    client.closeWriteChannel();
    QElapsedTimer timer;
    timer.start();
    // Waits for content and not just for the file, because the shell creates it empty before
    // "echo" writes the number. Gives up after 10 seconds.
    while (QFileInfo(pidFile).size() == 0 && timer.elapsed() < 10000)
        QThread::msleep(20);
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t program = pid_t(file.readAll().trimmed().toInt());
    // toInt() gives 0 for text that is not a number, which is caught here before the value is used
    // as a process id.
    ASSERT_GT(program, 0);

    ::kill(pid_t(client.processId()), SIGTERM);
    // The signal went to the client alone, so the end of the program it started has to be the
    // client's doing.
    ASSERT_TRUE(client.waitForFinished(5000));
    EXPECT_NE(client.exitCode(), 0);
    EXPECT_TRUE(QDir(packages->path("fake/tmp")).isEmpty()) << "the query file stays behind";
    // Gone, or a zombie waiting for whoever inherited it.
    const auto running = [program] {
        QFile stat(QString("/proc/%1/stat").arg(program));
        return stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
    };
    // The program may outlast the client by a moment, so it is given up to 5 seconds to disappear.
    timer.restart();
    while (running() && timer.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_FALSE(running());
}
