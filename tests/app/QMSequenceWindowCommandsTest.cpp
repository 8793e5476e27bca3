// The sequence window's range, pattern and BLAST commands, run from the window with the real
// programs of the tools tree and a real BLAST index.
#include "app/QMSequenceWindowCommands.h"

#include "analysis/QMTableResultsWindowController.h"
#include "app/QMAppController.h"
#include "app/QMDatabaseDocuments.h"
#include "app/QMPullDownButton.h"
#include "app/QMQuerySequenceViewAdapter.h"
#include "app/QMSequenceCommandSheet.h"
#include "app/QMSequenceWindowAnalyses.h"
#include "app/QMSequenceWindowBLAST.h"
#include "databases/DatabaseClientFixture.h"
#include "databases/LoopbackService.h"
#include "databases/QMBLASTQuery.h"
#include "databases/QMBLASTQueryWindowController.h"
#include "databases/QMDatabaseEntry.h"
#include "databases/QMDatabaseManager.h"
#include "databases/QMDatabaseMenuController.h"
#include "databases/QMDatabaseService.h"
#include "databases/QMQueryWindowController.h"
#include "editors/AppEnvironment.h"
#include "editors/QMSequenceView.h"
#include "editors/QMSequenceWindowController.h"
#include "platform/ActionDispatcher.h"
#include "platform/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A sequence window on a sequence of its own, and what its commands show.
class SequenceWindow
{
public:
    // Parses the residues as raw text, sets type and name by hand and shows the window of a
    // document made around the sequence. The name "query" turns up again in the status text of the
    // BLAST query window. Nothing here closes the document: it stays open after this object is
    // gone, until closeAllDocuments runs in the fixture's TearDown.
    SequenceWindow(const QByteArray &residues, const QMMoleculeType &type)
    {
        // Registered again for each window made, so a test can run on its own; a test with two
        // windows calls this twice.
        QMSequenceWindowCommands::registerCommands();
        sequence = std::make_shared<QMSequence>();
        sequence->parseData(residues, "raw");
        sequence->setMoleculeType(type);
        sequence->setName("query");
        document = QMSequenceDocument::withEditedObject(sequence);
        // Makes it one of the open documents, which the extraction test counts on: it expects two
        // after the first extraction, this one and the new one.
        platform::DocumentController::sharedDocumentController().addDocument(document);
        document->makeWindowControllers();
        controller = qobject_cast<QMSequenceWindowController *>(document->mainWindowController());
        controller->window()->show();
    }

    // Sends the action the way a menu item would, with the tag as a property of a short-lived
    // QAction. For the range command the tag picks the variant: 0 brings up the sheet, 1 extracts
    // the selection at once. A failed ASSERT leaves just this method, so the calling test runs on.
    void perform(const QString &action, int tag = 0)
    {
        QAction item;
        item.setProperty("tag", tag);
        ASSERT_TRUE(controller->performAction(action, &item));
    }
    // Finds a panel by object name below the window and hands it out while it is visible. Null
    // therefore covers both a sheet that was never made and one that has been closed but still
    // exists as an object.
    QDialog *sheet(const QString &name) const
    {
        auto *panel = controller->window()->findChild<QDialog *>(name);
        return panel && panel->isVisible() ? panel : nullptr;
    }
    // Looks up a control inside a sheet that is up. The result is null if the sheet is not up or
    // holds no child of that type and name, so a caller that uses it directly needs the sheet on
    // screen.
    template <typename T> T *field(const QString &sheetName, const QString &name) const
    {
        QDialog *panel = sheet(sheetName);
        return panel ? panel->findChild<T *>(name) : nullptr;
    }
    // Clicks the sheet's own OK button, so the sheet may refuse and stay up, as the BLAST sheet
    // does while no database is chosen. The sheet must be visible at the call, since sheet() gives
    // null otherwise.
    void confirm(const QString &sheetName) const
    {
        sheet(sheetName)->findChild<QPushButton *>("okButton")->click();
    }

    QMSequencePtr sequence;
    std::shared_ptr<QMSequenceDocument> document;
    // Owns nothing; it points at the document's main window controller and must not be used once
    // that document is closed.
    QMSequenceWindowController *controller = nullptr;
};

