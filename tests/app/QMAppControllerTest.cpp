/*
 * Drives the shared application controller through launch, the tools package check,
 * active-document tracking, termination and menu building, and compares its effects on defaults,
 * alerts and windows. The controller and the user defaults are shared by the whole process, so
 * whatever a test stores there can reach the next one. LaunchTest therefore clears the version
 * keys on both sides of a test and swaps the main bundle in and out, and ToolsTree takes its path
 * key away when it is destroyed. Hooks on the controller report events that leave no other trace,
 * and a RecordingAlertPresenter in scope holds the alerts for inspection.
 */
#include "app/QMAppController.h"

#include "AppTestSupport.h"
#include "platform/AppResources.h"
#include "platform/Bundle.h"
#include "platform/DefaultsController.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "support/BuildTreeBundle.h"
#include "support/BundleFixture.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"
#include "tools/QMQuarrowController.h"
#include "tools/QMTemporaryFileManager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::UserDefaults;

namespace {

// The reference is to one object for the whole run, so hooks, documents and windows given to it
// stay in place until a later test replaces or releases them.
QMAppController &appController()
{
    return *QMAppController::sharedAppController();
}

UserDefaults &defaults()
{
    return UserDefaults::standardUserDefaults();
}

// The keys are removed rather than set to 0, because a first launch is one where no version has
// been stored.
void clearVersionKeys()
{
    for (const QString &key :
         {QMApplicationPreviousVersionUsedKey, QMApplicationNewestVersionUsedKey,
          QMApplicationOldestVersionUsedKey})
        defaults().removeObjectForKey(key);
}

// A bundle of build number 30 whose DefaultPreferences hold editor and other keys.
class LaunchTest : public testing::Test
{
protected:
    // The bundle becomes the main one before the tests call the controller, which reads the build
    // number and the DefaultPreferences from it. The three entries are one key for each of two
    // editors and one key that belongs to neither, so that a test can tell registering apart from
    // seeding.
    void SetUp() override
    {
        clearVersionKeys();
        useBundleOfBuild(30);
        ASSERT_TRUE(bundle.writeResourcePropertyList(
            QStringLiteral("DefaultPreferences.plist"),
            QVariantMap{{QStringLiteral("SequenceEditor.FontSize"), 12},
                        {QStringLiteral("AlignmentEditor.FontName"), QStringLiteral("Mono")},
                        {QStringLiteral("Launch.TestKey"), QStringLiteral("registered")}}));
        appController().setReadMeHook([this] { ++readMeShown; });
    }
    void TearDown() override
    {
        platform::SystemInfo::setOSVersionForTesting(std::nullopt);
        clearVersionKeys();
        // The fixture's bundle is about to go with the test object, and later tests such as
        // ToolsPackageCheck read DefaultPreferences from the main bundle, so the build tree's
        // bundle is put back here.
        useBuildTreeBundle();
    }

    // Writes the build number as a string, 30 becoming "30", and makes this bundle the main one.
    // The name given here is the one expected in the text of the alerts.
    void useBundleOfBuild(int build)
    {
        ASSERT_TRUE(
            bundle.writeInfo(QVariantMap{{platform::CFBundleName, QStringLiteral("Tarmelo")},
                                         {platform::CFBundleVersion, QString::number(build)}}));
        platform::Bundle::setMainBundleRoot(bundle.root());
        // Comes after the change of root, so that the shared resources start afresh with the new
        // bundle.
        platform::AppResources::shared().resetForTesting();
    }

