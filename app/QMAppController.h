#pragma once

#include "model/QMSequence.h"
#include "platform/AnyObject.h"
#include "platform/DocumentController.h"
#include "platform/InterfaceOwner.h"
#include "platform/WidgetAlertPresenter.h"
#include "platform/WindowController.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QApplication;
class QMDocument;
class QMenu;
class QMenuBar;

namespace platform {
class Document;
}

// Posted when the document of the main window changes; object: the new active document (as
// const platform::Document *, may be none), no user info.
inline const QString QMActiveDocumentChangedNotification =
    QStringLiteral("QMActiveDocumentChangedNotification");
// The build numbers (CFBundleVersion) of the application versions the user ran; 0 or absent
// means unset.
inline const QString QMApplicationPreviousVersionUsedKey =
    QStringLiteral("Application.PreviousVersionUsed");
inline const QString QMApplicationOldestVersionUsedKey =
    QStringLiteral("Application.OldestVersionUsed");
inline const QString QMApplicationNewestVersionUsedKey =
    QStringLiteral("Application.NewestVersionUsed");
// Where the start-up alerts send the user for the tools package.
inline const QString QMQuarrowWebAddressKey = QStringLiteral("Quarrow.WebAddress");
// The addresses of the help menu's web items (tags 20 to 23); an empty product page means the
// read-me window, the others are off while empty.
inline const QString QMHelpProductPageKey = QStringLiteral("Help.ProductPage");
inline const QString QMHelpAuthorPageKey = QStringLiteral("Help.AuthorPage");
inline const QString QMHelpToolsPackagePageKey = QStringLiteral("Help.ToolsPackagePage");
inline const QString QMHelpFeedbackAddressKey = QStringLiteral("Help.FeedbackAddress");
inline const QString QMHelpFeedbackSubjectKey = QStringLiteral("Help.FeedbackSubject");
// The document classes the untitled-document factories make.
inline const QString QMTraceDocumentClassName = QStringLiteral("QMTraceDocument");
inline const QString QMMoleculeStructureDocumentClassName =
    QStringLiteral("QMMoleculeStructureDocument");
inline const QString QMDatabaseDocumentClassName = QStringLiteral("QMDatabaseDocument");

// The hub of the application: the one document controller, the application's launch steps,
// the active document, and the services every part asks for (resources, interface files,
// names, versions, the support folder). main() makes the one instance and calls run().
//
// It also runs the application-wide menu commands: new documents, the preferences, the help
// windows (at most one per help tag) and web pages, the EMBOSS and Staden programs of the
// Tools menu, and it keeps the window controllers that belong to no document. Untitled
// documents come only from its factories, which make them with the maker each document class
// registers. Actions: "newDocument:", "newSingleSequenceDocument:", "newMultiSequenceDocument:",
// "newDatabaseDocument:", "openSequences:", "showPreferences:", "showHelp:", "showEMBOSSMenu:",
// "launchEMBOSSTool:", "launchSpin:", "launchGap4:", "launchPregap4:", "launchTrev:",
// "checkForNewAppVersion:".
class QMAppController : public platform::DocumentController, public platform::InterfaceOwner
{
    Q_OBJECT

public:
    // The system test refuses systems up to this version (older than 10.4).
    static constexpr int NewestRefusedSystemVersion = 0x103F;
    // The tools package must be newer than this.
    static constexpr int NewestRefusedQuarrowVersion = 24;

    QMAppController();
    ~QMAppController() override;

    // The one instance; none before main() made it.
    static QMAppController *sharedAppController();

    // Installs the window-system pieces, runs the launch steps and the event loop; answers the
    // exit status.
    int run(QApplication &application);

    // Launch steps, in the order run() calls them. False from the first: the system is too
    // old, the user was told and the application ends.
    bool applicationWillFinishLaunching();
    // The documents the application was started with, else an untitled one; when no
    // document window opened, the application window with the main menu.
    void openLaunchDocuments(const QStringList &paths);
    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    // Registers DefaultPreferences, seeds the shared defaults controller, updates the
    // version-use keys and shows the read-me on a first launch.
    void setupDefaults();

    std::shared_ptr<platform::Document> activeDocument() const { return m_activeDocument; }
    // Posts QMActiveDocumentChangedNotification unless it is the active one already.
    void setActiveDocument(std::shared_ptr<platform::Document> document);

