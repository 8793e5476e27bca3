#pragma once

#include "tools/QMStopwatch.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// Posted on the default notification center with the job (as const QMJob *) as object and no
// user info.
// On every setState() and setFractionCompleted(), changed or not.
inline const QString QMJobStatusUpdateNotification =
    QStringLiteral("QMJobStatusUpdateNotification");
// At the end of a successful start().
inline const QString QMJobDidStartNotification = QStringLiteral("QMJobDidStartNotification");
// At the end of stop(), succeed() and fail().
inline const QString QMJobDidEndNotification = QStringLiteral("QMJobDidEndNotification");

enum QMJobState : int
{
    QMJobStateNotStarted = 0,
    QMJobStateRunning = 1,
    QMJobStatePaused = 2,
    QMJobStateCanceled = 3,
    QMJobStateSucceeded = 4,
    QMJobStateFailed = 5,
};

// A long operation the user watches and may stop. Subclasses do the work on the main thread:
// start() asks canStart(), calls QMJob::start() and begins the work; stop() asks canStop(),
// stops the work and calls QMJob::stop(); the work ends with succeed() or fail(). Transitions
// that are not allowed do nothing and post nothing. Jobs are held in std::shared_ptr; a job
// keeps itself alive while it posts, so an observer may let go of it from a notification
// (overriders that go on after calling the base hold keepAlive() for the same reason).
//
// Every key an observer can show (see valueForKey) follows from the state, the fraction and
// the supports… answers, and each change of those posts QMJobStatusUpdateNotification, so
// observers read their keys again on it.
class QMJob : public std::enable_shared_from_this<QMJob>
{
public:
    QMJob() = default;
    virtual ~QMJob() = default;
    QMJob(const QMJob &) = delete;
    QMJob &operator=(const QMJob &) = delete;

    int state() const { return m_state; }
    void setState(int state);

    virtual void start();
    virtual void stop();
    virtual void pause();
    virtual void resume();
    // Without condition, from any state.
    virtual void succeed();
    virtual void fail();

    bool isStarted() const { return m_state != QMJobStateNotStarted; }
    bool isActive() const { return isRunning() || isPaused(); }
    bool isRunning() const { return m_state == QMJobStateRunning; }
    bool isPaused() const { return m_state == QMJobStatePaused; }
    bool isEnded() const { return isCanceled() || isSuccess() || isFailure(); }
    bool isSuccess() const { return m_state == QMJobStateSucceeded; }
    bool isFailure() const { return m_state == QMJobStateFailed; }
    bool isCanceled() const { return m_state == QMJobStateCanceled; }

    // Seconds on the stopwatch.
    double elapsedTime() const { return m_stopwatch.time(); }
    // Seconds left by the current progress: elapsed / fraction − elapsed; infinite while no
    // fraction is known.
    double currentTimeRemainingEstimate() const;
    // Seconds left, blended from the last estimate and the current progress by the
    // estimate's age; infinite while unknown.
    double remainingTime() const;

    float fractionCompleted() const { return m_fractionCompleted; }
    bool knowsFractionCompleted() const { return m_fractionCompleted > 0; }
    // Renews the completion estimate when there is none or it is 5 seconds old or older.
    void setFractionCompleted(float fraction);
    // Clock seconds; none until the first estimate.
    std::optional<double> estimatedCompletionDate() const { return m_estimatedCompletionDate; }
    std::optional<double> estimationCreationDate() const { return m_estimationCreationDate; }

    // The title.
    virtual QString jobDescription() const;
    // The status line.
    virtual QString statusDescription() const;

    bool canStart() const { return !isStarted() || (isEnded() && supportsRetry()); }
    bool canStop() const { return isActive() && supportsStop(); }
    bool canPause() const { return isRunning() && supportsPause(); }
    bool canResume() const { return isPaused() && supportsPause(); }

    virtual bool supportsStop() const { return true; }
    virtual bool supportsPause() const { return true; }
    virtual bool supportsRetry() const { return true; }

    // The value of a key that status panels bind to ("state", "isRunning", "canStop",
    // "fractionCompleted", "jobDescription" ...); invalid for an unknown key. Subclasses
    // add their own keys.
    virtual QVariant valueForKey(const QString &key) const;

protected:
    // Keeps the job alive for the scope when it is held in a shared pointer.
    std::shared_ptr<QMJob> keepAlive() { return weak_from_this().lock(); }

private:
    void postNotification(const QString &name);

    int m_state = QMJobStateNotStarted;
    QMStopwatch m_stopwatch;
    float m_fractionCompleted = 0;
    std::optional<double> m_estimatedCompletionDate;
    std::optional<double> m_estimationCreationDate;
};
