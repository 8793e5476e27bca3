// Entries fetched for real from native packages and from the loopback service, into
// documents, one multi-sequence document and files; and the entry panel.
#include "DatabaseClientFixture.h"
#include "LoopbackService.h"
#include "app/QMDatabaseDocuments.h"
#include "app/QMDocument.h"
#include "databases/QMBLASTHit.h"
#include "databases/QMBLASTHitSegment.h"
#include "databases/QMDatabaseEntriesFetchJob.h"
#include "databases/QMDatabaseEntry.h"
#include "databases/QMDatabaseEntryFetchController.h"
#include "databases/QMDatabaseEntryFetchJob.h"
#include "databases/QMDatabaseEntrySelector.h"
#include "databases/QMDatabaseMenuController.h"
#include "editors/AppEnvironment.h"
#include "editors/QMSequenceView.h"
#include "editors/QMSequenceWindowController.h"
#include "model/QMSequenceArray.h"
#include "model/QMSublocation.h"
#include "platform/SavePanel.h"
#include "platform/UserDefaults.h"
#include "support/RecordingAlertPresenter.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The names come back in the array's own order, so comparing the result with a list also checks
// the order of the sequences.
QStringList namesOf(const QMSequenceArray &sequences)
{
    QStringList names;
    for (const QMSequencePtr &sequence : sequences.sequences())
        names << sequence->name();
    return names;
}

// A file that is missing or cannot be opened gives the same empty array as an empty file.
// Comparisons should therefore expect some bytes, as those in the tests below do.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds two native databases for a test, the text that controllers hand over instead of opening
// it, and the alerts. Remote databases are built in the tests, because they need the address of a
// running service.
class DatabaseFetchingTest : public DatabaseClientTest
{
protected:
    void SetUp() override
    {
        QMDatabaseDocuments::registerDocumentSupport();
        auto support = QMDatabaseEntryFetchController::documentSupport();
        // Replaces one handler in a copy of the registered support, so the other handlers keep
        // opening real documents. Registration has to come first, or there would be nothing to
        // copy.
        support.openText = [this](const QByteArray &data, const QString &name) {
            textOpened.append({name, data});
        };
        QMDatabaseEntryFetchController::setDocumentSupport(support);
        embl = database(emblPackage);
        swiss = database(swissPackage);
    }
    void TearDown() override
    {
        // The chooser and the save panel runner are set through static functions and outlive a
        // test. The ones set below capture local variables by reference, so leaving them in place
        // would let a later test call into a finished one.
        QMDatabaseEntryFetchController::setFolderChooser({});
        platform::SavePanel::setRunner({});
        closeAllDocuments();
    }

    // Takes the base pointer, so native and external databases both convert to it at the call.
    static std::shared_ptr<QMDatabaseEntry> entry(const QString &identifier,
                                                  std::shared_ptr<QMDatabase> database)
    {
        return QMDatabaseEntry::entryWithIdentifier(identifier, std::move(database));
    }

    // Runs the controller as the application does and waits for its job's end.
    void runToEnd(const std::shared_ptr<QMDatabaseEntryFetchController> &controller)
    {
        ASSERT_TRUE(controller);
        controller->start();
        // An ASSERT here leaves just this helper, not the calling test. Callers that depend on the
        // outcome check the job or the documents again afterwards.
        ASSERT_TRUE(processEventsUntil([&] { return controller->job()->isEnded(); }));
        // One more pass delivers what was still queued when the job ended, so that documents and
        // alerts can be checked right after the call.
        QCoreApplication::processEvents();
    }

    // The service's "embl" databank as the service describes it: fresh, so it asks nothing.
    static std::shared_ptr<QMExternalDatabase> remoteDatabase(const QString &url,
                                                              const QVariantMap &info)
    {
        // The link carries the address and the databank identifier used for fetching, while the
        // info map carries the name and the format. Leaving "format" out of the map gives a
        // database whose entries open as plain text.
        return std::make_shared<QMExternalDatabase>(
            std::nullopt,
            QMExternalDatabase::Links{QMDatabaseLink("mrs", "fetch", QUrl(url), "embl", "EMBL")},
            "embl", info, QDateTime::currentDateTimeUtc());
    }
    static std::shared_ptr<QMExternalDatabase> remoteEMBL(const LoopbackService &service)
    {
        return remoteDatabase(service.url(),
                              {{"name", "EMBL"}, {"format", "embl"}, {"fetch", "true"}});
    }