    // Shows the read-me at a first launch; the default opens the "Read Me" help resource
    // with the desktop's viewer.
    void setReadMeHook(std::function<void()> hook) { m_readMeHook = std::move(hook); }
    // Obtains the shared version-check controller once launching finished, alert or not;
    // the software update sets it.
    void setVersionCheckHook(std::function<void()> hook) { m_versionCheckHook = std::move(hook); }
    // Runs "checkForNewAppVersion:", a check in the foreground; the item is off without it.
    // The software update sets it.
    void setCheckForNewAppVersionHook(std::function<void()> hook)
    {
        m_checkForNewAppVersionHook = std::move(hook);
    }

    // What "toggleFeatureTableInspector:", "toggleOutlineInspector:",
    // "togglePropertiesInspector:" and "toggleViewSettingsInspector:" run: the editors set
    // them. An item whose toggle is not set (or set empty) is off.
    void setInspectorToggle(const QString &action, std::function<void(QObject *)> toggle)
    {
        m_inspectorToggles.insert(action, std::move(toggle));
    }
    // Application commands that the libraries above the frame perform ("databaseFetch:",
    // "showDatabaseList:", "databaseNewQuery:", "databaseNewBLASTQuery:" ...). An item whose
    // command is not set (or set empty) is off.
    void setApplicationCommand(const QString &action, std::function<void(QObject *)> command);

    // Where the next document window's top left goes; (0, 0) leaves it where its interface
    // file puts it.
    QPoint nextDocumentWindowLocation() const { return m_nextDocumentWindowLocation; }
    void setNextDocumentWindowLocation(const QPoint &location)
    {
        m_nextDocumentWindowLocation = location;
    }

    // The main menu bar, from the interface file "MainMenu" (each main window gets one).
    QMenuBar *makeMainMenuBar();
    // The application window shown while no document is open; none before it was needed.
    QWidget *applicationWindow() const { return m_applicationWindow; }

    // Resource services.
    static QString pathForResource(const QString &name, const QString &type);
    // The interface file name.ui with the owner; its top-level object goes to the list, whose
    // holder then owns it (without a list the owner keeps it through its outlets). False
    // after the missing-resource alert or when the file cannot be loaded.
    static bool loadNibNamed(const QString &name, platform::InterfaceOwner *owner,
                             QList<QObject *> *topLevelObjects = nullptr);
    static QString appName();
    static QString appVersion();
    static int projectVersion();
    static int osVersion();
    static QString supportDirectory();

    // Untitled documents. A class's maker answers none for an object it does not take.
    using UntitledDocumentMaker =
        std::function<std::shared_ptr<QMDocument>(const platform::AnyObject &object)>;
    void registerUntitledDocumentMaker(const QString &className, UntitledDocumentMaker maker);
    // The factories give none (and never an error) when no document can be made.
    std::shared_ptr<QMDocument> makeUntitledSequenceDocumentAsAlignment(bool alignment,
                                                                        platform::Error *error);
    std::shared_ptr<QMDocument>
    makeUntitledSequenceDocumentWithObject(const platform::AnyObject &object,
                                           platform::Error *error);
    std::shared_ptr<QMDocument>
    makeUntitledTraceDocumentWithObject(const platform::AnyObject &object, platform::Error *error);
    std::shared_ptr<QMDocument>
    makeUntitledMoleculeStructureDocumentWithObject(const platform::AnyObject &object,
                                                    platform::Error *error);
    std::shared_ptr<QMDocument> makeUntitledDatabaseDocumentError(platform::Error *error);
    // Lists the document; with display (and UI) makes and shows its windows, then runs its
    // special set-up when asked.
    std::shared_ptr<QMDocument> openUntitledSequenceDocumentAsAlignment(bool alignment,
                                                                        bool display,
                                                                        bool specialSetup,
                                                                        platform::Error *error);
    std::shared_ptr<QMDocument>
    openUntitledSequenceDocumentWithObject(const platform::AnyObject &object, bool display,
                                           bool specialSetup, platform::Error *error);
    std::shared_ptr<QMDocument>
    openUntitledTraceDocumentWithObject(const platform::AnyObject &object, bool display,
                                        bool specialSetup, platform::Error *error);
    std::shared_ptr<QMDocument>
    openUntitledMoleculeStructureDocumentWithObject(const platform::AnyObject &object, bool display,
                                                    bool specialSetup, platform::Error *error);
    std::shared_ptr<QMDocument>
    openUntitledDatabaseDocumentAndDisplay(bool display, bool specialSetup, platform::Error *error);
    // Nothing for any type: untitled documents come from the factories.
    std::shared_ptr<platform::Document> makeUntitledDocumentOfType(const QString &typeName,
                                                                   platform::Error *error) override;
    // A single-sequence document without special set-up.
    std::shared_ptr<platform::Document>
    openUntitledDocumentAndDisplay(bool display, platform::Error *error) override;

