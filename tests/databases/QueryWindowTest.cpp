// The MRS and BLAST query windows run against native packages and the loopback service:
// settings sheet, progress and Stop, sorting, the gear actions and the segment text.
#include "DatabaseClientFixture.h"
#include "LoopbackService.h"
#include "app/QMAppController.h"
#include "app/QMPullDownButton.h"
#include "databases/QMBLASTHit.h"
#include "databases/QMBLASTHitSegment.h"
#include "databases/QMBLASTQueryWindowController.h"
#include "databases/QMDatabaseEntryFetchController.h"
#include "databases/QMDatabaseService.h"
#include "databases/QMExternalDatabase.h"
#include "databases/QMMRSHit.h"
#include "databases/QMMRSQueryWindowController.h"
#include "platform/ActionDispatcher.h"
#include "platform/Document.h"
#include "platform/SavePanel.h"
#include "platform/UserDefaults.h"
#include "support/ManualClock.h"
#include "support/RecordingAlertPresenter.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// A control that sends with a tag, as the sheet's buttons do.
struct Button
{
    // Kept as a dynamic property because a plain QObject has no tag; in these tests 1 stands for
    // OK and 0 for Cancel.
    explicit Button(int tag) { object.setProperty(platform::ActionDispatcher::TagProperty, tag); }
    QObject object;
};

// Reads the texts from the model row by row, so the list follows the current sort order of the
// table and is empty without hits.
QStringList column(QMQueryWindowController &window, int section)
{
    QStringList values;
    QMHitTableModel *model = window.resultsModel();
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->data(model->index(row, section)).toString();
    return values;
}

// The application controller is shared by the tests, so documents left open here would be counted
// by later ones.
void closeDocuments()
{
    for (const auto &document : QMAppController::sharedAppController()->documents())
        document->close();
}

class QueryWindowTest : public DatabaseClientTest
{
protected:
    void SetUp() override
    {
        // Each test gets a new manager on a list file in the fixture's own folder.
        manager = std::make_unique<QMDatabaseManager>(
            QUrl::fromLocalFile(m_files.path("databases.plist")));
        embl = database(emblPackage);
        swiss = database(swissPackage);
        manager->addNativeDatabase(embl);
        manager->addNativeDatabase(swiss);
    }
    // Runs before the fixture's members are destroyed, so documents close while the databases and
    // the manager still exist.
    void TearDown() override { closeDocuments(); }

    // Presses OK in the settings sheet and waits for the end of the query.
    static void runFromSheet(QMQueryWindowController &window)
    {
        // The input must be filled in beforehand, or the sheet refuses OK. The assertions are
        // fatal only to this helper: after a failure the calling test goes on with its next line.
        Button ok(1);
        window.endSettingsPanel(&ok.object);
        // Checked before the wait, because a refused sheet leaves a query that is not running, and
        // the wait would then succeed without a search.
        ASSERT_FALSE(window.settingsPanel()->isVisible());
        ASSERT_TRUE(waitFor([&] { return !window.query()->isRunning(); }));
    }

    // Members are destroyed in reverse order: the database pointers go first, then the manager,
    // and the files last.
    PackageFixture m_files;
    std::unique_ptr<QMDatabaseManager> manager;
    std::shared_ptr<QMNativeDatabase> embl;
    std::shared_ptr<QMNativeDatabase> swiss;
};

} // namespace

