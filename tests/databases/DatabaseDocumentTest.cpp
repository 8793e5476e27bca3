// The database document and its editor: the package a save writes, the index job that
// follows, reopening, and querying the result.
#include "DatabaseWindowSupport.h"
#include "databases/QMDatabaseIndexJobController.h"
#include "databases/QMDatabaseManager.h"
#include "model/QMFileFormat.h"
#include "platform/ActionDispatcher.h"
#include "platform/PropertyList.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Gives each test its own package folder and alert recorder. Names passed to package() get the
// document extension that the application recognizes as a package.
class DatabaseDocumentTest : public ::testing::Test
{
protected:
    // The document class has to be registered before a test opens a package through the shared
    // document controller.
    static void SetUpTestSuite() { QMDatabaseDocument::registerDocumentClass(); }
    // Runs while the package folder still exists, since the members are destroyed only after
    // TearDown().
    void TearDown() override { forgetPackagesUnder(packages.root()); }
    QString package(const QString &name) const { return packages.path(name + ".orlendodb"); }
    static QUrl url(const QString &path) { return QUrl::fromLocalFile(path); }

    PackageFixture packages;
    // Collects the alerts, so a test can count them and read their text.
    RecordingAlertPresenter alerts;
};

// QDir::System keeps links with a missing target in the list, so a dangling link cannot go
// unnoticed. Sorting by name makes the result comparable.
QStringList linkNames(const QString &package)
{
    return QDir(package + "/raw/database").entryList(QDir::System | QDir::Files, QDir::Name);
}

// One status per raw file, in the editor's own order, which is also the order of the table rows.
QStringList statuses(const QMNativeDatabaseEditor &editor)
{
    QStringList found;
    for (const auto &flatfile : editor.flatfiles())
        found << flatfile->indexStatus();
    return found;
}

} // namespace