// Returns the first window controller of type T that belongs to no document, or null. With two of
// the same type open the earlier one in the list wins, so a test that waits for a second one has
// to close the first.
template <typename T> T *strayWindow()
{
    for (platform::WindowController *controller :
         QMAppController::sharedAppController()->strayWindowControllers())
        if (auto *window = qobject_cast<T *>(controller))
            return window;
    return nullptr;
}

// One hundred residues, so that the last one is number 100 and the expected ranges can be checked
// by hand.
const QByteArray dna100 = QByteArray("ACGTTGCAAC").repeated(10);

// The sheets keep their confirmed values in the user defaults; each test starts from the files'.
void forgetSheetValues()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    // A key is the sheet's name, a dot and the outlet's name. The outlet names come from the sheet
    // class itself, so a control added to a sheet is forgotten here without a change to this list.
    for (const char *nib : {"SequenceSelectRange", "SequencePatternSearch", "SequenceBLAST"}) {
        for (const QString &outlet : QMSequenceCommandSheet::outletNames(nib))
            defaults.removeObjectForKey(QString::fromLatin1(nib) + QLatin1Char('.') + outlet);
    }
}

class QMSequenceWindowCommandsTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, so windows, documents and sheet values do not leak into the
    // next test. Results windows belong to no document and are closed by a loop of their own.
    void TearDown() override
    {
        for (platform::WindowController *controller :
             QMAppController::sharedAppController()->strayWindowControllers())
            controller->close();
        closeAllDocuments();
        forgetSheetValues();
    }
    // Keeps the alerts as records for the tests to read. As a member it is there before the test
    // body starts and is destroyed after TearDown.
    RecordingAlertPresenter alerts;
};

} // namespace

// The fields count residues from 1 and include both ends, while QMRange holds a zero-based
// location and a length. So 20 and 10 are put in order as 10..20 and give {9, 11}. Numbers outside
// the sequence are clamped: 0..500 becomes {0, 100} and -3..2 becomes {0, 2}. Text counts by its
// leading digits, so 12abc..30 gives {11, 19}, and a start of x counts as 1.
TEST_F(QMSequenceWindowCommandsTest, FieldsGiveTheirRangeInTheSequence)
{
    struct Case
    {
        const char *start, *end;
        QMRange range;
    } cases[] = {{"20", "10", {9, 11}}, {"", "", {0, 100}},       {"0", "500", {0, 100}},
                 {"5", "", {4, 96}},    {"x", "7", {0, 7}},       {"100", "100", {99, 1}},
                 {"-3", "2", {0, 2}},   {"12abc", "30", {11, 19}}};
    QMSequence sequence;
    sequence.parseData(dna100, "raw");
    QLineEdit start, end;
    for (const Case &c : cases) {
        start.setText(c.start);
        end.setText(c.end);
        EXPECT_EQ(QMSequenceWindowAnalyses::rangeFromSequenceStartField(&start, &end, sequence),
                  c.range)
            << c.start << ".." << c.end;
    }
    // The fields still hold 12abc and 30 from the last case; a sequence without residues has no
    // range to give whatever they say.
    EXPECT_EQ(
        QMSequenceWindowAnalyses::rangeFromSequenceStartField(&start, &end, QMSequence()).location,
        QMNotFound);
}

