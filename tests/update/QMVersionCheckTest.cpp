/*
 * Checks how a version list fetched over HTTPS becomes a choice of version, an alert and a date
 * for the next check. The first fixture serves lists and records the pages that would be opened;
 * its check() runs a controller to the job's end and returns the alerts, the user's answer being
 * fixed beforehand. Version numbers are relative to the running build, so "newer" and "older" hold
 * for each build. The second fixture has no server: it prepares the updater's user defaults before
 * each test, clears them afterwards, and the tests compare dates with a tolerance of two seconds.
 */
#include "update/QMVersionCheckController.h"
#include "update/QMVersionCheckJob.h"

#include "UpdateTestSupport.h"

#include "app/QMAppController.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "support/RecordingAlertPresenter.h"

#include <QTemporaryDir>

namespace {

const QString ListPath = QStringLiteral("/versions.plist");

// A list entry released five days and one minute ago: the extra minute keeps the count of full
// days at 5, which the expected alert texts contain. The information address ends in the version
// string, so a test can tell which version's page was opened.
QVariantMap entry(int number, const QString &versionString, const QVariantList &requirements = {})
{
    QVariantMap dictionary{
        {QMVersionNumberKey, number},
        {QMVersionStringKey, versionString},
        {QMVersionMessageKey, QStringLiteral("Faster and better.")},
        {QMVersionReleaseDateKey, QDateTime::currentDateTimeUtc().addDays(-5).addSecs(-60)},
        {QMVersionInformationURLKey, QStringLiteral("https://example.org/") + versionString},
        {QMVersionDownloadURLKey, QStringLiteral("https://example.org/Tarmelo.tgz")}};
    // Without requirements the key is left out altogether instead of holding an empty list.
    if (!requirements.isEmpty())
        dictionary.insert(QMVersionRequirementsKey, requirements);
    return dictionary;
}

// A requirement that the tests count on not being met, so its message is shown. The flag key
// decides what follows: the critical key rules the version out, the disable-update key leaves only
// a download, and an unknown key such as "Unrelated" just adds the message to the offer.
QVariantMap failingRequirement(const QString &flagKey, const QString &message)
{
    return {{QMRequirementConditionKey, QStringLiteral("PackageInstalled")},
            {flagKey, true},
            {QMRequirementMessageKey, message}};
}

// The running build's number.
int current()
{
    return QMAppController::projectVersion();
}

class VersionCheck : public HttpsFixture
{
protected:
    // The opener is process-wide and captures this, so TearDown() has to clear it before the
    // fixture is destroyed.
    void SetUp() override
    {
        HttpsFixture::SetUp();
        QMVersionCheckController::setURLOpener([this](const QUrl &url) { opened.append(url); });
    }
    void TearDown() override
    {
        QMVersionCheckController::setURLOpener(nullptr);
        HttpsFixture::TearDown();
    }

    // Replaces what was served before, so one test can check several lists in turn.
    void serveList(const QVariantList &versions)
    {
        server.setRoute(ListPath, {200, versionList(versions), -1});
    }
    // A foreground check of the served list; answers the alerts it showed.
    QList<RecordingAlertPresenter::Record> check(int answer, bool background = false)
    {
        // Made anew for each call, so the records hold only this check's alerts, and made before
        // the controller starts, so that no alert is missed.
        RecordingAlertPresenter alerts;
        alerts.answer = answer;
        const auto controller = QMVersionCheckController::withURL(server.url(ListPath));
        // scheduledInvocation() is the way a check starts when its date has come; start() is the
        // way the user asks for one. They differ in which results are shown.
        if (background)
            controller->scheduledInvocation();
        else
            controller->start();
        EXPECT_TRUE(waitUntil([&] { return controller->job()->isEnded(); }));
        return alerts.records;
    }

    // Not cleared between checks: a test that runs several sees the pages opened by all of them.
    QList<QUrl> opened;
};

} // namespace

