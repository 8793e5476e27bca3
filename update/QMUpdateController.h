#pragma once

#include "app/QMJobController.h"
#include "tools/QMCommandRunnerDelegate.h"
#include "update/QMVersion.h"

#include <QString>

#include <functional>
#include <memory>

class QMCommandRunner;
class QMUpdateJob;

// Carries an accepted version from its download to the user: it either installs the new
// application folder beside the running one and swaps the two when the application quits,
// then starts the new one, or saves the unpacked items to the user's Downloads (else Desktop)
// folder and shows them.
//
// The application is installed as one self-contained folder (bin/ with the executable,
// share/tarmelo/ with Info.plist and the resources, the tools package): that folder is what
// an update replaces. The new one is the first such folder in the archive.
class QMUpdateController : public QMJobController, public QMCommandRunnerDelegate
{
    friend class QMJobController;

public:
    static std::shared_ptr<QMUpdateController> updateControllerWithVersion(QMVersionPtr version);
    // None unless the job is an update.
    static std::shared_ptr<QMUpdateController> withJob(std::shared_ptr<QMJob> job);
    ~QMUpdateController() override;

    // Whether the running application is an installed folder (not a build tree) whose
    // parent folder can take the new one.
    static bool canInstallInPlace();
    // Whether the folder is an application folder whose executable has this name.
    static bool isApplicationFolder(const QString &path, const QString &executableName);

    bool downloadOnly() const { return m_downloadOnly; }
    void setDownloadOwnly(bool flag) { m_downloadOnly = flag; }

    QMUpdateJob *updateJob() const;
    QString createdDownloadDirectory() const { return m_createdDownloadDirectory; }
    QString applicationTemporaryPath() const { return m_applicationTemporaryPath; }
    QString applicationTargetPath() const { return m_applicationTargetPath; }
    // Whether the relaunch helper runs, waiting for the new application's path.
    bool isRelaunchPending() const;

    // The swap at quit: the running application's folder goes to the Trash, the new one
    // takes its place, and the relaunch helper starts it once this process is gone.
    void applicationWillTerminate();

    // Moves a file or folder, copying it when the two places are on different file
    // systems; false, leaving the source as it was, when that fails.
    static bool moveItem(const QString &from, const QString &to);

    // How a saved item is shown; the default selects it in the desktop's file manager.
    static void setItemRevealer(std::function<void(const QString &path)> revealer);

protected:
    void jobDone() override;
    void jobFailed() override;

private:
    explicit QMUpdateController(std::shared_ptr<QMJob> job);

    void saveDownloadedItems();
    // False when nothing was installed (no application folder, the move failed).
    bool install();
    void startRelaunchAndQuit();
    static QString freePathInFolder(const QString &folder, const QString &name);
    // The new application's executable inside the folder.
    static QString executablePathInFolder(const QString &folder);

    bool m_downloadOnly = false;
    QString m_createdDownloadDirectory;
    QString m_applicationTemporaryPath;
    QString m_applicationTargetPath;
    std::shared_ptr<QMCommandRunner> m_relaunchCommandRunner;
    // Held from the relaunch helper's start until the application quits.
    std::shared_ptr<QMUpdateController> m_selfHold;
    QMetaObject::Connection m_terminationObservation;
    // Once the helper has the new application's path it must outlive this process.
    bool m_relaunchHandedOver = false;
    // An item that could not be saved is shown where it was unpacked, so the folder stays.
    bool m_keepDownloadDirectory = false;
};