// Takes one window through its whole cycle: refused input, a running query, the finished result
// list, sorting, and back to the sheet.
TEST_F(QueryWindowTest, MRSWindowRunsFromItsSheetAndSortsItsHitsByEachColumn)
{
    const auto window =
        QMMRSQueryWindowController::queryWindowControllerWithDatabase(swiss, manager.get());
    ASSERT_TRUE(window);
    window->showWindow();
    window->startEditing();
    EXPECT_TRUE(window->settingsPanel()->isVisible());
    EXPECT_EQ(window->window()->windowTitle(), "New Query");
    EXPECT_EQ(window->statusInformationField()->text(), "");
    EXPECT_EQ(window->databasePopUp()->currentText().trimmed(), "Swiss-Prot samples");
    // Only databases with a text index are offered, under no heading.
    EXPECT_EQ(window->databasePopUp()->count(), 2);

    // An empty query string keeps the sheet open and runs nothing.
    Button ok(1);
    window->endSettingsPanel(&ok.object);
    EXPECT_TRUE(window->settingsPanel()->isVisible());
    // The state says more than isRunning() would: a query that had started and already ended is
    // not running either, but it is no longer New.
    EXPECT_EQ(window->query()->state(), QMQuery::State::New);

    window->queryField()->setText("os:arabidopsis");
    window->endSettingsPanel(&ok.object);
    // The running state has to be checked before waitFor, which returns only when the query has
    // ended and the button and progress bar have changed back.
    EXPECT_TRUE(window->query()->isRunning());
    EXPECT_EQ(window->stopOrEditButton()->text(), "Stop");
    EXPECT_FALSE(window->progressIndicator()->isHidden());
    ASSERT_TRUE(waitFor([&] { return !window->query()->isRunning(); }));
    EXPECT_EQ(window->stopOrEditButton()->text(), "Edit");
    EXPECT_TRUE(window->progressIndicator()->isHidden());
    EXPECT_EQ(window->window()->windowTitle(), "Swiss-Prot samples Query");
    const int hits = window->resultsModel()->rowCount();
    // With a single hit every order would count as sorted, so at least two are needed.
    ASSERT_GT(hits, 1);
    EXPECT_EQ(window->statusInformationField()->text(),
              QString("%1 matches for \"os:arabidopsis\" in Swiss-Prot samples.").arg(hits));
    // The choice is remembered by UUID, not by display name, under a key separate from the one for
    // BLAST.
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(QMQueryMRSDatabaseKey),
              swiss->UUID().stringRepresentation());

    // Relevance sorts from the best down first, names from A; both ways each.
    EXPECT_EQ(window->resultsModel()->headerData(1, Qt::Horizontal, Qt::InitialSortOrderRole),
              int(Qt::DescendingOrder));
    EXPECT_EQ(window->resultsModel()->headerData(0, Qt::Horizontal, Qt::InitialSortOrderRole),
              int(Qt::AscendingOrder));
    // Every column sorts both ways; the selection stays with its hit.
    QTableView *table = window->resultsTable();
    // Taken before the first sort, so its last entry names the hit in row hits - 1, the row
    // selected next.
    const QStringList delivered = column(*window, 0);
    table->selectRow(hits - 1);
    const QString chosen = delivered.last();
    for (int section = 0; section < window->resultsModel()->columnCount(); ++section) {
        table->sortByColumn(section, Qt::AscendingOrder);
        QStringList values = column(*window, section);
        // The expected list is a sorted copy of the shown values, so only their order is tested,
        // whatever the sample data hold.
        QStringList expected = values;
        // Relevance has to be compared as a number: as text, "100" would come before "50". The
        // other columns compare as text without regard to case.
        if (section == 1)
            std::sort(expected.begin(), expected.end(),
                      [](const QString &a, const QString &b) { return a.toFloat() < b.toFloat(); });
        else
            std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
                return a.compare(b, Qt::CaseInsensitive) < 0;
            });
        EXPECT_EQ(values, expected) << "column " << section;
        table->sortByColumn(section, Qt::DescendingOrder);
        std::reverse(expected.begin(), expected.end());
        values = column(*window, section);
        // Only the identifiers are compared in descending order; for the other columns the second
        // sort still serves to move the selected row.
        if (section == 0) {
            EXPECT_EQ(values, expected);
        }
        // The row number changes with each sort, so the selected hit is recognised by its
        // identifier. The size is asserted first because first() needs a non-empty list.
        ASSERT_EQ(window->rowIndexesForResultAction().size(), 1);
        EXPECT_EQ(
            window->sortedHits().at(window->rowIndexesForResultAction().first())->identifier(),
            chosen);
    }

    // Edit reopens the sheet filled from the query; Cancel leaves the window open.
    window->stopOrEditSearch(nullptr);
    // The same action stops a running query and edits one that has ended; here the query has
    // ended, so the sheet comes back.
    EXPECT_TRUE(window->settingsPanel()->isVisible());
    EXPECT_EQ(window->queryField()->text(), "os:arabidopsis");
    Button cancel(0);
    // Cancel closes only a window that has never run a query, as the next test shows; this one has
    // results to return to.
    window->endSettingsPanel(&cancel.object);
    EXPECT_FALSE(window->settingsPanel()->isVisible());
    EXPECT_TRUE(window->window()->isVisible());
}

