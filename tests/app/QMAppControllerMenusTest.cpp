/*
 * Exercises the shared application controller through its menus: help windows, item validation,
 * commands plugged in by other code, the EMBOSS and Staden tools, and the making of untitled
 * documents. The tests build actions by hand, pass them to the controller, then look at open
 * windows, listed documents and recorded alerts. The controller and the user defaults outlive each
 * test, so the base fixture registers defaults first and afterwards closes windows, removes
 * changed keys and closes documents. The second fixture adds a document maker on top and takes it
 * away before the base cleanup runs. A test that plugs in its own handler has to clear it itself.
 */
#include "app/QMAppController.h"

#include "AppTestSupport.h"
#include "app/QMHelpWindowController.h"
#include "model/QMSequenceArray.h"
#include "platform/ActionDispatcher.h"
#include "platform/AppResources.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"
#include "tools/QMQuarrowController.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QMAppController &application()
{
    return *QMAppController::sharedAppController();
}

platform::UserDefaults &defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

// The application's defaults with the bundled tools tree.
void registerApplicationDefaults()
{
    const QString preferences = platform::Bundle::mainBundle().pathForResource(
        QStringLiteral("DefaultPreferences"), QStringLiteral("plist"));
    // If the property list can't be read, value_or gives an invalid QVariant whose map is empty,
    // so registration goes ahead with no entries instead of failing here.
    defaults().registerDefaults(
        platform::PropertyList::readFile(preferences).value_or(QVariant()).toMap());
    QMQuarrowController::registerBundledPathToQuarrow();
}

// The action name and the tag travel as dynamic properties under the dispatcher's own keys, so no
// signal has to be connected. The parent owns the item, which lets tests create one inline and
// forget it.
QAction *itemWith(const QString &action, int tag, QObject *parent)
{
    auto *item = new QAction(parent);
    item->setProperty(platform::ActionDispatcher::ActionProperty, action);
    item->setProperty(platform::ActionDispatcher::TagProperty, tag);
    return item;
}

// Looks at the direct entries only and compares the whole text, including any & mnemonic. The
// result is null when no entry matches, and also when the matching entry has no submenu, so
// callers assert on it before going deeper.
QMenu *submenuTitled(QMenu *menu, const QString &title)
{
    for (QAction *item : menu->actions()) {
        if (item->text() == title)
            return item->menu();
    }
    return nullptr;
}

// Flattens one menu level to text, with "-" for a separator, so that a single list comparison
// checks content and order together.
QStringList titlesOf(const QMenu *menu)
{
    QStringList titles;
    for (QAction *item : menu->actions())
        titles.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    return titles;
}

class QMAppControllerMenusTest : public testing::Test
{
protected:
    void SetUp() override { registerApplicationDefaults(); }
    // Undoes what the tests here leave in process-wide objects. Windows go first, and pending
    // events are then run so that work deferred by closing them is finished before the defaults
    // and documents change.
    void TearDown() override
    {
        for (platform::WindowController *kept : application().strayWindowControllers())
            kept->close();
        QApplication::processEvents();
        // These are the two keys the tests overwrite. Left in place, a feedback address or a
        // temporary tools folder would change which menu items are enabled in the next test.
        for (const QString &key : {QMHelpFeedbackAddressKey, QMPathStadenCommandsKey})
            defaults().removeObjectForKey(key);
        platform::SystemInfo::setOSVersionForTesting(std::nullopt);
        closeAllDocuments();
    }

    // The controller's stray window list can hold other kinds of controllers, so each one is cast
    // and only help windows are kept. The order of the list is preserved, which callers rely on
    // when they take the last entry.
    QList<QMHelpWindowController *> helpWindows() const
    {
        QList<QMHelpWindowController *> windows;
        for (platform::WindowController *kept : application().strayWindowControllers())
            if (auto *help = qobject_cast<QMHelpWindowController *>(kept))
                windows.append(help);
        return windows;
    }

    // GoogleTest builds a new fixture object for each test, so the records start empty and index 0
    // is the first alert of the running test.
    RecordingAlertPresenter alerts;
};

} // namespace

