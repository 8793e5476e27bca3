/*
 * Drives complete updates from a local HTTPS server into a throwaway install folder, then checks
 * the disk, the alerts and the requests. The fixture points the main bundle at that folder and
 * replaces quitting and revealing items with recorders, so the test process lives on. Fake
 * executables write "old" or "new" to a marker file, which tells which copy was started. An
 * installing update has two stages: the job ends with the new folder beside the old one, and the
 * swap follows in applicationWillTerminate(), so the controller must stay alive in between. The
 * last test exercises the file move alone.
 */
#include "update/QMUpdateController.h"
#include "update/QMUpdateJob.h"
#include "update/QMVersionCheckController.h"

#include "UpdateTestSupport.h"

#include "app/QMAppController.h"
#include "platform/Bundle.h"
#include "platform/DocumentController.h"
#include "support/RecordingAlertPresenter.h"

#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace {

// The running application is a test install folder "Tarmelo" whose executable, when started,
// writes "old" or "new" and its path into the marker file.
class Update : public HttpsFixture
{
protected:
    // The bundle root, the termination handler and the item revealer are process-wide, so whatever
    // is set here has to be put back in TearDown().
    void SetUp() override
    {
        HttpsFixture::SetUp();
        // A failed assertion here skips the test's body, but TearDown() still runs.
        ASSERT_TRUE(folder.isValid());
        makeApplicationFolder(installPath(), "old", markerPath());
        platform::Bundle::setMainBundleRoot(installPath());
        // Counts the requests to quit instead of quitting, which would end the test run.
        platform::DocumentController::sharedDocumentController().setTerminationHandler(
            [this] { ++terminations; });
        QMUpdateController::setItemRevealer([this](const QString &path) { revealed.append(path); });
    }
    // Undoes SetUp() in reverse order. Both handlers capture this, so they must be cleared before
    // the fixture is destroyed, or a later call would reach a dead object.
    void TearDown() override
    {
        QMUpdateController::setItemRevealer(nullptr);
        platform::DocumentController::sharedDocumentController().setTerminationHandler(nullptr);
        platform::Bundle::setMainBundleRoot(QStringLiteral(TARMELO_BUILD_BUNDLE_ROOT));
        HttpsFixture::TearDown();
    }

    // The install folder, the archives' contents and the marker lie below the temporary folder and
    // are removed with it.
    QString path(const QString &name) const { return folder.filePath(name); }
    QString installPath() const { return path(QStringLiteral("Applications/Tarmelo")); }
    QString markerPath() const { return path(QStringLiteral("marker")); }

    // The archive of a new application folder of that name, served at /update.<format>.
    QUrl serveUpdate(const QString &format, const QString &folderName, qint64 announced = -1)
    {
        // The format is part of the folder's name, so archives of different formats don't share
        // contents. The failure test relies on the name "content-tgz" to pack the same contents
        // again.
        const QString content = path(QStringLiteral("content-") + format);
        makeApplicationFolder(content + '/' + folderName, "new", markerPath());
        // A second item at the top of the archive: an installation has to pick out the application
        // folder, while a plain download saves both.
        writeFile(content + QStringLiteral("/Read Me.txt"), "Read me.\n");
        const QString route = QStringLiteral("/update.") + format;
        server.setRoute(route, {200, makeArchive(content, format), announced});
        return server.url(route);
    }

    // One above the running build's number, so the version counts as newer whatever that number
    // is. Without a format the key is left out, and the format has to follow from the URL:
    // "/update.tgz" is unpacked as tgz, and "/update.rar" is reported as "rar".
    QMVersionPtr version(const QUrl &url, const QString &format = QString())
    {
        QVariantMap dictionary{{QMVersionNumberKey, QMAppController::projectVersion() + 1},
                               {QMVersionStringKey, QStringLiteral("2.0")},
                               {QMVersionDownloadURLKey, url.toString()}};
        if (!format.isNull())
            dictionary.insert(QMVersionDownloadFormatKey, format);
        return QMVersion::versionWithDictionary(dictionary);
    }