    BundleFixture bundle;
    RecordingAlertPresenter alerts;
    int readMeShown = 0;
};

// A tools tree of the required folders whose version program answers the given number; the
// user's "Path.Quarrow" points at it.
class ToolsTree
{
public:
    // A folder is left out only if its name in leftOut is spelled exactly as in the list below;
    // any other name has no effect. The user's path is stored last, when the tree is complete.
    explicit ToolsTree(int version, const QStringList &leftOut = {})
    {
        for (const char *folder : {"emboss/bin", "emboss/acd", "emboss/data", "emboss/html",
                                   "blast/bin", "staden/bin", "mrs/bin", "mrs/data"}) {
            if (!leftOut.contains(QString::fromLatin1(folder)))
                QDir(m_dir.path()).mkpath(QString::fromLatin1(folder));
        }
        // The program lies in emboss/bin, so leaving that folder out also leaves the tree without
        // a version program: the open fails and the block is skipped.
        const QString program = m_dir.filePath(QStringLiteral("emboss/bin/quarrowversion"));
        QFile file(program);
        if (file.open(QIODevice::WriteOnly)) {
            // For version 25 the script is the line "#!/bin/sh" followed by "echo 25", so running
            // it prints the number alone on a line.
            file.write("#!/bin/sh\necho " + QByteArray::number(version) + "\n");
            file.close();
            // A newly written file is not executable, and without the owner's execute permission
            // the script could not be started as a program.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The folders below the root, as the application's defaults place them.
        const QString preferences = platform::Bundle::mainBundle().pathForResource(
            QStringLiteral("DefaultPreferences"), QStringLiteral("plist"));
        // A property list that cannot be read gives an empty map here, so nothing is registered
        // and no error is raised at this point.
        defaults().registerDefaults(
            platform::PropertyList::readFile(preferences).value_or(QVariant()).toMap());
        defaults().setObject(m_dir.path(), QMPathQuarrowKey);
    }
    // The body runs before m_dir is destroyed, so the key is gone before the folder it names is
    // deleted.
    ~ToolsTree() { defaults().removeObjectForKey(QMPathQuarrowKey); }

private:
    QTemporaryDir m_dir;
};

} // namespace

// Launch.TestKey must arrive in the user defaults but not among the initial values, which shows
// that the seeding picks out the editor keys while the registering takes the whole list.
TEST_F(LaunchTest, DefaultsAreRegisteredAndTheEditorKeysSeedTheDefaultsController)
{
    ASSERT_TRUE(appController().applicationWillFinishLaunching());
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("Launch.TestKey")),
              QStringLiteral("registered"));
    const QVariantMap initial =
        platform::DefaultsController::sharedUserDefaultsController().initialValues();
    // QVariantMap returns its keys in sorted order, so the expected list is alphabetical and does
    // not depend on the order in SetUp.
    EXPECT_EQ(initial.keys(), (QStringList{QStringLiteral("AlignmentEditor.FontName"),
                                           QStringLiteral("SequenceEditor.FontSize")}));
    EXPECT_TRUE(alerts.records.isEmpty());
}

// With build 30 running, the previous version always becomes 30, the newest is the larger of the
// stored one and 30, and the oldest is the smaller, where a missing one counts as 30. From 20, 25,
// 20 the result is 30, 30, 20. The last case has no oldest version but a previous one, and shows
// no read-me, so a missing oldest key alone does not make a first launch.
TEST_F(LaunchTest, TheVersionUseKeysFollowTheBuildNumber)
{
    struct Case
    {
        // In the three stored values 0 stands for a key that is absent.
        int previous, newest, oldest;
        int expectedPrevious, expectedNewest, expectedOldest;
        int readMe;
    };
    const Case cases[] = {
        {0, 0, 0, 30, 30, 30, 1},                                 // the first launch
        {30, 30, 30, 30, 30, 30, 0}, {40, 40, 40, 30, 40, 30, 0}, // build 30 after build 40
        {20, 25, 20, 30, 30, 20, 0}, {40, 40, 0, 30, 40, 30, 0},
    };
    for (const Case &c : cases) {
        clearVersionKeys();
        const std::pair<QString, int> stored[] = {{QMApplicationPreviousVersionUsedKey, c.previous},
                                                  {QMApplicationNewestVersionUsedKey, c.newest},
                                                  {QMApplicationOldestVersionUsedKey, c.oldest}};
        for (const auto &[key, value] : stored) {
            // Storing a 0 would create the key, and the case would no longer test an absent one.
            if (value)
                defaults().setInteger(value, key);
        }
        // SetUp runs once for the whole table, so the count has to start again for each case.
        readMeShown = 0;
        appController().setupDefaults();
        EXPECT_EQ(defaults().integerForKey(QMApplicationPreviousVersionUsedKey),
                  c.expectedPrevious);
        EXPECT_EQ(defaults().integerForKey(QMApplicationNewestVersionUsedKey), c.expectedNewest);
        EXPECT_EQ(defaults().integerForKey(QMApplicationOldestVersionUsedKey), c.expectedOldest);
        EXPECT_EQ(readMeShown, c.readMe) << c.previous << ' ' << c.newest << ' ' << c.oldest;
    }
}

// The first call stores the version keys and the second one finds them, so the counter stays at 1.
// Clearing the keys between the calls would make both of them first launches.
TEST_F(LaunchTest, TheReadMeShowsOnTheFirstLaunchOnly)
{
    appController().setupDefaults();
    appController().setupDefaults();
    EXPECT_EQ(readMeShown, 1);
}

