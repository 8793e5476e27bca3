/*
 * Drives a job through its states and checks what the controller does with the status sheet, the
 * hooks and its own lifetime. The recording subclass notes each hook together with whether the
 * sheet was visible at that moment, which turns the order of sheet and hooks into a list of
 * strings that can be compared. Work the controller puts off, such as a late sheet or its own
 * release, happens in processEvents(), so tests check the state before and after that call.
 */
#include "app/QMJobController.h"

#include "support/BuildTreeBundle.h"
#include "support/BundleFixture.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"
#include "tools/JobTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Records the hooks with whether the sheet was on screen at that moment.
class RecordingController : public QMJobController
{
public:
    explicit RecordingController(std::shared_ptr<QMJob> job) : QMJobController(std::move(job)) {}
    static std::shared_ptr<RecordingController> make(std::shared_ptr<QMJob> job)
    {
        return create<RecordingController>(std::move(job));
    }
    bool sheetShown() const { return statusPanel() && statusPanel()->isVisible(); }

    QStringList hooks;

protected:
    void record(const QString &hook)
    {
        // The suffix is taken at the moment of the call: "started (sheet)" means the sheet was
        // already up, and a bare "done" that it was already gone.
        hooks.append(hook + (sheetShown() ? QStringLiteral(" (sheet)") : QString()));
    }
    void jobStarted() override { record(QStringLiteral("started")); }
    void jobEnded() override { record(QStringLiteral("ended")); }
    void jobDone() override { record(QStringLiteral("done")); }
    void jobFailed() override { record(QStringLiteral("failed")); }
    void jobCanceled() override { record(QStringLiteral("canceled")); }
};

void processEvents()
{
    QCoreApplication::processEvents();
    // Outside a running event loop processEvents() leaves deleteLater() requests waiting, so they
    // are sent explicitly. Without this, checks that an object is gone would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class QMJobControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The controller loads its panel from the bundle, so the bundle has to be set before
        // make() is called.
        useBuildTreeBundle();
        window.resize(600, 400);
        window.show();
        job = std::make_shared<TestJob>();
        controller = RecordingController::make(job);
        ASSERT_TRUE(controller);
        controller->setParentWindow(&window);
    }
    void TearDown() override
    {
        // The controller goes first and its delayed deletions run while the parent window, a
        // member of the fixture, still exists.
        controller.reset();
        processEvents();
    }
    template <typename T> T *control(const char *name) const
    {
        return controller->statusPanel()->findChild<T *>(QString::fromLatin1(name));
    }

    QWidget window;
    std::shared_ptr<TestJob> job;
    std::shared_ptr<RecordingController> controller;
};

} // namespace

TEST_F(QMJobControllerTest, SheetComesDownOnTheWindowWhileTheJobRunsAndGoesBeforeTheHooks)
{
    const struct
    {
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*end)(QMJob &);
        const char *hook;
    } cases[] = {
        {[](QMJob &j) { j.succeed(); }, "done"},
        {[](QMJob &j) { j.stop(); }, "canceled"},
        {[](QMJob &j) { j.fail(); }, "failed"},
    };
    for (const auto &c : cases) {
        // One controller and one job serve the three rounds, so the hooks of the round before must
        // be dropped.
        controller->hooks.clear();
        controller->start();
        EXPECT_TRUE(controller->sheetShown());
        EXPECT_EQ(controller->statusPanel()->parentWidget(), &window);
        EXPECT_EQ(controller->statusPanel()->windowModality(), Qt::WindowModal);
        c.end(*job);
        EXPECT_FALSE(controller->sheetShown());
        EXPECT_EQ(controller->hooks,
                  (QStringList{"started (sheet)", QString::fromLatin1(c.hook), "ended"}));
    }
}

TEST_F(QMJobControllerTest, SheetShowsTheJobAndItsButtonsDriveIt)
{
    controller->start();
    auto *bar = control<QProgressBar>("progressIndicator");
    EXPECT_EQ(control<QLabel>("titleLabel")->text(), QStringLiteral("Performing a job"));
    EXPECT_EQ(control<QLabel>("statusLabel")->text(), QStringLiteral("0% completed."));
    EXPECT_EQ(bar->maximum(), 0); // indeterminate while no fraction is known
    job->setFractionCompleted(0.25f);
    EXPECT_EQ(control<QLabel>("statusLabel")->text(), QStringLiteral("25% completed."));
    EXPECT_GT(bar->maximum(), 0);
    // The cast keeps the division from being an integer one, which would give 0 for a quarter.
    EXPECT_EQ(double(bar->value()) / bar->maximum(), 0.25);

    auto *start = control<QPushButton>("startButton");
    auto *pause = control<QPushButton>("pauseButton");
    auto *resume = control<QPushButton>("resumeButton");
    auto *stop = control<QPushButton>("stopButton");
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(pause->isEnabled());
    EXPECT_FALSE(resume->isEnabled());
    pause->click();
    EXPECT_EQ(job->state(), QMJobStatePaused);
    EXPECT_TRUE(resume->isEnabled());
    EXPECT_FALSE(pause->isEnabled());
    resume->click();
    EXPECT_EQ(job->state(), QMJobStateRunning);
    // Escape does not take the sheet away from under a running job.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The button does not use the key, so Qt passes the event up to the dialog, where Escape would
    // normally reject it.
    QApplication::sendEvent(stop, &escape);
    EXPECT_TRUE(controller->sheetShown());
    stop->click();
    EXPECT_EQ(job->state(), QMJobStateCanceled);
    EXPECT_EQ(controller->hooks, (QStringList{"started (sheet)", "canceled", "ended"}));
}

