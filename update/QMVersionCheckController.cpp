/*
 * Decides when to look for a new version, records each check in the user defaults and tells the
 * user the outcome. useDefaults() reads the settings and sets a fire date; the timer leads to
 * scheduledInvocation(), which starts the job, and jobEnded() plans the next check from its
 * success or failure. start() is the user's way in and differs by clearing the background flag.
 * That flag is read when the job ends: a background check speaks up only for an upgrade that can
 * be offered, while a check by the user gets an answer in each case.
 */
#include "update/QMVersionCheckController.h"

#include "app/QMAppController.h"
#include "model/QMDateAdditions.h"
#include "platform/AlertPresenter.h"
#include "platform/UserDefaults.h"
#include "update/QMUpdateController.h"
#include "update/QMVersionCheckJob.h"

#include <QCoreApplication>
#include <QDesktopServices>

#include <algorithm>
#include <limits>

namespace {

// Holds the replaceable opener. The scheme test belongs to the default one, so an opener given to
// setURLOpener() receives addresses unfiltered. An empty address has no scheme and opens nothing
// by default.
std::function<void(const QUrl &)> &urlOpener()
{
    static std::function<void(const QUrl &)> opener = [](const QUrl &url) {
        // Addresses from the server open only as web pages.
        if (url.scheme() == u"https" || url.scheme() == u"http")
            QDesktopServices::openUrl(url);
    };
    return opener;
}

std::shared_ptr<QMVersionCheckController> &defaultController()
{
    static std::shared_ptr<QMVersionCheckController> controller;
    return controller;
}

int runAlert(const QString &message, const QString &information, const QStringList &buttons)
{
    platform::Alert alert;
    alert.messageText = message;
    alert.informativeText = information;
    alert.buttonTitles = buttons;
    // The result tells which button was chosen by its position, so callers depend on the order of
    // their titles.
    return platform::AlertPresenter::current().runModal(alert);
}

QDateTime now()
{
    return QDateTime::currentDateTimeUtc();
}

} // namespace

QMVersionCheckController::QMVersionCheckController(std::shared_ptr<QMJob> job)
    : QMJobController(std::move(job))
{
    // One shot is enough, because timerFired() arms the timer again when the date has not yet
    // come.
    m_invocationTimer.setSingleShot(true);
    connect(&m_invocationTimer, &QTimer::timeout, this, &QMVersionCheckController::timerFired);
}

std::shared_ptr<QMVersionCheckController> QMVersionCheckController::defaultVersionCheckController()
{
    std::shared_ptr<QMVersionCheckController> &controller = defaultController();
    if (!controller) {
        controller = withDefaults();
        // Its sheet and timer are window-system objects, which must go before the application.
        if (QCoreApplication *application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                             [] { defaultController().reset(); });
    }
    return controller;
}

std::shared_ptr<QMVersionCheckController>
QMVersionCheckController::withJob(std::shared_ptr<QMJob> job)
{
    // This test is what entitles versionCheckJob() to use a static_cast.
    if (!std::dynamic_pointer_cast<QMVersionCheckJob>(job))
        return nullptr;
    return create<QMVersionCheckController>(std::move(job));
}

std::shared_ptr<QMVersionCheckController> QMVersionCheckController::withURL(const QUrl &url)
{
    return withJob(QMVersionCheckJob::jobWithURL(url));
}

std::shared_ptr<QMVersionCheckController> QMVersionCheckController::withDefaults()
{
    // The empty address is a placeholder; useDefaults() puts the configured one into the job.
    std::shared_ptr<QMVersionCheckController> controller = withURL(QUrl());
    if (controller)
        controller->useDefaults();
    return controller;
}

QMVersionCheckJob *QMVersionCheckController::versionCheckJob() const
{
    return static_cast<QMVersionCheckJob *>(job().get());
}

void QMVersionCheckController::setURLOpener(std::function<void(const QUrl &)> opener)
{
    urlOpener() = std::move(opener);
}

// Scheduling