// The values 0x103F and 0x1040 lie next to each other on the two sides of the limit, so the test
// pins the comparison exactly: the lower one is refused and the upper one launches.
TEST_F(LaunchTest, ASystemOlderThanTenFourQuitsBeforeAnythingElse)
{
    platform::SystemInfo::setOSVersionForTesting(0x103F);
    platform::AppResources::shared().resetForTesting();
    // The key must be absent beforehand, or finding it absent after the refused launch would prove
    // nothing. The property list written next is what would register it if the launch went on.
    defaults().removeObjectForKey(QStringLiteral("Launch.Unregistered"));
    ASSERT_TRUE(bundle.writeResourcePropertyList(
        QStringLiteral("DefaultPreferences.plist"),
        QVariantMap{{QStringLiteral("Launch.Unregistered"), QStringLiteral("value")}}));
    EXPECT_FALSE(appController().applicationWillFinishLaunching());
    ASSERT_EQ(alerts.records.size(), 1);
    const platform::Alert &alert = alerts.records.first().alert;
    EXPECT_FALSE(alerts.records.first().windowModal);
    EXPECT_EQ(alert.messageText, QStringLiteral("The Operating System software is too old."));
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("Tarmelo requires Mac OS X version 10.4 or later to run."));
    EXPECT_EQ(alert.buttonTitles, QStringList{QStringLiteral("Quit")});
    // An invalid value means that the refusal came before the defaults were registered; the
    // read-me count below shows the same for the first-launch step.
    EXPECT_FALSE(defaults().objectForKey(QStringLiteral("Launch.Unregistered")).isValid());
    EXPECT_EQ(readMeShown, 0);

    platform::SystemInfo::setOSVersionForTesting(0x1040);
    platform::AppResources::shared().resetForTesting();
    EXPECT_TRUE(appController().applicationWillFinishLaunching());
}

// The cases follow the order of the checks: presence, then version, then folders. Version 24 is
// too old and 25 is accepted, so the last two cases get as far as the folders. There a missing
// mrs/bin raises the alert while a missing blast/bin does not.
TEST(ToolsPackageCheck, TheFirstFailedTestShowsItsAlertThenTheVersionCheckStarts)
{
    const QString address = QStringLiteral("https://tools.example/quarrow");
    defaults().setObject(address, QMQuarrowWebAddressKey);
    struct Case
    {
        bool present;
        int version;
        QStringList leftOut;
        QString title;
        QString text;
    };
    const Case cases[] = {
        {false,
         26,
         {},
         QStringLiteral("Quarrow is not available"),
         QStringLiteral("The Quarrow bioinformatics package could not be found on this computer. "
                        "Tarmelo will not function correctly without Quarrow. You can download "
                        "Quarrow from https://tools.example/quarrow.")},
        {true,
         24,
         {},
         QStringLiteral("Quarrow needs to be updated"),
         QStringLiteral("The Quarrow installation on this computer is either damaged or too old "
                        "for this version of Tarmelo. Please go to https://tools.example/quarrow "
                        "and download a new version of Quarrow.")},
        {true,
         25,
         {QStringLiteral("mrs/bin")},
         QStringLiteral("Some Quarrow components are missing"),
         QStringLiteral("Some required parts of the Quarrow installation are missing. Please "
                        "reinstall Quarrow to avoid problems. You may also be able to fix the "
                        "problem by manually locating the missing directories in the Tarmelo "
                        "preferences.")},
        {true, 25, {QStringLiteral("blast/bin")}, QString(), QString()},
    };
    for (const Case &c : cases) {
        // A new presenter for each case starts with no records, so the counts below belong to this
        // case alone.
        RecordingAlertPresenter alerts;
        ToolsTree tree(c.version, c.leftOut);
        // Overwrites the path that the tree's constructor has just stored, so it must come after
        // it. The tree's destructor removes the key in either case.
        if (!c.present)
            defaults().setObject(QStringLiteral("/nonexistent/quarrow"), QMPathQuarrowKey);
        // The start value -1 cannot be a number of records, so a hook that was never called is not
        // mistaken for one called with no alerts shown.
        qsizetype alertsWhenChecking = -1;
        appController().setVersionCheckHook(
            [&alerts, &alertsWhenChecking] { alertsWhenChecking = alerts.records.size(); });
        appController().applicationDidFinishLaunching();

        // Only the default QString() of the last case is null, and it marks a case that expects no
        // alert.
        const qsizetype expectedAlerts = c.title.isNull() ? 0 : 1;
        ASSERT_EQ(alerts.records.size(), expectedAlerts) << c.version;
        EXPECT_EQ(alertsWhenChecking, expectedAlerts) << "the version check comes after the alert";
        if (expectedAlerts) {
            const platform::Alert &alert = alerts.records.first().alert;
            EXPECT_FALSE(alerts.records.first().windowModal);
            EXPECT_EQ(alert.messageText, c.title);
            EXPECT_EQ(alert.informativeText, c.text);
            EXPECT_EQ(alert.buttonTitles, QStringList{QStringLiteral("OK")});
        }
    }
    // The last hook holds references to variables of the loop body, which no longer exist, so it
    // is replaced before another launch can call it.
    appController().setVersionCheckHook({});
    defaults().removeObjectForKey(QMQuarrowWebAddressKey);
}