// Showing creates a window or reuses the one already open for the tag, while bringing forth only
// succeeds if such a window exists.
TEST_F(QMAppControllerMenusTest, AHelpTagKeepsOneWindowUntilItCloses)
{
    ASSERT_TRUE(application().showHelpWindowWithTag(10));
    ASSERT_EQ(helpWindows().size(), 1);
    QMHelpWindowController *readMe = helpWindows().first();
    EXPECT_EQ(readMe->tag(), 10);
    EXPECT_EQ(readMe->window()->windowTitle(), QStringLiteral("Orlendo Read Me"));
    EXPECT_TRUE(readMe->window()->isVisible());
    EXPECT_TRUE(application().showHelpWindowWithTag(10));
    // Comparing with the same pointer, not just the size, shows that the second call reused the
    // window and did not replace it.
    EXPECT_EQ(helpWindows(), QList<QMHelpWindowController *>{readMe});
    EXPECT_TRUE(application().bringForthHelpWindowWithTag(10));

    readMe->window()->close();
    // Events are run before the list is checked, so that a removal deferred by the close has taken
    // place. The readMe pointer is not used after this point, since its controller may be gone.
    QApplication::processEvents();
    EXPECT_TRUE(helpWindows().isEmpty());
    EXPECT_FALSE(application().bringForthHelpWindowWithTag(10));
    ASSERT_TRUE(application().showHelpWindowWithTag(10));
    EXPECT_EQ(helpWindows().size(), 1);
    EXPECT_TRUE(alerts.records.isEmpty());
}

TEST_F(QMAppControllerMenusTest, EachHelpTagOpensItsDocument)
{
    const std::pair<int, const char *> tags[] = {
        {11, "Orlendo Release Notes"}, {12, "Orlendo FAQ"},  {50, "Databases"},
        {51, "Database Queries"},      {80, "Staden Tools"}, {81, "EMBOSS Tools"},
    };
    for (const auto &[tag, title] : tags) {
        SCOPED_TRACE(tag);
        ASSERT_TRUE(application().showHelpWindowWithTag(tag));
        ASSERT_TRUE(application().bringForthHelpWindowWithTag(tag));
        // Relies on a newly opened help window being listed last. No window is closed inside the
        // loop, which is why six are counted after it.
        EXPECT_EQ(helpWindows().last()->window()->windowTitle(), QString::fromLatin1(title));
    }
    EXPECT_EQ(helpWindows().size(), 6);
    // No help book on Linux: the read-me stands for it.
    ASSERT_TRUE(application().showHelpWindowWithTag(0));
    // Tag 0 has no window of its own: finding one under tag 10 shows that the read-me was opened
    // in its place.
    EXPECT_TRUE(application().bringForthHelpWindowWithTag(10));
    // An unknown tag is reported through the return value alone; the alert list checked next stays
    // empty.
    EXPECT_FALSE(application().showHelpWindowWithTag(99));
    EXPECT_TRUE(alerts.records.isEmpty());
}

TEST_F(QMAppControllerMenusTest, WebItemsAreOffWhileTheirAddressIsEmpty)
{
    QObject owner;
    const auto enabled = [&owner](int tag) {
        return application().validateMenuItem(itemWith(QStringLiteral("showHelp:"), tag, &owner));
    };
    EXPECT_TRUE(enabled(10));
    EXPECT_TRUE(enabled(20)); // the read-me stands in for the product's page
    EXPECT_FALSE(enabled(21));
    EXPECT_TRUE(enabled(22));
    EXPECT_FALSE(enabled(23));
    // Validation reads the address afresh each time: tag 23 was off just before and turns on once
    // the default is set, without rebuilding any menu.
    defaults().setObject(QStringLiteral("feedback@example.org"), QMHelpFeedbackAddressKey);
    EXPECT_TRUE(enabled(23));

    ASSERT_TRUE(application().showHelpWindowWithTag(20));
    EXPECT_TRUE(application().bringForthHelpWindowWithTag(10));
}

TEST_F(QMAppControllerMenusTest, InspectorTogglesRunWhatTheEditorsSet)
{
    QObject owner;
    const QString toggle = QStringLiteral("toggleOutlineInspector:");
    QAction *item = itemWith(toggle, 0, &owner);
    EXPECT_FALSE(application().validateMenuItem(item)) << "off until the editors set it";
    QList<QObject *> senders;
    // The handler is stored under the action name, and the same name on an item is what enables it
    // and routes performAction to it. The sender handed to the handler is the item itself.
    application().setInspectorToggle(toggle,
                                     [&senders](QObject *sender) { senders.append(sender); });
    EXPECT_TRUE(application().validateMenuItem(item));
    EXPECT_TRUE(application().performAction(toggle, item));
    EXPECT_EQ(senders, QList<QObject *>{item});
    // The controller outlives this test, and the stored lambda refers to the local senders list.
    // Setting an empty function drops it before that list goes out of scope.
    application().setInspectorToggle(toggle, {});
}

