// The Databases window over a registry of its own: native databases and database services
// added, edited, enabled and removed, and the registry read back as at the next start.
#include "DatabaseClientFixture.h"
#include "LoopbackService.h"
#include "app/QMAppController.h"
#include "app/QMDocument.h"
#include "databases/QMDatabaseDocument.h"
#include "databases/QMDatabaseEntrySelector.h"
#include "databases/QMDatabaseListWindowController.h"
#include "databases/QMDatabaseService.h"
#include "databases/QMExternalDatabase.h"
#include "databases/QMNativeDatabaseEditor.h"
#include "databases/QMQueryWindowController.h"
#include "platform/ActionDispatcher.h"
#include "platform/UserDefaults.h"
#include "support/RecordingAlertPresenter.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QStandardItemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// A sender with nothing but a tag, stored under the property name the action dispatcher uses. The
// service test passes one with tag 1 to endServiceSetupSheet, so the sheet can be confirmed
// without looking up its real button.
struct Button
{
    explicit Button(int tag) { object.setProperty(platform::ActionDispatcher::TagProperty, tag); }
    QObject object;
};

// Counts the registry's change notifications, one per write.
struct ChangeCounter
{
    // Listens only to notifications posted for this one manager, so a second manager over the same
    // file is not counted. The callback holds a pointer to the counter, which must therefore stay
    // where it was built.
    explicit ChangeCounter(QMDatabaseManager &manager)
        : token(platform::NotificationCenter::defaultCenter().addObserver(
              this, QMDatabaseManagerDatabasesChangedNotification, &manager,
              [this](const platform::Notification &) { ++changes; }))
    {
    }
    // Declared before the token, so it is already 0 when the observer is registered. Tests set it
    // back to 0 to measure a single step.
    int changes = 0;
    platform::ObserverToken token;
};

// Each test gets a fresh registry file, manager and window, and works on the window through the
// same calls its buttons and menus make. The application controller is shared between tests, so
// tests that open documents or windows close them again.
class DatabaseListWindowTest : public DatabaseClientTest
{
protected:
    void SetUp() override
    {
        // The address is kept because tests build a second manager from it to see what really
        // reached the file.
        plist = QUrl::fromLocalFile(m_files.path("databases.plist"));
        manager = std::make_unique<QMDatabaseManager>(plist);
        window = std::make_unique<QMDatabaseListWindowController>(manager.get());
        // A fatal failure here makes GoogleTest skip the test body, so tests may rely on a window
        // that is set up and shown.
        ASSERT_TRUE(window->init());
        window->showWindow();
    }

    // Keeps the order of the names passed in. That lets a test compare the result with the whole
    // constant list when every button should be on. Each name must belong to an existing button,
    // since the pointer is used unchecked.
    QStringList enabledButtons(const QStringList &names)
    {
        QStringList enabled;
        for (const QString &name : names)
            if (window->button(name)->isEnabled())
                enabled << name;
        return enabled;
    }

    // Builds a new index on every call. A plain QModelIndex must not be kept across model changes,
    // and the service tree changes several times within one test.
    QModelIndex serviceRow(int row = 0) { return window->serviceModel()->index(row, 0); }

    // Declared first and so destroyed last: the package folder outlives the manager that has its
    // registry there, and the manager outlives the window that holds a plain pointer to it.
    PackageFixture m_files;
    QUrl plist;
    std::unique_ptr<QMDatabaseManager> manager;
    std::unique_ptr<QMDatabaseListWindowController> window;
};

const QStringList NativeButtons = {"nativeDatabaseEditButton", "nativeDatabaseRemoveButton",
                                   "nativeDatabaseFetchEntryButton", "nativeDatabaseQueryButton",
                                   "nativeDatabaseBLASTButton"};
// The first two act on a service, the other three on a database inside one, so no single selection
// in the test below enables all five.
const QStringList ServiceButtons = {"databaseServiceEditButton", "databaseServiceRemoveButton",
                                    "externalDatabaseFetchEntryButton",
                                    "externalDatabaseQueryButton", "externalDatabaseBLASTButton"};

} // namespace