// Reads the property list itself rather than the user defaults, so an address stored by a user or
// another test cannot hide the shipped one. A file that cannot be read gives an empty string and
// fails the check.
TEST(ToolsPackageCheck, TheDefaultAddressSaysWhereThisProjectsToolsComeFrom)
{
    const QString preferences = platform::Bundle::mainBundle().pathForResource(
        QStringLiteral("DefaultPreferences"), QStringLiteral("plist"));
    const QVariantMap registered =
        platform::PropertyList::readFile(preferences).value_or(QVariant()).toMap();
    EXPECT_TRUE(registered.value(QMQuarrowWebAddressKey)
                    .toString()
                    .contains(QStringLiteral("scripts/setup.sh")));
}

// Follows one observer through three stages: a document's window becomes active, then a window
// without a document, and then the application terminates, after which activation no longer
// changes the active document.
TEST(ActiveDocument, FollowsTheMainWindowsDocumentUntilTermination)
{
    TestWindowController::nextNibPath = fixturePath(QStringLiteral("TestDocumentWindow.ui"));
    TestWindowController::nextRequiresMissingOutlet = false;
    QMAppController &controller = appController();
    // The hook set by LaunchTest captures its fixture object, so an empty one takes its place
    // before this launch.
    controller.setReadMeHook({});
    ASSERT_TRUE(controller.applicationWillFinishLaunching());
    auto document = std::make_shared<TestSequenceDocument>(newSequence());
    controller.addDocument(document);
    document->makeWindowControllers();
    QList<const void *> posted;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        &posted, QMActiveDocumentChangedNotification, nullptr,
        [&posted](const platform::Notification &notification) {
            posted.append(notification.object);
        });

    document->showWindows();
    ASSERT_TRUE(QTest::qWaitForWindowActive(document->windowForSheet()));
    EXPECT_EQ(controller.activeDocument(), document);
    // Both sides are untyped addresses, and a base object may lie at a different address from the
    // whole object. The cast makes the comparison use the address of the Document part.
    EXPECT_EQ(posted, QList<const void *>{static_cast<const platform::Document *>(document.get())});

    QMainWindow plain;
    plain.show();
    plain.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plain));
    EXPECT_EQ(controller.activeDocument(), nullptr);
    // Losing the active document is announced as well: one notification for gaining it and one for
    // the change to null.
    EXPECT_EQ(posted.size(), 2);

    const QString temporary = QMTemporaryFileManager::sharedInstance().createTemporaryFile();
    ASSERT_TRUE(QFile::exists(temporary));
    controller.applicationWillTerminate();
    EXPECT_FALSE(QFile::exists(temporary));
    // Documents can still be added and shown after termination, so the null result below comes
    // from the tracking having stopped and not from a window that never became active.
    auto later = std::make_shared<TestSequenceDocument>(newSequence());
    controller.addDocument(later);
    later->makeWindowControllers();
    later->showWindows();
    ASSERT_TRUE(QTest::qWaitForWindowActive(later->windowForSheet()));
    EXPECT_EQ(controller.activeDocument(), nullptr) << "no tracking after termination";
    closeAllDocuments();
}

