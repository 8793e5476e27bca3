/*
 * Checks how an aggregate job runs its subjobs: how many at a time, in which order, and what a
 * success, failure, stop or pause of one means for the whole. The tests drive the subjobs by hand
 * through succeed and fail, then compare the list of subjob states and the recorded notifications.
 * In those lists 0 is not started, 1 running, 2 paused, 3 canceled, 4 succeeded and 5 failed.
 */
#include "tools/QMAggregateJob.h"

#include "JobTestSupport.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Holds the subjobs, the aggregate over them and the recorder that watches both. A test calls make
// once, before anything else, and may adjust single subjobs before it starts the aggregate.
class QMAggregateJobTest : public testing::Test
{
protected:
    // Subjobs named "s0", "s1" ...; the aggregate is "agg".
    void make(int count, quint32 maximum = 1)
    {
        QMAggregateJob::JobList list;
        for (int i = 0; i < count; ++i) {
            subjobs.push_back(std::make_shared<TestJob>());
            list.append(subjobs.back());
            // Observers run in the order they registered: watching the subjobs before the
            // aggregate does records a subjob's end before what the aggregate does about it.
            recorder.watch(subjobs.back(), QStringLiteral("s%1").arg(i));
        }
        aggregate = QMAggregateJob::jobWithSubjobs(list);
        aggregate->setMaxSimultaneousJobs(maximum);
        recorder.watch(aggregate, QStringLiteral("agg"));
    }
    QList<int> states() const
    {
        QList<int> result;
        for (const auto &job : subjobs)
            result.append(job->state());
        return result;
    }

    // Declared first, so the manual clock is in place before a job exists and goes away after the
    // last one here.
    ManualClock clock;
    std::vector<std::shared_ptr<TestJob>> subjobs;
    std::shared_ptr<QMAggregateJob> aggregate;
    JobNotificationRecorder recorder;
};

} // namespace

TEST_F(QMAggregateJobTest, RunsOneAtATimeInIndexOrderAndSucceedsAfterTheLast)
{
    make(3);
    aggregate->start();
    EXPECT_EQ(states(), (QList<int>{1, 0, 0}));
    subjobs[0]->succeed();
    EXPECT_EQ(states(), (QList<int>{4, 1, 0}));
    subjobs[1]->succeed();
    subjobs[2]->succeed();
    EXPECT_EQ(aggregate->state(), QMJobStateSucceeded);
    EXPECT_EQ(aggregate->fractionCompleted(), 1.0f);
    // The aggregate reports its start before the first subjob does, and its end after the last
    // one.
    EXPECT_EQ(recorder.transitions(), (QStringList{"agg start", "s0 start", "s0 end", "s1 start",
                                                   "s1 end", "s2 start", "s2 end", "agg end"}));
    EXPECT_EQ(aggregate->statusDescription(), QStringLiteral("3 parts completed."));
    EXPECT_EQ(aggregate->jobDescription(), QStringLiteral("Running a 3-part job"));
}

TEST_F(QMAggregateJobTest, AFailingSubjobFailsTheAggregateAtOnceAndARetryContinuesWithIt)
{
    make(3);
    aggregate->start();
    subjobs[0]->succeed();
    subjobs[1]->fail();
    EXPECT_EQ(aggregate->state(), QMJobStateFailed);
    EXPECT_EQ(states(), (QList<int>{4, 5, 0}));
    EXPECT_EQ(subjobs[2]->workStarted, 0);
    // The failed subjob goes back among the remaining ones, ahead of the one that never ran.
    EXPECT_EQ(aggregate->remainingJobIndexes().indexes(), (QList<quint32>{1, 2}));
    // Skips "agg start", "s0 start" and "s0 end".
    EXPECT_EQ(recorder.transitions().mid(3), (QStringList{"s1 start", "s1 end", "agg end"}));

    aggregate->start();
    EXPECT_EQ(aggregate->state(), QMJobStateRunning);
    EXPECT_EQ(states(), (QList<int>{4, 1, 0}));
    EXPECT_EQ(subjobs[0]->workStarted, 1); // completed subjobs are not run again
    EXPECT_EQ(subjobs[1]->workStarted, 2);
    subjobs[1]->succeed();
    subjobs[2]->succeed();
    EXPECT_EQ(aggregate->state(), QMJobStateSucceeded);
}