void QMVersionCheckController::useDefaults()
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    const QString address = defaults.stringForKey(QMUpdaterVersionInfoURLKey);
    versionCheckJob()->setVersionInfoURL(address.isEmpty() ? QUrl() : QUrl(address));
    m_successRetryInterval = defaults.doubleForKey(QMUpdaterCheckIntervalAfterSuccessKey);
    m_failureRetryInterval = defaults.doubleForKey(QMUpdaterCheckIntervalAfterFailureKey);
    m_rescheduleAutomatically = defaults.boolForKey(QMUpdaterCheckAutomaticallyKey);
    // Turning automatic checks off also cancels a check that was already planned.
    if (!m_rescheduleAutomatically) {
        unschedule();
        return;
    }
    const QVariant last = defaults.objectForKey(QMUpdaterLastCheckDateKey);
    QDateTime next;
    if (last.typeId() == QMetaType::QDateTime && last.toDateTime().isValid()) {
        // The last result picks the interval, in seconds: after a successful check at 10:00 and an
        // interval of 3600, the next is due at 11:00. If that time has passed, schedule() makes it
        // due at once.
        const double interval = defaults.boolForKey(QMUpdaterLastCheckSuccessfulKey)
                                    ? m_successRetryInterval
                                    : m_failureRetryInterval;
        next = last.toDateTime().addMSecs(qint64(interval * 1000));
    } else {
        next = now().addMSecs(qint64(FirstCheckDelay * 1000));
    }
    setScheduledDate(next);
}

void QMVersionCheckController::setScheduledDate(const QDateTime &date)
{
    // Setting the date already planned leaves the running timer alone.
    if (m_fireDate && *m_fireDate == date)
        return;
    schedule(double(now().msecsTo(date)) / 1000);
}

void QMVersionCheckController::schedule(double seconds)
{
    unschedule();
    // The due time is kept as a date of its own, since a single timer run may be too short to
    // reach it. Negative delays count as zero.
    m_fireDate = now().addMSecs(qint64(std::max(seconds, 0.0) * 1000));
    armTimer();
}

void QMVersionCheckController::armTimer()
{
    const qint64 remaining = std::max<qint64>(now().msecsTo(*m_fireDate), 0);
    // The timer takes its milliseconds as an int, about 24.8 days at most. A check due in 30 days
    // therefore first waits that long, and timerFired() then arms the timer for the remaining 5
    // days or so.
    m_invocationTimer.start(int(std::min<qint64>(remaining, std::numeric_limits<int>::max())));
}

void QMVersionCheckController::timerFired()
{
    if (!m_fireDate)
        return;
    // Besides long waits cut short, this catches a timer that fires slightly early, which Qt's
    // default coarse timers may do.
    if (now() < *m_fireDate)
        armTimer();
    else
        scheduledInvocation();
}

void QMVersionCheckController::unschedule()
{
    m_invocationTimer.stop();
    m_fireDate.reset();
}

void QMVersionCheckController::reschedule()
{
    const double interval = job()->isSuccess() ? m_successRetryInterval : m_failureRetryInterval;
    // An interval of zero or less plans no further check.
    if (interval > 0)
        schedule(interval);
}

void QMVersionCheckController::scheduledInvocation()
{
    // If a check started by the user is still running, its flag is left alone, so the user still
    // gets the answer.
    if (!job()->isRunning())
        setBackgroundJob(true);
    // Must come before the start: if the job ended within start(), jobEnded() would already have
    // planned the next check, and unscheduling afterwards would cancel it.
    unschedule();
    const auto self = shared_from_this();
    // Goes to the job directly, because this class's start() would clear the background flag.
    job()->start();
}

void QMVersionCheckController::start(QObject *sender)
{
    // Cleared before the base class starts the job. If a background check is already under way, it
    // too will now report its result to the user.
    setBackgroundJob(false);
    QMJobController::start(sender);
}

// Recording

void QMVersionCheckController::jobStarted()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject(now(), QMUpdaterLastCheckDateKey);
    // Failure is recorded in advance, so if the application quits in the middle of a check, the
    // next launch waits the failure interval.
    defaults.setBool(false, QMUpdaterLastCheckSuccessfulKey);
}

void QMVersionCheckController::jobEnded()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject(now(), QMUpdaterLastCheckDateKey);
    // Replaces the provisional failure written by jobStarted() and moves the date to the end of
    // the check, from which the next launch counts.
    defaults.setBool(job()->isSuccess(), QMUpdaterLastCheckSuccessfulKey);
    if (m_rescheduleAutomatically)
        reschedule();
}