// The event loop has ended by then: nothing that owns widgets may be left for it, or
// QApplication's destructor would delete them and block for ever.
TEST(Termination, ClosesAndReleasesEveryDocumentAndWindowBeforeTheApplicationGoes)
{
    TestWindowController::nextNibPath = fixturePath(QStringLiteral("TestDocumentWindow.ui"));
    TestWindowController::nextRequiresMissingOutlet = false;
    QMAppController &controller = appController();
    auto document = std::make_shared<TestSequenceDocument>(newSequence());
    controller.addDocument(document);
    document->makeWindowControllers();
    document->showWindows();
    const QPointer<QWidget> documentWindow = document->windowForSheet();
    const std::weak_ptr<platform::Document> documentHeld = document;
    // The test gives up its own reference, so the weak pointer can expire only if the controller
    // and everything else holding the document let go of it.
    document.reset();
    auto stray = std::make_unique<platform::WindowController>();
    stray->setWindow(new QWidget);
    stray->showWindow();
    // Taken before the move, which leaves stray empty. A QPointer becomes null when its object is
    // destroyed, so it can be tested afterwards.
    const QPointer<platform::WindowController> strayController = stray.get();
    controller.addStrayWindowController(std::move(stray));

    controller.applicationWillTerminate();
    EXPECT_TRUE(controller.documents().isEmpty());
    EXPECT_TRUE(documentHeld.expired());
    EXPECT_TRUE(controller.strayWindowControllers().isEmpty());
    EXPECT_TRUE(strayController.isNull());
    // What remains is deleted later, which the application does right after its end.
    ASSERT_FALSE(documentWindow.isNull());
    EXPECT_FALSE(documentWindow->isVisible());
    // No event loop is running here, so pending deferred deletions have to be delivered by hand
    // before the window pointer can become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(documentWindow.isNull());
}

TEST(InterfaceFiles, LoadingByNameGivesTheTopLevelObjectOrTheMissingResourceAlert)
{
    RecordingAlertPresenter alerts;
    // The list starts with one null entry, so finding it empty shows that a failed load clears it
    // rather than leaving it untouched.
    QList<QObject *> objects{nullptr};
    EXPECT_FALSE(
        QMAppController::loadNibNamed(QStringLiteral("NoSuchInterface"), nullptr, &objects));
    EXPECT_TRUE(objects.isEmpty());
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records.first().alert.messageText,
              QStringLiteral("Couldn't load application resource."));

    ASSERT_TRUE(
        QMAppController::loadNibNamed(QStringLiteral("MainMenu"), &appController(), &objects));
    ASSERT_EQ(objects.size(), 1);
    // The test takes over the loaded window here and deletes it at the end of the scope.
    std::unique_ptr<QObject> root(objects.first());
    EXPECT_TRUE(qobject_cast<QMainWindow *>(root.get()));
}

TEST(MainMenu, EveryDocumentWindowGetsItsOwnMainMenu)
{
    std::unique_ptr<QMenuBar> bar(appController().makeMainMenuBar());
    ASSERT_TRUE(bar);
    QStringList titles;
    for (QAction *menu : bar->actions())
        titles.append(menu->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"),
                                   QStringLiteral("&Alignment"), QStringLiteral("&Sequence"),
                                   QStringLiteral("&Database"), QStringLiteral("&Tools"),
                                   QStringLiteral("&Window"), QStringLiteral("&Help")}));
    QStringList actions;
    // The first menu is File. Each item names its command in a dynamic property, and an item
    // without that property adds an empty string, which does no harm to the searches below.
    for (QAction *item : bar->actions().first()->menu()->actions())
        actions.append(item->property("action").toString());
    EXPECT_TRUE(actions.contains(QStringLiteral("saveDocumentTo:")));
    EXPECT_TRUE(actions.contains(QStringLiteral("print:")));
    EXPECT_TRUE(actions.contains(QStringLiteral("newMultiSequenceDocument:")));
    EXPECT_TRUE(actions.contains(QStringLiteral("newDatabaseDocument:")));
    EXPECT_TRUE(actions.contains(QStringLiteral("openSequences:")));
}

TEST(MainMenu, WithoutADocumentTheApplicationWindowCarriesTheMenu)
{
    RecordingAlertPresenter alerts;
    // Documents left by earlier tests would have windows with menus of their own, and this test
    // needs the state without any.
    closeAllDocuments();
    appController().openLaunchDocuments({});
    EXPECT_TRUE(appController().documents().isEmpty()) << "no document class opens untitled yet";
    QWidget *window = appController().applicationWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    auto *mainWindow = qobject_cast<QMainWindow *>(window);
    // Asks for menuWidget because QMainWindow's menuBar creates an empty bar when there is none,
    // which would make this check pass for a window without a menu.
    ASSERT_TRUE(mainWindow && mainWindow->menuWidget());
    EXPECT_FALSE(mainWindow->menuWidget()->actions().isEmpty());
    window->hide();
    EXPECT_TRUE(alerts.records.isEmpty());
}
