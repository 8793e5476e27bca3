/*
 * Opens test documents together with their windows and checks what a window controller shares with
 * its document: the edited object in both directions, the undo manager and the print information.
 * It also covers secondary windows, cascading positions, the print actions and extra interface
 * files. Menu items are imitated by actions carrying an action name and a tag as properties.
 * Documents live in the shared controller and are closed after each test, and the cascade position
 * is reset before each one, so no test depends on the windows of another.
 */
#include "app/QMDocumentWindowController.h"

#include "AppTestSupport.h"
#include "app/QMAppController.h"
#include "platform/UndoManager.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QPrintDialog>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lists the document first and then makes its windows, so controller() is ready for use when this
// returns.
std::shared_ptr<TestSequenceDocument> openDocument(const platform::AnyObject &object)
{
    auto document = std::make_shared<TestSequenceDocument>(object);
    platform::DocumentController::sharedDocumentController().addDocument(document);
    document->makeWindowControllers();
    return document;
}

// The caller owns the action, which has no parent. Name and tag are dynamic properties, the form
// in which the controller is handed its menu items here.
QAction *itemWithTag(const QString &action, int tag)
{
    auto *item = new QAction;
    item->setProperty("action", action);
    item->setProperty("tag", tag);
    return item;
}

class QMDocumentWindowControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TestWindowController::nextNibPath = fixturePath(QStringLiteral("TestDocumentWindow.ui"));
        TestWindowController::nextRequiresMissingOutlet = false;
        // Forgets where the last document window went, so the first window of a test stays where
        // its interface file puts it.
        QMAppController::sharedAppController()->setNextDocumentWindowLocation({});
    }
    void TearDown() override { closeAllDocuments(); }

    RecordingAlertPresenter alerts;
};

} // namespace

TEST_F(QMDocumentWindowControllerTest, TheWindowMirrorsItsDocumentsObjectBothWaysOnce)
{
    const platform::AnyObject first = newSequence();
    const auto document = openDocument(first);
    TestWindowController *controller = document->controller();
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->shouldHandleDocumentEditedObject());
    EXPECT_EQ(controller->editedObject(), first);

    int willChange = 0;
    // The observer is registered for the platform::Document base pointer, and the token is kept so
    // that counting goes on to the end of the test.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMDocumentEditedObjectWillChange, static_cast<platform::Document *>(document.get()),
        [&willChange](const platform::Notification &) { ++willChange; });

    const platform::AnyObject second = newSequence();
    // Opening the document already gave the window an object, so the count starts anew here.
    controller->replacements = 0;
    document->setEditedObject(second);
    EXPECT_EQ(controller->editedObject(), second);
    // One replacement and one notification show that the change is not sent back and forth between
    // window and document.
    EXPECT_EQ(controller->replacements, 1);
    EXPECT_EQ(willChange, 1);

    const platform::AnyObject third = newSequence();
    controller->setEditedObject(third);
    EXPECT_EQ(document->editedObject(), third);
    // The counts carry on from the first change, so 2 means the change started by the window also
    // happened once on each side.
    EXPECT_EQ(controller->replacements, 2);
    EXPECT_EQ(willChange, 2);
    EXPECT_EQ(document->replaced.size(), 2);

    // None stays with the window: the document keeps an object.
    controller->setEditedObject({});
    EXPECT_EQ(document->editedObject(), third);
}

TEST_F(QMDocumentWindowControllerTest, ASecondaryWindowFollowsOrCloses)
{
    const platform::AnyObject first = newSequence();
    const auto document = openDocument(first);
    auto follower = std::make_unique<TestWindowController>();
    auto other = std::make_unique<TestWindowController>();
    // These controllers are not made by the document, so the test has to initialise them itself.
    ASSERT_TRUE(follower->init() && other->init());
    follower->setEditedObject(first);
    other->setEditedObject(newSequence());
    // Ownership moves to the document below, and this plain pointer is what remains for checking
    // the window that stays.
    TestWindowController *following = follower.get();
    document->addWindowController(std::move(follower));
    document->addWindowController(std::move(other));
    // The document's own window plus the two added ones.
    ASSERT_EQ(document->windowControllers().size(), 3);

    const platform::AnyObject second = newSequence();
    document->setEditedObject(second);
    // This window showed the object being replaced and goes along with it. The other showed a
    // different object and is closed, which leaves 2 of the 3.
    EXPECT_EQ(following->editedObject(), second);
    ASSERT_EQ(document->windowControllers().size(), 2) << "the window on another object closed";
    EXPECT_EQ(document->windowControllers().last(), following);
}

TEST_F(QMDocumentWindowControllerTest, UndoGoesToTheDocumentWhileHandlingItsObject)
{
    const auto document = openDocument(newSequence());
    TestWindowController *controller = document->controller();
    EXPECT_EQ(controller->undoManager(), document->undoManager());
    EXPECT_EQ(controller->inspectionUndoManager(), document->undoManager());

    // A controller without a document has its own undo manager, and asking again must give the
    // same one or recorded steps would be lost.
    TestWindowController own;
    platform::UndoManager *manager = own.undoManager();
    ASSERT_TRUE(manager);
    EXPECT_NE(manager, document->undoManager());
    EXPECT_EQ(own.undoManager(), manager);
}