// The decision

void QMVersionCheckController::jobDone()
{
    const QMVersionPtr best = versionCheckJob()->bestVersion();
    const QMVersionPtr supported = versionCheckJob()->bestSupportedVersion();
    // A supported upgrade comes first even when a newer version exists: running 5, with 6
    // supported and 7 not, the user is offered 6. With nothing supported above 5, a check by the
    // user reports 7 as not supported.
    if (supported && supported->isUpgrade())
        offerVersion(supported);
    else if (isBackgroundJob())
        return;
    else if (best && best->isUpgrade())
        tellNotSupported(best);
    else
        tellNoUpdates(best);
}

void QMVersionCheckController::offerVersion(const QMVersionPtr &version)
{
    // Installing needs both the version's consent and an installed copy to replace.
    const bool install =
        version->updateRequirementsSatisfied() && QMUpdateController::canInstallInPlace();
    // All four texts go in with one arg() call, so placeholders inside text from the server stay
    // as they are.
    const QString information =
        QStringLiteral("%1\n\n%2 %3. Would you like to update now? %4")
            .arg(version->infoMessage(), version->fullName(), releasePhrase(*version),
                 version->failureMessages().join(QLatin1Char(' ')));
    const int answer = runAlert(QStringLiteral("A new version is available!"), information,
                                {install ? QStringLiteral("Update") : QStringLiteral("Download"),
                                 QStringLiteral("Cancel"), QStringLiteral("More Info")});
    if (answer == platform::AlertFirstButtonReturn) {
        const std::shared_ptr<QMUpdateController> update =
            QMUpdateController::updateControllerWithVersion(version);
        if (!update)
            return;
        // The mode follows the button's title: without both conditions above, the button reads
        // Download and the update only saves its items.
        update->setDownloadOwnly(!install);
        update->releaseWhenDone();
        update->start();
    } else if (answer == platform::AlertThirdButtonReturn) {
        // The third button is More Info; Cancel, the second, falls through and does nothing.
        urlOpener()(version->informationURL());
    }
}

void QMVersionCheckController::tellNotSupported(const QMVersionPtr &version)
{
    const QString information =
        QStringLiteral("%1 %2, but cannot currently be installed on this computer. %3")
            .arg(version->fullName(), releasePhrase(*version),
                 version->failureMessages().join(QLatin1Char(' ')));
    const int answer =
        runAlert(QStringLiteral("Updating to newest version is not supported."), information,
                 {QStringLiteral("More Info"), QStringLiteral("Cancel")});
    if (answer == platform::AlertFirstButtonReturn)
        urlOpener()(version->informationURL());
}

void QMVersionCheckController::tellNoUpdates(const QMVersionPtr &version)
{
    QString information;
    // jobDone() comes here when there is no best version or it is no upgrade, so what remains is
    // none, an older one or the same number.
    if (!version)
        information =
            QStringLiteral("The server lists no versions of %1.").arg(QMAppController::appName());
    else if (version->isDowngrade())
        information = QStringLiteral("You seem to be running a pre-release version. The latest "
                                     "publicly available version is %1, which %2.")
                          .arg(version->fullName(), releasePhrase(*version));
    else
        information =
            QStringLiteral("You are already running newest version available, %1, which %2.")
                .arg(version->fullName(), releasePhrase(*version));
    runAlert(QStringLiteral("No updates were found."), information, {QStringLiteral("OK")});
}

QString QMVersionCheckController::releasePhrase(const QMVersion &version)
{
    const QDateTime date = version.releaseDate();
    // Whole seconds: an entry without a date of its own was released "now", when it was read.
    if (now().secsTo(date) >= 0)
        return QStringLiteral("was just released");
    return QStringLiteral("was released %1 ago").arg(QMDateAdditions::howLongAgo(date));
}

void QMVersionCheckController::jobFailed()
{
    // A failed background check stays silent; jobEnded() records the result and may plan another
    // try.
    if (isBackgroundJob())
        return;
    runAlert(QStringLiteral("Failed to check for updates."),
             QStringLiteral("Make sure you have an active Internet connection and try again, or "
                            "open the Tarmelo home page from the Help menu and manually check for "
                            "a new version."),
             {QStringLiteral("OK")});
}