// The list is out of order and holds two entries that are no usable versions. They are dropped
// without failing the job, and the rest is sorted upwards: 1.5, 1.7, 1.9.
TEST_F(VersionCheck, ReadsTheListAndChoosesTheNewestSupportedVersion)
{
    // Asks for an application version 100 above the running one, so 1.9 is the newest version but
    // not a supported one. The best supported version is therefore 1.7.
    const QVariantMap unsupported{{QMRequirementConditionKey, QStringLiteral("ApplicationVersion")},
                                  {QMRequirementValueKey, current() + 100},
                                  {QMRequirementCriticalKey, true}};
    serveList({entry(current() + 5, QStringLiteral("1.5")), QStringLiteral("not a version"),
               entry(current() + 9, QStringLiteral("1.9"), {unsupported}),
               QVariantMap{{QMVersionNumberKey, QStringLiteral("12")}},
               entry(current() + 7, QStringLiteral("1.7"))});
    // Uses the job directly, without a controller, so no alert is involved.
    const auto job = QMVersionCheckJob::jobWithURL(server.url(ListPath));
    job->start();
    ASSERT_TRUE(waitUntil([&] { return job->isEnded(); }));
    ASSERT_TRUE(job->isSuccess());
    QStringList order;
    for (const QMVersionPtr &version : job->versions())
        order.append(version->versionString());
    EXPECT_EQ(order, (QStringList{"1.5", "1.7", "1.9"}));
    EXPECT_EQ(job->bestVersion()->versionString(), QStringLiteral("1.9"));
    EXPECT_EQ(job->bestSupportedVersion()->versionString(), QStringLiteral("1.7"));
    EXPECT_FLOAT_EQ(job->fractionCompleted(), 1.0f);
    // The list is fetched with a single request.
    ASSERT_EQ(server.requestHeaders().size(), 1);
    // Header names ignore case, hence the lower-casing. "identity" asks the server to send the
    // body without compression.
    EXPECT_TRUE(server.requestHeaders().first().toLower().contains("accept-encoding: identity"));
}

// Most of these answers carry a good list and are wrong in one respect only, so each failure can
// be put down to that respect.
TEST_F(VersionCheck, FailsWithoutAReadableListFromAnAuthenticatedServer)
{
    // The body is a valid list, so the status 500 alone has to make the job fail.
    server.setRoute(QStringLiteral("/error"), {500, versionList({entry(current() + 1, "2")}), -1});
    server.setRoute(QStringLiteral("/text"), {200, "no property list", -1});
    // Still a well-formed property list, but with a dictionary at the top where an array is
    // expected.
    server.setRoute(QStringLiteral("/dictionary"),
                    {200, versionList({}).replace("<array/>", "<dict/>"), -1});
    // The list is complete, but 100000 bytes are announced, so the transfer counts as cut off.
    server.setRoute(QStringLiteral("/short"),
                    {200, versionList({entry(current() + 1, "2")}), 100000});
    // Serves a good list under a certificate that the client must refuse.
    TestHttpsServer stranger;
    ASSERT_TRUE(stranger.listen(certificates().strangerCertificate, certificates().strangerKey));
    stranger.setRoute(ListPath, {200, versionList({entry(current() + 1, "2")}), -1});
    QUrl insecure = server.url(ListPath);
    insecure.setScheme(QStringLiteral("http"));
    const QList<QUrl> addresses = {server.url(QStringLiteral("/error")),
                                   server.url(QStringLiteral("/missing")),
                                   server.url(QStringLiteral("/text")),
                                   server.url(QStringLiteral("/dictionary")),
                                   server.url(QStringLiteral("/short")),
                                   stranger.url(ListPath),
                                   insecure,
                                   QUrl()};
    for (const QUrl &address : addresses) {
        const auto job = QMVersionCheckJob::jobWithURL(address);
        job->start();
        // Every job has to reach an end, even for the empty address; one that never ended would be
        // caught here by the time limit.
        ASSERT_TRUE(waitUntil([&] { return job->isEnded(); })) << address.toString().toStdString();
        EXPECT_TRUE(job->isFailure()) << address.toString().toStdString();
    }
    EXPECT_FALSE(server.requestedPaths().contains(ListPath)); // not over http
    // The refusal comes before a request is sent, so the list is not even asked for.
    EXPECT_TRUE(stranger.requestedPaths().isEmpty());
}