TEST_F(QueryWindowTest, NewWindowsComeWithTheirSheetAndCancelClosesThem)
{
    QMAppController *application = QMAppController::sharedAppController();
    // Other tests may have left windows with the shared controller, so the checks compare with
    // this count instead of zero.
    const qsizetype before = application->strayWindowControllers().size();
    // Stored before the window is made, so that the choice found below can only come from the
    // defaults.
    platform::UserDefaults::standardUserDefaults().setObject(embl->UUID().stringRepresentation(),
                                                             QMQueryBLASTDatabaseKey);
    auto made = QMBLASTQueryWindowController::queryWindowController(manager.get());
    // openNewWindow takes over the ownership and leaves made empty, so the plain pointer is taken
    // first.
    QMBLASTQueryWindowController *window = made.get();
    QMQueryWindowController::openNewWindow(std::move(made));
    ASSERT_EQ(application->strayWindowControllers().size(), before + 1);
    EXPECT_TRUE(window->settingsPanel()->isVisible());
    EXPECT_EQ(window->window()->windowTitle(), "New BLAST Query");
    // The last database searched is chosen again.
    EXPECT_EQ(window->selectedDatabase(), embl);
    Button cancel(0);
    window->endSettingsPanel(&cancel.object);
    // The controller has let go of the window, so the pointer is not used past this point.
    EXPECT_EQ(application->strayWindowControllers().size(), before);
}

TEST_F(QueryWindowTest, StopAbortsAServiceQueryWithoutAnAlert)
{
    // Collects the alerts raised during the test, so that their absence can be checked at the end.
    RecordingAlertPresenter alerts;
    LoopbackService slow(*packages, {served("embl", emblPackage, {{"name", "EMBL"}})}, 60);
    QMDatabaseService service("mrs", {{"main", slow.url()}}, "Loopback");
    // The database list is handed over directly, so no update from the service has to be awaited
    // before the window can be made.
    service.updateWithInformation({{{"id", "embl"}, {"name", "EMBL"}, {"metadata", "true"}}});
    const auto window = QMMRSQueryWindowController::queryWindowControllerWithDatabase(
        service.databases().first(), manager.get());
    window->showWindow();
    window->startEditing();
    window->queryField()->setText("kinase");
    Button ok(1);
    window->endSettingsPanel(&ok.object);
    ASSERT_TRUE(window->query()->isRunning());
    EXPECT_EQ(window->statusInformationField()->text(), "Searching for \"kinase\" in EMBL.");
    // The condition never holds, so this just lets events run until the time is up and gives the
    // query time to get under way before Stop.
    waitFor([] { return false; }, 500);
    window->stopOrEditSearch(nullptr);
    // Stop is only a request: the query may still be running when the action returns, so its end
    // is awaited before the texts are checked.
    ASSERT_TRUE(waitFor([&] { return !window->query()->isRunning(); }, 10000));
    EXPECT_EQ(window->statusInformationField()->text(),
              "Matches for \"kinase\" in EMBL (aborted).");
    // An aborted query leaves the window in the same state as a finished one, ready to be edited
    // and run again.
    EXPECT_EQ(window->stopOrEditButton()->text(), "Edit");
    EXPECT_TRUE(alerts.records.isEmpty());
}