TEST_F(QMDocumentWindowControllerTest, ObservableKeysAnnounceTheirDependents)
{
    const auto document = openDocument(newSequence());
    TestWindowController *controller = document->controller();
    // Attached after the window is open, so it holds only the announcements of the change below.
    QSignalSpy changes(controller, &QMWindowController::valueChanged);
    controller->setEditedObject(newSequence());
    QStringList keys;
    // The first argument of the signal is the key. One change of the edited object must also
    // announce the inspection model, which is derived from it.
    for (const QList<QVariant> &change : std::as_const(changes))
        keys.append(change.first().toString());
    EXPECT_TRUE(keys.contains(QStringLiteral("editedObject")));
    EXPECT_TRUE(keys.contains(QStringLiteral("inspectionModel")));
    EXPECT_EQ(controller->inspectionModel(), document->editedObject());
    EXPECT_EQ(controller->inspectionName(), document->displayName());
}

TEST_F(QMDocumentWindowControllerTest, DocumentWindowsCascade)
{
    const auto first = openDocument(newSequence());
    const auto second = openDocument(newSequence());
    const auto third = openDocument(newSequence());
    const QPoint placed(100, 80);
    EXPECT_EQ(first->controller()->window()->pos(), placed)
        << "the first stays where its file puts it";
    // Each window is placed 22 points right of and below the one before: 100, 80, then 122, 102,
    // then 144, 124.
    EXPECT_EQ(second->controller()->window()->pos(), placed + QPoint(22, 22));
    EXPECT_EQ(third->controller()->window()->pos(), placed + QPoint(44, 44));
}

TEST_F(QMDocumentWindowControllerTest, PrintingWithTag1SkipsThePanelAndWritesThePages)
{
    const auto document = openDocument(newSequence());
    TestWindowController *controller = document->controller();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("window.pdf"));
    // Printing to a file needs no printer. The name is set beforehand, as with tag 1 no panel
    // appears in which to choose it.
    controller->printInfo().setOutputFileName(pdf);
    std::unique_ptr<QAction> sender(itemWithTag(QStringLiteral("print:"), 1));
    controller->performAction(QStringLiteral("print:"), sender.get());
    EXPECT_EQ(controller->printResults, QList<bool>{true});
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file begins with these characters, so the pages were really written and not just
    // reported as printed.
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
}

TEST_F(QMDocumentWindowControllerTest, PrintingWithAnotherTagShowsThePrintPanel)
{
    const auto document = openDocument(newSequence());
    TestWindowController *controller = document->controller();
    // The panel belongs to the window and is checked for visibility, which needs the window to be
    // on screen.
    controller->showWindow();
    std::unique_ptr<QAction> sender(itemWithTag(QStringLiteral("print:"), 0));
    controller->performAction(QStringLiteral("print:"), sender.get());
    // performAction() returns while the panel is still open, so the test can find it and cancel
    // it. The cancelled print is reported as false.
    auto *panel = controller->window()->findChild<QPrintDialog *>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    panel->reject();
    EXPECT_EQ(controller->printResults, QList<bool>{false});
}

TEST_F(QMDocumentWindowControllerTest, ThePrintInformationIsTheDocumentsAtFirstUse)
{
    const auto document = openDocument(newSequence());
    document->printInfo().setMargins(QMarginsF(10, 20, 30, 40));
    TestWindowController *controller = document->controller();
    // The first call takes over the document's settings. Later changes in the document do not
    // reach the window: its left margin stays 10 after the document's becomes 50.
    platform::PrintInfo &info = controller->printInfo();
    EXPECT_EQ(info.leftMargin(), 10);
    EXPECT_FALSE(info.isHorizontallyCentered());
    EXPECT_FALSE(info.isVerticallyCentered());
    EXPECT_EQ(info.verticalPagination(), platform::PrintInfo::AutoPagination);
    document->printInfo().setMargins(QMarginsF(50, 50, 50, 50));
    EXPECT_EQ(controller->printInfo().leftMargin(), 10);
}

TEST_F(QMDocumentWindowControllerTest, OnlyThePrintActionsAreEnabledByTheBase)
{
    TestWindowController controller;
    for (const char *action : {"print:", "printDocument:", "runPageLayout:"}) {
        std::unique_ptr<QAction> item(itemWithTag(QString::fromLatin1(action), 0));
        EXPECT_TRUE(controller.validateMenuItem(item.get())) << action;
    }
    // Any other action is left to subclasses to enable, and copy: serves as the example.
    std::unique_ptr<QAction> other(itemWithTag(QStringLiteral("copy:"), 0));
    EXPECT_FALSE(controller.validateMenuItem(other.get()));
}

TEST_F(QMDocumentWindowControllerTest, ExtraInterfaceFilesLiveAsLongAsTheController)
{
    auto controller = std::make_unique<QMWindowController>();
    // A missing file is reported by an alert and a false result. The recording presenter catches
    // the alert, so no dialog waits for an answer.
    EXPECT_FALSE(controller->loadExtraNibNamed(QStringLiteral("NoSuchSheet")));
    EXPECT_EQ(alerts.records.size(), 1) << "the missing-resource alert";
    ASSERT_TRUE(controller->loadExtraNibNamed(QStringLiteral("DocTypeView")));
    ASSERT_EQ(controller->extraNibObjects().size(), 1);
    // A guarded pointer turns null when its object is deleted, which is how the test sees that the
    // controller took the loaded view with it.
    const QPointer<QObject> sheet = controller->extraNibObjects().first();
    controller.reset();
    EXPECT_TRUE(sheet.isNull());
}
