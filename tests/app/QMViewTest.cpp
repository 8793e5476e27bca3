/*
 * Checks how a view sizes its frame on screen, when it runs delayed updates, and how it splits,
 * places and scales itself for paper. The tests set size limits on a small subclass, trigger an
 * update through a setter, a timer or the start of printing, then read the resulting geometry. The
 * screen tests use a view inside a shown parent of 500 by 300. The print tests use a view without
 * a parent and set frame and settings before beginPrinting, which they pair with endPrinting.
 */
#include "app/QMView.h"

#include "platform/PrintInfo.h"
#include "platform/PrintOperation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A view whose size limits the test sets, counting the updates that reach it.
class SizedView : public QMView
{
public:
    using QMView::QMView;
    // Plain fields: changing one tells the view nothing, so a test must trigger an update before
    // it reads the new size.
    QSizeF minimum, maximum, optimal;
    // Mutable because minSize() is const. A delayed update asks for the minimum once, so this
    // count stands for the number of updates.
    mutable int sizings = 0;
    QSizeF minSize() const override
    {
        ++sizings;
        return minimum;
    }
    QSizeF maxSize() const override { return maximum; }
    QSizeF optimalSize() const override { return optimal; }
};

// Turns the y axis downwards, so that the pagination can be compared with that of the unflipped
// view.
class FlippedView : public QMView
{
public:
    bool isFlipped() const override { return true; }
};

class QMViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The parent widget owns the view and deletes it along with the fixture.
        view = new SizedView(&superview);
        superview.resize(500, 300);
        view->resize(500, 300);
        superview.show();
    }
    QWidget superview;
    SizedView *view = nullptr;
};

TEST_F(QMViewTest, SizesEachAxisByItsMode)
{
    view->setFrameSize({100, 100});
    view->minimum = {600, 0};
    // Mode 1 takes the viewport's 500 within the limits, where 0 sets no limit: a minimum of 600
    // raises it to 600, and below a maximum of 400 lowers it to 400. Mode 2 leaves the height at
    // 100. The setter resizes at once, without updateSize().
    view->setAutoSizeSettings({1, 2});
    EXPECT_EQ(view->frameSize(), QSizeF(600, 100));

    view->minimum = {};
    view->maximum = {400, 0};
    view->updateSize();
    EXPECT_EQ(view->frameSize(), QSizeF(400, 100));

    view->maximum = {};
    view->updateSize();
    EXPECT_EQ(view->frameSize(), QSizeF(500, 100));

    view->optimal = {123, 456};
    // Mode 3 takes the optimal size on both axes.
    view->setAutoSizeSettings({3, 3});
    EXPECT_EQ(view->frameSize(), QSizeF(123, 456));
    // Neither 0 nor 7 moves the frame, so the size from the step before stays.
    view->setAutoSizeSettings({0, 7});
    EXPECT_EQ(view->frameSize(), QSizeF(123, 456));
}

TEST_F(QMViewTest, AutoSizeModesSetTheAutoresizingMask)
{
    EXPECT_EQ(view->autoSizeSettings(), QMView::AutoSizeSettings({2, 2}));
    view->setAutoSizeSettings({0, 0});
    EXPECT_EQ(view->autoresizingMask(), QMView::NotSizable);
    EXPECT_FALSE(view->autoresizesSubviews());
    view->setAutoSizeSettings({2, 2});
    EXPECT_EQ(view->autoresizingMask(), QMView::WidthSizable | QMView::HeightSizable);
    EXPECT_TRUE(view->autoresizesSubviews());
    view->setAutoresizingMask(QMView::MinXMargin | QMView::WidthSizable | QMView::MinYMargin |
                              QMView::HeightSizable);
    // Mode 0 clears the y axis completely, its margin flag included, while mode 2 on x keeps the
    // margin flag already set there.
    view->setAutoSizeSettings({2, 0});
    EXPECT_EQ(view->autoresizingMask(), QMView::MinXMargin | QMView::WidthSizable);

    // Autoresizing follows the viewport: the whole change goes to a sizable axis.
    view->setAutoresizingMask(QMView::WidthSizable);
    view->setAutoSizeSettings({2, 2});
    view->setFrameSize({200, 200});
    // The viewport grows by 40 in width only, so the frame goes from 200 to 240 and its height
    // stays 200.
    view->resize(540, 300);
    EXPECT_EQ(view->frameSize(), QSizeF(240, 200));
}