TEST_F(QMAggregateJobTest, StopCancelsTheActiveSubjobsAndPutsThemBack)
{
    make(4, 2);
    aggregate->start();
    // The free place goes to s2 at once, so two are active again when the stop comes.
    subjobs[0]->succeed();
    EXPECT_EQ(states(), (QList<int>{4, 1, 1, 0}));
    // Leaves only what the stop itself causes.
    recorder.records.clear();
    aggregate->stop();
    EXPECT_EQ(aggregate->state(), QMJobStateCanceled);
    EXPECT_EQ(states(), (QList<int>{4, 3, 3, 0}));
    // The subjobs end first; their cancellation is not the aggregate's failure.
    EXPECT_EQ(recorder.transitions(), (QStringList{"s1 end", "s2 end", "agg end"}));
    EXPECT_TRUE(aggregate->activeJobIndexes().isEmpty());
    EXPECT_EQ(aggregate->remainingJobIndexes().indexes(), (QList<quint32>{1, 2, 3}));
    EXPECT_EQ(aggregate->completedJobIndexes().indexes(), (QList<quint32>{0}));
}

TEST_F(QMAggregateJobTest, ACompletionWhilePausedStartsNothingUntilResume)
{
    // With two places s0 and s1 run, and the pause reaches both while s2 stays untouched.
    make(3, 2);
    aggregate->start();
    aggregate->pause();
    EXPECT_EQ(states(), (QList<int>{2, 2, 0}));
    subjobs[0]->succeed();
    EXPECT_EQ(states(), (QList<int>{4, 2, 0}));
    aggregate->setMaxSimultaneousJobs(3); // no new work while paused either
    EXPECT_EQ(subjobs[2]->state(), QMJobStateNotStarted);
    aggregate->resume();
    // Resuming wakes s1 and also fills the places that came free during the pause, so s2 starts.
    EXPECT_EQ(states(), (QList<int>{4, 1, 1}));
}

TEST_F(QMAggregateJobTest, RaisingTheMaximumWhileRunningStartsMoreAtOnce)
{
    make(4);
    aggregate->start();
    aggregate->setMaxSimultaneousJobs(3);
    // The limit rises from 1 to 3, so s1 and s2 start without waiting for s0 to end.
    EXPECT_EQ(states(), (QList<int>{1, 1, 1, 0}));
}

TEST_F(QMAggregateJobTest, FractionCountsCompletedAndActiveSubjobs)
{
    make(4, 2);
    aggregate->start();
    subjobs[0]->setFractionCompleted(0.5f);
    // The sum of the parts over all four subjobs, waiting ones included: 0.5 / 4, then 1.0 / 4,
    // then 1.5 / 4.
    EXPECT_FLOAT_EQ(aggregate->fractionCompleted(), 0.125f);
    subjobs[1]->setFractionCompleted(0.5f);
    EXPECT_FLOAT_EQ(aggregate->fractionCompleted(), 0.25f);
    subjobs[0]->succeed(); // 1 completed + 0.5 + 0 (s2 just started)
    EXPECT_FLOAT_EQ(aggregate->fractionCompleted(), 0.375f);
}

TEST_F(QMAggregateJobTest, AnEmptyAggregateSucceedsAtOnce)
{
    make(0);
    aggregate->start();
    EXPECT_EQ(aggregate->state(), QMJobStateSucceeded);
    // With no subjobs there is nothing to divide by, yet the fraction must still read as complete.
    EXPECT_EQ(aggregate->fractionCompleted(), 1.0f);
    EXPECT_EQ(recorder.transitions(), (QStringList{"agg start", "agg end"}));
    aggregate->start(); // retry: again nothing to run
    EXPECT_EQ(aggregate->state(), QMJobStateSucceeded);
}