TEST_F(VersionCheck, OffersTheNewestSupportedUpgrade)
{
    // The running copy is an installed folder, so the offer is to update.
    QTemporaryDir install;
    // Only a copy that lies in an application folder can be replaced, and that decides between
    // "Update" and "Download" on the first button.
    makeApplicationFolder(install.filePath(QStringLiteral("Tarmelo")), "old",
                          install.filePath(QStringLiteral("marker")));
    platform::Bundle::setMainBundleRoot(install.filePath(QStringLiteral("Tarmelo")));
    const QVariantMap warning =
        failingRequirement(QStringLiteral("Unrelated"), QStringLiteral("Mind the gap."));
    serveList({entry(current() + 3, QStringLiteral("2.0"), {warning})});
    // The third button is "More Info", which opens the version's page, as checked at the end.
    const auto records = check(platform::AlertThirdButtonReturn);
    // Put back before the first assertion that can leave the test. Otherwise a failure would leave
    // the later tests with a bundle root that is deleted along with the temporary folder.
    platform::Bundle::setMainBundleRoot(QStringLiteral(TARMELO_BUILD_BUNDLE_ROOT));
    ASSERT_EQ(records.size(), 1);
    const platform::Alert &alert = records.first().alert;
    EXPECT_EQ(alert.messageText, QStringLiteral("A new version is available!"));
    EXPECT_EQ(alert.buttonTitles, (QStringList{"Update", "Cancel", "More Info"}));
    const QString name = QMAppController::appName() + QStringLiteral(" 2.0");
    // The text is put together from the version's message, a blank line, the sentence with name
    // and age, and last the message of the requirement that isn't met.
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("Faster and better.\n\n") + name +
                  QStringLiteral(" was released 5 days ago. Would you like to update now? Mind "
                                 "the gap."));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/2.0"))}));
}

// Covers two reasons for offering a download: the running copy is no installed folder, or the
// version carries a requirement that disables updating.
TEST_F(VersionCheck, OffersADownloadWhenTheVersionOrThisCopyCannotBeInstalled)
{
    const QVariantMap downloadOnly =
        failingRequirement(QMRequirementDisableUpdateKey, QStringLiteral("Save it."));
    // The build tree is no installed copy: it is never replaced.
    serveList({entry(current() + 3, QStringLiteral("2.0"))});
    // Answers with the second button, so that nothing is opened, which the last line confirms.
    auto records = check(platform::AlertSecondButtonReturn);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().alert.buttonTitles.first(), QStringLiteral("Download"));

    serveList({entry(current() + 3, QStringLiteral("2.0"), {downloadOnly})});
    records = check(platform::AlertSecondButtonReturn);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().alert.buttonTitles.first(), QStringLiteral("Download"));
    // The requirement's message follows the question at the end of the text.
    EXPECT_TRUE(records.first().alert.informativeText.endsWith(QStringLiteral("now? Save it.")));
    EXPECT_TRUE(opened.isEmpty());
}

// When no version can be offered, the alert gives the reason. A newer but unsupported version has
// its own title; the other cases share "No updates were found."
TEST_F(VersionCheck, ExplainsWhyNothingCanBeInstalled)
{
    const QVariantMap critical =
        failingRequirement(QMRequirementCriticalKey, QStringLiteral("Needs a newer system."));
    // The older version is supported but no upgrade, and the newer one is ruled out by its
    // critical requirement, so the alert is about 2.0.
    serveList({entry(current() - 1, QStringLiteral("0.9")),
               entry(current() + 3, QStringLiteral("2.0"), {critical})});
    auto records = check(platform::AlertFirstButtonReturn);
    ASSERT_EQ(records.size(), 1);
    const QString name = QMAppController::appName();
    EXPECT_EQ(records.first().alert.messageText,
              QStringLiteral("Updating to newest version is not supported."));
    // Here "More Info" comes first, unlike in the offer, so the first button opens the page.
    EXPECT_EQ(records.first().alert.buttonTitles, (QStringList{"More Info", "Cancel"}));
    EXPECT_EQ(records.first().alert.informativeText,
              name + QStringLiteral(" 2.0 was released 5 days ago, but cannot currently be "
                                    "installed on this computer. Needs a newer system."));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/2.0"))}));

    struct Case
    {
        QVariantList list;
        QString text;
    };
    // The text follows from comparing the newest listed number with the running one: equal means
    // up to date, lower means that this build is ahead of the published ones, and an empty list
    // leaves nothing to compare.
    const Case cases[] = {
        {{entry(current(), QStringLiteral("1.0"))},
         QStringLiteral("You are already running newest version available, ") + name +
             QStringLiteral(" 1.0, which was released 5 days ago.")},
        {{entry(current() - 1, QStringLiteral("0.9"))},
         QStringLiteral("You seem to be running a pre-release version. The latest publicly "
                        "available version is ") +
             name + QStringLiteral(" 0.9, which was released 5 days ago.")},
        {{}, QStringLiteral("The server lists no versions of ") + name + '.'},
    };
    for (const Case &c : cases) {
        serveList(c.list);
        records = check(platform::AlertFirstButtonReturn);
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records.first().alert.messageText, QStringLiteral("No updates were found."));
        EXPECT_EQ(records.first().alert.buttonTitles, QStringList{"OK"});
        EXPECT_EQ(records.first().alert.informativeText, c.text);
    }
}