TEST_F(QMAppControllerMenusTest, ApplicationCommandsRunWhatTheLibrariesAboveSet)
{
    // The Fetch item is one of them: nothing else registers it.
    for (const QString command :
         {QStringLiteral("databaseNewQuery:"), QStringLiteral("databaseFetch:")}) {
        SCOPED_TRACE(command.toStdString());
        QObject owner;
        QAction *item = itemWith(command, 0, &owner);
        // With no handler set, performAction returns false, which tells the caller that nothing
        // ran.
        EXPECT_FALSE(application().performAction(command, item)) << "nobody performs it yet";
        QList<QObject *> senders;
        application().setApplicationCommand(
            command, [&senders](QObject *sender) { senders.append(sender); });
        EXPECT_TRUE(application().validateMenuItem(item));
        EXPECT_TRUE(application().performAction(command, item));
        EXPECT_EQ(senders, QList<QObject *>{item});
        // An empty function unregisters the command. This turns the item off again and releases
        // the lambda before its captured list is destroyed at the end of the loop pass.
        application().setApplicationCommand(command, {});
        EXPECT_FALSE(application().validateMenuItem(item));
    }
}

TEST_F(QMAppControllerMenusTest, TheEMBOSSMenuIsFilledFromWossnameAtItsFirstValidation)
{
    if (QMQuarrowController::sharedInstance()
            .pathToEMBOSSCommand(QStringLiteral("wossname"))
            .isEmpty())
        GTEST_SKIP() << "the bundled tools tree has no EMBOSS folder";
    QMenuBar *bar = application().makeMainMenuBar();
    ASSERT_TRUE(bar);
    QMenu *emboss = bar->findChild<QMenu *>(QStringLiteral("menuEMBOSS"));
    ASSERT_TRUE(emboss);
    // Counted before the first validation, while the menu has only its fixed items. The count is
    // used later to check that the generated submenus came after them.
    const int fixed = int(emboss->actions().size());
    ASSERT_LE(fixed, 3);
    // Validating the menu's own action is what fills it, so this call must come before any submenu
    // is looked up.
    EXPECT_TRUE(application().validateMenuItem(emboss->menuAction()));

    QMenu *alignment = submenuTitled(emboss, QStringLiteral("Alignment"));
    ASSERT_TRUE(alignment);
    QMenu *global = submenuTitled(alignment, QStringLiteral("Global"));
    ASSERT_TRUE(global);
    QAction *needle = nullptr;
    for (QAction *item : global->actions())
        if (item->text() == u"Needle")
            needle = item;
    ASSERT_TRUE(needle);
    // The visible title and the command are kept apart: the item reads "Needle", while its data
    // holds "needle", the name used for launching.
    EXPECT_EQ(needle->data().toString(), QStringLiteral("needle"));
    EXPECT_FALSE(needle->toolTip().isEmpty());
    EXPECT_EQ(platform::ActionDispatcher::actionName(needle), QStringLiteral("launchEMBOSSTool:"));
    // The fixed items stay first; a second validation adds nothing.
    EXPECT_EQ(titlesOf(emboss).mid(0, fixed).first(), QStringLiteral("EMBOSS &Launcher…"));
    // The full title list is kept so that the next validation can be shown to leave the menu
    // exactly as it is, with no group added twice.
    const QStringList filled = titlesOf(emboss);
    application().validateMenuItem(emboss->menuAction());
    EXPECT_EQ(titlesOf(emboss), filled);

    // The tools tree holds the front-end scripts: the launcher is on, and so is each
    // program's script. A program without one fails to launch.
    EXPECT_TRUE(application().validateMenuItem(
        bar->findChild<QAction *>(QStringLiteral("actionEMBOSSLauncher"))));
    EXPECT_TRUE(QFileInfo(QMQuarrowController::sharedInstance().pathToEMBOSSKaptainScriptForCommand(
                              QStringLiteral("needle")))
                    .isExecutable());
    // The command is taken from the item's data when it is triggered, so swapping the data is
    // enough to send a real menu item down the failure path.
    needle->setData(QStringLiteral("nosuchprogram"));
    needle->trigger();
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records[0].alert.messageText, QStringLiteral("Untable to laucnh EMBOSS tool"));
    // The expected path is asked from the same controller that builds it for launching, so the
    // check does not depend on where the tools tree lies.
    const QString script =
        QMQuarrowController::sharedInstance().pathToEMBOSSKaptainScriptForCommand(
            QStringLiteral("nosuchprogram"));
    EXPECT_EQ(alerts.records[0].alert.informativeText,
              QStringLiteral("The command \"%1\" couldn't be launched by %2. Try running it "
                             "manually in the Terminal.")
                  .arg(script, QMAppController::appName()));
    // The test owns the bar, and the menus found in it are its children, so emboss and needle are
    // invalid from here on.
    delete bar;
}