// One window is taken through the steps in turn, so the document counts build on each other: one
// at the start, two after the sheet's extraction, three after the extraction by tag, and four once
// the empty window is added.
TEST_F(QMSequenceWindowCommandsTest, RangeSheetSelectsOrExtractsIntoNewDocuments)
{
    ASSERT_TRUE(embossAvailable());
    SequenceWindow window(dna100, QMMoleculeType().dnaMoleculeType());
    QMSequenceView *view = window.controller->sequenceView();

    // An insertion point after the last residue starts the sheet there, with no end.
    view->setSelectedRange({100, 0});
    // A location of 100 would be residue 101 when counted from 1, which does not exist, so the
    // start field shows 100.
    window.perform("sequenceSelectRange:");
    ASSERT_TRUE(window.sheet("selectRangePanel"));
    EXPECT_EQ(window.field<QLineEdit>("selectRangePanel", "selectRangeStartField")->text(), "100");
    EXPECT_EQ(window.field<QLineEdit>("selectRangePanel", "selectRangeEndField")->text(), "");
    // Entered the wrong way round on purpose: 40 and 30 are read as 30..40, which is location 29
    // and length 11.
    window.field<QLineEdit>("selectRangePanel", "selectRangeStartField")->setText("40");
    window.field<QLineEdit>("selectRangePanel", "selectRangeEndField")->setText("30");
    window.confirm("selectRangePanel");
    EXPECT_FALSE(window.sheet("selectRangePanel"));
    EXPECT_EQ(view->selectedRange(), QMRange(29, 11));

    // The same sheet comes back with the selection; extracted, it becomes a new document.
    window.perform("sequenceSelectRange:");
    EXPECT_EQ(window.field<QLineEdit>("selectRangePanel", "selectRangeStartField")->text(), "30");
    EXPECT_EQ(window.field<QLineEdit>("selectRangePanel", "selectRangeEndField")->text(), "40");
    window.field<QCheckBox>("selectRangePanel", "selectRangeOpenInNewWindowButton")
        ->setChecked(true);
    window.confirm("selectRangePanel");
    auto documents = openDocuments();
    ASSERT_EQ(documents.size(), 2);
    // The newest document comes last in the list, so this is the extracted one.
    QMSequencePtr extracted = documents.last()->editedObject().as<QMSequence>();
    ASSERT_TRUE(extracted);
    EXPECT_EQ(residuesOfSequence(*extracted), dna100.mid(29, 11));
    // Extracting copies the residues; the sequence in the first window keeps all 100.
    EXPECT_EQ(residuesOfSequence(*window.sequence), dna100);

    // Tag 1 extracts the selection at once.
    view->setSelectedRange({0, 8});
    window.perform("sequenceSelectRange:", 1);
    documents = openDocuments();
    ASSERT_EQ(documents.size(), 3);
    EXPECT_EQ(residuesOfSequence(*documents.last()->editedObject().as<QMSequence>()),
              dna100.left(8));
    EXPECT_TRUE(alerts.records.isEmpty());

    // The new window is itself the fourth document, so a count that stays at four shows that the
    // refused command made none.
    SequenceWindow empty("", QMMoleculeType().dnaMoleculeType());
    empty.perform("sequenceSelectRange:", 1);
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records.first().alert.messageText, "The sequence is empty");
    EXPECT_EQ(openDocuments().size(), 4);
}

TEST_F(QMSequenceWindowCommandsTest, PatternSearchFindsTheSitesWithFuzznucAndFuzzpro)
{
    // GATTACA starts at 4 and at 31, and its reverse complement TGTAATC at 20, all counted from
    // zero. The runs of C between them keep other matches out when no mismatch is allowed.
    const QByteArray dna = "CCCCGATTACACCCCCCCCCTGTAATCCCCCGATTACA";
    SequenceWindow window(dna, QMMoleculeType().dnaMoleculeType());
    window.perform("sequenceFindPattern:");
    ASSERT_TRUE(window.sheet("patsearchPanel"));
    EXPECT_EQ(window.field<QLineEdit>("patsearchPanel", "patsearchRangeStartField")->text(), "1");
    EXPECT_EQ(window.field<QLineEdit>("patsearchPanel", "patsearchRangeEndField")->text(), "38");
    EXPECT_TRUE(
        window.field<QCheckBox>("patsearchPanel", "patsearchComplementButton")->isEnabled());
    window.field<QLineEdit>("patsearchPanel", "patsearchPatternField")->setText("GATTACA");
    window.field<QLineEdit>("patsearchPanel", "patsearchMismatchField")->setText("0");
    window.field<QCheckBox>("patsearchPanel", "patsearchComplementButton")->setChecked(true);
    window.confirm("patsearchPanel");
    // The search runs in a program of its own, so the event loop has to turn until its results
    // window appears.
    ASSERT_TRUE(processEventsUntil([] { return strayWindow<QMTableResultsWindowController>(); }));
    EXPECT_TRUE(alerts.records.isEmpty());
    QMTableResultsWindowController *results = strayWindow<QMTableResultsWindowController>();
    QList<QMRange> found;
    for (const QVariantMap &record : results->table())
        found << *QMTableResultsWindowController::residuesOfRecord(record);
    // Sorted by location because the order in which the program reports the two strands is not
    // part of the test.
    std::sort(found.begin(), found.end(),
              [](QMRange a, QMRange b) { return a.location < b.location; });
    // Both strands: TGTAATC is GATTACA on the other one.
    EXPECT_EQ(found, QList<QMRange>({{4, 7}, {20, 7}, {31, 7}}));
    results->tableView()->selectRow(0);
    // Selecting a row selects its site in the sequence window. Just the length is compared, since
    // the rows were not sorted and any of the three sites may be first.
    EXPECT_EQ(window.controller->sequenceView()->selectedRange().length, 7u);
    // The first table has to be gone before the next search: strayWindow would find it again and
    // the wait for the protein's results would end at once.
    results->window()->close();
    QCoreApplication::processEvents();

    // Another window's sheet starts from the values last confirmed, with its own range.
    SequenceWindow protein("MKTAYIAKQRCAGCQISFVKSHFS", QMMoleculeType().proteinMoleculeType());
    protein.perform("sequenceFindPattern:");
    EXPECT_EQ(protein.field<QLineEdit>("patsearchPanel", "patsearchPatternField")->text(),
              "GATTACA");
    EXPECT_EQ(protein.field<QLineEdit>("patsearchPanel", "patsearchRangeEndField")->text(), "24");
    EXPECT_FALSE(
        protein.field<QCheckBox>("patsearchPanel", "patsearchComplementButton")->isEnabled());
    // Two cysteines with any two residues between them. In this protein that is CAGC, four
    // residues from location 10, and it occurs once.
    protein.field<QLineEdit>("patsearchPanel", "patsearchPatternField")->setText("C-x(2)-C");
    protein.confirm("patsearchPanel");
    ASSERT_TRUE(processEventsUntil([] { return strayWindow<QMTableResultsWindowController>(); }));
    results = strayWindow<QMTableResultsWindowController>();
    ASSERT_EQ(results->table().size(), 1);
    EXPECT_EQ(*QMTableResultsWindowController::residuesOfRecord(results->table().first()),
              QMRange(10, 4));

    // Without a molecule type the command cannot tell a nucleotide search from a protein one, so
    // it raises an alert and no sheet appears.
    SequenceWindow unknown("ACGTACGTAC", QMMoleculeType());
    unknown.perform("sequenceFindPattern:");
    EXPECT_FALSE(unknown.sheet("patsearchPanel"));
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records.first().alert.messageText, "Molecule type unknown");
}

