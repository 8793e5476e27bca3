/*
 * Moves a job through its states, tracks its progress and guesses how long it still has to run.
 * Each transition adjusts the stopwatch first, then goes through setState, which stores the state
 * and posts a status update; starting and ending post a further notification last. Progress
 * reports enter through setFractionCompleted, which also renews a stored completion estimate from
 * elapsed time and fraction. remainingTime later reads that estimate and weighs it by its age.
 */
#include "tools/QMJob.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
// An estimate is renewed at most this often while progress is reported.
constexpr double estimateRenewalSeconds = 5;

double now()
{
    return platform::Clock::current().now();
}

// w·x + (1 − w)·y, where a side of weight 0 counts for nothing even when it is infinite.
double blend(float w, double x, double y)
{
    // The early returns matter because 0 times infinity is not a number and would spoil the sum.
    if (w <= 0)
        return y;
    if (w >= 1)
        return x;
    return w * x + (1 - w) * y;
}

} // namespace

void QMJob::setState(int state)
{
    const auto self = keepAlive();
    m_state = state;
    postNotification(QMJobStatusUpdateNotification);
}

void QMJob::start()
{
    if (!canStart())
        return;
    // Held to the end because members are still used after the first notification has gone out.
    const auto self = keepAlive();
    m_stopwatch.reset();
    m_stopwatch.start();
    setState(QMJobStateRunning);
    // The fraction is cleared before the start notification, so its observers find the job running
    // at 0.
    setFractionCompleted(0);
    postNotification(QMJobDidStartNotification);
}

void QMJob::stop()
{
    if (!canStop())
        return;
    const auto self = keepAlive();
    m_stopwatch.stop();
    setState(QMJobStateCanceled);
    postNotification(QMJobDidEndNotification);
}

void QMJob::pause()
{
    if (!canPause())
        return;
    // setState comes last and holds the job itself, so no handle is needed here.
    m_stopwatch.stop();
    setState(QMJobStatePaused);
}

void QMJob::resume()
{
    if (!canResume())
        return;
    // Unlike start, this does not reset the stopwatch, so time from before the pause still counts.
    m_stopwatch.start();
    setState(QMJobStateRunning);
}

// Has no state check, unlike stop. The status update from setState still shows the old fraction;
// the end notification follows once it is 1.
void QMJob::succeed()
{
    const auto self = keepAlive();
    m_stopwatch.stop();
    setState(QMJobStateSucceeded);
    setFractionCompleted(1.0f);
    postNotification(QMJobDidEndNotification);
}

void QMJob::fail()
{
    const auto self = keepAlive();
    m_stopwatch.stop();
    // The fraction stays where the job failed.
    setState(QMJobStateFailed);
    postNotification(QMJobDidEndNotification);
}

double QMJob::currentTimeRemainingEstimate() const
{
    // Without progress the end lies infinitely far ahead (and 0 / 0 would give no number).
    if (!(m_fractionCompleted > 0))
        return infinity;
    const double elapsed = elapsedTime();
    // Assumes steady progress: 30 seconds for a fraction of 0.25 means 120 in total, so 90 remain.
    return elapsed / m_fractionCompleted - elapsed;
}

double QMJob::remainingTime() const
{
    const float f = m_fractionCompleted;
    // Below one percent the projection is too coarse to show; the negated test also catches a
    // fraction that is not a number.
    if (!(f >= 0.01f) || !m_estimationCreationDate || !m_estimatedCompletionDate)
        return infinity;
    const double current = now();
    const double madeAt = *m_estimationCreationDate;
    const double completion = *m_estimatedCompletionDate;
    const double estimated = std::max(0.0, completion - madeAt);
    const double untilCompletion = std::max(0.0, completion - current);
    const double elapsed = elapsedTime();
    const double byProgress = std::max(0.0, elapsed / f - elapsed);
    // The clock runs on during a pause, so the estimate is shown as made instead of counting down.
    if (isPaused())
        return estimated;

    // Reports renew the estimate, so a high age means they have stopped coming. The answer first
    // counts down, then holds still, then grows with elapsed time, and is finally given up. The
    // blends join these stages without jumps. With 60 seconds estimated, age 15 gives weight 0.5
    // between 45 and 60, so 52.5.
    const double age = current - madeAt;
    if (age <= 10)
        return untilCompletion;
    if (age <= 20)
        return blend(float((20 - age) / 10), untilCompletion, estimated);
    if (age <= 30)
        return estimated;
    if (age <= 60)
        return blend(float((60 - age) / 30), estimated, byProgress);
    if (age <= 120)
        return byProgress;
    return infinity;
}