    // Runs an update to its end; answers its controller, kept for the swap at quit.
    std::shared_ptr<QMUpdateController> runUpdate(const QMVersionPtr &version, bool downloadOnly)
    {
        auto controller = QMUpdateController::updateControllerWithVersion(version);
        // Set before start(), so the job runs in the chosen mode from the beginning.
        controller->setDownloadOwnly(downloadOnly);
        controller->start();
        // The end may be a success or a failure, which the caller must check. ASSERT_TRUE cannot
        // be used here, because it returns without a value and this function has to return the
        // controller.
        EXPECT_TRUE(waitUntil([&] { return controller->job()->isEnded(); }));
        return controller;
    }

    // The old folder is unchanged: its executable still writes "old".
    bool installUntouched() const
    {
        // The word given to makeApplicationFolder() is part of the script's text, so reading it is
        // enough: nothing is started and the marker stays as it is.
        return readFile(installPath() + QStringLiteral("/bin/") + executableName()).contains("old");
    }

    QTemporaryDir folder;
    // Collects the alerts shown during a test; an empty list means that the user was not
    // disturbed.
    RecordingAlertPresenter alerts;
    int terminations = 0;
    // Paths in the order they were revealed. The list grows over several updates in one test
    // unless it is cleared.
    QStringList revealed;
};

QString trashed(const QString &name)
{
    // The trash folder of the freedesktop.org layout inside the user's data folder, so on Linux
    // XDG_DATA_HOME decides which trash is looked at.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trash/files/") + name;
}

} // namespace

// The new folder has the same name as the installed one, so the two cannot lie side by side under
// it. It waits under the application's name and " 2.0", and takes over the installed path only at
// quit.
TEST_F(Update, ATgzUpdateReplacesTheInstalledFolderAndStartsTheNewOne)
{
    const auto controller =
        runUpdate(version(serveUpdate(QStringLiteral("tgz"), QStringLiteral("Tarmelo"))), false);
    ASSERT_TRUE(controller->job()->isSuccess())
        << controller->updateJob()->failureReason().toStdString();
    // Placed beside the running one under the version's name, the helper waiting.
    const QString placed =
        path(QStringLiteral("Applications/") + QMAppController::appName() + QStringLiteral(" 2.0"));
    EXPECT_EQ(controller->applicationTemporaryPath(), placed);
    // The target differs from the temporary path, which means that a move is still to come.
    EXPECT_EQ(controller->applicationTargetPath(), installPath());
    EXPECT_TRUE(QMUpdateController::isApplicationFolder(placed, executableName()));
    EXPECT_TRUE(controller->isRelaunchPending());
    EXPECT_TRUE(installUntouched());
    // The request to quit may come after the job's end, so the event loop has to run on until it
    // arrives.
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }));

    // Called by hand, since the counting handler doesn't quit. This is the step that swaps the
    // folders: the old one goes to the trash and the placed one moves to the installed path.
    controller->applicationWillTerminate();
    EXPECT_FALSE(QFileInfo::exists(placed));
    EXPECT_TRUE(
        readFile(installPath() + QStringLiteral("/bin/") + executableName()).contains("new"));
    EXPECT_TRUE(QFileInfo(trashed(QStringLiteral("Tarmelo"))).isDir());
    // The new application runs as a process of its own and may write later. The newline ends its
    // line, so waiting for it avoids comparing a half-written marker.
    ASSERT_TRUE(waitUntil([&] { return readFile(markerPath()).endsWith('\n'); }));
    // The path in the marker shows that the executable was started from its final place, not from
    // the temporary one.
    EXPECT_EQ(readFile(markerPath()), "new " + QFile::encodeName(installPath()) + "/bin/" +
                                          executableName().toUtf8() + '\n');
    EXPECT_TRUE(alerts.records.isEmpty());
}