// Runs both kinds of query against an address where no service is expected to answer and checks
// the alert and status text of each.
TEST_F(QueryWindowTest, FailedQueriesShowTheirAlertSheet)
{
    RecordingAlertPresenter alerts;
    QMExternalDatabase::Links links;
    for (const char *method : {"query", "blast"})
        links << QMDatabaseLink("mrs", method, QUrl("http://127.0.0.1:1/mrs"), "embl", "EMBL");
    // One database serves both windows, so it carries a link and a flag for each kind: metadata
    // for the text search and homology for BLAST.
    const auto gone = std::make_shared<QMExternalDatabase>(
        std::nullopt, links, "embl",
        QVariantMap{{"name", "EMBL"}, {"metadata", "true"}, {"homology", "true"}}, QDateTime());

    const auto mrs =
        QMMRSQueryWindowController::queryWindowControllerWithDatabase(gone, manager.get());
    mrs->showWindow();
    mrs->startEditing();
    mrs->queryField()->setText("kinase");
    runFromSheet(*mrs);
    // Fatal on purpose, because the next lines read record 0 and would reach past the end of an
    // empty list.
    ASSERT_EQ(alerts.records.size(), 1);
    // The alert belongs to the query's own window and does not block the whole application.
    EXPECT_TRUE(alerts.records[0].windowModal);
    EXPECT_EQ(alerts.records[0].alert.messageText,
              "The query failed to complete because of a database access error.");
    EXPECT_TRUE(alerts.records[0].alert.informativeText.startsWith(
        "The search for \"kinase\" in EMBL was terminated. ERROR: the database service cannot "
        "be reached"))
        << alerts.records[0].alert.informativeText.toStdString();
    EXPECT_EQ(mrs->statusInformationField()->text(), "Searching for \"kinase\" in EMBL failed.");

    const auto blast =
        QMBLASTQueryWindowController::queryWindowControllerWithDatabase(gone, manager.get());
    blast->showWindow();
    blast->startEditing();
    const auto sequence = std::make_shared<QMSequence>();
    sequence->insertData("ACGTACGTACGTAAAT", 0);
    // The name matters: the alert refers to a BLAST search by its sequence, here "The search for
    // probe in EMBL".
    sequence->setName("probe");
    blast->querySequenceView()->setSequence(sequence);
    runFromSheet(*blast);
    // The recorder still holds the alert of the MRS query, so the one for BLAST is the second, at
    // index 1.
    ASSERT_EQ(alerts.records.size(), 2);
    EXPECT_EQ(alerts.records[1].alert.messageText, "The BLAST query failed to complete.");
    EXPECT_TRUE(alerts.records[1].alert.informativeText.startsWith(
        "The search for probe in EMBL was terminated."));
}