void QMJob::setFractionCompleted(float fraction)
{
    const auto self = keepAlive();
    m_fractionCompleted = fraction;
    const double current = now();
    if (!m_estimationCreationDate ||
        current - *m_estimationCreationDate >= estimateRenewalSeconds) {
        // Needs the new fraction stored above. At fraction 0 the completion date becomes infinite
        // and stays so until the next renewal.
        m_estimatedCompletionDate = current + currentTimeRemainingEstimate();
        m_estimationCreationDate = current;
    }
    postNotification(QMJobStatusUpdateNotification);
}

QString QMJob::jobDescription() const
{
    return QStringLiteral("Performing a job");
}

QString QMJob::statusDescription() const
{
    // The cast cuts off decimals, so 0.999 shows as 99%.
    const int percent = m_fractionCompleted > 0 ? int(100 * m_fractionCompleted) : 0;
    return QString::asprintf("%d%% completed.", percent);
}

QVariant QMJob::valueForKey(const QString &key) const
{
    using Getter = std::function<QVariant(const QMJob &)>;
    // Built once, on the first call; the getters take the job as an argument, so one table serves
    // every job.
    static const std::unordered_map<QString, Getter> getters = {
        {QStringLiteral("state"), [](const QMJob &j) { return QVariant(j.state()); }},
        {QStringLiteral("isStarted"), [](const QMJob &j) { return QVariant(j.isStarted()); }},
        {QStringLiteral("isActive"), [](const QMJob &j) { return QVariant(j.isActive()); }},
        {QStringLiteral("isRunning"), [](const QMJob &j) { return QVariant(j.isRunning()); }},
        {QStringLiteral("isPaused"), [](const QMJob &j) { return QVariant(j.isPaused()); }},
        {QStringLiteral("isEnded"), [](const QMJob &j) { return QVariant(j.isEnded()); }},
        {QStringLiteral("isSuccess"), [](const QMJob &j) { return QVariant(j.isSuccess()); }},
        {QStringLiteral("isFailure"), [](const QMJob &j) { return QVariant(j.isFailure()); }},
        {QStringLiteral("isCanceled"), [](const QMJob &j) { return QVariant(j.isCanceled()); }},
        {QStringLiteral("canStart"), [](const QMJob &j) { return QVariant(j.canStart()); }},
        {QStringLiteral("canStop"), [](const QMJob &j) { return QVariant(j.canStop()); }},
        {QStringLiteral("canPause"), [](const QMJob &j) { return QVariant(j.canPause()); }},
        {QStringLiteral("canResume"), [](const QMJob &j) { return QVariant(j.canResume()); }},
        {QStringLiteral("fractionCompleted"),
         [](const QMJob &j) { return QVariant(j.fractionCompleted()); }},
        {QStringLiteral("knowsFractionCompleted"),
         [](const QMJob &j) { return QVariant(j.knowsFractionCompleted()); }},
        {QStringLiteral("jobDescription"),
         [](const QMJob &j) { return QVariant(j.jobDescription()); }},
        {QStringLiteral("statusDescription"),
         [](const QMJob &j) { return QVariant(j.statusDescription()); }},
        {QStringLiteral("elapsedTime"), [](const QMJob &j) { return QVariant(j.elapsedTime()); }},
        {QStringLiteral("remainingTime"),
         [](const QMJob &j) { return QVariant(j.remainingTime()); }},
    };
    const auto found = getters.find(key);
    // An unknown key gives an invalid QVariant.
    return found == getters.end() ? QVariant() : found->second(*this);
}

void QMJob::postNotification(const QString &name)
{
    platform::NotificationCenter::defaultCenter().post(name, this);
}
