// The database window: undoable edits with their names, adding by drop, removing, revealing,
// and what the table shows for each raw file.
#include "DatabaseWindowSupport.h"
#include "platform/ActionDispatcher.h"
#include "platform/PropertyList.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QAction>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// Undo groups close when control returns to the event loop, as between two user actions.
void endOfEvent()
{
    QCoreApplication::processEvents();
}

// Members are destroyed in reverse order of declaration: the window closes its document first,
// while the alert recorder and the package folder are still there. TearDown runs before that, so
// the registry drops the packages while their folder exists.
class DatabaseWindowControllerTest : public ::testing::Test
{
protected:
    DatabaseWindowControllerTest()
    {
        // The revealer is static and serves every controller, so one that captures this fixture
        // has to be taken out again in the destructor; left in place, it would point at a dead
        // object.
        QMDatabaseWindowController::setFileRevealer([this](const QString &path) {
            revealed << path;
            return true;
        });
    }
    ~DatabaseWindowControllerTest() override { QMDatabaseWindowController::setFileRevealer({}); }
    void TearDown() override { forgetPackagesUnder(packages.root()); }

    QMDatabaseWindowController &controller() const { return *window.controller; }
    QStringList names() const
    {
        QStringList found;
        for (int row = 0; row < controller().numberOfRowsInTableView(); ++row)
            found << controller().tableViewObjectValue("name", row).toString();
        return found;
    }
    QList<quint32> selectedRows() const { return controller().rowsToActOn().indexes(); }
    void addFiles(const QStringList &files) const
    {
        QList<QUrl> urls;
        for (const QString &file : files)
            urls << QUrl::fromLocalFile(file);
        // Enters where the open panel reports its files, so no panel is shown. Ending the event
        // closes the undo group: the files of one call are undone together and apart from the next
        // edit.
        controller().openPanelDidEnd(true, urls);
        endOfEvent();
    }
    bool valid(const QString &action) const
    {
        QAction item;
        item.setProperty(platform::ActionDispatcher::ActionProperty, action);
        return controller().validateMenuItem(&item);
    }

    PackageFixture packages;
    RecordingAlertPresenter alerts;
    DatabaseWindow window;
    QStringList revealed;
};

} // namespace

TEST_F(DatabaseWindowControllerTest, EditsAreUndoableWithTheirNamesAndSameValuesChangeNothing)
{
    platform::UndoManager &undo = *controller().undoManager();
    // Text set from code is not an edit by the user, so the action is called by hand, here and for
    // the pop-up menus below.
    controller().titleField()->setText("Mine");
    controller().changeTitle(nullptr);
    endOfEvent();
    EXPECT_EQ(undo.undoActionName(), "Modify Title");
    undo.undo();
    EXPECT_EQ(window.editor().name(), "Untitled Database");
    EXPECT_EQ(controller().titleField()->text(), "Untitled Database");
    undo.redo();
    EXPECT_EQ(window.editor().name(), "Mine");

    const int swiss = controller().formatPopUp()->findData("swissprot");
    ASSERT_GE(swiss, 0);
    controller().formatPopUp()->setCurrentIndex(swiss);
    controller().changeFormat(nullptr);
    endOfEvent();
    EXPECT_EQ(undo.undoActionName(), "Change File Format");
    EXPECT_EQ(window.editor().fileFormatIdentifier(), "swissprot");
    // Choosing the same format again: no change, no undo entry.
    EXPECT_FALSE(controller().setFormatIdentifier("swissprot"));
    // One undo has to lead from swissprot back to embl. An entry left by the refused second choice
    // would be taken back first, and the format would still be swissprot.
    undo.undo();
    EXPECT_EQ(window.editor().fileFormatIdentifier(), "embl");
    EXPECT_EQ(controller().formatPopUp()->currentData().toString(), "embl");

    EXPECT_FALSE(controller().blastMoleculeTypePopUp()->isEnabled());
    // The molecule type can be chosen only while the BLAST index is on, so the box is clicked
    // first. Each click flips it: this one turns the index on, the later one off, and the undo
    // brings it back.
    controller().blastIndexCheckbox()->click();
    endOfEvent();
    controller().blastMoleculeTypePopUp()->setCurrentIndex(1);
    controller().changeBLASTMoleculeType(nullptr);
    endOfEvent();
    EXPECT_EQ(undo.undoActionName(), "Change BLAST Index Type");
    EXPECT_TRUE(window.editor().isBLASTProtein());
    controller().blastIndexCheckbox()->click();
    endOfEvent();
    EXPECT_EQ(undo.undoActionName(), "Disable BLAST Index");
    EXPECT_FALSE(controller().blastMoleculeTypePopUp()->isEnabled());
    undo.undo();
    EXPECT_TRUE(window.editor().isBLASTEnabled());
    EXPECT_TRUE(window.document->isDocumentEdited());
}

