/*
 * Schedules subjobs by moving their indexes between three sets: remaining, active and completed.
 * Starting fills the free slots from the remaining set, and after that the subjobs' own
 * notifications drive the work: a success frees a slot and starts the next, a failure ends the
 * whole. Stopped and failed subjobs go back to the remaining set, which is how a later start picks
 * up only unfinished work. Notifications can arrive in the middle of a call to a subjob, so the
 * sets are updated with that in mind.
 */
#include "tools/QMAggregateJob.h"

std::shared_ptr<QMAggregateJob> QMAggregateJob::jobWithSubjobs(const JobList &jobs)
{
    return std::make_shared<QMAggregateJob>(jobs);
}

QMAggregateJob::QMAggregateJob(const JobList &jobs) : m_subjobs(jobs)
{
    auto &center = platform::NotificationCenter::defaultCenter();
    for (qsizetype i = 0; i < m_subjobs.size(); ++i) {
        const QMJob *job = m_subjobs[i].get();
        // A job listed twice is observed once, so that its end counts once.
        if (indexOfJob(job) != quint32(i))
            continue;
        m_observations.push_back(
            center.addObserver(this, QMJobDidEndNotification, job,
                               [this](const platform::Notification &n) { subjobDidEnd(n); }));
        m_observations.push_back(
            center.addObserver(this, QMJobStatusUpdateNotification, job,
                               [this](const platform::Notification &n) { subjobStatusUpdate(n); }));
    }
    if (!m_subjobs.isEmpty())
        m_remainingJobIndexes.addIndexesInRange({0, quint32(m_subjobs.size())});
}

QMAggregateJob::~QMAggregateJob()
{
    // Observers go first, so that a subjob ending inside stop() does not call back into an object
    // being destroyed.
    m_observations.clear();
    for (quint32 index : m_activeJobIndexes.indexes())
        m_subjobs[index]->stop();
}

void QMAggregateJob::setMaxSimultaneousJobs(quint32 maximum)
{
    m_maxSimultaneousJobs = maximum;
    // Not while paused: a paused aggregate must not set new work going; resume() starts them.
    if (isRunning())
        startAllowedJobs();
}

void QMAggregateJob::start()
{
    if (!canStart())
        return;
    // Whoever hears of the end may drop the last outside reference; this one keeps the object
    // valid until the method returns.
    const auto self = keepAlive();
    QMJob::start();
    // Nothing is left to run when the list is empty, and no notification would ever come to end
    // the job.
    if (m_activeJobIndexes.isEmpty() && m_remainingJobIndexes.isEmpty())
        succeed();
    else
        startAllowedJobs();
}

void QMAggregateJob::stop()
{
    if (!canStop())
        return;
    const auto self = keepAlive();
    // Active subjobs return to the remaining set before the aggregate itself is marked as stopped.
    stopActiveJobs();
    QMJob::stop();
}

void QMAggregateJob::pause()
{
    if (!canPause())
        return;
    pauseActiveJobs();
    QMJob::pause();
}

void QMAggregateJob::resume()
{
    if (!canResume())
        return;
    const auto self = keepAlive();
    // The aggregate's own state changes first, because startAllowedJobs() does nothing unless
    // isRunning() holds. Paused subjobs kept their slots, so new ones start only if there is room
    // beside them.
    QMJob::resume();
    resumeActiveJobs();
    startAllowedJobs();
}

void QMAggregateJob::succeed()
{
    QMJob::succeed();
}

void QMAggregateJob::fail()
{
    const auto self = keepAlive();
    stopActiveJobs();
    QMJob::fail();
}

QString QMAggregateJob::jobDescription() const
{
    return QString::asprintf("Running a %d-part job", int(m_subjobs.size()));
}

QString QMAggregateJob::statusDescription() const
{
    return QString::asprintf("%d parts completed.", int(m_completedJobIndexes.count()));
}

bool QMAggregateJob::supportsStop() const
{
    for (quint32 index : m_activeJobIndexes.indexes())
        if (!m_subjobs[index]->supportsStop())
            return false;
    return true;
}

bool QMAggregateJob::supportsPause() const
{
    for (quint32 index : m_activeJobIndexes.indexes())
        if (!m_subjobs[index]->supportsPause())
            return false;
    return true;
}

bool QMAggregateJob::supportsRetry() const
{
    for (const auto &job : m_subjobs)
        if (!job->supportsRetry())
            return false;
    return true;
}