// A new database made in the window from real EMBL files, saved and indexed, reopened and
// queried.
TEST_F(DatabaseDocumentTest, NewDatabaseFromEMBLFilesIsSavedIndexedReopenedAndQueried)
{
    DatabaseWindow window;
    ASSERT_TRUE(window.controller);
    QMDatabaseWindowController &controller = *window.controller;
    EXPECT_EQ(controller.titleField()->text(), "Untitled Database");

    controller.notesField()->setPlainText("Rodent and vertebrate mRNAs");
    // Setting the text from code is followed by the field's action, called by hand, and the undo
    // name then shows that the change was registered.
    controller.changeNotes(nullptr);
    EXPECT_EQ(window.undoName(), "Modify Notes");
    controller.blastIndexCheckbox()->click();
    EXPECT_EQ(window.undoName(), "Enable BLAST Index");
    EXPECT_TRUE(controller.blastMoleculeTypePopUp()->isEnabled());
    EXPECT_EQ(controller.formatPopUp()->currentData().toString(), "embl");
    // Calls the panel's completion directly with an accepted result, so no file dialog opens.
    controller.openPanelDidEnd(true,
                               {url(EmblTestFolder + "rod.dat"), url(EmblTestFolder + "pro.dat"),
                                url(EmblTestFolder + "vrt.dat")});
    EXPECT_EQ(window.undoName(), "Add Files");
    ASSERT_EQ(controller.numberOfRowsInTableView(), 3);
    // Gray marks a file that no save has linked yet; the same cell turns green after the save
    // below.
    EXPECT_EQ(controller.tableViewObjectValue("status", 0).toString(), "Gem_Gray");
    EXPECT_EQ(controller.tableViewToolTip("status", 0), "File not yet saved in database.");
    // Row 1 is "pro.dat", the second of the three files added, so "rod.dat" and "vrt.dat" remain.
    controller.filesTableView()->selectRow(1);
    controller.removeFlatfile(nullptr);
    // The alert is recorded and the removal goes ahead without anyone to click, as the row count
    // below shows.
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records[0].alert.messageText, "Remove file from database?");
    EXPECT_TRUE(alerts.records[0].alert.informativeText.contains("'pro.dat'"));
    EXPECT_EQ(window.undoName(), "Remove File");
    EXPECT_EQ(controller.numberOfRowsInTableView(), 2);

    // The typed title counts without leaving the field.
    QCoreApplication::processEvents();
    // No editing action is called here. The save has to pick up the text by itself, which the undo
    // name "Modify Title" confirms afterwards.
    controller.titleField()->setText("Rodents");
    // Created before the save, so that it sees the index job from its first status on.
    IndexJobWatcher jobs;
    const QString path = package("Rodents");
    ASSERT_TRUE(window.save(path));
    EXPECT_EQ(window.undoName(), "Modify Title");
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.document->isDocumentEdited());
    // Links are numbered over the files that remain, so removing "pro.dat" leaves no gap.
    EXPECT_EQ(linkNames(path), (QStringList{"file1.embl", "file2.embl"}));
    EXPECT_EQ(statuses(window.editor()), (QStringList{"Success", "Success"}));
    EXPECT_EQ(controller.tableViewObjectValue("status", 0).toString(), "Gem_Green");
    const QVariantMap info = platform::PropertyList::readFile(path + "/Info.plist")->toMap();
    EXPECT_EQ(info.value("Name").toString(), "Rodents");
    EXPECT_EQ(info.value("Notes").toString(), "Rodent and vertebrate mRNAs");
    EXPECT_EQ(info.value("Format").toString(), "embl");
    EXPECT_TRUE(info.value("BLASTEnabled").toBool());
    // EMBL entries are nucleotide sequences, so the BLAST index is not a protein one.
    EXPECT_FALSE(info.value("BLASTProtein").toBool());
    EXPECT_EQ(info.value("FormatVersion").toInt(), 2);
    EXPECT_EQ(info.value("Files").toList().size(), 2);

    // The sheet on the window shows the programs' own progress as it comes.
    QStringList shown;
    // Polls the label and keeps each new text once. A short-lived text can slip by between two
    // polls, so the check below asks for one message and not for the full sequence.
    ASSERT_TRUE(waitFor([&] {
        if (auto *label = controller.window()->findChild<QLabel *>("subjobStatusLabel"))
            if (!label->text().isEmpty() && !shown.contains(label->text()))
                shown << label->text();
        return !jobs.endStates.isEmpty();
    }));
    EXPECT_EQ(jobs.endStates, QList<int>{QMJobStateSucceeded});
    EXPECT_TRUE(shown.contains("Formatting the sequences for BLAST searches."))
        << shown.join('|').toStdString();
    // The beginning has a fixed order: the start, one line for each raw file in link order, then
    // the end of parsing.
    EXPECT_EQ(jobs.statuses.mid(0, 4), (QStringList{"Initiating...", "Parsing rod.dat.",
                                                    "Parsing vrt.dat.", "Done parsing files."}));
    EXPECT_TRUE(jobs.statuses.contains("Created full text index."));
    EXPECT_TRUE(jobs.statuses.contains("Created index for key ID."));
    EXPECT_EQ(jobs.statuses.last(), "Created ID table.");
    // Still just the alert from removing the file; the index job raised none.
    EXPECT_EQ(alerts.records.size(), 1);

    // There may be no shared manager, and then there is no list to check.
    if (QMDatabaseManager *manager = QMDatabaseManager::sharedInstance()) {
        QStringList listed;
        for (const auto &database : manager->nativeDatabases())
            listed << database->packagePath();
        EXPECT_TRUE(listed.contains(path));
    }
    // Closed before the package is opened again, so the values checked below belong to a new
    // document.
    window.document->close();

    platform::Error error;
    // The cast gives null both when opening fails and when the controller returns another document
    // class.
    const auto reopened = std::dynamic_pointer_cast<QMDatabaseDocument>(
        platform::DocumentController::sharedDocumentController().makeDocumentWithContentsOfURL(
            url(path), DatabaseType, &error));
    ASSERT_TRUE(reopened) << error.description.toStdString();
    DatabaseWindow again(reopened);
    EXPECT_EQ(again.controller->titleField()->text(), "Rodents");
    EXPECT_EQ(again.controller->notesField()->toPlainText(), "Rodent and vertebrate mRNAs");
    EXPECT_TRUE(again.controller->blastIndexCheckbox()->isChecked());
    EXPECT_EQ(statuses(again.editor()), (QStringList{"Success", "Success"}));
    EXPECT_EQ(again.controller->tableViewObjectValue("name", 1).toString(), "vrt.dat");

    EXPECT_TRUE(queryPackage(path, "de:rhodopsin").contains("Z46957"));
    // value(0) gives an empty string when there are no hits, so a failed search fails the
    // comparison and does not read past the list.
    EXPECT_EQ(blastPackage(path, EmblTestFolder + "rod.dat", "Z46957").value(0), "Z46957");
}