    LoopbackService loopback() const
    {
        QJsonObject emblServed =
            served("embl", emblPackage, {{"name", "EMBL"}, {"format", "embl"}, {"fetch", "true"}});
        // Adds two entries that the native package is not asked for: one with an empty answer, and
        // one whose identifier has slashes and dots that would lead out of a folder if used as a
        // path.
        emblServed.insert("entries", QJsonObject{{"EMPTY", ""}, {"a/../b", "some text\n"}});
        return LoopbackService(*packages, {emblServed});
    }

    std::shared_ptr<QMNativeDatabase> embl;
    std::shared_ptr<QMNativeDatabase> swiss;
    // Name and data of the texts handed to the text editor, in the order they came.
    QList<std::pair<QString, QByteArray>> textOpened;
    RecordingAlertPresenter alerts;
};

} // namespace

TEST_F(DatabaseFetchingTest, JobFetchesTheEntryOrFailsWithTheScriptsError)
{
    const auto job = QMDatabaseEntryFetchJob::jobWithEntry(entry("Z46957", embl));
    EXPECT_EQ(job->statusDescription(), "Fetching entry Z46957 from EMBL samples.");
    job->start();
    ASSERT_TRUE(processEventsUntil([&] { return job->isEnded(); }));
    ASSERT_TRUE(job->isSuccess());
    // The expected bytes are fetched separately by the fixture's helper, so the job must pass on
    // the script's output unchanged. The data is optional and may be dereferenced here because the
    // ASSERT above has established success.
    EXPECT_EQ(*job->fetchedData(), fetch(embl, "Z46957"));

    const auto missing = QMDatabaseEntryFetchJob::jobWithEntry(entry("NOSUCHENTRY", embl));
    missing->start();
    ASSERT_TRUE(processEventsUntil([&] { return missing->isEnded(); }));
    EXPECT_TRUE(missing->isFailure());
    EXPECT_FALSE(missing->fetchedData());
    ASSERT_TRUE(missing->fetchError());
    // The name in the message is the identifier of the database's fetch link, "database", not the
    // name "EMBL samples" that the status line shows.
    EXPECT_EQ(missing->fetchError()->description,
              "no entry 'NOSUCHENTRY' in the database 'database'");

    // An override names another databank of the package for this entry only.
    const auto overridden = entry("Z46957", embl);
    // Set on the entry before the job is made. The error must then name "otherbank", which shows
    // that the override reached the script.
    overridden->setDatabaseIdentifierOverride("otherbank");
    const auto other = QMDatabaseEntryFetchJob::jobWithEntry(overridden);
    other->start();
    ASSERT_TRUE(processEventsUntil([&] { return other->isEnded(); }));
    EXPECT_TRUE(other->isFailure());
    EXPECT_TRUE(other->fetchError()->description.contains("otherbank"))
        << other->fetchError()->description.toStdString();
    // The database object is shared by the entries, so the override must leave its link as it was.
    EXPECT_EQ(embl->linkForOperation(QMDatabaseOperationFetch)->identifier(), "database");
    // A retry runs again.
    job->start();
    // Checked before any events are processed: start() puts an ended job back into the running
    // state at once, so the wait that follows cannot be satisfied by the earlier end.
    EXPECT_TRUE(job->isRunning());
    ASSERT_TRUE(processEventsUntil([&] { return job->isEnded(); }));
    EXPECT_TRUE(job->isSuccess());
}