    // Menu actions; a sender whose tag is 1 asks for the new document's special set-up.
    void newDocument(QObject *sender) override;
    void newSingleSequenceDocument(QObject *sender);
    void newMultiSequenceDocument(QObject *sender);
    void newDatabaseDocument(QObject *sender);
    // Each sequence chosen in the sequence selector opens in a new single-sequence document.
    void openSequences(QObject *sender);
    void showPreferences(QObject *sender);
    // Beeps for a tag without page.
    void showHelp(QObject *sender);
    void showEMBOSSMenu(QObject *sender) { Q_UNUSED(sender) }
    // The front-end script of the program the sender represents ("embosslauncher" for none).
    void launchEMBOSSTool(QObject *sender);
    void launchSpin(QObject *sender);
    void launchGap4(QObject *sender);
    void launchPregap4(QObject *sender);
    void launchTrev(QObject *sender);
    void checkForNewAppVersion(QObject *sender);
    bool validateMenuItem(QAction *item) override;

    // True for a known tag, also when its document turned out missing.
    bool showHelpWindowWithTag(int tag);
    bool bringForthHelpWindowWithTag(int tag);
    // The program's HTML manual page with the desktop's viewer.
    bool showHelpForEMBOSSCommand(const QString &programName);

    // Fills the menu with the tools package's EMBOSS programs by group; the program list is
    // read once a run.
    void populateEMBOSSMenu(QMenu *menu);
    void populateEMBOSSMenuWithPrograms(QMenu *menu, const QStringList &categories,
                                        const QList<QVariantMap> &descriptions);
    // Starts a Staden program, telling the user when it cannot be started.
    void launchX11AppAtPath(const QString &path);

    // Keeps the controller until its window closes.
    void addStrayWindowController(std::unique_ptr<platform::WindowController> controller);
    QList<platform::WindowController *> strayWindowControllers() const;

    // The sequences of the open sequence documents, members of multi-sequence ones in order.
    QList<QMSequencePtr> sequencesInOpenDocuments() const;

private:
    void showReadMe();
    void checkToolsPackage();
    void showApplicationWindow();
    void closeEverything();
    void startObservingMainWindow();
    void stopObservingMainWindow();
    void mainWindowChanged(QWidget *window);
    void mainWindowDocumentChanged();
    void registerMenuActions();
    // The EMBOSS submenus of a new menu bar fill when first shown.
    void prepareMainMenu(QMenuBar *bar);
    std::shared_ptr<QMDocument> makeUntitledDocumentOfClass(const QString &className,
                                                            const platform::AnyObject &object,
                                                            platform::Error *error);
    std::shared_ptr<QMDocument> openUntitledDocument(std::shared_ptr<QMDocument> document,
                                                     bool display, bool specialSetup);
    void strayWindowWillClose(platform::WindowController *controller);
    bool openHelpAddress(int tag);
    QString helpAddressForTag(int tag) const;
    void launchStadenCommand(const QString &name);

    std::shared_ptr<platform::Document> m_activeDocument;
    QPoint m_nextDocumentWindowLocation;
    std::function<void()> m_readMeHook;
    std::function<void()> m_versionCheckHook;
    std::function<void()> m_checkForNewAppVersionHook;
    QHash<QString, std::function<void(QObject *)>> m_inspectorToggles;
    QHash<QString, std::function<void(QObject *)>> m_applicationCommands;
    platform::WidgetAlertPresenter m_alertPresenter;
    QPointer<QWidget> m_applicationWindow;
    QMetaObject::Connection m_mainWindowObservation;
    QMetaObject::Connection m_mainWindowControllerObservation;
    QHash<QString, UntitledDocumentMaker> m_untitledDocumentMakers;
    std::vector<std::unique_ptr<platform::WindowController>> m_strayWindowControllers;
    // wossname's groups and programs, read at the first filling of an EMBOSS menu.
    std::optional<std::pair<QStringList, QList<QVariantMap>>> m_EMBOSSPrograms;
};