// A check that the user didn't ask for stays silent when there is nothing newer (first list) and
// when it fails (status 404). Only an available upgrade brings up an alert.
TEST_F(VersionCheck, BackgroundChecksShowOnlyAnOffer)
{
    serveList({entry(current(), QStringLiteral("1.0"))});
    EXPECT_TRUE(check(platform::AlertSecondButtonReturn, true).isEmpty());
    server.setRoute(ListPath, {404, "gone", -1});
    EXPECT_TRUE(check(platform::AlertSecondButtonReturn, true).isEmpty());
    serveList({entry(current() + 1, QStringLiteral("1.1"))});
    const auto records = check(platform::AlertSecondButtonReturn, true);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().alert.messageText, QStringLiteral("A new version is available!"));
}

// No list is served in this test, so the check fails. Being a foreground check, it reports the
// failure, where a background check would stay silent.
TEST_F(VersionCheck, AForegroundFailureSaysSo)
{
    const auto records = check(platform::AlertFirstButtonReturn);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().alert.messageText, QStringLiteral("Failed to check for updates."));
    EXPECT_EQ(records.first().alert.buttonTitles, QStringList{"OK"});
    EXPECT_TRUE(records.first().alert.informativeText.startsWith(
        QStringLiteral("Make sure you have an active Internet connection")));
}

// Scheduling

namespace {

// Needs no server, because the dates follow from the stored defaults alone.
class Schedule : public testing::Test
{
protected:
    // Every test starts from the same state: automatic checks on, a day between checks after a
    // success, an hour after a failure, and no earlier check on record.
    void SetUp() override
    {
        set(QMUpdaterCheckAutomaticallyKey, true);
        set(QMUpdaterCheckIntervalAfterSuccessKey, 86400.0);
        set(QMUpdaterCheckIntervalAfterFailureKey, 3600.0);
        set(QMUpdaterLastCheckDateKey, QVariant());
        set(QMUpdaterLastCheckSuccessfulKey, QVariant());
    }
    // Clears the version list's address too, which SetUp() doesn't set but a test does. The
    // defaults are shared by the whole process and would otherwise reach later tests.
    void TearDown() override
    {
        for (const QString &key :
             {QMUpdaterCheckAutomaticallyKey, QMUpdaterCheckIntervalAfterSuccessKey,
              QMUpdaterCheckIntervalAfterFailureKey, QMUpdaterLastCheckDateKey,
              QMUpdaterLastCheckSuccessfulKey, QMUpdaterVersionInfoURLKey})
            set(key, QVariant());
    }
    // Takes the key first, while setObject() takes the value first.
    static void set(const QString &key, const QVariant &value)
    {
        platform::UserDefaults::standardUserDefaults().setObject(value, key);
    }
    // A missing date gives a number far from each expected one, so the comparison fails instead of
    // an empty optional being read.
    static qint64 secondsUntil(const std::optional<QDateTime> &date)
    {
        return date ? QDateTime::currentDateTimeUtc().secsTo(*date) : -999999;
    }
};

} // namespace