TEST_F(DatabaseFetchingTest, ServiceEntriesArriveAndAnEmptyAnswerFails)
{
    const LoopbackService service = loopback();
    const std::shared_ptr<QMDatabase> remote = remoteEMBL(service);
    const auto job = QMDatabaseEntryFetchJob::jobWithEntry(entry("Z46957", remote));
    job->start();
    ASSERT_TRUE(processEventsUntil([&] { return job->isEnded(); }));
    ASSERT_TRUE(job->isSuccess());
    EXPECT_EQ(*job->fetchedData(), fetch(embl, "Z46957"));

    // The script succeeds with nothing to show: the fetch failed, and the user is told.
    const auto controller =
        QMDatabaseEntryFetchController::withDatabaseEntry(entry("EMPTY", remote), 0);
    // The controller was made with options 0, which ask for neither opening nor saving. The
    // failure and its alert therefore do not depend on where the data was to go.
    runToEnd(controller);
    EXPECT_TRUE(controller->job()->isFailure());
    EXPECT_TRUE(openDocuments().isEmpty());
    EXPECT_TRUE(textOpened.isEmpty());
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records.first().alert.messageText, "The database entry could not be fetched.");
    EXPECT_EQ(alerts.records.first().alert.informativeText,
              "The database gave no data for the entry EMPTY.");
}

TEST_F(DatabaseFetchingTest, EntriesOpenAsDocumentsOfTheirFormat)
{
    const LoopbackService service = loopback();
    const std::shared_ptr<QMDatabase> remote = remoteEMBL(service);
    // The first tuple casts embl to the base pointer because it fixes the type for the whole list.
    // The braced elements after it then convert swiss and remote to the same type.
    for (const auto &[identifier, database, name] :
         {std::tuple{"Z46957", std::shared_ptr<QMDatabase>(embl), "Z46957"},
          {"CRU4_ARATH", swiss, "CRU4_ARATH"},
          {"Z46957", remote, "Z46957"}}) {
        SCOPED_TRACE(identifier);
        runToEnd(QMDatabaseEntryFetchController::withDatabaseEntry(entry(identifier, database),
                                                                   QMDatabaseEntryFetchOpenEach));
        const auto documents = openDocuments();
        // Stops the test before first() is called on an empty list.
        ASSERT_EQ(documents.size(), 1);
        const QMSequencePtr sequence = documents.first()->editedObject().as<QMSequence>();
        ASSERT_TRUE(sequence);
        EXPECT_EQ(sequence->name(), name);
        // The document has no file behind it, although its data came from a database.
        EXPECT_TRUE(documents.first()->fileURL().isEmpty());
        EXPECT_TRUE(documents.first()->mainWindowController()->window()->isVisible());
        // Each round expects exactly one open document, so the one from this round must be gone
        // before the next starts.
        closeAllDocuments();
    }
    // Without a format the text goes to the text editor.
    const auto unknown = remoteDatabase(service.url(), {{"name", "Unknown"}, {"fetch", "true"}});
    // Same service and same entry as the last round above. The missing "format" alone sends the
    // data to openText instead of a document.
    runToEnd(QMDatabaseEntryFetchController::withDatabaseEntry(entry("Z46957", unknown),
                                                               QMDatabaseEntryFetchOpenEach));
    EXPECT_TRUE(openDocuments().isEmpty());
    ASSERT_EQ(textOpened.size(), 1);
    EXPECT_EQ(textOpened.first().first, "Z46957");
    EXPECT_EQ(textOpened.first().second, fetch(embl, "Z46957"));
    EXPECT_TRUE(alerts.records.isEmpty());
}