// The archive's folder is called "Tarmelo-2" and the installed one "Tarmelo", so the new folder
// can keep its name. Temporary and target path are then equal, and quitting only has to take the
// old folder away and start the new one.
TEST_F(Update, AZipUpdateUnderItsOwnNameGoesBesideTheOldOne)
{
    const auto controller =
        runUpdate(version(serveUpdate(QStringLiteral("zip"), QStringLiteral("Tarmelo-2"))), false);
    ASSERT_TRUE(controller->job()->isSuccess())
        << controller->updateJob()->failureReason().toStdString();
    const QString placed = path(QStringLiteral("Applications/Tarmelo-2"));
    EXPECT_EQ(controller->applicationTemporaryPath(), placed);
    EXPECT_EQ(controller->applicationTargetPath(), placed);
    // unzip keeps the executable's mode.
    EXPECT_TRUE(QMUpdateController::isApplicationFolder(placed, executableName()));
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }));

    controller->applicationWillTerminate();
    EXPECT_FALSE(QFileInfo::exists(installPath()));
    EXPECT_TRUE(QFileInfo::exists(placed));
    ASSERT_TRUE(waitUntil([&] { return readFile(markerPath()).endsWith('\n'); }));
    EXPECT_EQ(readFile(markerPath()),
              "new " + QFile::encodeName(placed) + "/bin/" + executableName().toUtf8() + '\n');
}

// The number goes before the suffix and counts up from 2: with "Read Me.txt" and "Read Me 2.txt"
// taken, the file is saved as "Read Me 3.txt". "Tarmelo" is still free and keeps its name.
TEST_F(Update, DownloadOnlySavesTheItemsUnderFreeNames)
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Stops the test if the download location is outside the home folder, because that folder is
    // filled here and deleted with its contents at the end.
    ASSERT_TRUE(downloads.startsWith(QDir::homePath()));
    QDir().mkpath(downloads);
    writeFile(downloads + QStringLiteral("/Read Me.txt"), "taken");
    writeFile(downloads + QStringLiteral("/Read Me 2.txt"), "taken too");
    const QUrl url = serveUpdate(QStringLiteral("tbz"), QStringLiteral("Tarmelo"));
    const auto controller = runUpdate(version(url), true);
    ASSERT_TRUE(controller->job()->isSuccess());
    // Compares the whole list, so the order counts too, and an extra item would fail the test.
    EXPECT_EQ(revealed, (QStringList{downloads + QStringLiteral("/Read Me 3.txt"),
                                     downloads + QStringLiteral("/Tarmelo")}));
    EXPECT_EQ(readFile(downloads + QStringLiteral("/Read Me 3.txt")), "Read me.\n");
    EXPECT_TRUE(QMUpdateController::isApplicationFolder(downloads + QStringLiteral("/Tarmelo"),
                                                        executableName()));
    EXPECT_FALSE(controller->isRelaunchPending());
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(installUntouched());

    // A second download of the folder takes the next free name.
    revealed.clear();
    // The folder saved by the first run is still there, so this one becomes "Tarmelo 2".
    runUpdate(version(url), true);
    EXPECT_TRUE(revealed.contains(downloads + QStringLiteral("/Tarmelo 2")));
    const QString unpacked = controller->createdDownloadDirectory();
    EXPECT_FALSE(unpacked.isEmpty());
    QDir(downloads).removeRecursively();
}

// The update is started as an installation, but the archive holds only a text file. The controller
// then switches itself to downloadOnly, saves and reveals the file, and the job still counts as a
// success.
TEST_F(Update, AnInstallationThatCannotTakePlaceSavesTheDownload)
{
    // An archive without an application folder.
    const QString content = path(QStringLiteral("plain"));
    writeFile(content + QStringLiteral("/notes.txt"), "notes");
    server.setRoute(QStringLiteral("/plain.tar"),
                    {200, makeArchive(content, QStringLiteral("tar")), -1});
    const auto controller = runUpdate(version(server.url(QStringLiteral("/plain.tar"))), false);
    ASSERT_TRUE(controller->job()->isSuccess());
    EXPECT_TRUE(controller->downloadOnly());
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_TRUE(revealed.first().endsWith(QStringLiteral("/notes.txt")));
    EXPECT_EQ(terminations, 0);
    // The file was saved outside the fixture's temporary folder, so it has to be removed
    // separately.
    QFile::remove(revealed.first());
}