// The steps build on each other: the EMBL samples stay disabled from the checkbox step to the end,
// where the reread registry must still show them so.
TEST_F(DatabaseListWindowTest, NativeDatabasesAreAddedOnceEnabledQueriedAndTrashed)
{
    // The same package comes twice in one call and once more with a trailing slash, yet only two
    // rows result. Duplicates are thus recognised within a call, between calls and in spite of a
    // different spelling of the path.
    window->addNativeDatabasesAtPaths({emblPackage, swissPackage, emblPackage});
    window->addNativeDatabasesAtPaths({emblPackage + "/"});
    QMNativeDatabaseTableModel *model = window->nativeModel();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "EMBL samples");
    EXPECT_EQ(model->data(model->index(1, 1)).toString(), "Swiss-Prot samples");
    // Adding databases selects none of them, so there is nothing yet for the buttons to act on.
    EXPECT_TRUE(enabledButtons(NativeButtons).isEmpty());

    QTableView *table = window->nativeDatabaseTableView();
    table->selectRow(0);
    EXPECT_EQ(enabledButtons(NativeButtons), NativeButtons);
    // A contextual click on an unselected row acts on that row alone.
    window->setNativeContextualRow(1);
    // Row 0 is still selected, but the clicked row 1 takes its place instead of joining it.
    EXPECT_EQ(window->rowIndexesForNativeDatabasesAction(), QList<int>{1});
    window->setNativeContextualRow(-1);

    // A checkbox disables the database and writes the registry.
    ChangeCounter counter(*manager);
    // The counter was created after the databases were added, so only this change is counted.
    ASSERT_TRUE(model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(manager->nativeDatabases().first()->isEnabled());
    EXPECT_EQ(counter.changes, 1);
    // Lets queued work run first, so the checks below also cover a delayed refresh of the table:
    // it must lose neither the new state nor the selection.
    QCoreApplication::processEvents();
    EXPECT_EQ(model->data(model->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(window->rowIndexesForNativeDatabasesAction(), QList<int>{0});

    // Query and BLAST open a window with its sheet for each selected database.
    QMAppController *application = QMAppController::sharedAppController();
    // The controller is shared and may already hold windows, so only those beyond this count are
    // examined.
    const qsizetype before = application->strayWindowControllers().size();
    // The selected database was disabled just above. That does not keep it from being queried from
    // this window.
    window->queryNativeDatabase(nullptr);
    window->blastNativeDatabase(nullptr);
    ASSERT_EQ(application->strayWindowControllers().size(), before + 2);
    // mid() returns a list of its own, so closing a window inside the loop cannot disturb the
    // iteration.
    for (platform::WindowController *opened : application->strayWindowControllers().mid(before)) {
        auto *query = qobject_cast<QMQueryWindowController *>(opened);
        ASSERT_TRUE(query);
        EXPECT_EQ(query->query()->database(), manager->nativeDatabases().first());
        EXPECT_TRUE(query->settingsPanel()->isVisible());
        query->close();
    }

    // Three throwaway packages removed and moved to the trash, with one write.
    RecordingAlertPresenter alerts;
    QStringList paths;
    // Each package is named after its file without the four characters of the extension, so
    // "One.tdb" holds the database "One".
    for (const char *name : {"One.tdb", "Two.tdb", "Three.tdb"})
        paths << m_files.makePackage(name, {{QMNativeDatabaseNameKey, QString(name).chopped(4)}});
    window->addNativeDatabasesAtPaths(paths);
    ASSERT_EQ(model->rowCount(), 5);
    // In this mode selecting a row does not drop the rows already selected, which the loop needs
    // to gather three of them.
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    // Rows are found by package path because the order of the table need not be the order of
    // adding.
    for (int row = 0; row < model->rowCount(); ++row)
        if (paths.contains(model->databaseAtRow(row)->packagePath()))
            table->selectRow(row);
    // The count must be exact before going on: the removal below takes packages off the disk, and
    // a sample package left in the selection would go with them.
    ASSERT_EQ(window->rowIndexesForNativeDatabasesAction().size(), 3);
    alerts.answer = QMDatabaseListWindowController::AlsoMoveToTrash;
    // Adding the three packages changed the registry too; those changes must not count towards the
    // removal.
    counter.changes = 0;
    window->removeNativeDatabase(nullptr);
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records[0].alert.messageText, "Remove selected databases?");
    EXPECT_EQ(alerts.records[0].alert.informativeText,
              "Do you want to remove the 3 selected databases from the list, or also move them "
              "to the trash? This action cannot be undone.");
    EXPECT_EQ(alerts.records[0].alert.buttonTitles,
              (QStringList{"Remove", "Cancel", "Also Move to Trash"}));
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(manager->countOfNativeDatabases(), 2);
    for (const QString &path : paths)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();

    // The registry reads back as at the next start.
    QMDatabaseManager next(plist);
    // The first manager is still alive at this point, so the file must have been written at the
    // time of each change and not only when the manager is destroyed.
    ASSERT_EQ(next.countOfNativeDatabases(), 2);
    // The identity is stored with the database and not made anew on reading.
    EXPECT_EQ(next.nativeDatabases().first()->UUID(), manager->nativeDatabases().first()->UUID());
    EXPECT_FALSE(next.nativeDatabases().first()->isEnabled());
    EXPECT_EQ(next.nativeDatabases().last()->packagePath(), QDir::cleanPath(swissPackage));
}

TEST_F(DatabaseListWindowTest, ServicesAreSetUpExpandedEnabledEditedAndRemoved)
{
    // Collects the alerts of the whole test, two in all: the refused address and the question
    // before removal. The empty name in between adds none.
    RecordingAlertPresenter alerts;
    // The three differ in what they offer: EMBL has text and homology search, Swiss-Prot only text
    // search, Other neither. The buttons and the pop-up checked further down follow from this.
    LoopbackService loopback(
        *packages,
        {served("embl", emblPackage,
                {{"name", "EMBL"}, {"version", "7"}, {"metadata", "true"}, {"homology", "true"}}),
         served("swiss", swissPackage, {{"name", "Swiss-Prot"}, {"metadata", "true"}}),
         served("other", swissPackage, {{"name", "Other"}})});

    window->addDatabaseService(nullptr);
    ASSERT_TRUE(window->serviceSetupPanel()->isVisible());
    EXPECT_EQ(window->serviceSetupNameField()->text(), "Untitled Service");
    EXPECT_EQ(window->serviceSetupURLField()->text(), "http://mrs.example.org/mrsws");
    Button ok(1);
    // Only http and https addresses are taken; the sheet stays for a correction.
    window->serviceSetupURLField()->setText("ftp://127.0.0.1/mrs");
    // Confirming with a bad address leaves the sheet open with one alert, and no service is added.
    window->endServiceSetupSheet(&ok.object);
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records[0].alert.messageText, "The service address cannot be used.");
    EXPECT_TRUE(window->serviceSetupPanel()->isVisible());
    window->serviceSetupURLField()->setText(loopback.url());
    // Now the address is good and the name is missing. The sheet stays open again, this time
    // without an alert.
    window->serviceSetupNameField()->setText("");
    window->endServiceSetupSheet(&ok.object);
    EXPECT_TRUE(window->serviceSetupPanel()->isVisible());
    window->serviceSetupNameField()->setText("Loopback");
    window->endServiceSetupSheet(&ok.object);
    EXPECT_FALSE(window->serviceSetupPanel()->isVisible());
    ASSERT_EQ(manager->countOfDatabaseServices(), 1);
    // Held to the end of the test, so that later edits can be seen to change this same service and
    // not to replace it.
    const auto service = manager->databaseServices().first();
    // The service starts fetching its list as soon as it is added, and the list arrives later.
    // Counting databases before the update has ended would be too early.
    ASSERT_TRUE(waitFor([&] { return !service->isUpdating(); }));
    ASSERT_EQ(service->databases().size(), 3);

    QMDatabaseServiceTreeModel *model = window->serviceModel();
    QTreeView *outline = window->databaseServiceOutlineView();
    outline->expand(serviceRow());
    ASSERT_EQ(model->rowCount(serviceRow()), 3);
    EXPECT_EQ(model->data(serviceRow(), Qt::ToolTipRole).toString(), loopback.url());
    // Used only until the next change of the model; later steps ask for the index again.
    const QModelIndex embl = model->index(0, 0, serviceRow());
    EXPECT_EQ(model->data(embl.siblingAtColumn(1)).toString(), "EMBL");
    // The tool tip depends on the level: the address for a service, the version for a database.
    EXPECT_EQ(model->data(embl, Qt::ToolTipRole).toString(), "7");

    // Two of three enabled is the mixed state; checking the service enables all with one write.
    ASSERT_TRUE(
        model->setData(model->index(2, 0, serviceRow()), Qt::Unchecked, Qt::CheckStateRole));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->data(serviceRow(), Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    // The refresh after a checkbox change must not fold up the service the user has opened.
    EXPECT_TRUE(outline->isExpanded(serviceRow()));
    ChangeCounter counter(*manager);
    ASSERT_TRUE(model->setData(serviceRow(), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(service->enabledDatabases().size(), 3);
    QCoreApplication::processEvents();

    // A service and one of its databases together leave nothing to act on.
    outline->setSelectionMode(QAbstractItemView::MultiSelection);
    // Select without Clear adds to the selection, and Rows extends it over all columns.
    outline->selectionModel()->select(serviceRow(),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    outline->selectionModel()->select(model->index(0, 0, serviceRow()),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(enabledButtons(ServiceButtons).isEmpty());
    outline->clearSelection();
    outline->selectionModel()->select(model->index(0, 0, serviceRow()),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Edit and Remove need a service, so they stay off. Fetch stays off too: the record served for
    // EMBL sets metadata and homology but not fetch.
    EXPECT_EQ(enabledButtons(ServiceButtons),
              (QStringList{"externalDatabaseQueryButton", "externalDatabaseBLASTButton"}));
    // Query opens a window whose pop-up lists the service's text-searchable databases under
    // its name.
    QMAppController *application = QMAppController::sharedAppController();
    window->queryExternalDatabase(nullptr);
    auto *query =
        qobject_cast<QMQueryWindowController *>(application->strayWindowControllers().last());
    ASSERT_TRUE(query);
    QComboBox *popUp = query->databasePopUp();
    QStringList items;
    for (int row = 0; row < popUp->count(); ++row)
        items << popUp->itemText(row).trimmed();
    // Other is missing because its record has no metadata flag. The names are trimmed, so
    // indentation in the pop-up does not matter.
    EXPECT_EQ(items, (QStringList{"Loopback", "EMBL", "Swiss-Prot"}));
    // The service's name is only a heading and cannot be chosen, so the pop-up starts on the
    // database the query was opened for.
    EXPECT_FALSE(qobject_cast<QStandardItemModel *>(popUp->model())->item(0)->isEnabled());
    EXPECT_EQ(popUp->currentText().trimmed(), "EMBL");
    query->close();

    // A contextual click on the unselected service makes Edit act on it.
    window->setExternalContextualRow(serviceRow());
    EXPECT_EQ(window->rowIndexesForExternalDatabasesAction(), QList<QModelIndex>{serviceRow()});
    window->setExternalContextualRow(QModelIndex());
    // Called before each edit and before the removal, so these steps do not depend on whether the
    // selection survived the one before.
    const auto selectService = [&] {
        outline->clearSelection();
        outline->selectionModel()->select(serviceRow(),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    selectService();

    // A rename keeps the databases; a new address empties the list until it arrives.
    window->editDatabaseService(nullptr);
    ASSERT_TRUE(window->serviceSetupPanel()->isVisible());
    EXPECT_EQ(window->serviceSetupNameField()->text(), "Loopback");
    EXPECT_EQ(window->serviceSetupURLField()->text(), loopback.url());
    window->serviceSetupNameField()->setText("Renamed");
    window->endServiceSetupSheet(&ok.object);
    EXPECT_EQ(service->displayName(), "Renamed");
    EXPECT_EQ(service->databases().size(), 3);
    selectService();
    window->editDatabaseService(nullptr);
    // Nothing answers at this address. The old databases must be gone as soon as the sheet ends,
    // before the new request has had any result.
    window->serviceSetupURLField()->setText("http://127.0.0.1:1/mrs");
    window->endServiceSetupSheet(&ok.object);
    EXPECT_TRUE(service->databases().isEmpty());
    EXPECT_EQ(service->URLForMethod("list").toString(), "http://127.0.0.1:1/mrs");
    // Lets the failing update end before the registry is read back.
    ASSERT_TRUE(waitFor([&] { return !service->isUpdating(); }));

    QMDatabaseManager next(plist);
    ASSERT_EQ(next.countOfDatabaseServices(), 1);
    selectService();
    EXPECT_EQ(next.databaseServices().first()->displayName(), "Renamed");

    // The recorder's answer is left at its default, which the window takes as consent.
    window->removeDatabaseService(nullptr);
    ASSERT_EQ(alerts.records.size(), 2);
    EXPECT_EQ(alerts.records[1].alert.informativeText,
              "Are you sure you want to remove the database service 'Renamed' from the list? This "
              "action cannot be undone.");
    EXPECT_EQ(manager->countOfDatabaseServices(), 0);
    EXPECT_EQ(QMDatabaseManager(plist).countOfDatabaseServices(), 0);
}

TEST_F(DatabaseListWindowTest, FetchNamesAnEntryOfTheSelectedDatabaseAndOpensIt)
{
    // The last database used for fetching is remembered in the user defaults, which outlast a
    // test. Without this, the panel's offer might come from an earlier fetch and not from the
    // selected row.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(QMFetchEntryLastDatabaseKey);
    window->addNativeDatabasesAtPaths({emblPackage, swissPackage});
    QMNativeDatabaseTableModel *model = window->nativeModel();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->databaseAtRow(row)->packagePath() == QDir::cleanPath(swissPackage))
            window->nativeDatabaseTableView()->selectRow(row);
    ASSERT_TRUE(window->button("nativeDatabaseFetchEntryButton")->isEnabled());
    // The panel runs modally: answered from a timer once it is up.
    QString offered;
    // The click further down does not return while the panel is up, so the answer has to come from
    // inside the panel's own event loop. The timer is set up and started before the click for that
    // reason.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // The timer may fire before the panel is shown; it then simply tries again 10 ms later.
        auto *panel = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!panel)
            return;
        // Stopped before the panel is answered, so a further tick cannot answer it a second time.
        answer.stop();
        // Read while the panel still exists and checked only after it has closed.
        offered = panel->findChild<QComboBox *>("databasePopUp")->currentText();
        panel->findChild<QComboBox *>("entryIdentifierField")->setEditText("CRU4_ARATH");
        panel->findChild<QPushButton *>("fetchButton")->click();
    });
    answer.start(10);
    window->button("nativeDatabaseFetchEntryButton")->click();
    EXPECT_EQ(offered.trimmed(), "Swiss-Prot samples");
    QMAppController *application = QMAppController::sharedAppController();
    // The entry is fetched after the panel has closed. Waiting for exactly one document also
    // requires that earlier tests closed theirs.
    ASSERT_TRUE(waitFor([&] { return application->documents().size() == 1; }));
    const auto *document = qobject_cast<const QMDocument *>(application->documents().first().get());
    ASSERT_TRUE(document);
    const QMSequencePtr sequence = document->editedObject().as<QMSequence>();
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->name(), "CRU4_ARATH");
    application->documents().first()->close();
}

TEST_F(DatabaseListWindowTest, EditOpensTheSelectedPackageOnceAsADatabaseDocument)
{
    // The package's folder is not named with the document type's extension.
    window->addNativeDatabasesAtPaths({emblPackage});
    window->nativeDatabaseTableView()->selectRow(0);
    QMAppController *application = QMAppController::sharedAppController();
    // Makes sure the single document counted below was opened by this test.
    ASSERT_TRUE(application->documents().isEmpty());
    RecordingAlertPresenter alerts;
    // The second click must come back to the open document and not open the package again.
    for (int time = 0; time < 2; ++time)
        window->button("nativeDatabaseEditButton")->click();
    EXPECT_TRUE(alerts.records.isEmpty());
    ASSERT_EQ(application->documents().size(), 1);
    const auto document =
        std::dynamic_pointer_cast<QMDatabaseDocument>(application->documents().first());
    ASSERT_TRUE(document);
    // The document carries the cleaned path, the same form in which the registry keeps its
    // packages.
    EXPECT_EQ(document->fileURL().toLocalFile(), QDir::cleanPath(emblPackage));
    EXPECT_EQ(document->editor()->name(), "EMBL samples");
    ASSERT_TRUE(document->mainWindowController());
    EXPECT_TRUE(document->mainWindowController()->window()->isVisible());
    // The shared controller would otherwise carry the document over into later tests, which count
    // documents.
    document->close();
}