TEST_F(DatabaseFetchingTest, ManyEntriesOpenEachOrTogether)
{
    const LoopbackService service = loopback();
    const std::shared_ptr<QMDatabase> remote = remoteEMBL(service);
    // Mixes both native packages with the service. The order matters, since both halves of the
    // test expect the names in this order.
    const QList<std::shared_ptr<QMDatabaseEntry>> entries{
        entry("X65923", embl), entry("CRU4_ARATH", swiss), entry("L48662", remote)};

    const auto each =
        QMDatabaseEntryFetchController::withDatabaseEntries(entries, QMDatabaseEntryFetchOpenEach);
    // The raw pointer belongs to the controller's job, so "each" has to stay alive while it is
    // used.
    const auto *job = dynamic_cast<QMDatabaseEntriesFetchJob *>(each->job().get());
    ASSERT_TRUE(job);
    // With two jobs at a time a later entry may arrive before an earlier one. The documents and
    // the combined array are still expected in the order of the request.
    EXPECT_EQ(job->maxSimultaneousJobs(), 2u);
    EXPECT_EQ(job->jobDescription(), "Fetching 3 database entries.");
    // Started by hand rather than through runToEnd, because the status has to be read between the
    // start and the first processed event, while the count is still 0.
    each->start();
    EXPECT_EQ(job->statusDescription(), "Fetching X65923 from EMBL samples. 0 entries fetched.");
    ASSERT_TRUE(processEventsUntil([&] { return job->isEnded(); }));
    EXPECT_EQ(job->statusDescription(), "3 entries fetched.");
    QStringList names;
    for (const auto &document : openDocuments())
        names << document->editedObject().as<QMSequence>()->name();
    EXPECT_EQ(names, QStringList({"X65923", "CRU4_ARATH", "L48662"}));
    closeAllDocuments();

    runToEnd(QMDatabaseEntryFetchController::withDatabaseEntries(entries,
                                                                 QMDatabaseEntryFetchOpenTogether));
    // The same three entries now give one document, whose edited object is an array instead of a
    // single sequence.
    const auto documents = openDocuments();
    ASSERT_EQ(documents.size(), 1);
    const QMSequenceArrayPtr together = documents.first()->editedObject().as<QMSequenceArray>();
    ASSERT_TRUE(together);
    EXPECT_EQ(namesOf(*together), QStringList({"X65923", "CRU4_ARATH", "L48662"}));
}

TEST_F(DatabaseFetchingTest, EntriesSaveIntoAFolderUnderSafeNamesWithoutReplacingFiles)
{
    const LoopbackService service = loopback();
    const std::shared_ptr<QMDatabase> remote = remoteEMBL(service);
    QTemporaryDir folder;
    QString chosen = folder.path();
    QString shownMessage;
    // The lambda returns "chosen" by reference to the local variable, so assigning a new path
    // further down changes the answer for the next controller without setting the chooser again.
    QMDatabaseEntryFetchController::setFolderChooser([&](QWidget *, const QString &message) {
        shownMessage = message;
        return chosen;
    });
    // X65923 is listed twice on purpose, once from each source. Both have the format embl and so
    // compete for the name X65923.embl.
    const QList<std::shared_ptr<QMDatabaseEntry>> entries{
        entry("X65923", embl), entry("CRU4_ARATH", swiss), entry("a/../b", remote),
        entry("X65923", remote)};

    // A file in the way refuses the whole save before anything is fetched.
    QFile(folder.filePath("CRU4_ARATH.swiss")).open(QIODevice::WriteOnly);
    const auto refused =
        QMDatabaseEntryFetchController::withDatabaseEntries(entries, QMDatabaseEntryFetchSaveEach);
    // The file names are known from identifier and format before any data is there, which is how
    // the clash with CRU4_ARATH.swiss can be found at this point.
    refused->askForTarget();
    EXPECT_EQ(shownMessage, "Select a folder to save the database entries in.");
    // An empty target path marks a refused or missing choice. The start() below then leaves the
    // job unstarted.
    EXPECT_TRUE(refused->targetPath().isEmpty());
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records.first().alert.messageText,
              "Some files already exist in the selected directory.");
    EXPECT_EQ(alerts.records.first().alert.informativeText,
              "The entries cannot be saved to the selected directory, because 1 files with the "
              "same names already exist.");
    refused->start();
    EXPECT_FALSE(refused->job()->isStarted());

    QTemporaryDir empty;
    chosen = empty.path();
    const auto saving =
        QMDatabaseEntryFetchController::withDatabaseEntries(entries, QMDatabaseEntryFetchSaveEach);
    saving->askForTarget();
    EXPECT_EQ(saving->targetPath(), empty.path());
    runToEnd(saving);
    ASSERT_TRUE(saving->job()->isSuccess());
    QStringList files = QDir(empty.path()).entryList(QDir::Files);
    // Sorting here makes the comparison independent of the directory's order. By character code
    // the space in "X65923 2.embl" comes before the dot in "X65923.embl", and capitals come before
    // the small "a".
    files.sort();
    // The second X65923 does not replace the first; the name from outside stays in the folder.
    EXPECT_EQ(files,
              QStringList({"CRU4_ARATH.swiss", "X65923 2.embl", "X65923.embl", "a_.._b.embl"}));
    EXPECT_EQ(contentsOf(empty.filePath("CRU4_ARATH.swiss")), fetch(swiss, "CRU4_ARATH"));
    // Slashes become underscores and the dots stay: "a/../b" turns into "a_.._b", a plain file
    // name with no folder parts.
    EXPECT_EQ(contentsOf(empty.filePath("a_.._b.embl")), "some text\n");
    // Both X65923 files hold the same bytes, since the service serves the same package. The test
    // shows that neither is lost, not which source got which name.
    EXPECT_EQ(contentsOf(empty.filePath("X65923.embl")), fetch(embl, "X65923"));
    EXPECT_EQ(contentsOf(empty.filePath("X65923 2.embl")), fetch(embl, "X65923"));
    EXPECT_TRUE(openDocuments().isEmpty());
}

