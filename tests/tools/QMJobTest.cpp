/*
 * Drives QMJob through its states and checks which operations are accepted, what they post, and
 * how progress and elapsed time become a remaining time. A parameterized test runs a table of
 * transitions through perform(); the other tests follow one job through longer sequences. The
 * ManualClock is not handed to the job, so a test sets it up first and then moves it by hand,
 * which keeps the expected seconds exact. TestJob supplies switches for what is supported and
 * counters for work begun and stopped.
 */
#include "tools/QMJob.h"

#include "JobTestSupport.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

enum class Operation
{
    Start,
    Stop,
    Pause,
    Resume,
    Succeed,
    Fail
};

// One row of the state table. The case names show what the integers mean: 0 new, 1 running, 2
// paused, 3 canceled, 4 succeeded, 5 failed. A refused operation has to equal to from and an empty
// notification list.
struct TransitionCase
{
    const char *name;
    int from;
    Operation operation;
    bool supported; // the supports… answer the operation depends on
    int to;
    QStringList notifications;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TransitionCase.
void PrintTo(const TransitionCase &c, std::ostream *os)
{
    *os << c.name;
}

void perform(QMJob &job, Operation operation)
{
    switch (operation) {
    case Operation::Start:
        job.start();
        break;
    case Operation::Stop:
        job.stop();
        break;
    case Operation::Pause:
        job.pause();
        break;
    case Operation::Resume:
        job.resume();
        break;
    case Operation::Succeed:
        job.succeed();
        break;
    case Operation::Fail:
        job.fail();
        break;
    }
}

class QMJobTransitions : public testing::TestWithParam<TransitionCase>
{
};

} // namespace

TEST_P(QMJobTransitions, FollowTheStateTableAndPostInOrder)
{
    const TransitionCase &c = GetParam();
    ManualClock clock;
    auto job = std::make_shared<TestJob>();
    // Set directly, and before the recorder watches, so that reaching the initial state leaves
    // nothing in the records.
    job->setState(c.from);
    // One flag can feed all three answers because a row performs a single operation. StartNew
    // passes false and still reaches 1: a first start needs no retry support, whereas
    // RetryUnsupported stays at 5.
    job->stopSupported = job->pauseSupported = job->retrySupported = c.supported;
    JobNotificationRecorder recorder;
    recorder.watch(job, QStringLiteral("j"));

    perform(*job, c.operation);

    EXPECT_EQ(job->state(), c.to);
    EXPECT_EQ(recorder.records, c.notifications);
    // The subclass begins and stops its work only when the base allows the transition.
    const bool started = c.operation == Operation::Start && c.to != c.from;
    EXPECT_EQ(job->workStarted, started ? 1 : 0);
    const bool stopped = c.operation == Operation::Stop && c.to != c.from;
    EXPECT_EQ(job->workStopped, stopped ? 1 : 0);
}