// Whatever the cause, a failure must look the same: one alert with a general text, no pending
// relaunch, no request to quit, and nothing left behind on the disk.
TEST_F(Update, FailedDownloadsLeaveTheInstalledFolderAlone)
{
    const QUrl good = serveUpdate(QStringLiteral("tgz"), QStringLiteral("Tarmelo"));
    const QByteArray archive =
        makeArchive(path(QStringLiteral("content-tgz")), QStringLiteral("tgz"));
    // Cut off halfway, announced whole.
    server.setRoute(QStringLiteral("/cut.tgz"),
                    {200, archive.left(archive.size() / 2), archive.size()});
    // The transfer itself is complete and answered with 200, so the failure has to come from
    // unpacking.
    server.setRoute(QStringLiteral("/broken.tgz"), {200, "this is no archive at all", -1});
    // This server offers an intact archive, so only its certificate can be the reason for refusing
    // it.
    TestHttpsServer stranger;
    ASSERT_TRUE(stranger.listen(certificates().strangerCertificate, certificates().strangerKey));
    stranger.setRoute(QStringLiteral("/update.tgz"), {200, archive, -1});
    // Differs from the working address in its scheme alone.
    QUrl insecure = good;
    insecure.setScheme(QStringLiteral("http"));

    const QList<QUrl> addresses = {server.url(QStringLiteral("/cut.tgz")),
                                   server.url(QStringLiteral("/broken.tgz")),
                                   server.url(QStringLiteral("/missing.tgz")),
                                   stranger.url(QStringLiteral("/update.tgz")), insecure};
    for (const QUrl &address : addresses) {
        alerts.records.clear();
        // Kept outside the inner block, because the controller is destroyed at the block's end and
        // cannot be asked for its folder afterwards.
        QString created;
        {
            const auto controller = runUpdate(version(address), false);
            EXPECT_TRUE(controller->job()->isFailure()) << address.toString().toStdString();
            EXPECT_FALSE(controller->isRelaunchPending());
            created = controller->createdDownloadDirectory();
        }
        ASSERT_EQ(alerts.records.size(), 1) << address.toString().toStdString();
        EXPECT_EQ(alerts.records.first().alert.messageText,
                  QStringLiteral("Failed to download update."));
        EXPECT_EQ(
            alerts.records.first().alert.informativeText,
            QStringLiteral("The new version couldn't be downloaded. Please try again later."));
        // If no folder was made and the path is empty, exists() answers false as well.
        EXPECT_FALSE(QFileInfo::exists(created));
        EXPECT_TRUE(installUntouched());
        // Lists the whole parent folder, so a partly unpacked copy beside the installed one would
        // show up.
        EXPECT_EQ(QDir(path(QStringLiteral("Applications")))
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"Tarmelo"});
    }
    // The connection is refused before a request is sent, so the other server never sees a path.
    EXPECT_TRUE(stranger.requestedPaths().isEmpty());
    EXPECT_EQ(terminations, 0);
}

// Checked right after start() without running the event loop: the job must already have failed,
// and no request may have gone out.
TEST_F(Update, AnUnknownFormatFailsAtOnce)
{
    const auto controller = QMUpdateController::updateControllerWithVersion(
        version(server.url(QStringLiteral("/update.rar"))));
    controller->start();
    EXPECT_TRUE(controller->job()->isFailure());
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(
        alerts.records.first().alert.informativeText,
        QStringLiteral("The new version comes as an archive of an unknown format (\"rar\")."));
    EXPECT_TRUE(server.requestedPaths().isEmpty());
}