TEST_F(DatabaseFetchingTest, EntriesAppendToOneFileThatStartsEmpty)
{
    QTemporaryDir folder;
    const QString target = folder.filePath("three.embl");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents\n");
    // Closing writes the buffered text to disk. Without it the file could still be empty when the
    // controller takes it over, and the check for old contents would prove nothing.
    old.close();
    QString proposed;
    // Stands in for the user: it notes the name the panel proposes, before setPath can affect it,
    // then picks the target and confirms with done(true).
    platform::SavePanel::setRunner([&](platform::SavePanel &panel, QWidget *, auto done) {
        proposed = panel.nameFieldStringValue();
        panel.setPath(target);
        done(true);
    });
    const QStringList identifiers{"X65923", "L48662", "Z46957"};
    QList<std::shared_ptr<QMDatabaseEntry>> entries;
    for (const QString &identifier : identifiers)
        entries << entry(identifier, embl);
    const auto controller = QMDatabaseEntryFetchController::withDatabaseEntries(
        entries, QMDatabaseEntryFetchSaveTogether);
    controller->askForTarget();
    EXPECT_EQ(proposed, "entries.embl");
    ASSERT_EQ(controller->targetPath(), target);
    runToEnd(controller);
    ASSERT_TRUE(controller->job()->isSuccess());
    const QByteArray saved = contentsOf(target);
    EXPECT_FALSE(saved.contains("old contents"));
    qsizetype total = 0;
    for (const QString &identifier : identifiers) {
        const QByteArray one = fetch(embl, identifier);
        EXPECT_TRUE(saved.contains(one)) << identifier.toStdString();
        total += one.size();
    }
    // Each entry occurs in the file and the sizes add up exactly, which leaves no room for
    // separators or old text. The order of the entries is not checked, as they may arrive out of
    // turn.
    EXPECT_EQ(saved.size(), total);
    // Reading the file back shows that the entries, simply written one after another, still parse
    // as three separate sequences.
    const auto sequences = QMSequenceArray::arrayWithData(saved, "embl");
    ASSERT_TRUE(sequences);
    EXPECT_EQ(sequences->count(), 3u);

    // A place where no file can be made is refused.
    platform::SavePanel::setRunner([&](platform::SavePanel &panel, QWidget *, auto done) {
        // The parent folders do not exist, and creating a file does not create them.
        panel.setPath(folder.filePath("no/such/folder/entries.embl"));
        done(true);
    });
    const auto nowhere = QMDatabaseEntryFetchController::withDatabaseEntries(
        entries, QMDatabaseEntryFetchSaveTogether);
    nowhere->askForTarget();
    EXPECT_TRUE(nowhere->targetPath().isEmpty());
    // A count of one also shows that the successful save above raised no alert.
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records.first().alert.informativeText,
              "The entry cannot be saved to the selected location, because a file named "
              "'entries.embl' could not be created there.");
}

