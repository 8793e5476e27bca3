/*
 * Carries the application from launch to shutdown and keeps the active document in step with the
 * main window. run() installs the alert presenter, action responder and menu maker, then takes the
 * launch steps in a fixed order: system test and defaults, launch documents, event loop, tools
 * check. While the loop runs, window tracker signals lead to setActiveDocument(), which stores the
 * document and posts the change. On quitting, observation stops before documents and windows are
 * closed. The static services at the end answer from the shared resources object and the interface
 * loader.
 */
#include "app/QMAppController.h"

#include "app/QMInterfaceClasses.h"
#include "app/QMValueTransformers.h"
#include "platform/ActionDispatcher.h"
#include "platform/AlertPresenter.h"
#include "platform/AppResources.h"
#include "platform/DefaultsController.h"
#include "platform/Document.h"
#include "platform/InterfaceLoader.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/ReleaseLater.h"
#include "platform/UserDefaults.h"
#include "platform/WindowController.h"
#include "platform/WindowTracker.h"
#include "tools/QMQuarrowController.h"
#include "tools/QMTemporaryFileManager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>

namespace {

// Not owned. The first controller constructed sets it and that same controller's destructor clears
// it; a second instance leaves it alone.
QMAppController *sharedInstance = nullptr;

const QString DefaultPreferencesName = QStringLiteral("DefaultPreferences");
const QString MainMenuNibName = QStringLiteral("MainMenu");

// Only builds the alert, so that checkToolsPackage() can choose a text in its branches and run the
// result in one place.
platform::Alert alertWithOK(const QString &message, const QString &information)
{
    platform::Alert alert;
    alert.messageText = message;
    alert.informativeText = information;
    alert.buttonTitles = {QStringLiteral("OK")};
    return alert;
}

} // namespace

QMAppController::QMAppController()
{
    if (!sharedInstance)
        sharedInstance = this;
    // In place before setupDefaults() may call it; setReadMeHook() can replace it until then.
    m_readMeHook = [this] { showReadMe(); };
    registerMenuActions();
    // Before any interface file loads: they name these classes and transformers.
    QMInterfaceClasses::registerInterfaceClasses();
    QMValueTransformers::registerValueTransformers();
}

QMAppController::~QMAppController()
{
    stopObservingMainWindow();
    // The guarded pointer is already null when closeEverything() has deleted the window, and
    // deleting null does nothing.
    delete m_applicationWindow.data();
    if (platform::ActionDispatcher::shared().applicationResponder() == this)
        platform::ActionDispatcher::shared().setApplicationResponder(nullptr);
    // The presenter is a member and dies with this object, so the shared pointer to it must go
    // first; a presenter installed by others stays.
    if (&platform::AlertPresenter::current() == &m_alertPresenter)
        platform::AlertPresenter::setCurrent(nullptr);
    if (sharedInstance == this)
        sharedInstance = nullptr;
}

QMAppController *QMAppController::sharedAppController()
{
    return sharedInstance;
}

int QMAppController::run(QApplication &application)
{
    QApplication::setApplicationDisplayName(appName());
    // The presenter comes first because the system test below may have to show an alert, and the
    // menu maker must be known before the first document window is made.
    platform::AlertPresenter::setCurrent(&m_alertPresenter);
    platform::ActionDispatcher::shared().setApplicationResponder(this);
    platform::WindowController::setMainMenuMaker([this] { return makeMainMenuBar(); });
    connect(&application, &QCoreApplication::aboutToQuit, this,
            &QMAppController::applicationWillTerminate);
    // On refusal the event loop is not entered and the exit status is 1.
    if (!applicationWillFinishLaunching())
        return 1;
    // The first argument is the program's own name, not a document.
    openLaunchDocuments(application.arguments().mid(1));
    // Once the event loop runs, so that the first window is on screen before any alert.
    QTimer::singleShot(0, this, &QMAppController::applicationDidFinishLaunching);
    return application.exec();
}