TEST_F(Update, StoppingEndsTheUnpackerAndRemovesTheDownloadWithoutAnAlert)
{
    // Announced but never sent: the download waits.
    server.setRoute(QStringLiteral("/slow.tgz"), {200, QByteArray(), 1 << 20});
    auto controller = QMUpdateController::updateControllerWithVersion(
        version(server.url(QStringLiteral("/slow.tgz"))));
    controller->start();
    // The job must still be running here, or stop() would have nothing to interrupt.
    ASSERT_TRUE(controller->job()->isRunning());
    const QString created = controller->createdDownloadDirectory();
    EXPECT_TRUE(QFileInfo(created).isDir());
    controller->stop();
    // A stopped job is canceled, not failed, which is why no alert is expected below.
    EXPECT_TRUE(controller->job()->isCanceled());
    // Drops the last reference. The download folder has to be gone only after the controller is
    // destroyed, so its path was read beforehand.
    controller.reset();
    EXPECT_FALSE(QFileInfo::exists(created));
    EXPECT_TRUE(alerts.records.isEmpty());
    EXPECT_TRUE(installUntouched());
}

// Goes the whole way from the version list through the offer to the placed folder.
TEST_F(Update, TheOfferStartsTheUpdate)
{
    const QUrl url = serveUpdate(QStringLiteral("tgz"), QStringLiteral("Tarmelo"));
    // The list holds the dictionary of the served version, so accepting the offer downloads from
    // this same server.
    server.setRoute(QStringLiteral("/versions.plist"),
                    {200, versionList({version(url)->dictionary()}), -1});
    // Must be set before the check starts, as the offer is answered while the event loop runs. The
    // first button is checked below to be "Update".
    alerts.answer = platform::AlertFirstButtonReturn;
    const auto check =
        QMVersionCheckController::withURL(server.url(QStringLiteral("/versions.plist")));
    check->start();
    // The test has no access to the update controller that the offer creates, so the request to
    // quit is its sign that the update got through.
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }));
    // Only the offer was shown; a failed update would have added a second alert.
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records.first().alert.buttonTitles.first(), QStringLiteral("Update"));
    EXPECT_TRUE(QMUpdateController::isApplicationFolder(
        path(QStringLiteral("Applications/") + QMAppController::appName() + QStringLiteral(" 2.0")),
        executableName()));
    // applicationWillTerminate() is not called here, so the new folder still waits beside the old
    // one.
    EXPECT_TRUE(installUntouched());
}

// A rename cannot cross file systems, so the move has to copy the tree and then remove the source.
TEST(QMUpdateControllerMove, CopiesAcrossFileSystemsKeepingModesAndLinks)
{
    QTemporaryDir here;
    // On Linux this is normally a file system in memory, separate from the one that holds
    // temporary files. Where both are the same, the test would prove nothing and is skipped.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/tarmelo-test-XXXXXX"));
    if (!elsewhere.isValid() || QStorageInfo(here.path()) == QStorageInfo(elsewhere.path()))
        GTEST_SKIP() << "no second file system at /dev/shm";
    const QString source = elsewhere.filePath(QStringLiteral("Tarmelo"));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/bin/run"), "#!/bin/sh\n", true));
    // The link's target is relative, so a link copied as it is leads to the file in the new place.
    ASSERT_TRUE(QFile::link(QStringLiteral("bin/run"), source + QStringLiteral("/start")));
    const QString destination = here.filePath(QStringLiteral("Tarmelo"));

    ASSERT_TRUE(QMUpdateController::moveItem(source, destination));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/bin/run")).isExecutable());
    // symLinkTarget() answers an absolute path, so a link that still led into the source folder
    // would be noticed.
    EXPECT_EQ(QFileInfo(destination + QStringLiteral("/start")).symLinkTarget(),
              destination + QStringLiteral("/bin/run"));
    // Never over something that exists.
    ASSERT_TRUE(writeFile(elsewhere.filePath(QStringLiteral("other")), "x"));
    EXPECT_FALSE(
        QMUpdateController::moveItem(elsewhere.filePath(QStringLiteral("other")), destination));
}