TEST_F(DatabaseFetchingTest, AFailedSaveKeepsWhatArrivedAcrossARetry)
{
    QTemporaryDir folder;
    const QString target = folder.filePath("entries.embl");
    platform::SavePanel::setRunner([&](platform::SavePanel &panel, QWidget *, auto done) {
        panel.setPath(target);
        done(true);
    });
    const auto controller = QMDatabaseEntryFetchController::withDatabaseEntries(
        {entry("X65923", embl), entry("NOSUCHENTRY", embl)}, QMDatabaseEntryFetchSaveTogether);
    // Needed to reach setMaxSimultaneousJobs, which is called on the job for several entries. The
    // controller keeps the job alive for both runs.
    auto *job = dynamic_cast<QMDatabaseEntriesFetchJob *>(controller->job().get());
    // One at a time, so that the first entry has arrived when the second fails.
    job->setMaxSimultaneousJobs(1);
    // The target is asked for once and serves both runs, so the retry continues with the same
    // file.
    controller->askForTarget();
    runToEnd(controller);
    EXPECT_TRUE(job->isFailure());
    const QByteArray arrived = fetch(embl, "X65923");
    // The failure of the second entry neither removes the file nor adds anything to it.
    EXPECT_EQ(contentsOf(target), arrived);
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records.first().alert.informativeText,
              "no entry 'NOSUCHENTRY' in the database 'database'");

    // The retry fetches only what is missing, so the file keeps the first entry.
    runToEnd(controller);
    EXPECT_TRUE(job->isFailure());
    // Fetching X65923 again would leave it in the file twice, and emptying the file on every start
    // would leave nothing. Equal bytes rule out both.
    EXPECT_EQ(contentsOf(target), arrived);
}

TEST_F(DatabaseFetchingTest, ABLASTHitOpensWithItsResiduesSelected)
{
    const auto hit = std::make_shared<QMBLASTHit>("X65923", embl);
    auto segment = std::make_shared<QMBLASTHitSegment>();
    // The range starts at 100 and has a length of 41, so it covers positions 100 to 140 of the
    // fetched sequence.
    segment->setHLocation(QMSublocation::sublocationWithRange({100, 41}, -1));
    // Starts at 0 with the same length, so the selection checked at the end can tell the two
    // locations apart.
    segment->setQLocation(QMSublocation::sublocationWithRange({0, 41}, -1));
    hit->addSegment(segment);
    // The hit is passed as an ordinary entry: it is fetched and opened in the same way, and the
    // selection comes on top.
    runToEnd(QMDatabaseEntryFetchController::withDatabaseEntry(hit, QMDatabaseEntryFetchOpenEach));
    const auto documents = openDocuments();
    ASSERT_EQ(documents.size(), 1);
    auto *window =
        qobject_cast<QMSequenceWindowController *>(documents.first()->mainWindowController());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->sequenceView()->selectedRange(), QMRange(100, 41));
}

TEST(DatabaseEntrySelectorTest, SavedIdentifiersKeepTheTwentyNewestOnce)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    // The defaults are shared by the whole process, so identifiers left by another test would
    // change the counts.
    defaults.removeObjectForKey(QMFetchEntrySavedIdentifiersKey);
    QStringList expected;
    for (int i = 1; i <= 21; ++i) {
        QMDatabaseEntrySelector::saveEntryIdentifier(QString("ID%1").arg(i));
        expected << QString("ID%1").arg(i);
    }
    // Twenty-one saves are one too many: ID1, the oldest, drops out and ID2 to ID21 remain, oldest
    // first.
    expected.removeFirst();
    EXPECT_EQ(defaults.stringArrayForKey(QMFetchEntrySavedIdentifiersKey), expected);
    QMDatabaseEntrySelector::saveEntryIdentifier("ID4");
    // Saving a known identifier moves it to the end instead of adding it twice. The list stays at
    // twenty, and ID2 is not pushed out.
    expected.removeAll("ID4");
    expected << "ID4";
    EXPECT_EQ(defaults.stringArrayForKey(QMFetchEntrySavedIdentifiersKey), expected);

    // Anything else under the key counts as no list.
    defaults.setObject(42, QMFetchEntrySavedIdentifiersKey);
    // The number 42 stored under the key is not a list, so saving begins a new one with this
    // identifier alone.
    QMDatabaseEntrySelector::saveEntryIdentifier("only");
    EXPECT_EQ(defaults.stringArrayForKey(QMFetchEntrySavedIdentifiersKey), QStringList({"only"}));
}