namespace {

// Puts a native EMBL database into the shared manager and catches the queries that the BLAST sheet
// starts, so a test can look at a query without a window for it. The manager and the opener
// outlive the fixture, so TearDown has to undo both.
class SequenceWindowBLASTTest : public DatabaseClientTest
{
protected:
    void SetUp() override
    {
        manager = QMDatabaseManager::sharedInstance();
        ASSERT_TRUE(manager);
        native = database(emblPackage);
        manager->addNativeDatabase(native);
        // The opener receives ownership of the query. Moving it into the vector keeps the query
        // alive while it runs.
        QMSequenceWindowBLAST::setQueryWindowOpener(
            [this](std::unique_ptr<QMBLASTQuery> query, QMSequenceWindowController &) {
                queries.push_back(std::move(query));
            });
    }
    void TearDown() override
    {
        // The opener captures this fixture, so it is taken away before the fixture is destroyed.
        QMSequenceWindowBLAST::setQueryWindowOpener({});
        queries.clear();
        // The loop walks a copy held in a named variable, because each pass takes a database out
        // of the manager's own list.
        for (const auto natives = manager->nativeDatabases(); const auto &database : natives)
            manager->removeNativeDatabase(database);
        for (const auto services = manager->databaseServices(); const auto &service : services)
            manager->removeDatabaseService(service);
        closeAllDocuments();
    }

    // The EMBL entry Z46957 in a window of its own.
    std::unique_ptr<SequenceWindow> entryWindow()
    {
        // Just the residues of the parsed entry go into the window; its name and type are set
        // anew, so the search runs on a plain DNA sequence that is also in the database.
        const QMSequencePtr entry = QMSequence::withData(fetch(native, "Z46957"), "embl");
        auto window = std::make_unique<SequenceWindow>(residuesOfSequence(*entry),
                                                       QMMoleculeType().dnaMoleculeType());
        return window;
    }

    // Chooses the database in the sheet's pop-up as the user does.
    static void choose(SequenceWindow &window, const QString &name)
    {
        auto *popUp = window.field<QComboBox>("blastPanel", "blastDatabasePopUp");
        const int index = popUp->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        // setCurrentIndex does not emit activated, which Qt keeps for choices by the user, so the
        // signal is sent by hand after the index is set.
        popUp->setCurrentIndex(index);
        emit popUp->activated(index);
    }