TEST_F(QMJobControllerTest, BackgroundJobsShowNoSheetAndSwitchingShowsOrHidesItAtOnce)
{
    controller->setBackgroundJob(true);
    controller->start();
    EXPECT_FALSE(controller->sheetShown());
    // Leaving the background while the job runs brings the sheet up at once, without waiting for
    // an event.
    controller->setBackgroundJob(false);
    EXPECT_TRUE(controller->sheetShown());
    job->pause(); // a paused job's sheet goes too
    controller->setBackgroundJob(true);
    EXPECT_FALSE(controller->sheetShown());
    job->succeed();
    EXPECT_FALSE(controller->sheetShown());
    // No hook carries the suffix: the sheet was down at the start, and it was hidden again before
    // the job ended.
    EXPECT_EQ(controller->hooks, (QStringList{"started", "done", "ended"}));
}

TEST_F(QMJobControllerTest, RetryingShowsTheSheetAgain)
{
    controller->start();
    job->fail();
    controller->start();
    EXPECT_TRUE(controller->sheetShown());
    EXPECT_EQ(controller->hooks,
              (QStringList{"started (sheet)", "failed", "ended", "started (sheet)"}));
}

TEST_F(QMJobControllerTest, ForAJobAlreadyRunningTheSheetComesAfterTheCurrentEvent)
{
    auto running = std::make_shared<TestJob>();
    running->start();
    auto shown = RecordingController::make(running);
    shown->setParentWindow(&window);
    auto background = RecordingController::make(running);
    background->setParentWindow(&window);
    auto ended = RecordingController::make(running);
    EXPECT_FALSE(shown->sheetShown());
    // Switched before events are processed, so the pending sheet has to look at the flag when its
    // turn comes and not when it was scheduled.
    background->setBackgroundJob(true);
    processEvents();
    EXPECT_TRUE(shown->sheetShown());
    EXPECT_FALSE(background->sheetShown());

    // A job that ends before the event comes gets no sheet that nothing would take down.
    auto quick = std::make_shared<TestJob>();
    quick->start();
    auto late = RecordingController::make(quick);
    // The job ends between the creation of the controller and the event that would show the sheet.
    quick->succeed();
    processEvents();
    EXPECT_FALSE(late->sheetShown());
    running->succeed();
    EXPECT_FALSE(shown->sheetShown());
}

TEST(QMJobControllerLifetime, ReleaseWhenDoneKeepsTheControllerUntilAfterTheJobEnds)
{
    useBuildTreeBundle();
    // No hold, one hold and a repeated hold. The job alone does not keep its controller: with 0
    // holds it is gone at the end of the block. Two holds are given up by a single end of the job,
    // just as one is.
    for (int holds : {0, 1, 2}) {
        auto job = std::make_shared<TestJob>();
        std::weak_ptr<QMJobController> watched;
        {
            auto controller = QMJobController::withJob(job);
            ASSERT_TRUE(controller);
            controller->setBackgroundJob(true);
            controller->start();
            for (int i = 0; i < holds; ++i)
                EXPECT_EQ(controller->releaseWhenDone(), controller);
            watched = controller;
        }
        EXPECT_EQ(watched.expired(), holds == 0) << holds;
        job->succeed();
        EXPECT_EQ(watched.expired(), holds == 0) << holds; // not while the job still posts
        processEvents();
        EXPECT_TRUE(watched.expired()) << holds;
        // The test's own pointer is the last one, so the controller gave up its share of the job.
        EXPECT_EQ(job.use_count(), 1) << holds;
    }
}

TEST(QMJobControllerLifetime, AControllerStoppingItsJobFromTheSheetSurvivesTheClick)
{
    useBuildTreeBundle();
    QWidget window;
    window.show();
    auto job = std::make_shared<TestJob>();
    std::weak_ptr<QMJobController> watched;
    QPointer<QDialog> panel;
    {
        auto controller = QMJobController::withJob(job);
        controller->setParentWindow(&window);
        controller->start();
        // From the end of this block the hold is the controller's only owner, so stopping the job
        // ends its last reason to live during the click.
        controller->releaseWhenDone();
        watched = controller;
        panel = controller->statusPanel();
    }
    panel->findChild<QPushButton *>(QStringLiteral("stopButton"))->click();
    EXPECT_EQ(job->state(), QMJobStateCanceled);
    processEvents();
    EXPECT_TRUE(watched.expired());
    // The panel is deleted too, but not before the click handler of its own button has returned.
    EXPECT_TRUE(panel.isNull());
}

TEST(QMJobControllerLifetime, WithoutAJobOrItsInterfaceFileThereIsNoController)
{
    useBuildTreeBundle();
    EXPECT_EQ(QMJobController::withJob(nullptr), nullptr);

    BundleFixture bundle;
    bundle.writeInfo(QVariantMap{});
    // This bundle holds no interface file, so loading the panel fails and one alert is presented.
    platform::Bundle::setMainBundleRoot(bundle.root());
    platform::AppResources::shared().resetForTesting();
    RecordingAlertPresenter alerts;
    auto job = std::make_shared<TestJob>();
    EXPECT_EQ(QMJobController::withJob(job), nullptr);
    EXPECT_EQ(alerts.records.size(), 1);
    // The failed attempt keeps no share of the job.
    EXPECT_EQ(job.use_count(), 1);
    // The main bundle is shared by the whole process, so later tests need it set back. The checks
    // before this line are EXPECT, which do not leave the test early.
    useBuildTreeBundle();
}