// Start and succeed post the status twice before their closing notification, fail and stop once;
// pause and resume post one status and nothing more. SucceedCanceled shows that even an ended job
// can still be marked as succeeded. The case names become part of the test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    States, QMJobTransitions,
    testing::Values(
        TransitionCase{
            "StartNew", 0, Operation::Start, false, 1, {"j status 1", "j status 1", "j start"}},
        TransitionCase{"StartRunning", 1, Operation::Start, true, 1, {}},
        TransitionCase{"StartPaused", 2, Operation::Start, true, 2, {}},
        TransitionCase{
            "RetryCanceled", 3, Operation::Start, true, 1, {"j status 1", "j status 1", "j start"}},
        TransitionCase{"RetrySucceeded",
                       4,
                       Operation::Start,
                       true,
                       1,
                       {"j status 1", "j status 1", "j start"}},
        TransitionCase{
            "RetryFailed", 5, Operation::Start, true, 1, {"j status 1", "j status 1", "j start"}},
        TransitionCase{"RetryUnsupported", 5, Operation::Start, false, 5, {}},
        TransitionCase{"StopNew", 0, Operation::Stop, true, 0, {}},
        TransitionCase{"StopRunning", 1, Operation::Stop, true, 3, {"j status 3", "j end"}},
        TransitionCase{"StopPaused", 2, Operation::Stop, true, 3, {"j status 3", "j end"}},
        TransitionCase{"StopUnsupported", 1, Operation::Stop, false, 1, {}},
        TransitionCase{"StopEnded", 4, Operation::Stop, true, 4, {}},
        TransitionCase{"PauseRunning", 1, Operation::Pause, true, 2, {"j status 2"}},
        TransitionCase{"PauseUnsupported", 1, Operation::Pause, false, 1, {}},
        TransitionCase{"PauseNew", 0, Operation::Pause, true, 0, {}},
        TransitionCase{"PausePaused", 2, Operation::Pause, true, 2, {}},
        TransitionCase{"ResumePaused", 2, Operation::Resume, true, 1, {"j status 1"}},
        TransitionCase{"ResumeUnsupported", 2, Operation::Resume, false, 2, {}},
        TransitionCase{"ResumeRunning", 1, Operation::Resume, true, 1, {}},
        TransitionCase{
            "SucceedNew", 0, Operation::Succeed, false, 4, {"j status 4", "j status 4", "j end"}},
        TransitionCase{"SucceedCanceled",
                       3,
                       Operation::Succeed,
                       false,
                       4,
                       {"j status 4", "j status 4", "j end"}},
        TransitionCase{"FailNew", 0, Operation::Fail, false, 5, {"j status 5", "j end"}},
        TransitionCase{"FailPaused", 2, Operation::Fail, false, 5, {"j status 5", "j end"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(QMJob, StartResetsTheFractionAndSucceedCompletesIt)
{
    ManualClock clock;
    TestJob job;
    job.succeed();
    EXPECT_EQ(job.fractionCompleted(), 1.0f);
    // This is a retry, accepted because TestJob supports retrying by default. The fraction of 0
    // afterwards means unknown, not measured.
    job.start();
    EXPECT_EQ(job.fractionCompleted(), 0.0f);
    EXPECT_FALSE(job.knowsFractionCompleted());
    job.setFractionCompleted(0.4f);
    job.fail();
    EXPECT_EQ(job.fractionCompleted(), 0.4f); // a failure keeps the progress made
}

// Only running stretches add up: 10 seconds before the pause and 2 after the resume give 12,
// without the 5 paused and 7 failed ones. A retry drops those 12 and counts from 0.
TEST(QMJob, StopwatchRunsOnlyWhileTheJobRunsAndRestartsOnRetry)
{
    ManualClock clock;
    TestJob job;
    job.start();
    clock.advance(10);
    EXPECT_DOUBLE_EQ(job.elapsedTime(), 10);
    job.pause();
    clock.advance(5);
    EXPECT_DOUBLE_EQ(job.elapsedTime(), 10);
    job.resume();
    clock.advance(2);
    EXPECT_DOUBLE_EQ(job.elapsedTime(), 12);
    job.fail();
    clock.advance(7);
    EXPECT_DOUBLE_EQ(job.elapsedTime(), 12);

    job.start();
    EXPECT_EQ(job.state(), QMJobStateRunning);
    EXPECT_DOUBLE_EQ(job.elapsedTime(), 0);
    clock.advance(3);
    EXPECT_DOUBLE_EQ(job.elapsedTime(), 3);
}

TEST(QMJob, EstimateFromStartLiesInfinitelyFarAheadUntilRenewedAfterFiveSeconds)
{
    ManualClock clock(1000);
    TestJob job;
    job.start();
    ASSERT_TRUE(job.estimatedCompletionDate().has_value());
    EXPECT_EQ(*job.estimatedCompletionDate(), infinity);
    EXPECT_EQ(*job.estimationCreationDate(), 1000);

    // After 4 seconds, 0.5 would give 4 / 0.5 − 4 = 4 seconds left, but the first estimate is
    // still too young to be replaced. One second later its age is exactly 5, which is enough.
    clock.advance(4);
    job.setFractionCompleted(0.5f);
    EXPECT_EQ(*job.estimationCreationDate(), 1000); // younger than 5 seconds: kept
    EXPECT_EQ(job.remainingTime(), infinity);

    clock.advance(1);
    job.setFractionCompleted(0.25f); // elapsed 5: 5 / 0.25 − 5 = 15 seconds left
    EXPECT_EQ(*job.estimationCreationDate(), 1005);
    EXPECT_DOUBLE_EQ(*job.estimatedCompletionDate(), 1020);
    EXPECT_DOUBLE_EQ(job.remainingTime(), 15);
    clock.advance(3);
    EXPECT_DOUBLE_EQ(job.remainingTime(), 12); // counts down along the estimate
    // This value ignores the stored estimate: at fraction 0.25 it has grown to 24 while
    // remainingTime() has fallen to 12.
    EXPECT_DOUBLE_EQ(job.currentTimeRemainingEstimate(), 8 / 0.25 - 8);
}

// The expected values, in terms of A, B and C below, follow B up to age 10 and then move evenly to
// A at 20; at 15 that is halfway between 85 and 100, so 92.5. A holds until 30, then the value
// moves to C at 60; at 45 that is halfway between 100 and 280, so 190. C holds through 120, and
// beyond it the answer is infinite.
TEST(QMJob, RemainingTimeSlidesFromTheEstimateToTheRawProgressAndGivesUp)
{
    // Estimate made at 25 s with fraction 0.2: A = 100. At age t without new progress
    // B = 100 − t and C = (25 + t) / 0.2 − (25 + t) = 100 + 4t.
    const struct
    {
        double age;
        double expected;
    } cases[] = {
        {0, 100},  {5, 95},   {10, 90},  {15, 92.5}, {20, 100},       {25, 100},       {30, 100},
        {45, 190}, {60, 340}, {90, 460}, {120, 580}, {121, infinity}, {150, infinity},
    };
    for (const auto &c : cases) {
        ManualClock clock(0);
        TestJob job;
        job.start();
        clock.advance(25);
        job.setFractionCompleted(0.2f);
        // Infinite values are compared separately below, since their relative tolerance would be
        // infinite too and would accept a finite answer.
        clock.advance(c.age);
        // Single-precision fractions: compare to a part in a million.
        if (std::isinf(c.expected))
            EXPECT_EQ(job.remainingTime(), infinity) << "age " << c.age;
        else
            EXPECT_NEAR(job.remainingTime(), c.expected, c.expected * 1e-6) << "age " << c.age;
    }
}

TEST(QMJob, RemainingTimeIsInfiniteWithoutUsefulProgressAndFrozenWhilePaused)
{
    ManualClock clock(0);
    TestJob job;
    job.start();
    clock.advance(25);
    // The plain formula would give 25 / 0.005 − 25 = 4975 seconds, yet so small a fraction does
    // not count as useful progress.
    job.setFractionCompleted(0.005f);
    EXPECT_EQ(job.remainingTime(), infinity);
    job.setFractionCompleted(std::nanf(""));
    EXPECT_EQ(job.remainingTime(), infinity);

    clock.advance(5);
    job.setFractionCompleted(0.5f); // at 30 s: A = 30
    job.pause();
    // The 30 seconds must hold at clock readings from 30 to 230; a running job would have given up
    // by age 200.
    for (double age : {0.0, 15.0, 45.0, 200.0}) {
        ManualClock later(30 + age);
        EXPECT_NEAR(job.remainingTime(), 30, 1e-4) << "age " << age;
    }
}

// The percentage is cut off, not rounded, so 0.999 shows 99% and does not announce completion
// early. Negative fractions show 0%.
TEST(QMJob, DescriptionsShowTheWholePercentage)
{
    const struct
    {
        float fraction;
        const char *text;
    } cases[] = {
        {0, "0% completed."},   {0.257f, "25% completed."}, {0.999f, "99% completed."},
        {1, "100% completed."}, {-0.5f, "0% completed."},
    };
    TestJob job;
    EXPECT_EQ(job.jobDescription(), QStringLiteral("Performing a job"));
    for (const auto &c : cases) {
        job.setFractionCompleted(c.fraction);
        EXPECT_EQ(job.statusDescription(), QString::fromLatin1(c.text));
    }
}

TEST(QMJob, KeysForBindingsFollowTheState)
{
    TestJob job;
    job.pauseSupported = false;
    job.start();
    EXPECT_EQ(job.valueForKey(QStringLiteral("canStop")), QVariant(true));
    EXPECT_EQ(job.valueForKey(QStringLiteral("canPause")), QVariant(false));
    EXPECT_EQ(job.valueForKey(QStringLiteral("canStart")), QVariant(false));
    EXPECT_EQ(job.valueForKey(QStringLiteral("statusDescription")),
              QVariant(QStringLiteral("0% completed.")));
    // An unknown key gives an invalid QVariant, which callers can tell from a valid false.
    EXPECT_FALSE(job.valueForKey(QStringLiteral("noSuchKey")).isValid());
}

TEST(QMJob, AnObserverMayLetGoOfTheJobInsideATransition)
{
    // Not make_shared: the job's memory must go with the job for a sanitizer to see misuse.
    std::shared_ptr<QMJob> holder(new QMJob);
    const std::weak_ptr<QMJob> watched = holder;
    QMJob *job = holder.get();
    QStringList seen;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        &seen, QString(), job, [&](const platform::Notification &n) {
            seen.append(n.name);
            holder.reset(); // at the first status update, with the start half done
        });
    // Called through the raw pointer because holder is emptied by the first notification. Two more
    // still follow, so start() has to keep the job alive until it returns; the weak pointer then
    // shows that this hold has ended as well.
    job->start(); // the job must outlive its own transition
    EXPECT_EQ(seen, (QStringList{QMJobStatusUpdateNotification, QMJobStatusUpdateNotification,
                                 QMJobDidStartNotification}));
    EXPECT_TRUE(watched.expired());
}