TEST_F(DatabaseFetchingTest, PanelNamesAnEntryOfTheLastDatabase)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    // Without this, a database remembered from an earlier run would win over the one passed in and
    // spoil the first check.
    defaults.removeObjectForKey(QMFetchEntryLastDatabaseKey);
    defaults.setObject(QStringList{"b2", "A1"}, QMFetchEntrySavedIdentifiersKey);
    QTemporaryDir support;
    QMDatabaseManager manager(QUrl::fromLocalFile(support.filePath("databases.plist")));
    manager.startChangeGroup();
    // The loop runs over its own copy of the list, so removing services from the manager does not
    // disturb it. Clearing them leaves the two sample databases added next as the ones under test.
    for (const auto services = manager.databaseServices(); const auto &service : services)
        manager.removeDatabaseService(service);
    manager.addNativeDatabase(embl);
    manager.addNativeDatabase(swiss);
    manager.endChangeGroup();

    const auto run = [&](const std::shared_ptr<QMDatabase> &initial, const QString &typed,
                         QStringList *offered = nullptr, QString *shownDatabase = nullptr) {
        const auto selector = QMDatabaseEntrySelector::withDatabaseManager(&manager, initial);
        EXPECT_TRUE(selector);
        // Queued before runModal(), which blocks until the panel closes; the timer then fires
        // inside the panel's event loop. The captured locals stay valid because the lambda runs
        // before this call returns.
        QTimer::singleShot(0, [&] {
            QComboBox *identifiers = selector->entryIdentifierField();
            if (offered)
                for (int i = 0; i < identifiers->count(); ++i)
                    *offered << identifiers->itemText(i);
            // Read before any click, so it shows the panel's initial choice.
            if (shownDatabase)
                *shownDatabase = selector->databasePopUp()->currentText();
            // Found by its object name, which must stay "fetchButton". The local name hides the
            // fixture's fetch helper inside this lambda.
            auto *fetch = selector->panel()->findChild<QPushButton *>("fetchButton");
            // Without an identifier the panel stays up.
            identifiers->setEditText("");
            fetch->click();
            EXPECT_TRUE(selector->panel()->isVisible());
            // With an identifier typed in, the second click closes the panel and lets runModal()
            // return the entry.
            identifiers->setEditText(typed);
            fetch->click();
        });
        return selector->runModal();
    };

    // Opened for a database, the panel shows it while no last database is saved.
    QStringList offered;
    QString shown;
    const auto first = run(swiss, " CRU4_ARATH ", &offered, &shown);
    // The stored order is b2, A1, but the field offers A1 first, so the list is rearranged for
    // display.
    EXPECT_EQ(offered, QStringList({"A1", "b2"}));
    EXPECT_EQ(shown, "Swiss-Prot samples");
    ASSERT_TRUE(first);
    // The spaces typed around the identifier are gone, both here and in the saved list checked
    // below.
    EXPECT_EQ(first->identifier(), "CRU4_ARATH");
    EXPECT_EQ(first->database(), swiss);
    // The database is remembered by its UUID rather than by the name shown in the popup.
    EXPECT_EQ(defaults.stringForKey(QMFetchEntryLastDatabaseKey),
              swiss->UUID().stringRepresentation());
    EXPECT_EQ(defaults.stringArrayForKey(QMFetchEntrySavedIdentifiersKey),
              QStringList({"b2", "A1", "CRU4_ARATH"}));

    // Later the last database wins over the one the panel was opened for.
    shown.clear();
    // The first run saved Swiss-Prot as the last database. Passing embl here must not change the
    // selection, and the entry takes its database from the popup.
    const auto second = run(embl, "Z46957", nullptr, &shown);
    EXPECT_EQ(shown, "Swiss-Prot samples");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->database(), swiss);
}