// Each colon in a category starts a deeper level, so "Nucleic:Repeats" becomes a Repeats submenu
// inside Nucleic.
TEST_F(QMAppControllerMenusTest, GroupLevelsBecomeNestedSubmenusBeforeTheMarkedItem)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Launcher"));
    QAction *marker = menu.addAction(QStringLiteral("Last"));
    // The tag -1 marks where generated entries go: they are inserted before this item, so "Last"
    // stays at the end.
    marker->setProperty(platform::ActionDispatcher::TagProperty, -1);
    const QStringList categories{QStringLiteral("Nucleic"), QStringLiteral("Nucleic:Repeats"),
                                 QStringLiteral("Nucleic:Motifs"), QStringLiteral("Protein")};
    const auto program = [](const char *name, const char *title, const char *category) {
        return QVariantMap{{QStringLiteral("name"), QString::fromLatin1(name)},
                           {QStringLiteral("title"), QString::fromLatin1(title)},
                           {QStringLiteral("description"), QStringLiteral("does things")},
                           {QStringLiteral("category"), QString::fromLatin1(category)}};
    };
    // The last program names a category missing from the list above. It gets no entry and no group
    // of its own, as the title checks below show.
    const QList<QVariantMap> programs{program("einverted", "Einverted", "Nucleic:Repeats"),
                                      program("palindrome", "Palindrome", "Nucleic:Repeats"),
                                      program("pepinfo", "Pepinfo", "Protein"),
                                      program("lost", "Lost", "Unknown group")};
    application().populateEMBOSSMenuWithPrograms(&menu, categories, programs);
    // The second call, with the same data, must change nothing: groups and programs already
    // present are not added again.
    application().populateEMBOSSMenuWithPrograms(&menu, categories, programs);
    EXPECT_EQ(titlesOf(&menu), (QStringList{"Launcher", "Nucleic", "Protein", "Last"}));
    QMenu *nucleic = submenuTitled(&menu, QStringLiteral("Nucleic"));
    ASSERT_TRUE(nucleic);
    // Groups keep the order of the category list, not the alphabet: Repeats is listed before
    // Motifs and stays so.
    EXPECT_EQ(titlesOf(nucleic), (QStringList{"Repeats", "Motifs"}));
    EXPECT_EQ(titlesOf(submenuTitled(nucleic, QStringLiteral("Repeats"))),
              (QStringList{"Einverted", "Palindrome"}));
    // A category without programs still gets its submenu, only empty.
    EXPECT_TRUE(submenuTitled(nucleic, QStringLiteral("Motifs"))->actions().isEmpty());
    EXPECT_EQ(titlesOf(submenuTitled(&menu, QStringLiteral("Protein"))), QStringList{"Pepinfo"});
}

TEST_F(QMAppControllerMenusTest, StadenItemsNeedTheirProgramsAndFailuresAreTold)
{
    QObject owner;
    const char *actions[] = {"launchSpin:", "launchGap4:", "launchPregap4:", "launchTrev:"};
    // An existing but empty folder stands for an installation without programs, so each Staden
    // item has to validate as off.
    QTemporaryDir empty;
    defaults().setObject(empty.path(), QMPathStadenCommandsKey);
    for (const char *action : actions)
        EXPECT_FALSE(
            application().validateMenuItem(itemWith(QString::fromLatin1(action), 0, &owner)))
            << action;

    const QString missing = empty.filePath(QStringLiteral("spin"));
    application().launchX11AppAtPath(missing);
    // The same missing path is launched twice, first under the real system version and then under
    // this override, because the wording of the alert depends on it. The resources are reset after
    // each version change so that texts are not carried over from one to the other.
    platform::SystemInfo::setOSVersionForTesting(0x1040);
    platform::AppResources::shared().resetForTesting();
    application().launchX11AppAtPath(missing);
    platform::SystemInfo::setOSVersionForTesting(std::nullopt);
    platform::AppResources::shared().resetForTesting();
    ASSERT_EQ(alerts.records.size(), 2);
    EXPECT_EQ(alerts.records[0].alert.messageText, QStringLiteral("Untable to laucnh tool"));
    EXPECT_EQ(alerts.records[1].alert.messageText, QStringLiteral("Couldn't open tool"));
    EXPECT_EQ(alerts.records[1].alert.informativeText,
              QStringLiteral("The command \"%1\" couldn't be opened with X11.app. Try launching it "
                             "manually.")
                  .arg(missing));

    // Takes away the empty folder so that the lookup falls back to what was there before. The
    // items are then expected to be on, provided the tools are found at all.
    defaults().removeObjectForKey(QMPathStadenCommandsKey);
    if (QMQuarrowController::sharedInstance().pathToStadenCommand(QStringLiteral("spin")).isEmpty())
        GTEST_SKIP() << "the bundled tools tree has no Staden folder";
    for (const char *action : actions)
        EXPECT_TRUE(
            application().validateMenuItem(itemWith(QString::fromLatin1(action), 0, &owner)))
            << action;
}