// Runs the same search in a local package and through the service and expects the same texts and
// selection behaviour from both.
TEST_F(QueryWindowTest, BLASTWindowDescribesTheSegmentsOfTheSelectedHits)
{
    LoopbackService loopback(
        *packages,
        {served("embl", emblPackage,
                {{"name", "EMBL"}, {"format", "embl"}, {"moltype", "DNA"}, {"homology", "true"}})});
    QMDatabaseService service("mrs", {{"main", loopback.url()}}, "Loopback");
    service.startUpdate();
    // The update runs in the background, and the database can be looked up by its identifier only
    // once the service has learnt its list.
    ASSERT_TRUE(waitFor([&] { return !service.isUpdating(); }));
    const QMSequencePtr entry = QMSequence::withData(fetch(embl, "Z46957"), "embl");
    ASSERT_TRUE(entry);
    const auto probe = std::make_shared<QMSequence>();
    // The probe is the first 300 residues of Z46957, so that entry must come out best, matching
    // 1..300 to 1..300 with 300 of 300 identical. The entry must be at least 300 residues long, as
    // the copy reads that many bytes.
    probe->insertData(QByteArray(entry->bytes(), 300), 0);

    for (const std::shared_ptr<QMDatabase> &db :
         {std::shared_ptr<QMDatabase>(embl),
          std::shared_ptr<QMDatabase>(service.databaseWithIdentifier("embl"))}) {
        // Names the database in each failure message, since both passes of the loop share the same
        // lines.
        SCOPED_TRACE(db->displayName().toStdString());
        const auto window =
            QMBLASTQueryWindowController::queryWindowControllerWithDatabase(db, manager.get());
        window->showWindow();
        window->startEditing();
        // An empty sequence keeps the sheet open.
        Button ok(1);
        window->endSettingsPanel(&ok.object);
        EXPECT_TRUE(window->settingsPanel()->isVisible());
        window->querySequenceView()->setSequence(probe);
        // The program follows from the types of the two sides: a nucleic query against a nucleic
        // database gives blastn.
        EXPECT_EQ(window->blastProgramField()->text(), "blastn (nucleic sq., nucleic db.)");
        runFromSheet(*window);
        EXPECT_EQ(window->blastQuery()->program(), "blastn");
        EXPECT_EQ(window->window()->windowTitle(),
                  QString("%1 BLAST Query").arg(db->displayName()));
        const int hits = window->resultsModel()->rowCount();
        ASSERT_GT(hits, 0);
        // The noun follows the count: 1 gives "1 hit in ...", 3 gives "3 hits in ...".
        EXPECT_EQ(window->statusInformationField()->text(), QString("%1 %2 in %3.")
                                                                .arg(hits)
                                                                .arg(hits == 1 ? "hit" : "hits")
                                                                .arg(db->displayName()));
        EXPECT_EQ(column(*window, 0).first(), "Z46957");
        const auto best = std::dynamic_pointer_cast<QMBLASTHit>(window->sortedHits().first());
        // The shown E-value must convert back to exactly the stored number, while the bit score
        // need only agree within float rounding.
        EXPECT_EQ(column(*window, 1).first().toDouble(), best->bestEValue());
        EXPECT_FLOAT_EQ(column(*window, 2).first().toFloat(), best->bestBitScore());

        window->resultsTable()->selectRow(0);
        const QString text = window->hitInfoTextView()->toPlainText();
        EXPECT_TRUE(text.startsWith("Query:1..300 matches Z46957:1..300.\nScore: "))
            << text.toStdString();
        EXPECT_TRUE(text.contains("\nE-value: "));
        EXPECT_TRUE(text.contains("\nAlignment: (300/300 = 100.0% identity)\n"));
        // The alignment in blocks of 46 columns.
        EXPECT_TRUE(text.contains(QString(entry->bytes()).left(46).toUpper()) ||
                    text.contains(QString(entry->bytes()).left(46)));

        // The outline inspector follows the selection both ways.
        const auto selection = window->inspectionSelection().as<QMQuery::Hits>();
        ASSERT_TRUE(selection);
        EXPECT_EQ(selection->size(), 1);
        EXPECT_EQ(window->inspectionModel().as<QMBLASTQuery>(), window->blastQuery());
        EXPECT_EQ(window->inspectionName(), QString("%1 Hits").arg(db->displayName()));
        // Now the inspector sets the selection and the table has to follow: the last sorted hit
        // must select row hits - 1, which is row 0 if there is only one hit.
        window->setInspectionSelection(platform::AnyObject(
            std::make_shared<QMQuery::Hits>(QMQuery::Hits{window->sortedHits().last()})));
        EXPECT_EQ(window->rowIndexesForResultAction(), QList<int>{hits - 1});
        // A hit that is not in the list has no row, so the table's selection must become empty and
        // not stay on the previous hit.
        window->setInspectionSelection(platform::AnyObject(std::make_shared<QMQuery::Hits>(
            QMQuery::Hits{std::make_shared<QMBLASTHit>("other", db)})));
        EXPECT_TRUE(window->rowIndexesForResultAction().isEmpty());
    }
}