TEST_F(DatabaseWindowControllerTest, RemovedRowsComeBackInPlaceAndSelectedOnUndo)
{
    const QStringList files{EmblTestFolder + "rod.dat", EmblTestFolder + "pro.dat",
                            EmblTestFolder + "vrt.dat", EmblTestFolder + "inv.dat"};
    addFiles(files);
    EXPECT_EQ(selectedRows(), (QList<quint32>{0, 1, 2, 3}));
    // selectRow replaces the selection with row 1, and the Select flag then adds row 3 without
    // clearing it. The gap between them makes undo restore two separate positions, not one block.
    controller().filesTableView()->clearSelection();
    controller().filesTableView()->selectRow(1);
    controller().filesTableView()->selectionModel()->select(
        controller().filesTableView()->model()->index(3, 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The buttons are Remove, then Cancel, so the second one's answer must leave all four files.
    // The selection survives it: the next call removes rows 1 and 3 without a new choice.
    alerts.answer = platform::AlertSecondButtonReturn;
    controller().removeFlatfile(nullptr);
    EXPECT_EQ(names().size(), 4);
    alerts.answer = platform::AlertFirstButtonReturn;
    controller().removeFlatfile(nullptr);
    endOfEvent();
    EXPECT_EQ(alerts.records.last().alert.messageText, "Remove files from database?");
    EXPECT_EQ(alerts.records.last().alert.buttonTitles, (QStringList{"Remove", "Cancel"}));
    EXPECT_EQ(names(), (QStringList{"rod.dat", "vrt.dat"}));
    EXPECT_EQ(window.undoName(), "Remove Files");
    // The removal leaves rod.dat and vrt.dat at rows 0 and 1. Undo has to put pro.dat back at 1,
    // which moves vrt.dat to 2, and inv.dat at 3; appending both would give another order.
    controller().undoManager()->undo();
    EXPECT_EQ(names(), (QStringList{"rod.dat", "pro.dat", "vrt.dat", "inv.dat"}));
    EXPECT_EQ(selectedRows(), (QList<quint32>{1, 3}));
}

TEST_F(DatabaseWindowControllerTest, DropsAddExistingFilesOnceAndRefuseFolders)
{
    addFiles({EmblTestFolder + "rod.dat"});
    const QString undoBefore = window.undoName();
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(EmblTestFolder)});
    EXPECT_FALSE(controller().tableViewAcceptDrop(&folder));

    QMimeData again;
    again.setUrls({QUrl::fromLocalFile(EmblTestFolder + "rod.dat")});
    EXPECT_TRUE(controller().tableViewAcceptDrop(&again));
    EXPECT_EQ(names(), QStringList{"rod.dat"});
    // With no entry from the second drop, this undo takes back the first addition and empties the
    // table. Had that drop registered one, it would go first and rod.dat would stay. The redo
    // lists rod.dat again for the cases below.
    controller().undoManager()->undo();
    EXPECT_TRUE(names().isEmpty()) << "the drop of a listed file registered an undo";
    controller().undoManager()->redo();

    struct Case
    {
        const char *what;
        std::function<void(QMimeData &)> fill;
        QStringList added;
    } cases[] = {
        {"web URLs with titles",
         [](QMimeData &data) {
             const QVariantList plist{
                 QVariantList{QUrl::fromLocalFile(EmblTestFolder + "pro.dat").toString(),
                              QUrl::fromLocalFile(EmblTestFolder).toString()},
                 QVariantList{"Pro"}};
             data.setData(QMWebURLsWithTitlesPboardType, *platform::PropertyList::toXMLData(plist));
         },
         {"pro.dat"}},
        {"file names",
         [](QMimeData &data) {
             data.setUrls({QUrl::fromLocalFile(EmblTestFolder + "vrt.dat"),
                           QUrl::fromLocalFile(EmblTestFolder + "inv.dat"),
                           QUrl::fromLocalFile("/no/such/file.dat")});
         },
         {"vrt.dat", "inv.dat"}},
        {"one URL as text",
         [](QMimeData &data) {
             data.setText(QUrl::fromLocalFile(EmblTestFolder + "wgs.dat").toString());
         },
         {"wgs.dat"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = names();
        QMimeData data;
        c.fill(data);
        EXPECT_TRUE(controller().tableViewAcceptDrop(&data));
        EXPECT_EQ(names(), before + c.added);
        // The name follows the files added, not those dropped: the first case offers two URLs but
        // adds one file, hence "Add File".
        EXPECT_EQ(window.undoName(), c.added.size() == 1 ? "Add File" : "Add Files");
    }
    EXPECT_NE(undoBefore, QString());
}

TEST_F(DatabaseWindowControllerTest, ContextualClickOnAnUnselectedRowActsOnItAlone)
{
    addFiles({EmblTestFolder + "rod.dat", EmblTestFolder + "pro.dat", EmblTestFolder + "vrt.dat"});
    EXPECT_TRUE(valid("addFlatfile:"));
    EXPECT_TRUE(valid("removeFlatfile:"));
    EXPECT_FALSE(valid("revealFlatfile:"));
    controller().filesTableView()->clearSelection();
    EXPECT_FALSE(valid("removeFlatfile:"));
    controller().filesTableView()->selectRow(0);
    controller().filesTableView()->selectionModel()->select(
        controller().filesTableView()->model()->index(1, 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Row 2 lies outside the selected rows 0 and 1, so the menu acts on it alone. With a single
    // row to act on, revealing becomes valid, which it was not for three.
    controller().setClickedRow(2);
    EXPECT_EQ(selectedRows(), QList<quint32>{2});
    EXPECT_TRUE(valid("revealFlatfile:"));
    controller().revealFlatfile(nullptr);
    EXPECT_EQ(revealed, QStringList{EmblTestFolder + "vrt.dat"});
    controller().removeFlatfile(nullptr);
    EXPECT_TRUE(alerts.records.last().alert.informativeText.contains("'vrt.dat'"));
    EXPECT_EQ(names(), (QStringList{"rod.dat", "pro.dat"}));
    // A click on a selected row keeps the selection.
    controller().filesTableView()->selectAll();
    controller().setClickedRow(1);
    EXPECT_EQ(selectedRows(), (QList<quint32>{0, 1}));
    controller().setClickedRow(-1);

    // The double click passes its own row, 0, whichever rows the selection holds.
    controller().tableViewDoubleClicked(0);
    EXPECT_EQ(revealed.last(), EmblTestFolder + "rod.dat");
}

TEST_F(DatabaseWindowControllerTest, StatusGemsAndToolTipsFollowTheFiles)
{
    const QString touched = packages.writeFile("touched.dat", "ID   A\n//\n");
    const QString gone = packages.writeFile("gone.dat", "ID   B\n//\n");
    addFiles({touched, gone, EmblTestFolder + "rod.dat"});
    // The save sets the time against which later changes are judged. A file left alone since then
    // has a green gem and no tool tip.
    ASSERT_TRUE(window.save(packages.path("Gems.orlendodb")));
    EXPECT_EQ(controller().tableViewObjectValue("status", 0).toString(), "Gem_Green");
    EXPECT_EQ(controller().tableViewToolTip("status", 0), "");
    EXPECT_EQ(controller().tableViewToolTip("name", 0), touched);
    // The first line takes seven bytes and the "//" line three, hence 10 B.
    EXPECT_EQ(controller().tableViewObjectValue("size", 0).toString(), "10 B");

    QFile file(touched);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Five seconds ahead puts the change after the save even if both fall within one step of the
    // file system's clock.
    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5), QFileDevice::FileModificationTime);
    file.close();
    PackageFixture::removeAfterATick(gone);
    EXPECT_EQ(controller().tableViewObjectValue("status", 0).toString(), "Gem_Orange");
    EXPECT_EQ(controller().tableViewToolTip("status", 0), "File modified since database creation.");
    EXPECT_EQ(controller().tableViewObjectValue("status", 1).toString(), "Gem_Orange");
    EXPECT_EQ(controller().tableViewToolTip("status", 1), "File not found.");
    EXPECT_EQ(controller().tableViewObjectValue("size", 1).toString(), "");

    // The flat files stand in the table's order, so index 2 is rod.dat. A failed index gives red,
    // while a changed or missing file gives orange and only the tool tip tells those two apart.
    window.editor().flatfiles()[2]->setIndexStatus(QMFlatfileStatusFailure);
    EXPECT_EQ(controller().tableViewObjectValue("status", 2).toString(), "Gem_Red");
    EXPECT_EQ(controller().tableViewToolTip("status", 2), "File indexing error.");

    // A file that cannot be found cannot be shown.
    revealed.clear();
    EXPECT_FALSE(controller().revealFlatfilesAtIndexes(platform::IndexSet(1)));
    EXPECT_TRUE(revealed.isEmpty());
}