// Untitled documents, with a recording document class in place of the sequence document's.
namespace {

// Counts special setups instead of performing them, so a test can tell whether opening a document
// asked for one.
class SetupRecordingDocument : public TestSequenceDocument
{
public:
    using TestSequenceDocument::TestSequenceDocument;
    std::type_index editedObjectClass() const override
    {
        // Only an array is told apart; whatever else is edited is reported as a plain sequence.
        // The maker registered below lets in no other kinds.
        return editedObject().isKindOf(typeid(QMSequenceArray)) ? typeid(QMSequenceArray)
                                                                : typeid(QMSequence);
    }
    void performSpecialSetup() override { ++specialSetups; }
    int specialSetups = 0;
};

class QMAppControllerFactoriesTest : public QMAppControllerMenusTest
{
protected:
    void SetUp() override
    {
        QMAppControllerMenusTest::SetUp();
        // Set before a test opens anything, because the document windows created later load their
        // layout from this path.
        TestWindowController::nextNibPath = fixturePath(QStringLiteral("TestDocumentWindow.ui"));
        application().registerUntitledDocumentMaker(
            QStringLiteral("QMSequenceDocument"),
            [](const platform::AnyObject &object) -> std::shared_ptr<QMDocument> {
                // Returning null is how a maker refuses an object it can't edit. This differs from
                // having no maker, and the first factory test checks that the two are reported
                // differently.
                if (!object.isKindOf(typeid(QMSequence)) &&
                    !object.isKindOf(typeid(QMSequenceArray)))
                    return nullptr;
                return std::make_shared<SetupRecordingDocument>(object);
            });
    }
    void TearDown() override
    {
        // The maker is removed while the base fixture is still intact, so later tests don't get
        // recording documents from the shared controller.
        application().registerUntitledDocumentMaker(QStringLiteral("QMSequenceDocument"), {});
        QMAppControllerMenusTest::TearDown();
    }

    // Null when nothing is listed, or when the last document is of another class. The pointer is
    // borrowed from the controller's list, and must be fetched again after opening another
    // document, since the newest one is then last.
    SetupRecordingDocument *lastDocument() const
    {
        const auto listed = application().documents();
        return listed.isEmpty() ? nullptr
                                : dynamic_cast<SetupRecordingDocument *>(listed.last().get());
    }
};

} // namespace

