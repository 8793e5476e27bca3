#pragma once

#include "platform/DocumentController.h"
#include "platform/InterfaceOwner.h"
#include "platform/WidgetAlertPresenter.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QApplication;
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

// The hub of the application: the one document controller, the application's launch steps,
// the active document, and the services every part asks for (resources, interface files,
// names, versions, the support folder). main() makes the one instance and calls run().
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

private:
    void showReadMe();
    void checkToolsPackage();
    void showApplicationWindow();
    void startObservingMainWindow();
    void stopObservingMainWindow();
    void mainWindowChanged(QWidget *window);
    void mainWindowDocumentChanged();

    std::shared_ptr<platform::Document> m_activeDocument;
    QPoint m_nextDocumentWindowLocation;
    std::function<void()> m_readMeHook;
    std::function<void()> m_versionCheckHook;
    platform::WidgetAlertPresenter m_alertPresenter;
    QPointer<QWidget> m_applicationWindow;
    QMetaObject::Connection m_mainWindowObservation;
    QMetaObject::Connection m_mainWindowControllerObservation;
};