// Here the query starts before its window exists, so the window has to take its title, button and
// status from the query's current state.
TEST_F(QueryWindowTest, AWindowOnARunningQueryShowsItWithoutTheSheet)
{
    const QMSequencePtr entry = QMSequence::withData(fetch(embl, "Z46957"), "embl");
    ASSERT_TRUE(entry);
    // Set before the query is made, because the status texts name the search by its sequence.
    entry->setName("rhodopsin");
    auto query = std::make_shared<QMBLASTQuery>(entry, embl, "blastn");
    query->start();
    ASSERT_TRUE(query->isRunning());
    auto made = QMBLASTQueryWindowController::queryWindowControllerWithQuery(query, manager.get());
    QMBLASTQueryWindowController *window = made.get();
    // Not being new is what keeps openNewWindow from showing the settings sheet, unlike the window
    // opened in the Cancel test.
    EXPECT_FALSE(window->isNew());
    QMQueryWindowController::openNewWindow(std::move(made));
    EXPECT_FALSE(window->settingsPanel()->isVisible());
    EXPECT_EQ(window->window()->windowTitle(), "EMBL samples BLAST Query");
    EXPECT_EQ(window->stopOrEditButton()->text(), "Stop");
    EXPECT_EQ(window->statusInformationField()->text(),
              "Searching with rhodopsin in EMBL samples.");
    ASSERT_TRUE(waitFor([&] { return !query->isRunning(); }));
    ASSERT_GT(window->resultsModel()->rowCount(), 0);
    // Only the end is compared, as the number of hits in front depends on the sample data.
    EXPECT_TRUE(window->statusInformationField()->text().endsWith(
        QString(" for rhodopsin in EMBL samples.")));
    // The application controller owns this window, so leaving the test would not close it.
    window->close();
}