bool QMAppController::applicationWillFinishLaunching()
{
    // Versions compare as plain hexadecimal numbers: 0x1039 is refused, 0x1040 passes.
    if (osVersion() <= NewestRefusedSystemVersion) {
        platform::Alert alert;
        alert.messageText = QStringLiteral("The Operating System software is too old.");
        alert.informativeText =
            QStringLiteral("%1 requires Mac OS X version 10.4 or later to run.").arg(appName());
        alert.buttonTitles = {QStringLiteral("Quit")};
        platform::AlertPresenter::current().runModal(alert);
        return false;
    }
    // Defaults are registered before windows are observed and documents open, so code that these
    // set off already finds the registered values.
    setupDefaults();
    startObservingMainWindow();
    return true;
}

void QMAppController::setupDefaults()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    QVariantMap registered;
    const QString path = pathForResource(DefaultPreferencesName, QStringLiteral("plist"));
    // Without a readable file the map stays empty, and the steps below go on with no registered
    // values.
    if (!path.isNull())
        registered = platform::PropertyList::readFile(path).value_or(QVariant()).toMap();
    defaults.registerDefaults(registered);
    // The bundled tools tree's place differs per machine, so it is no resource value.
    QMQuarrowController::registerBundledPathToQuarrow();

    QVariantMap editorDefaults;
    // Only the keys of the two editors become initial values of the shared controller: a key
    // starting with "SequenceEditor." is copied, "Help.ProductPage" is not.
    for (auto it = registered.cbegin(); it != registered.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("SequenceEditor.")) ||
            it.key().startsWith(QLatin1String("AlignmentEditor.")))
            editorDefaults.insert(it.key(), it.value());
    }
    platform::DefaultsController::sharedUserDefaultsController().setInitialValues(editorDefaults);

    // All three stored numbers are read before the first write, because the tests below compare
    // against what earlier runs left.
    const qint64 version = projectVersion();
    const qint64 previous = defaults.integerForKey(QMApplicationPreviousVersionUsedKey);
    const qint64 newest = defaults.integerForKey(QMApplicationNewestVersionUsedKey);
    const qint64 oldest = defaults.integerForKey(QMApplicationOldestVersionUsedKey);
    defaults.setInteger(version, QMApplicationPreviousVersionUsedKey);
    // Example: after runs of 100 and 110, build 120 raises newest to 120 and leaves oldest at 100;
    // going back to 90 then lowers oldest to 90 and leaves newest at 120. Zero counts as unset, so
    // a first launch fills both.
    if (newest < version || newest == 0)
        defaults.setInteger(version, QMApplicationNewestVersionUsedKey);
    if (version < oldest || oldest == 0)
        defaults.setInteger(version, QMApplicationOldestVersionUsedKey);
    // Still the value from before the write above; zero means that no earlier run recorded a
    // version.
    if (previous == 0 && m_readMeHook)
        m_readMeHook();
}

void QMAppController::showReadMe()
{
    // The number must stay equal to ReadMeTag in the menu commands' source, where the enumeration
    // is local.
    showHelpWindowWithTag(10);
}

void QMAppController::openLaunchDocuments(const QStringList &paths)
{
    // Each path stands alone: a failure is presented and the next path is still tried. Relative
    // paths are resolved against the current directory before they become file URLs.
    for (const QString &path : paths) {
        platform::Error error;
        const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        if (!openDocumentWithContentsOfURL(url, true, &error))
            presentError(error);
    }
    // Without a sequence document kind (a build of the frame alone) the application window
    // stands in quietly; "New" says why.
    if (paths.isEmpty())
        openUntitledDocumentAndDisplay(true, nullptr);
    // Also reached when paths were given but none of them opened.
    if (documents().isEmpty())
        showApplicationWindow();
}

