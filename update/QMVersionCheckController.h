#pragma once

#include "app/QMJobController.h"
#include "update/QMVersion.h"

#include <QDateTime>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QMVersionCheckJob;

// User-defaults keys of the version check; the intervals are seconds.
inline const QString QMUpdaterVersionInfoURLKey = QStringLiteral("Updater.VersionInfoURL");
inline const QString QMUpdaterCheckIntervalAfterSuccessKey =
    QStringLiteral("Updater.CheckIntervalAfterSuccess");
inline const QString QMUpdaterCheckIntervalAfterFailureKey =
    QStringLiteral("Updater.CheckIntervalAfterFailure");
inline const QString QMUpdaterCheckAutomaticallyKey = QStringLiteral("Updater.CheckAutomatically");
inline const QString QMUpdaterLastCheckDateKey = QStringLiteral("Updater.LastCheckDate");
inline const QString QMUpdaterLastCheckSuccessfulKey =
    QStringLiteral("Updater.LastCheckSuccessful");

// Checks for a newer version on schedule (in the background: nothing shows but an offer) and
// on the user's request (in the foreground: with the status sheet and every answer), records
// each check in the user defaults, and offers the newest version this computer can run.
// Accepting the offer hands the version to an update controller.
class QMVersionCheckController : public QMJobController
{
    friend class QMJobController;

public:
    // The first check after a launch that never checked comes this many seconds later.
    static constexpr double FirstCheckDelay = 120;

    // The application's one controller, made with the user defaults on first use; it goes
    // when the application quits.
    static std::shared_ptr<QMVersionCheckController> defaultVersionCheckController();
    // None unless the job is a version check.
    static std::shared_ptr<QMVersionCheckController> withJob(std::shared_ptr<QMJob> job);
    static std::shared_ptr<QMVersionCheckController> withURL(const QUrl &url);
    static std::shared_ptr<QMVersionCheckController> withDefaults();

    // Reads the address, the intervals and the automatic flag once, and schedules the next
    // check from the last one.
    void useDefaults();
    // The next automatic check after so many seconds (at once for a past time).
    void schedule(double seconds);
    // After a check: the interval that its outcome calls for, when positive.
    void reschedule();
    void unschedule();
    std::optional<QDateTime> scheduledDate() const { return m_fireDate; }
    void setScheduledDate(const QDateTime &date);
    // The scheduled check.
    void scheduledInvocation();

    bool rescheduleAutomatically() const { return m_rescheduleAutomatically; }
    void setRescheduleAutomatically(bool flag) { m_rescheduleAutomatically = flag; }
    double failureRetryInterval() const { return m_failureRetryInterval; }
    void setFailureRetryInterval(double seconds) { m_failureRetryInterval = seconds; }
    double successRetryInterval() const { return m_successRetryInterval; }
    void setSuccessRetryInterval(double seconds) { m_successRetryInterval = seconds; }

    // A check in the foreground; during a background check that check comes to the front.
    void start(QObject *sender = nullptr) override;

    QMVersionCheckJob *versionCheckJob() const;

    // How "More Info" opens a page; the default opens web pages in the desktop's browser.
    static void setURLOpener(std::function<void(const QUrl &)> opener);

protected:
    void jobStarted() override;
    void jobEnded() override;
    void jobDone() override;
    void jobFailed() override;

private:
    explicit QMVersionCheckController(std::shared_ptr<QMJob> job);

    void armTimer();
    void timerFired();
    void offerVersion(const QMVersionPtr &version);
    void tellNotSupported(const QMVersionPtr &version);
    void tellNoUpdates(const QMVersionPtr &version);
    static QString releasePhrase(const QMVersion &version);

    bool m_rescheduleAutomatically = false;
    double m_failureRetryInterval = 0;
    double m_successRetryInterval = 0;
    // Qt timers count in int milliseconds: a far date is reached in several steps.
    QTimer m_invocationTimer;
    std::optional<QDateTime> m_fireDate;
};