TEST_F(Schedule, NextCheckFollowsFromTheLastOne)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Case
    {
        QVariant lastDate;
        QVariant lastSuccessful;
        qint64 expectedSeconds;
    };
    // With no earlier check the first one comes after 120 seconds. Otherwise the time since the
    // last check is taken off the interval: 86400 - 600 = 85800 seconds after a success, 3600 -
    // 600 = 3000 after a failure. Two days are more than the interval of one day, and the result
    // is then 0, not a negative number.
    const Case cases[] = {
        {QVariant(), QVariant(), 120},
        {now.addSecs(-600), true, 86400 - 600},
        {now.addSecs(-600), false, 3600 - 600},
        // Overdue: at once.
        {now.addDays(-2), true, 0},
    };
    for (const Case &c : cases) {
        set(QMUpdaterLastCheckDateKey, c.lastDate);
        set(QMUpdaterLastCheckSuccessfulKey, c.lastSuccessful);
        // Made after the defaults are set, since its date is worked out from them. The event loop
        // doesn't run in this loop, so the overdue check is scheduled but not carried out.
        const auto controller = QMVersionCheckController::withDefaults();
        EXPECT_NEAR(double(secondsUntil(controller->scheduledDate())), double(c.expectedSeconds), 2)
            << c.lastDate.toString().toStdString();
        EXPECT_TRUE(controller->rescheduleAutomatically());
    }
    set(QMUpdaterCheckAutomaticallyKey, false);
    // With automatic checks switched off there is no date at all, whatever the last check left
    // behind.
    EXPECT_FALSE(QMVersionCheckController::withDefaults()->scheduledDate());
}

TEST_F(Schedule, AnOverdueCheckRunsInTheBackgroundAndIsRecorded)
{
    // Present before the controller is made, so an alert from the background check would be
    // recorded.
    RecordingAlertPresenter alerts;
    set(QMUpdaterVersionInfoURLKey, QStringLiteral("https://localhost:1/none"));
    set(QMUpdaterLastCheckDateKey, QDateTime::currentDateTimeUtc().addDays(-2));
    set(QMUpdaterLastCheckSuccessfulKey, true);
    // start() is not called: the stored date is two days old, so the check is due at once and runs
    // as soon as waitUntil() lets the event loop work.
    const auto controller = QMVersionCheckController::withDefaults();
    ASSERT_TRUE(waitUntil([&] { return controller->job()->isEnded(); }));
    EXPECT_TRUE(controller->isBackgroundJob());
    EXPECT_TRUE(alerts.records.isEmpty());
    const platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    // The value was set to true above, so false shows that the failed check was recorded.
    EXPECT_FALSE(defaults.boolForKey(QMUpdaterLastCheckSuccessfulKey));
    // The stored date must have moved from two days ago to now, with two seconds allowed.
    EXPECT_LE(defaults.objectForKey(QMUpdaterLastCheckDateKey)
                  .toDateTime()
                  .secsTo(QDateTime::currentDateTimeUtc()),
              2);
    // A failure schedules the retry after the failure interval.
    EXPECT_NEAR(double(secondsUntil(controller->scheduledDate())), 3600, 2);
}

TEST_F(Schedule, FarDatesAndZeroIntervals)
{
    // The empty address is enough here: the first half never starts the job, and the second half
    // needs it to fail.
    const auto controller = QMVersionCheckController::withURL(QUrl());
    // Beyond what a Qt timer can count in milliseconds.
    controller->schedule(100.0 * 86400);
    // 100 days are 8,640,000,000 milliseconds, more than the 2,147,483,647 that a 32-bit integer
    // holds. A timer set with an overflowed interval could fire at once, so the event loop gets a
    // chance to run before the job is checked.
    QCoreApplication::processEvents();
    EXPECT_NEAR(double(secondsUntil(controller->scheduledDate())), 100.0 * 86400, 2);
    EXPECT_FALSE(controller->job()->isStarted());
    controller->unschedule();
    EXPECT_FALSE(controller->scheduledDate());

    // No interval: no further automatic check.
    controller->setRescheduleAutomatically(true);
    // The check below fails, so this interval is the one that decides about the next date; zero
    // means that there is none, although rescheduling is switched on.
    controller->setFailureRetryInterval(0);
    // Receives the alert of the failing foreground check.
    RecordingAlertPresenter alerts;
    controller->start();
    ASSERT_TRUE(waitUntil([&] { return controller->job()->isEnded(); }));
    EXPECT_FALSE(controller->scheduledDate());
}