TEST_F(QueryWindowTest, GearActionsFetchOpenAndSaveTheChosenHits)
{
    RecordingAlertPresenter alerts;
    QTemporaryDir folder;
    const auto window =
        QMMRSQueryWindowController::queryWindowControllerWithDatabase(embl, manager.get());
    window->showWindow();
    window->startEditing();
    // Several terms joined with OR bring in the three or more hits that the selections below need.
    window->queryField()->setText("de:rhodopsin OR de:opsin OR de:globin OR sequence");
    runFromSheet(*window);
    const int hits = window->resultsModel()->rowCount();
    ASSERT_GE(hits, 3);
    QMenu *gear = window->actionPullDown()->menu();
    // Items are enabled or disabled when the menu is validated, so this is called by hand. No row
    // is selected yet, so no action may be available.
    platform::ActionDispatcher::shared().validateMenu(gear);
    for (QAction *item : gear->actions())
        if (!item->isSeparator()) {
            EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
        }

    // Three rows selected, a contextual click on a fourth acts on the fourth alone.
    QTableView *table = window->resultsTable();
    // In this mode each selectRow adds its row; otherwise the loop would keep only the last one.
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int row = 0; row < 3; ++row)
        table->selectRow(row);
    EXPECT_EQ(window->rowIndexesForResultAction(), (QList<int>{0, 1, 2}));
    // Row 1 is part of the selection, so the action keeps to all three rows; row 3 is outside it
    // and replaces it.
    window->setContextualRow(1);
    EXPECT_EQ(window->rowIndexesForResultAction(), (QList<int>{0, 1, 2}));
    if (hits > 3) {
        window->setContextualRow(3);
        EXPECT_EQ(window->rowIndexesForResultAction(), QList<int>{3});
    }
    // Minus one means no contextual row, so the actions go back to the three selected rows.
    window->setContextualRow(-1);
    platform::ActionDispatcher::shared().validateMenu(gear);
    for (QAction *item : gear->actions())
        if (!item->isSeparator()) {
            EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
        }

    // The entries arrive in the background: the window goes on meanwhile.
    QMAppController *application = QMAppController::sharedAppController();
    // Starts the document count from zero, so that the three found below are those of this action.
    closeDocuments();
    window->openEntriesInSeparateWindows(nullptr);
    // The action must return before any entry has arrived; only the wait that follows lets the
    // documents open.
    EXPECT_TRUE(application->documents().isEmpty());
    EXPECT_TRUE(waitFor([&] { return application->documents().size() == 3; }));
    closeDocuments();
    window->openEntriesInOneAlignment(nullptr);
    // The same three hits now make one document in place of three.
    EXPECT_TRUE(waitFor([&] { return application->documents().size() == 1; }));
    closeDocuments();

    const QMQuery::Hits chosen{window->sortedHits().mid(0, 3)};
    // Compares sizes, so a file half written does not pass; one that does not exist yet has size 0
    // and does not pass either.
    const auto savedEach = [&] {
        for (const auto &hit : chosen)
            if (QFile(folder.filePath(hit->identifier() + ".embl")).size() !=
                fetch(embl, hit->identifier()).size())
                return false;
        return true;
    };
    // Answers in place of the folder dialog. It refers to the local folder, so it must be taken
    // out again before the test ends.
    QMDatabaseEntryFetchController::setFolderChooser(
        [&](QWidget *, const QString &) { return folder.path(); });
    window->saveEntriesToSeparateFiles(nullptr);
    EXPECT_TRUE(waitFor(savedEach));
    // A second save finds the files there and refuses.
    window->saveEntriesToSeparateFiles(nullptr);
    // No wait is needed, as the refusal comes before any fetching. The count of 3 is the files of
    // the first save.
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records[0].alert.informativeText,
              "The entries cannot be saved to the selected directory, because 3 files with the "
              "same names already exist.");

    const QString all = folder.filePath("all.embl");
    // Plays the user: checks the proposed name, sets the path and confirms with done(true).
    platform::SavePanel::setRunner([&](platform::SavePanel &panel, QWidget *, auto done) {
        EXPECT_EQ(panel.nameFieldStringValue(), "entries.embl");
        panel.setPath(all);
        done(true);
    });
    window->saveEntriesToOneFile(nullptr);
    platform::SavePanel::setRunner(platform::SavePanel::defaultRunner());
    QMDatabaseEntryFetchController::setFolderChooser(nullptr);
    // Used only for its length: the sum of the entry sizes is the same in whatever order they are
    // written.
    QByteArray expected;
    for (const auto &hit : chosen)
        expected += fetch(embl, hit->identifier());
    // Two at a time: the entries stand in the order they arrived.
    const auto savedTogether = [&] {
        QFile saved(all);
        return saved.open(QIODevice::ReadOnly) && saved.size() == expected.size();
    };
    ASSERT_TRUE(waitFor(savedTogether));
    QFile saved(all);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QByteArray contents = saved.readAll();
    // Each entry is looked for on its own, because the order in the file is not fixed; it must
    // still be there whole and unbroken.
    for (const auto &hit : chosen)
        EXPECT_TRUE(contents.contains(fetch(embl, hit->identifier())))
            << hit->identifier().toStdString();
}