void QMAppController::showApplicationWindow()
{
    // Loaded at first need and then reused. The guarded pointer turns null when the window is
    // deleted, so a later call loads it again.
    if (!m_applicationWindow) {
        QList<QObject *> objects;
        if (!loadNibNamed(MainMenuNibName, this, &objects))
            return;
        m_applicationWindow = qobject_cast<QWidget *>(objects.value(0));
        if (!m_applicationWindow)
            return;
        // This bar is used inside its own window and does not pass through makeMainMenuBar(), so
        // it has to be prepared here.
        if (auto *mainWindow = qobject_cast<QMainWindow *>(m_applicationWindow.data()))
            prepareMainMenu(qobject_cast<QMenuBar *>(mainWindow->menuWidget()));
        m_applicationWindow->setWindowTitle(appName());
    }
    m_applicationWindow->show();
    m_applicationWindow->raise();
    m_applicationWindow->activateWindow();
}

QMenuBar *QMAppController::makeMainMenuBar()
{
    // Each call loads the whole interface file afresh and keeps just the menu bar, so bars of
    // different windows share no items.
    QList<QObject *> objects;
    if (!loadNibNamed(MainMenuNibName, this, &objects))
        return nullptr;
    // Deletes the loaded window on every way out, so whatever shall outlive this call has to be
    // taken from it before the return.
    std::unique_ptr<QObject> root(objects.value(0));
    auto *mainWindow = qobject_cast<QMainWindow *>(root.get());
    QMenuBar *bar = mainWindow ? qobject_cast<QMenuBar *>(mainWindow->menuWidget()) : nullptr;
    if (!bar)
        return nullptr;
    // The items belong to the file's window; they move with the bar.
    for (QAction *item : mainWindow->findChildren<QAction *>(Qt::FindDirectChildrenOnly))
        item->setParent(bar);
    // Without a parent the bar survives the window's deletion, and the caller takes it over.
    bar->setParent(nullptr);
    prepareMainMenu(bar);
    return bar;
}

void QMAppController::applicationDidFinishLaunching()
{
    checkToolsPackage();
    // Runs after the tools check whatever that found.
    if (m_versionCheckHook)
        m_versionCheckHook();
}

void QMAppController::checkToolsPackage()
{
    const QMQuarrowController &tools = QMQuarrowController::sharedInstance();
    const QString name = appName();
    const QString address =
        platform::UserDefaults::standardUserDefaults().stringForKey(QMQuarrowWebAddressKey);
    platform::Alert alert;
    // The tests go from the gravest finding to the mildest and the first that applies decides the
    // text, so one alert at most is shown.
    if (!tools.pathToQuarrowIsValid()) {
        // The address is appended after arg() has run, so that percent escapes in it are not taken
        // for place markers.
        alert = alertWithOK(QStringLiteral("Quarrow is not available"),
                            QStringLiteral("The Quarrow bioinformatics package could not be "
                                           "found on this computer. %1 will not function "
                                           "correctly without Quarrow. You can download "
                                           "Quarrow from")
                                    .arg(name) +
                                QLatin1Char(' ') + address + QLatin1Char('.'));
    } else if (tools.QuarrowVersionNumber() <= NewestRefusedQuarrowVersion) {
        // Version 24 still lands here, 25 does not.
        alert = alertWithOK(QStringLiteral("Quarrow needs to be updated"),
                            QStringLiteral("The Quarrow installation on this computer is either "
                                           "damaged or too old for this version of %1. Please "
                                           "go to")
                                    .arg(name) +
                                QLatin1Char(' ') + address +
                                QStringLiteral(" and download a new version of Quarrow."));
    } else if (!tools.areAllRequiredPathsValid()) {
        alert = alertWithOK(QStringLiteral("Some Quarrow components are missing"),
                            QStringLiteral("Some required parts of the Quarrow installation are "
                                           "missing. Please reinstall Quarrow to avoid "
                                           "problems. You may also be able to fix the problem "
                                           "by manually locating the missing directories in "
                                           "the %1 preferences.")
                                .arg(name));
    } else {
        return;
    }
    platform::AlertPresenter::current().runModal(alert);
}

void QMAppController::applicationWillTerminate()
{
    QMTemporaryFileManager::sharedInstance().removeAllCreatedFilesAndDirectories();
    // Observation ends before the windows close; otherwise each closing window could change the
    // active document and notify objects that are about to go.
    stopObservingMainWindow();
    closeEverything();
}