    QMDatabaseManager *manager = nullptr;
    std::shared_ptr<QMNativeDatabase> native;
    std::vector<std::unique_ptr<QMBLASTQuery>> queries;
    RecordingAlertPresenter alerts;
};

} // namespace

TEST_F(SequenceWindowBLASTTest, SelectionIsSearchedAsACopyAgainstTheChosenDatabase)
{
    // A database remembered from an earlier search would be chosen already, and the first
    // confirmation below would not be refused.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(QMQueryBLASTDatabaseKey);
    const auto window = entryWindow();
    const QByteArray residues = residuesOfSequence(*window->sequence);
    // Location 200 and length 120 are residues 201 to 320 in the fields.
    window->controller->sequenceView()->setSelectedRange({200, 120});
    window->perform("sequenceBlast:");
    ASSERT_TRUE(window->sheet("blastPanel"));
    EXPECT_EQ(window->field<QLineEdit>("blastPanel", "blastRangeStartField")->text(), "201");
    EXPECT_EQ(window->field<QLineEdit>("blastPanel", "blastRangeEndField")->text(), "320");

    // No database yet: the sheet stays up and nothing starts.
    window->confirm("blastPanel");
    EXPECT_TRUE(window->sheet("blastPanel"));
    EXPECT_TRUE(queries.empty());

    choose(*window, "EMBL samples");
    EXPECT_EQ(window->field<QLineEdit>("blastPanel", "blastProgramField")->text(),
              "blastn (nucleic sq., nucleic db.)");
    window->confirm("blastPanel");
    EXPECT_FALSE(window->sheet("blastPanel"));
    ASSERT_EQ(queries.size(), 1u);
    // The vector still owns the query; the reference holds as long as no further query is added
    // and the vector is not cleared.
    QMBLASTQuery &query = *queries.front();
    EXPECT_EQ(query.state(), QMQuery::State::Running);
    EXPECT_EQ(query.database(), native);
    EXPECT_EQ(query.program(), "blastn");
    // The query carries its own copy of the 120 selected residues, and the window's sequence is
    // left as it was.
    EXPECT_EQ(residuesOfSequence(*query.querySequence()), residues.mid(200, 120));
    EXPECT_EQ(residuesOfSequence(*window->sequence), residues);
    // The choice is remembered by the database's UUID and not by its title; the next sheet below
    // picks it up from there.
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(QMQueryBLASTDatabaseKey),
              native->UUID().stringRepresentation());
    ASSERT_TRUE(processEventsUntil([&] { return !query.isRunning(); }));
    EXPECT_EQ(query.state(), QMQuery::State::Succeeded);
    ASSERT_FALSE(query.hits().isEmpty());
    EXPECT_EQ(query.hits().first()->identifier(), "Z46957");

    // The next sheet comes with the database of the last search; its database menu lives
    // while the sheet is up, also when Escape ends it.
    window->perform("sequenceBlast:");
    EXPECT_EQ(window->field<QComboBox>("blastPanel", "blastDatabasePopUp")->currentText(),
              "EMBL samples");
    window->sheet("blastPanel")->findChild<QPushButton *>("cancelButton")->click();
    EXPECT_FALSE(window->sheet("blastPanel"));
    EXPECT_FALSE(window->controller->findChild<QMDatabaseMenuController *>());
    window->perform("sequenceBlast:");
    EXPECT_TRUE(window->controller->findChild<QMDatabaseMenuController *>());
    // QDialog ends with reject when Escape is pressed, a path that does not go through the Cancel
    // button, so the menu controller must be released there too.
    window->sheet("blastPanel")->reject();
    EXPECT_FALSE(window->controller->findChild<QMDatabaseMenuController *>());
    EXPECT_EQ(queries.size(), 1u);
    EXPECT_TRUE(alerts.records.isEmpty());
}