TEST_F(QMAggregateJobTest, ASubjobFailingInsideItsStartEndsTheRunThere)
{
    make(3, 3);
    subjobs[1]->endsAtOnceWith = QMJobStateFailed;
    aggregate->start();
    EXPECT_EQ(aggregate->state(), QMJobStateFailed);
    // s0 was already running and is canceled; the start loop must not go on to s2, although a
    // place was free for it.
    EXPECT_EQ(states(), (QList<int>{3, 5, 0}));
    EXPECT_EQ(subjobs[2]->workStarted, 0);
}

TEST_F(QMAggregateJobTest, ASubjobSucceedingInsideItsStartLetsTheNextOneRun)
{
    make(3);
    subjobs[0]->endsAtOnceWith = QMJobStateSucceeded;
    subjobs[1]->endsAtOnceWith = QMJobStateSucceeded;
    aggregate->start();
    // Both successes arrive while the aggregate is still inside its own start, and that one call
    // carries on to s2.
    EXPECT_EQ(states(), (QList<int>{4, 4, 1}));
    EXPECT_EQ(aggregate->activeJobIndexes().indexes(), (QList<quint32>{2}));
}

TEST_F(QMAggregateJobTest, SupportsFollowTheActiveSubjobsAndRetryEverySubjob)
{
    make(2);
    subjobs[1]->stopSupported = false;
    subjobs[1]->retrySupported = false;
    aggregate->start();
    EXPECT_TRUE(aggregate->canStop()); // the subjob that cannot stop is not running yet
    subjobs[0]->succeed();
    EXPECT_FALSE(aggregate->canStop());
    // Has no effect while s1 is active, because s1 cannot be stopped.
    aggregate->stop();
    EXPECT_EQ(aggregate->state(), QMJobStateRunning);
    subjobs[1]->fail();
    EXPECT_EQ(aggregate->state(), QMJobStateFailed);
    // The failed s1 would have to run again but supports no retry, so the aggregate cannot start
    // either.
    EXPECT_FALSE(aggregate->canStart());
}

TEST_F(QMAggregateJobTest, ASubjobThatOutlivesTheFailureDoesNotEndTheAggregateAgain)
{
    make(2, 2);
    subjobs[1]->stopSupported = false;
    aggregate->start();
    subjobs[0]->fail(); // s1 cannot be stopped and runs on
    EXPECT_EQ(subjobs[1]->state(), QMJobStateRunning);
    recorder.records.clear();
    subjobs[1]->succeed();
    // The late success must neither revive the aggregate nor make it send a second end.
    EXPECT_EQ(aggregate->state(), QMJobStateFailed);
    EXPECT_EQ(recorder.transitions(), (QStringList{"s1 end"}));
    // Its success counts: a retry runs only the failed subjob.
    aggregate->start();
    EXPECT_EQ(states(), (QList<int>{1, 4}));
}

TEST_F(QMAggregateJobTest, EndsOfOtherJobsAreIgnored)
{
    make(2);
    aggregate->start();
    // Not in the subjob list, so its failure must not count as one of the aggregate's.
    TestJob stranger;
    stranger.start();
    stranger.fail();
    EXPECT_EQ(aggregate->state(), QMJobStateRunning);
}

TEST(QMAggregateJob, GoingAwayStopsTheActiveSubjobs)
{
    // The test holds the subjobs itself, so their states can still be read once the aggregate is
    // gone.
    auto first = std::make_shared<TestJob>();
    auto second = std::make_shared<TestJob>();
    {
        auto aggregate = QMAggregateJob::jobWithSubjobs({first, second});
        aggregate->start();
    }
    EXPECT_EQ(first->state(), QMJobStateCanceled);
    // Without a set maximum just one subjob runs at a time, so the second had not begun.
    EXPECT_EQ(second->state(), QMJobStateNotStarted);
}