TEST_F(QueryWindowTest, ManyRowsAskBeforeFetchingAndRedrawsAreThrottled)
{
    // Time moves only when the test advances it, so the redraw limit can be tested exactly and
    // without waiting.
    ManualClock clock;
    RecordingAlertPresenter alerts;
    // The second button is Cancel, so each question is answered with a refusal.
    alerts.answer = platform::AlertSecondButtonReturn;
    // Hits of a database that serves no entries: nothing is fetched.
    const auto unfetchable = std::make_shared<QMExternalDatabase>(
        std::nullopt,
        QMExternalDatabase::Links{
            QMDatabaseLink("mrs", "query", QUrl("http://127.0.0.1:1/mrs"), "x", "X")},
        "x", QVariantMap{{"name", "X"}, {"metadata", "true"}}, QDateTime());
    // This query is never started: the reader below hands it hits as if they had come from a
    // service.
    auto query = std::make_shared<QMMRSQuery>("x", unfetchable);
    const auto window =
        QMMRSQueryWindowController::queryWindowControllerWithQuery(query, manager.get());
    window->showWindow();
    QMSpartanMarkupReader reader;
    reader.setDelegate(query.get());
    // For 3 this gives a hit with identifier H3 and score 3.
    const auto hitMarkup = [](int n) {
        return QByteArray("!hit\n:identifier H") + QByteArray::number(n) + "\n:score " +
               QByteArray::number(n) + "\n;\n";
    };
    // Hits an eighth of a second apart redraw every other time.
    clock.advance(10);
    reader.readData(hitMarkup(0));
    EXPECT_EQ(window->resultsModel()->rowCount(), 1);
    for (int n = 1; n <= 4; ++n) {
        clock.advance(0.125);
        reader.readData(hitMarkup(n));
        // The first hit is drawn at once. Hit 1 comes after 0.125 and leaves 1 row; hit 2 comes
        // after 0.25 and shows 3 rows; hit 3 leaves 3 and hit 4 shows 5. A redraw therefore
        // catches up on all hits held back.
        EXPECT_EQ(window->resultsModel()->rowCount(), n % 2 ? n : n + 1) << n;
    }
    for (int n = 5; n < 120; ++n)
        reader.readData(hitMarkup(n));
    // The clock has not moved since hit 4, so the later hits may still be held back; the end of
    // the query must show them regardless of the time. It is called by hand because the query
    // never ran.
    window->queryFinished(query.get(), true, std::nullopt);
    // Hit n arrived as row n with score n, so the loop below can use a score as its row index.
    ASSERT_EQ(window->resultsModel()->rowCount(), 120);
    // Relevance 25 shows as 50, 100 as 100, 0 as 0.
    for (const auto &[score, shown] : {std::pair{25, 50.0f}, {100, 100.0f}, {0, 0.0f}})
        EXPECT_FLOAT_EQ(
            window->resultsModel()->data(window->resultsModel()->index(score, 1)).toFloat(), shown);

    QTableView *table = window->resultsTable();
    const auto select = [&](int rows) {
        // Without this the rows of the previous case would add to the selection.
        table->clearSelection();
        table->setSelectionMode(QAbstractItemView::MultiSelection);
        for (int row = 0; row < rows; ++row)
            table->selectRow(row);
    };
    // The cases stand on both sides of each limit: separate windows ask from 21 rows and one
    // alignment from 101. Saving to one file is tried only above its limit.
    struct Case
    {
        void (QMQueryWindowController::*action)(QObject *);
        int rows;
        bool asks;
    } cases[] = {{&QMQueryWindowController::openEntriesInSeparateWindows, 20, false},
                 {&QMQueryWindowController::openEntriesInSeparateWindows, 21, true},
                 {&QMQueryWindowController::openEntriesInOneAlignment, 100, false},
                 {&QMQueryWindowController::openEntriesInOneAlignment, 101, true},
                 {&QMQueryWindowController::saveEntriesToOneFile, 101, true}};
    // An empty path stands for a cancelled folder dialog, and done(false) below for a cancelled
    // save panel, so no case writes a file.
    QMDatabaseEntryFetchController::setFolderChooser(
        [](QWidget *, const QString &) { return QString(); });
    platform::SavePanel::setRunner(
        [](platform::SavePanel &, QWidget *, auto done) { done(false); });
    for (const Case &c : cases) {
        select(c.rows);
        alerts.records.clear();
        (window.get()->*c.action)(nullptr);
        closeDocuments();
        // What was not refused fails at once: the database serves no entries.
        const auto asked =
            std::count_if(alerts.records.begin(), alerts.records.end(), [](const auto &record) {
                // Counts only the questions, because a case that does not ask may still record an
                // alert for its failed fetch.
                return record.alert.messageText.startsWith("Do you want");
            });
        EXPECT_EQ(asked, c.asks ? 1 : 0) << c.rows;
        if (c.asks) {
            // Confirms that the second button, which the presenter answers with, is indeed the
            // refusal.
            EXPECT_EQ(alerts.records[0].alert.buttonTitles.last(), "Cancel");
        }
    }
    // Both replacements are shared by the whole program and would otherwise answer for later
    // tests.
    platform::SavePanel::setRunner(platform::SavePanel::defaultRunner());
    QMDatabaseEntryFetchController::setFolderChooser(nullptr);
}
