#pragma once

#include "tools/QMJob.h"

#include "platform/IndexSet.h"
#include "platform/NotificationCenter.h"

#include <QList>

#include <memory>
#include <vector>

// Runs a list of subjobs as one job, at most maxSimultaneousJobs of them at a time, in index
// order. The aggregate succeeds when every subjob has succeeded (at once when it has none),
// fails as soon as one fails (stopping the others), and a retry runs only the subjobs that
// have not succeeded yet.
class QMAggregateJob : public QMJob
{
public:
    using JobList = QList<std::shared_ptr<QMJob>>;

    static std::shared_ptr<QMAggregateJob> jobWithSubjobs(const JobList &jobs);

    explicit QMAggregateJob(const JobList &jobs);
    // Stops the active subjobs.
    ~QMAggregateJob() override;

    const JobList &jobs() const { return m_subjobs; }
    quint32 maxSimultaneousJobs() const { return m_maxSimultaneousJobs; }
    // Starts more subjobs at once when the aggregate is running and the new maximum allows.
    void setMaxSimultaneousJobs(quint32 maximum);

    const platform::IndexSet &completedJobIndexes() const { return m_completedJobIndexes; }
    const platform::IndexSet &activeJobIndexes() const { return m_activeJobIndexes; }
    const platform::IndexSet &remainingJobIndexes() const { return m_remainingJobIndexes; }

    void start() override;
    void stop() override;
    void pause() override;
    void resume() override;
    void succeed() override;
    void fail() override;

    QString jobDescription() const override;
    QString statusDescription() const override;

    // Every active subjob supports it (true when none is active).
    bool supportsStop() const override;
    bool supportsPause() const override;
    // Every subjob supports it.
    bool supportsRetry() const override;

protected:
    void startJobAtIndex(quint32 index);
    void stopJobAtIndex(quint32 index);
    void pauseJobAtIndex(quint32 index);
    void resumeJobAtIndex(quint32 index);
    void startAllowedJobs();
    void stopActiveJobs();
    void pauseActiveJobs();
    void resumeActiveJobs();
    void jobCompletedAtIndex(quint32 index);
    void jobFailedAtIndex(quint32 index);
    void updateFractionCompleted();

    void subjobDidEnd(const platform::Notification &notification);
    void subjobStatusUpdate(const platform::Notification &notification);

private:
    // The subjob's index by identity; QMNotFound for a job not in the list.
    quint32 indexOfJob(const void *job) const;

    JobList m_subjobs;
    platform::IndexSet m_completedJobIndexes;
    platform::IndexSet m_activeJobIndexes;
    platform::IndexSet m_remainingJobIndexes;
    quint32 m_maxSimultaneousJobs = 1;
    std::vector<platform::ObserverToken> m_observations;
};