// The program follows from the two molecule types: a DNA query against a protein database is
// translated and searched with blastx, where the EMBL database of the test above gave blastn.
TEST_F(SequenceWindowBLASTTest, ServiceDatabasesSearchTheProgramOfTheirMoleculeType)
{
    QJsonObject servedProtein =
        served("swiss", swissPackage,
               {{"name", "Swiss-Prot"}, {"moltype", "protein"}, {"homology", "true"}});
    const LoopbackService service(*packages, {servedProtein});
    const auto ebi = std::make_shared<QMDatabaseService>(
        "mrs", QVariantMap{{"main", service.url()}}, "Loopback");
    manager->addDatabaseService(ebi);
    ebi->startUpdate();
    // The service lists its databases asynchronously. The sheet is opened after the list has
    // arrived, so that Swiss-Prot can be found in the pop-up.
    ASSERT_TRUE(
        processEventsUntil([&] { return !ebi->databases().isEmpty() && !ebi->isUpdating(); }));

    const auto window = entryWindow();
    window->perform("sequenceBlast:");
    choose(*window, "Swiss-Prot");
    EXPECT_EQ(window->field<QLineEdit>("blastPanel", "blastProgramField")->text(),
              "blastx (translated sq., protein db.)");
    window->field<QLineEdit>("blastPanel", "blastRangeStartField")->setText("");
    window->field<QLineEdit>("blastPanel", "blastRangeEndField")->setText("");
    window->confirm("blastPanel");
    ASSERT_EQ(queries.size(), 1u);
    QMBLASTQuery &query = *queries.front();
    EXPECT_EQ(query.program(), "blastx");
    // Equal lengths mean that the whole sequence was sent and no part was cut out.
    EXPECT_EQ(query.querySequence()->length(), window->sequence->length());
    ASSERT_TRUE(processEventsUntil([&] { return !query.isRunning(); }));
    EXPECT_EQ(query.state(), QMQuery::State::Succeeded);
}

TEST_F(SequenceWindowBLASTTest, ASearchGoesOnInAQueryWindowWhoseHitsOpenSelected)
{
    // As the application ties them at start-up.
    QMDatabaseDocuments::registerDocumentSupport();
    // Replaces the opener set in SetUp, so the query goes to a real window here and the fixture's
    // vector stays empty.
    QMDatabaseDocuments::registerBLASTQueryWindows();
    QMQuerySequenceViewAdapter::registerAdapter();
    const auto window = entryWindow();
    window->controller->sequenceView()->setSelectedRange({200, 120});
    window->perform("sequenceBlast:");
    choose(*window, "EMBL samples");
    window->confirm("blastPanel");

    auto *query = strayWindow<QMBLASTQueryWindowController>();
    ASSERT_TRUE(query);
    EXPECT_TRUE(query->window()->isVisible());
    EXPECT_FALSE(query->settingsPanel()->isVisible()) << "the search runs already";
    EXPECT_EQ(query->window()->windowTitle(), "EMBL samples BLAST Query");
    ASSERT_TRUE(processEventsUntil([&] { return !query->query()->isRunning(); }));
    const int hits = query->resultsModel()->rowCount();
    ASSERT_GT(hits, 0);
    EXPECT_EQ(query->sortedHits().first()->identifier(), "Z46957");
    // The word "query" in this text is the name that SequenceWindow gives its sequence.
    EXPECT_EQ(
        query->statusInformationField()->text(),
        QString("%1 %2 for query in EMBL samples.").arg(hits).arg(hits == 1 ? "hit" : "hits"));

    // The gear's Open fetches the hit into a window with the matching residues selected.
    query->resultsTable()->selectRow(0);
    QMenu *gear = query->actionPullDown()->menu();
    // Validation sets whether the items are enabled, and it depends on the selected row, so the
    // row is selected first.
    platform::ActionDispatcher::shared().validateMenu(gear);
    QAction *open = nullptr;
    for (QAction *item : gear->actions())
        if (platform::ActionDispatcher::actionName(item) == "openEntriesInSeparateWindows:")
            open = item;
    ASSERT_TRUE(open && open->isEnabled());
    const qsizetype before = openDocuments().size();
    open->trigger();
    // The entry is fetched after the trigger returns, so the new document is awaited by comparing
    // with the count taken before.
    ASSERT_TRUE(processEventsUntil([&] { return openDocuments().size() == before + 1; }));
    auto *fetched =
        qobject_cast<QMSequenceWindowController *>(openDocuments().last()->mainWindowController());
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->editedObject().as<QMSequence>()->length(), window->sequence->length());
    // The hit's window holds the whole entry, not the 120 residues searched. The selection is
    // where the match lies in that entry, which is the place the query was taken from.
    EXPECT_EQ(fetched->sequenceView()->selectedRange(), QMRange(200, 120));
    EXPECT_TRUE(alerts.records.isEmpty());
    // This fixture's TearDown closes documents but not stray windows, so the query window is
    // closed here.
    query->close();
}