TEST_F(QMViewTest, DelayedUpdatesCoalesceToTheEarliestDeadline)
{
    // Both orders must fire at 0.1 s: a later request may bring the deadline forward but not push
    // it back.
    for (const auto &[first, second] : {std::pair(0.5, 0.1), std::pair(0.1, 0.5)}) {
        view->sizings = 0;
        QElapsedTimer elapsed;
        elapsed.start();
        view->delayedUpdateWithTimeInterval(first);
        view->delayedUpdateWithTimeInterval(second);
        while (view->hasPendingDelayedUpdate() && elapsed.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const qint64 fired = elapsed.elapsed();
        // The lower bound leaves some room for a timer that fires slightly early; the upper one
        // lies under 500 ms, so firing at the later deadline fails.
        EXPECT_GE(fired, 90) << first << " then " << second;
        EXPECT_LT(fired, 400) << first << " then " << second;
        EXPECT_EQ(view->sizings, 1);
        // Nothing more comes later.
        QElapsedTimer quiet;
        // The 0.5 s deadline would fall due about 400 ms after the first firing, so 500 ms of
        // waiting is enough to catch a second update.
        quiet.start();
        while (quiet.elapsed() < 500)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_EQ(view->sizings, 1);
    }
}

// Printing on paper of 560 by 800 points with margins of 40: 480 by 720 printable.
class QMViewPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        info.setPageLayout(QPageLayout(QPageSize(QSizeF(560, 800), QPageSize::Point),
                                       QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        info.setMargins(QMarginsF(40, 40, 40, 40));
    }
    platform::PrintInfo info;
    SizedView view;
};

TEST_F(QMViewPrintTest, PaginatesRowsOfPages)
{
    view.setFrameSize({1000, 1500});
    view.beginPrinting(info);
    EXPECT_EQ(view.pageSizeBeforeScaling(), QSizeF(480, 720));
    // 1000 / 480 and 1500 / 720 are both a little over 2, and the remainder needs a page of its
    // own: 3 by 3, numbered from 1.
    EXPECT_EQ(view.pagesWide(), 3u);
    EXPECT_EQ(view.pagesHigh(), 3u);
    EXPECT_EQ(view.knowsPageRange(), std::make_pair(1, 9));
    // Unflipped, the view's y grows upwards: the first row lies at the top.
    EXPECT_EQ(view.rectForPage(1), QRectF(0, 780, 480, 720));
    EXPECT_EQ(view.rectForPage(3), QRectF(960, 780, 40, 720));
    // Page 4 of a layout three pages wide starts the second row.
    EXPECT_EQ(view.rectForPage(4), QRectF(0, 60, 480, 720));
    // The last page holds what two full pages leave over: 1000 - 960 = 40 wide and 1500 - 1440 =
    // 60 high, at the bottom where y is 0.
    EXPECT_EQ(view.rectForPage(9), QRectF(960, 0, 40, 60));
    view.endPrinting();

    FlippedView flipped;
    flipped.setFrameSize({1000, 1500});
    flipped.beginPrinting(info);
    EXPECT_EQ(flipped.rectForPage(1), QRectF(0, 0, 480, 720));
    EXPECT_EQ(flipped.rectForPage(4), QRectF(0, 720, 480, 720));
    EXPECT_EQ(flipped.rectForPage(9), QRectF(960, 1440, 40, 60));
    flipped.endPrinting();
}

TEST_F(QMViewPrintTest, PinsPlaceThePageOnThePaper)
{
    QMView::PrintSettings settings;
    // Pin 0 lets the page count decide. A single page is centred: (480 - 200) / 2 = 140 and (720 -
    // 100) / 2 = 310. With several pages the location is the origin.
    settings.xPin = 0;
    settings.yPin = 0;
    view.setPrintSettings(settings);
    view.setFrameSize({200, 100});
    view.beginPrinting(info);
    // One page: centred both ways.
    EXPECT_EQ(view.locationOfPrintRect(QRectF(0, 0, 200, 100)), QPointF(140, 310));
    view.endPrinting();

    view.setFrameSize({900, 1000});
    view.beginPrinting(info);
    // Two pages each way: the left and the top margin.
    EXPECT_EQ(view.locationOfPrintRect(QRectF(0, 0, 480, 720)), QPointF(0, 0));
    view.endPrinting();

    // Pins 1, 2 and 3 put the rectangle at the start, centre and end of the printable area; the
    // end is 480 - 200 = 280 and 720 - 100 = 620. The frame still needs two pages each way, yet
    // pin 2 centres.
    const std::pair<int, QPointF> pins[] = {{1, {0, 0}}, {2, {140, 310}}, {3, {280, 620}}};
    for (const auto &[pin, location] : pins) {
        settings.xPin = settings.yPin = pin;
        view.setPrintSettings(settings);
        view.beginPrinting(info);
        EXPECT_EQ(view.locationOfPrintRect(QRectF(0, 0, 200, 100)), location) << pin;
        view.endPrinting();
    }
}

TEST_F(QMViewPrintTest, PrintSizeFromSourceModeAndRatio)
{
    view.setFrameSize({200, 100});
    QMView::PrintSettings settings;
    settings.xMode = settings.yMode = 1;
    view.setPrintSettings(settings);
    info.setMargins(QMarginsF(80, 200, 80, 200));
    view.beginPrinting(info);
    // A page of 400 by 400: stretched, keeping the ratio; the view takes that size.
    EXPECT_EQ(view.pageSizeBeforeScaling(), QSizeF(400, 400));
    EXPECT_EQ(view.frameSize(), QSizeF(400, 200));

    struct Case
    {
        int mode;
        bool keepRatio;
        QSizeF optimal, minimum, printed;
    };
    // Mode 0 keeps the size, 1 stretches it to the page, 2 only shrinks it and 3 takes the page's
    // size. With the ratio kept, 800 by 50 shrinks by half to 400 by 25. A minimum outranks the
    // page: 500 / 800 = 0.625, and 50 * 0.625 = 31.25.
    const Case cases[] = {
        {1, false, {200, 100}, {}, {400, 400}},       {2, false, {800, 50}, {}, {400, 50}},
        {0, false, {800, 50}, {}, {800, 50}},         {3, false, {800, 50}, {}, {400, 400}},
        {2, true, {800, 50}, {}, {400, 25}},          {2, false, {800, 50}, {500, 0}, {500, 50}},
        {2, true, {800, 50}, {500, 0}, {500, 31.25}},
    };
    // Source 2 measures the optimal size instead of the frame.
    settings.xSource = settings.ySource = 2;
    for (const Case &c : cases) {
        settings.xMode = settings.yMode = c.mode;
        settings.keepRatio = c.keepRatio;
        view.setPrintSettings(settings);
        view.optimal = c.optimal;
        view.minimum = c.minimum;
        EXPECT_EQ(view.printSize(), c.printed) << c.mode << " " << c.keepRatio;
    }
    view.endPrinting();
}

TEST_F(QMViewPrintTest, PrintingReturnsToTheScreenSize)
{
    view.setFrameSize({200, 100});
    QMView::PrintSettings settings;
    settings.xMode = settings.yMode = 3;
    settings.keepRatio = false;
    view.setPrintSettings(settings);
    QSignalSpy frames(&view, &QMView::frameChanged);
    view.beginPrinting(info);
    EXPECT_EQ(view.frameSize(), QSizeF(480, 720));
    EXPECT_FALSE(view.postsFrameChangedNotifications());
    EXPECT_EQ(frames.count(), 0);
    view.endPrinting();
    EXPECT_EQ(view.frameSize(), QSizeF(200, 100));
    EXPECT_TRUE(view.postsFrameChangedNotifications());
    view.setFrameSize({300, 100});
    // The single signal comes from this last resize, so putting the old size back in endPrinting()
    // sent none either.
    EXPECT_EQ(frames.count(), 1);
}

} // namespace