// Whatever owns widgets goes while the application object still works: a widget deleted
// inside QApplication's destructor blocks it for ever. The user has reviewed the unsaved
// documents before the event loop ended.
void QMAppController::closeEverything()
{
    for (const std::shared_ptr<platform::Document> &document : documents())
        document->close();
    // The list is a copy, so it stays intact while strayWindowWillClose() takes the closing
    // controllers out of the kept ones.
    for (platform::WindowController *controller : strayWindowControllers())
        controller->close();
    delete m_applicationWindow.data();
    // Closed stray controllers wait for the end of an event to be released. With the event loop
    // ending, that is done here.
    platform::releasePendingObjects();
}

void QMAppController::setActiveDocument(std::shared_ptr<platform::Document> document)
{
    if (document == m_activeDocument)
        return;
    // Stored before posting, so that observers asking activeDocument() get the new document, and
    // the posted pointer stays valid because this member holds it.
    m_activeDocument = std::move(document);
    const platform::Document *object = m_activeDocument.get();
    platform::NotificationCenter::defaultCenter().post(QMActiveDocumentChangedNotification, object);
}

void QMAppController::startObservingMainWindow()
{
    // Makes a repeated call harmless: without it each change would arrive twice.
    stopObservingMainWindow();
    platform::WindowTracker &tracker = platform::WindowTracker::shared();
    m_mainWindowObservation = connect(&tracker, &platform::WindowTracker::mainWindowChanged, this,
                                      &QMAppController::mainWindowChanged);
    // The signal tells of later changes only, so the present main window is taken over by hand.
    mainWindowChanged(tracker.mainWindow());
}

void QMAppController::stopObservingMainWindow()
{
    // Dropping an empty or already dropped connection does nothing, so termination and the
    // destructor may both call this. The active document stays as it was.
    disconnect(m_mainWindowObservation);
    disconnect(m_mainWindowControllerObservation);
}

void QMAppController::mainWindowChanged(QWidget *window)
{
    // Only the current main window's controller is followed; a document change in a former main
    // window must not count.
    disconnect(m_mainWindowControllerObservation);
    if (platform::WindowController *controller = platform::WindowController::forWindow(window))
        m_mainWindowControllerObservation =
            connect(controller, &platform::WindowController::documentChanged, this,
                    &QMAppController::mainWindowDocumentChanged);
    mainWindowDocumentChanged();
}

void QMAppController::mainWindowDocumentChanged()
{
    // Asks the tracker afresh instead of taking an argument, so that it serves both a change of
    // window and a change of document within one.
    platform::WindowController *controller =
        platform::WindowController::forWindow(platform::WindowTracker::shared().mainWindow());
    platform::Document *document = controller ? controller->document() : nullptr;
    // lock() gives none, instead of throwing, for a document that no shared pointer owns or that
    // is being destroyed.
    setActiveDocument(document ? document->weak_from_this().lock() : nullptr);
}

QString QMAppController::pathForResource(const QString &name, const QString &type)
{
    return platform::AppResources::shared().pathForResource(name, type);
}

bool QMAppController::loadNibNamed(const QString &name, platform::InterfaceOwner *owner,
                                   QList<QObject *> *topLevelObjects)
{
    // Cleared before anything can fail, so that after a false answer the list holds nothing from
    // an earlier load.
    if (topLevelObjects)
        topLevelObjects->clear();
    const QString path = pathForResource(name, QStringLiteral("nib"));
    if (path.isNull())
        return false;
    QWidget *root = platform::InterfaceLoader::load(path, owner);
    if (!root)
        return false;
    if (topLevelObjects)
        topLevelObjects->append(root);
    return true;
}

QString QMAppController::appName()
{
    return platform::AppResources::shared().appName();
}

QString QMAppController::appVersion()
{
    return platform::AppResources::shared().appVersion();
}

int QMAppController::projectVersion()
{
    return platform::AppResources::shared().projectVersion();
}

int QMAppController::osVersion()
{
    return platform::AppResources::shared().osVersion();
}

QString QMAppController::supportDirectory()
{
    return platform::AppResources::shared().supportDirectory();
}