void QMAggregateJob::startJobAtIndex(quint32 index)
{
    // The index moves before start() is called: a subjob that ends inside start() is then taken
    // out of the active set by its notification, and is not added back afterwards.
    m_remainingJobIndexes.removeIndex(index);
    m_activeJobIndexes.addIndex(index);
    m_subjobs[index]->start();
}

void QMAggregateJob::stopJobAtIndex(quint32 index)
{
    // The index goes back to the remaining set whether or not the subjob obeyed, so a retry
    // includes it.
    m_subjobs[index]->stop();
    m_activeJobIndexes.removeIndex(index);
    m_remainingJobIndexes.addIndex(index);
}

void QMAggregateJob::pauseJobAtIndex(quint32 index)
{
    m_subjobs[index]->pause();
}

void QMAggregateJob::resumeJobAtIndex(quint32 index)
{
    m_subjobs[index]->resume();
}

// Fills free slots, lowest index first. With five subjobs and a maximum of 2, indexes 0 and 1
// start; when 0 completes, 2 follows. A maximum of 0 starts nothing.
void QMAggregateJob::startAllowedJobs()
{
    // A subjob may end inside its own start and end the aggregate with it.
    while (isRunning() && !m_remainingJobIndexes.isEmpty() &&
           m_activeJobIndexes.count() < m_maxSimultaneousJobs)
        startJobAtIndex(m_remainingJobIndexes.firstIndex());
}

void QMAggregateJob::stopActiveJobs()
{
    // The set shrinks with each pass, so the first index is asked for afresh; the loop ends
    // because stopJobAtIndex() removes it.
    while (!m_activeJobIndexes.isEmpty())
        stopJobAtIndex(m_activeJobIndexes.firstIndex());
}

void QMAggregateJob::pauseActiveJobs()
{
    for (quint32 index : m_activeJobIndexes.indexes())
        pauseJobAtIndex(index);
}

void QMAggregateJob::resumeActiveJobs()
{
    for (quint32 index : m_activeJobIndexes.indexes())
        resumeJobAtIndex(index);
}

void QMAggregateJob::jobCompletedAtIndex(quint32 index)
{
    m_activeJobIndexes.removeIndex(index);
    // A subjob that could not be stopped may still succeed after the aggregate let it go.
    m_remainingJobIndexes.removeIndex(index);
    m_completedJobIndexes.addIndex(index);
    // An ended aggregate only counts it: a late success must not turn a failure or a
    // cancellation into success.
    if (!isActive())
        return;
    updateFractionCompleted();
    if (m_activeJobIndexes.isEmpty() && m_remainingJobIndexes.isEmpty())
        succeed();
    else if (isRunning())
        startAllowedJobs();
}

void QMAggregateJob::jobFailedAtIndex(quint32 index)
{
    // Done before fail(), so that stopActiveJobs() does not stop a subjob that has already ended.
    // One that was let go earlier is in the remaining set already.
    if (m_activeJobIndexes.containsIndex(index)) {
        m_activeJobIndexes.removeIndex(index);
        m_remainingJobIndexes.addIndex(index);
    }
    // An aggregate that has already ended does not end a second time.
    if (isActive())
        fail();
}

void QMAggregateJob::updateFractionCompleted()
{
    if (m_subjobs.isEmpty())
        return;
    // A completed subjob counts as 1 and an active one as its own fraction. With four subjobs, one
    // completed and one half done, the result is 1.5 / 4 = 0.375.
    double sum = double(m_completedJobIndexes.count());
    for (quint32 index : m_activeJobIndexes.indexes())
        sum += m_subjobs[index]->fractionCompleted();
    setFractionCompleted(float(sum / m_subjobs.size()));
}

void QMAggregateJob::subjobDidEnd(const platform::Notification &notification)
{
    const quint32 index = indexOfJob(notification.object);
    if (index == QMNotFound)
        return;
    const auto self = keepAlive();
    const QMJob &job = *m_subjobs[index];
    // A cancelled subjob matches neither branch; stopJobAtIndex() has already put its index back.
    if (job.isSuccess())
        jobCompletedAtIndex(index);
    else if (job.isFailure())
        jobFailedAtIndex(index);
}

void QMAggregateJob::subjobStatusUpdate(const platform::Notification &notification)
{
    if (indexOfJob(notification.object) == QMNotFound)
        return;
    const auto self = keepAlive();
    updateFractionCompleted();
}

// Searches from the front, so a job listed twice is known by its first index.
quint32 QMAggregateJob::indexOfJob(const void *job) const
{
    for (qsizetype i = 0; i < m_subjobs.size(); ++i)
        if (static_cast<const void *>(m_subjobs[i].get()) == job)
            return quint32(i);
    return QMNotFound;
}