TEST_F(DatabaseDocumentTest, StoppedReindexLeavesTheOldIndexAndAFailedOneExplainsItself)
{
    DatabaseWindow window;
    window.controller->openPanelDidEnd(true, {url(EmblTestFolder + "rod.dat")});
    IndexJobWatcher jobs;
    const QString path = package("Stopping");
    ASSERT_TRUE(window.save(path));
    // The number counts ended jobs over the whole test, so the later waits ask for 2 and 3.
    ASSERT_TRUE(jobs.waitForEnds(1));
    ASSERT_EQ(jobs.endStates.last(), QMJobStateSucceeded);
    ASSERT_EQ(queryPackage(path, "de:rhodopsin"), QStringList{"Z46957"});
    // Kept to show later that the stopped job did not write the index again.
    const QDateTime indexed = QFileInfo(path + "/data/database").lastModified();

    // A larger set to index again, stopped with the sheet's button while the first file is
    // parsed: the package keeps the index it had.
    QList<QUrl> more;
    // Eight copies under different names, next to "rod.dat", make nine files and a build long
    // enough to be stopped.
    for (int copy = 1; copy <= 8; ++copy) {
        const QString file = packages.path(QString("hum%1.dat").arg(copy));
        ASSERT_TRUE(QFile::copy(EmblTestFolder + "hum1.dat", file));
        more << url(file);
    }
    window.controller->openPanelDidEnd(true, more);
    ASSERT_TRUE(window.save(path));
    ASSERT_EQ(jobs.started.size(), 2);
    // The replaced package went with the swap.
    EXPECT_TRUE(
        QDir(packages.root()).entryList({".Stopping*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    // The button is looked up again at each poll, because the sheet may not be there yet. It is
    // pressed only once a "Parsing" status is the latest, so the stop falls into the middle of the
    // work.
    QPushButton *stop = nullptr;
    ASSERT_TRUE(waitFor([&] {
        stop = window.controller->window()->findChild<QPushButton *>("stopButton");
        return stop && stop->isVisible() && stop->isEnabled() &&
               jobs.statuses.last().startsWith("Parsing");
    }));
    stop->click();
    ASSERT_TRUE(jobs.waitForEnds(2));
    EXPECT_EQ(jobs.endStates.last(), QMJobStateCanceled);
    const auto mrs = std::dynamic_pointer_cast<QMIndexCommandJob>(jobs.started.last()->jobs()[0]);
    // The job counts as canceled as soon as it is stopped, while its process may still be ending.
    // The exit status is read only after the runner is idle.
    ASSERT_TRUE(waitFor([&] { return !mrs->commandRunner()->isActive(); }));
    // 143 is 128 + 15, the usual status of a program ended by SIGTERM.
    EXPECT_EQ(mrs->commandRunner()->exitStatus(), 143) << mrs->errorText().toStdString();
    // Checked once more, because the late exit with a status other than 0 must not turn a canceled
    // job into a failed one.
    EXPECT_EQ(jobs.endStates.last(), QMJobStateCanceled);
    EXPECT_EQ(QFileInfo(path + "/data/database").lastModified(), indexed);
    EXPECT_EQ(queryPackage(path, "de:rhodopsin"), QStringList{"Z46957"});
    // Temporary files of the broken build must be gone as well, hidden ones included.
    QStringList leftOver = QDir(path + "/data").entryList({"*.tmp"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftOver.isEmpty()) << leftOver.join(' ').toStdString();

    // A format no parser script reads: the index fails with the program's reason.
    EXPECT_TRUE(window.controller->setFormatIdentifier("pir"));
    // The save itself succeeds, since the missing parser shows only when the index job runs.
    ASSERT_TRUE(window.save(path));
    ASSERT_TRUE(jobs.waitForEnds(3));
    EXPECT_EQ(jobs.endStates.last(), QMJobStateFailed);
    // This is the first alert of the test, so stopping the earlier job raised none.
    ASSERT_TRUE(waitFor([&] { return alerts.records.size() == 1; }));
    EXPECT_EQ(alerts.records[0].alert.messageText, QMDatabaseIndexJobController::failureMessage());
    EXPECT_TRUE(alerts.records[0].alert.informativeText.contains("ERROR: no parser script"))
        << alerts.records[0].alert.informativeText.toStdString();
    // The alert belongs to the database's own window.
    EXPECT_EQ(alerts.records[0].window, window.controller->window());
    // The package stays saved and its last good index answers.
    EXPECT_EQ(queryPackage(path, "de:rhodopsin"), QStringList{"Z46957"});
}

TEST_F(DatabaseDocumentTest, SaveWithoutRawFilesMakesTheLayoutAndStartsNoJob)
{
    DatabaseWindow window;
    IndexJobWatcher jobs;
    const QString path = package("Empty");
    ASSERT_TRUE(window.save(path));
    EXPECT_TRUE(QFileInfo(path + "/data").isDir());
    EXPECT_TRUE(QFileInfo(path + "/raw/database").isDir());
    EXPECT_TRUE(linkNames(path).isEmpty());
    EXPECT_TRUE(QFileInfo(path + "/Info.plist").isFile());
    // The open panel opens it as one document, not as a folder to browse.
    auto &documents = platform::DocumentController::sharedDocumentController();
    EXPECT_TRUE(documents.isPackageAtPath(path));
    EXPECT_FALSE(documents.isPackageAtPath(path + "/data"));
    // The extension alone does not make a package: a plain file that carries it is refused.
    EXPECT_FALSE(documents.isPackageAtPath(packages.writeFile("file.orlendodb", "")));
    // Removed again, because the last check expects the package to be the only entry in the
    // folder.
    QFile::remove(packages.path("file.orlendodb"));
    // Gives a job that was queued for later the chance to start, so that the empty list below
    // means something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(jobs.started.isEmpty());
    // Nothing is left beside the package.
    EXPECT_EQ(
        QDir(packages.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"Empty.orlendodb"});
}

TEST_F(DatabaseDocumentTest, SavingACopyIsNeverOfferedAndSavingAlways)
{
    DatabaseWindow window;
    QAction saveTo;
    // The action's selector is stored in a property, and validateMenuItem() is given nothing else
    // to tell the two items apart.
    saveTo.setProperty(platform::ActionDispatcher::ActionProperty, "saveDocumentTo:");
    QAction save;
    save.setProperty(platform::ActionDispatcher::ActionProperty, "saveDocument:");
    EXPECT_FALSE(window.document->validateMenuItem(&saveTo));
    EXPECT_TRUE(window.document->validateMenuItem(&save));
    // An object of a foreign type gives no document, whereas an empty one gives a new document.
    EXPECT_FALSE(
        QMDatabaseDocument::withEditedObject(platform::AnyObject(std::make_shared<int>(1))));
    EXPECT_TRUE(QMDatabaseDocument::withEditedObject({}));
    EXPECT_EQ(window.editor().delegate(), window.document.get());
}

TEST_F(DatabaseDocumentTest, MissingRawFilesAreMarkedAndNotLinked)
{
    const QString kept = packages.writeFile("one.dat", "ID   A\n//\n");
    const QString missing = packages.writeFile("two.dat", "ID   B\n//\n");
    const QString third = packages.writeFile("three.dat", "ID   C\n//\n");
    QMNativeDatabaseEditor editor;
    editor.setFlatfiles({QMNativeDatabaseFlatfile::flatfileAtPath(kept),
                         QMNativeDatabaseFlatfile::flatfileAtPath(missing),
                         QMNativeDatabaseFlatfile::flatfileAtPath(third)});
    // The file disappears after its flatfile object was made, as happens when a raw file is
    // deleted between adding and saving.
    PackageFixture::removeAfterATick(missing);
    platform::Error error;
    const QString path = package("Three");
    ASSERT_TRUE(editor.writeToPackageWithURL(url(path), &error)) << error.description.toStdString();
    // The numbers count the links made and not the files listed. With the second of three files
    // missing, "one.dat" becomes "file1" and "three.dat" becomes "file2".
    EXPECT_EQ(linkNames(path), (QStringList{"file1.embl", "file2.embl"}));
    EXPECT_EQ(QFileInfo(path + "/raw/database/file2.embl").symLinkTarget(), third);
    // The missing file keeps its place in the list with a status of its own, and the save as a
    // whole still succeeds.
    EXPECT_EQ(statuses(editor), (QStringList{"Success", "Failure", "Success"}));
}

TEST_F(DatabaseDocumentTest, PackageOperationsRepairTheLayoutAndReadOldInfo)
{
    QMNativeDatabaseEditor editor;
    platform::Error error;
    // A plain file where the index folder belongs.
    const QString path = package("Repaired");
    packages.writeFile("Repaired.orlendodb/data", "not a folder");
    // The file in the way has to be replaced by a folder, and the missing "raw" folder added.
    ASSERT_TRUE(editor.createPackageWithURL(url(path), &error));
    EXPECT_TRUE(QFileInfo(path + "/data").isDir());
    EXPECT_TRUE(QFileInfo(path + "/raw").isDir());

    // A format without a document type (and so without an extension) links as ".dat".
    editor.setFileFormatIdentifier("unknown");
    editor.setFlatfiles({QMNativeDatabaseFlatfile::flatfileAtPath(EmblTestFolder + "rod.dat")});
    ASSERT_TRUE(editor.writeToPackageWithURL(url(path), &error));
    EXPECT_EQ(linkNames(path), QStringList{"file1.dat"});

    // Bare alias data in "Files" comes back pending.
    QVariantMap info = platform::PropertyList::readFile(path + "/Info.plist")->toMap();
    // Replaces the records a save writes with a single item of plain alias data, in which no
    // status is stored.
    info.insert("Files",
                QVariantList{platform::FileAlias::withPath(EmblTestFolder + "pro.dat")->data()});
    platform::PropertyList::writeXMLFile(info, path + "/Info.plist");
    const auto read = QMNativeDatabaseEditor::databaseEditorWithContentsOfURL(url(path), &error);
    ASSERT_TRUE(read);
    EXPECT_EQ(statuses(*read), QStringList{"Pending"});
    EXPECT_EQ(read->flatfiles()[0]->path(), EmblTestFolder + "pro.dat");

    // Not a package.
    EXPECT_FALSE(QMNativeDatabaseEditor::databaseEditorWithContentsOfURL(
        url(packages.root() + "/nothing"), &error));
    EXPECT_EQ(error, platform::Error::tarmeloError("Couldn't read database info file."));
    // A package can only be written to a local path, so a web URL fails when the folders are to be
    // made.
    EXPECT_FALSE(editor.writeToPackageWithURL(QUrl("https://example.org/x"), &error));
    EXPECT_EQ(error.description,
              "Couldn't create the directory structure of the database package.");

    // Index files move to a new package as links or copies; clearing and deleting.
    packages.writeFile("Repaired.orlendodb/data/database", "index");
    packages.writeFile("Repaired.orlendodb/data/entries+index/database", "names");
    const QString copy = package("Copy");
    ASSERT_TRUE(editor.createPackageWithURL(url(copy), &error));
    ASSERT_TRUE(editor.takeDataFromPackageWithURL(url(path), url(copy), true, &error));
    // The 5 bytes are the text "index" written above.
    EXPECT_EQ(QFileInfo(copy + "/data/database").size(), 5);
    EXPECT_TRUE(QFileInfo(copy + "/data/entries+index/database").isFile());
    ASSERT_TRUE(editor.clearDataDirectoryInPackageWithURL(url(copy), &error));
    EXPECT_TRUE(QDir(copy + "/data").isEmpty());
    // Clearing the copy must leave the source's index in place, even if the two were joined by
    // links.
    EXPECT_TRUE(QFileInfo(path + "/data/database").isFile());
    ASSERT_TRUE(editor.clearRawDirectoryInPackageWithURL(url(path), &error));
    // Clearing the raw folder removes the links and not the files they point to.
    EXPECT_TRUE(QFileInfo(EmblTestFolder + "rod.dat").isFile());
    ASSERT_TRUE(editor.deletePackageWithURL(url(copy), &error));
    EXPECT_FALSE(QFileInfo::exists(copy));
    // Deleting a package that is already gone counts as success, so the call can be repeated.
    EXPECT_TRUE(editor.deletePackageWithURL(url(copy), &error));
}

TEST_F(DatabaseDocumentTest, SupportedFormatsAreThoseWithAParserScript)
{
    QStringList identifiers;
    for (const QMFileFormat *format : QMNativeDatabaseEditor::supportedFormats())
        identifiers << format->identifier();
    EXPECT_TRUE(identifiers.contains("embl"));
    EXPECT_TRUE(identifiers.contains("swissprot"));
    EXPECT_TRUE(identifiers.contains("fasta"));
    // The reindex test relies on this: "pir" is the format whose index job has to fail for want of
    // a parser.
    EXPECT_FALSE(identifiers.contains("pir"));
    // removeDuplicates() returns how many items it took out, so 0 means that no format is offered
    // twice.
    EXPECT_EQ(identifiers.removeDuplicates(), 0);
}