TEST_F(QMAppControllerFactoriesTest, MakersTakeTheirObjectsAndOnlyMissingMakersGiveAnError)
{
    // Starts with a filled error, so that the comparison after the call proves that success clears
    // it and doesn't merely leave it alone.
    platform::Error error{QStringLiteral("Before"), 1, QStringLiteral("stale")};
    const auto single = application().makeUntitledSequenceDocumentAsAlignment(false, &error);
    ASSERT_TRUE(single);
    EXPECT_TRUE(single->editedObject().isKindOf(typeid(QMSequence)));
    EXPECT_EQ(error, platform::Error());
    const auto multi = application().makeUntitledSequenceDocumentAsAlignment(true, nullptr);
    ASSERT_TRUE(multi);
    EXPECT_TRUE(multi->editedObject().isKindOf(typeid(QMSequenceArray)));
    EXPECT_FALSE(
        application().makeUntitledSequenceDocumentWithObject(std::make_shared<QString>(), &error));
    // The sequence maker exists but refuses a string object, so the result is null while the error
    // stays empty.
    EXPECT_EQ(error, platform::Error());
    // Classes that registered no maker make nothing, and say so.
    EXPECT_FALSE(application().makeUntitledTraceDocumentWithObject(newSequence(), &error));
    EXPECT_EQ(error.domain, platform::TarmeloErrorDomain);
    EXPECT_TRUE(error.description.contains(QMTraceDocumentClassName));
    EXPECT_FALSE(
        application().makeUntitledMoleculeStructureDocumentWithObject(newSequence(), &error));
    EXPECT_TRUE(error.description.contains(QMMoleculeStructureDocumentClassName));
    EXPECT_FALSE(application().makeUntitledDatabaseDocumentError(&error));
    EXPECT_TRUE(error.description.contains(QMDatabaseDocumentClassName));
    // Cleared because the previous call left the same class name in the description, which would
    // let the next check pass even if nothing were reported.
    error = {};
    EXPECT_FALSE(application().openUntitledDatabaseDocumentAndDisplay(true, false, &error));
    EXPECT_TRUE(error.description.contains(QMDatabaseDocumentClassName));
    EXPECT_FALSE(application().makeUntitledDocumentOfType(QStringLiteral("Sequence"), &error));
    // The two documents made above are still held here, yet none is listed: making a document does
    // not add it to the open ones.
    EXPECT_TRUE(application().documents().isEmpty());
}

TEST_F(QMAppControllerFactoriesTest, NewOfAKindWithoutMakerSaysWhy)
{
    // The command has no error argument to hand back, so the maker's error reaches the user as an
    // alert whose message names the class.
    application().newDatabaseDocument(nullptr);
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_TRUE(alerts.records.first().alert.messageText.contains(QMDatabaseDocumentClassName));
    EXPECT_TRUE(application().documents().isEmpty());
}

// The sender's tag decides: an item with tag 1 runs the special setup once, and one with tag 0
// opens the document without it.
TEST_F(QMAppControllerFactoriesTest, NewDocumentsRunTheirSpecialSetupForTagOne)
{
    QObject owner;
    application().newMultiSequenceDocument(
        itemWith(QStringLiteral("newMultiSequenceDocument:"), 1, &owner));
    ASSERT_TRUE(lastDocument());
    EXPECT_EQ(lastDocument()->specialSetups, 1);
    EXPECT_TRUE(lastDocument()->editedObject().isKindOf(typeid(QMSequenceArray)));
    EXPECT_EQ(lastDocument()->windowControllers().size(), 1);

    application().newSingleSequenceDocument(
        itemWith(QStringLiteral("newSingleSequenceDocument:"), 0, &owner));
    EXPECT_EQ(lastDocument()->specialSetups, 0);
    application().newDocument(itemWith(QStringLiteral("newDocument:"), 1, &owner));
    EXPECT_EQ(lastDocument()->specialSetups, 1);
    EXPECT_TRUE(lastDocument()->editedObject().isKindOf(typeid(QMSequence)));
    EXPECT_EQ(application().documents().size(), 3);

    ASSERT_TRUE(application().openUntitledDocumentAndDisplay(true, nullptr));
    // Opening directly, with no menu item and so no tag, doesn't run the setup.
    EXPECT_EQ(lastDocument()->specialSetups, 0);
    EXPECT_TRUE(lastDocument()->controller()->window()->isVisible());
    // With the first flag false the document is listed but gets no window controller, and the
    // setup count stays at 0 although the second flag is true.
    ASSERT_TRUE(
        application().openUntitledSequenceDocumentWithObject(newSequence(), false, true, nullptr));
    EXPECT_TRUE(lastDocument()->windowControllers().isEmpty());
    EXPECT_EQ(lastDocument()->specialSetups, 0);
}

TEST_F(QMAppControllerFactoriesTest, OpenDocumentsListTheirSequencesInOrder)
{
    const auto first = std::make_shared<QMSequence>();
    const auto second = std::make_shared<QMSequence>();
    const auto third = std::make_shared<QMSequence>();
    application().openUntitledSequenceDocumentWithObject(first, false, false, nullptr);
    application().openUntitledSequenceDocumentWithObject(
        QMSequenceArray::arrayWithArray({second, third}), false, false, nullptr);
    // Two documents give three entries: the single sequence first, then the members of the array
    // in their own order. The list holds the very objects that were opened, not copies.
    EXPECT_EQ(application().sequencesInOpenDocuments(),
              (QList<QMSequencePtr>{first, second, third}));
}
