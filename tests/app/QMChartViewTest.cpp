/*
 * Checks how a chart turns plot coordinates into view coordinates and back, and how its size,
 * scrolling and drawing follow from that. RangeChart supplies the range through the virtual limits
 * and logs the drawing phases in the order they run. The scale on each axis is the frame less its
 * margins, divided by the range, and y grows upwards from the bottom margin. The scroll tests
 * share a fixture with a scale of 1, so plot and view numbers are equal there.
 */
#include "app/QMChartView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A chart over a range the test sets, recording its drawing phases.
class RangeChart : public QMChartView
{
public:
    using QMChartView::QMChartView;
    double x0 = 0, x1 = 100, y0 = 0, y1 = 100;
    QStringList phases;
    QString text;
    double xMin() const override { return x0; }
    double xMax() const override { return x1; }
    double yMin() const override { return y0; }
    double yMax() const override { return y1; }
    // The limits are plain fields, so the chart is told of the change by updateView once all four
    // are set; assigning them directly would not bring its size and scale up to date.
    void setRange(double xMin, double xMax, double yMin, double yMax)
    {
        x0 = xMin;
        x1 = xMax;
        y0 = yMin;
        y1 = yMax;
        updateView();
    }
    // Grabbing the viewport paints it at once, so the phases are complete when this returns, even
    // for a chart that was never shown. Pending events are handled first, so that the picture
    // shows the settled state.
    QImage render()
    {
        QApplication::processEvents();
        return viewport()->grab().toImage();
    }

protected:
    // Calls the base method because the pixel test needs the margins, the background and the
    // border; the chart and selection overrides only log their phase.
    void drawPreChart(QPainter &painter) override
    {
        phases << QStringLiteral("pre");
        QMChartView::drawPreChart(painter);
    }
    void drawChart(QPainter &) override { phases << QStringLiteral("chart"); }
    // The top-left point of a QRectF is its smallest x and y, which is the lower left corner here
    // since y grows upwards.
    void drawReference(QPainter &painter) override
    {
        phases << QStringLiteral("reference");
        if (!text.isEmpty())
            drawUprightText(painter, text, QRectF(chartRect().topLeft(), textSize(text)),
                            Qt::black);
    }
    void drawSelection(QPainter &) override { phases << QStringLiteral("selection"); }
};

// The tolerance is 1e-9 for values up to 1 and grows in proportion above that, so an expected 410
// allows a difference of 4.1e-7.
void expectNear(QPointF actual, QPointF expected, const std::string &what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9 * std::max(1.0, std::abs(expected.x()))) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9 * std::max(1.0, std::abs(expected.y()))) << what;
}

// The margins are given as left, right, top, bottom. With 10, 20, 5, 15 in a frame of 230 by 120
// the chart rectangle is 200 by 100, so the range 100 by 2 has scales 2 and 50. Plot point (50, 0)
// then lies at 10 + 50 * 2 = 110 and 15 + 1 * 50 = 65.
TEST(QMChartViewTest, MapsPlotAndViewCoordinatesBothWays)
{
    struct Case
    {
        QMChartView::Margins margins;
        QSizeF frame;
        double x0, x1, y0, y1;
        QPointF plot, view;
    };
    const Case cases[] = {
        // The range's minimum sits at the chart rectangle's origin (left, bottom).
        {{10, 20, 5, 15}, {230, 120}, 0, 100, -1, 1, {0, -1}, {10, 15}},
        {{10, 20, 5, 15}, {230, 120}, 0, 100, -1, 1, {50, 0}, {110, 65}},
        {{10, 20, 5, 15}, {230, 120}, 0, 100, -1, 1, {100, 1}, {210, 115}},
        // Negative ranges, scales below 1.
        {{35, 15, 15, 25}, {550, 340}, -1000, 0, -50, -10, {-250, -20}, {410, 250}},
        // Far from 0: double precision keeps fractions of a point.
        {{0, 0, 0, 0}, {1000, 100}, 3e9, 3e9 + 10, 0, 1, {3e9 + 2.5, 0.5}, {250, 50}},
    };
    for (const Case &c : cases) {
        RangeChart chart;
        chart.setMargins(c.margins);
        chart.setRange(c.x0, c.x1, c.y0, c.y1);
        chart.setFrameSize(c.frame);
        const std::string what = std::to_string(c.plot.x()) + "," + std::to_string(c.plot.y());
        expectNear(chart.viewPointForPlotPoint(c.plot), c.view, what);
        expectNear(chart.plotPointForViewPoint(c.view), c.plot, what);
    }

    RangeChart chart;
    chart.setMargins({10, 20, 5, 15});
    chart.setRange(0, 100, -1, 1);
    chart.setFrameSize({230, 120});
    EXPECT_EQ(chart.chartRect(), QRectF(10, 15, 200, 100));
    EXPECT_DOUBLE_EQ(chart.xScale(), 2);
    EXPECT_DOUBLE_EQ(chart.yScale(), 50);
    // The origin maps to 10 + 10 * 2 = 30 and 15 + 0.5 * 50 = 40, while the width and height are
    // only scaled, to 40 and 50, without the margins.
    EXPECT_EQ(chart.viewRectForPlotRect(QRectF(10, -0.5, 20, 1)), QRectF(30, 40, 40, 50));
    EXPECT_EQ(chart.plotRectForViewRect(QRectF(30, 40, 40, 50)), QRectF(10, -0.5, 20, 1));
}

// Wherever a scale cannot be formed it is 0, and the mappings still return finite numbers. The
// chart phase is skipped, while the other three run.
TEST(QMChartViewTest, AnEmptyRangeOrFrameHasNoScaleAndDrawsNoData)
{
    RangeChart chart;
    chart.setMargins({10, 10, 10, 10});
    chart.setFrameSize({120, 120});
    chart.setRange(5, 5, 0, 1);
    EXPECT_EQ(chart.xScale(), 0);
    EXPECT_FALSE(chart.hasPlotArea());
    // With a scale of 0 there is nothing to divide by, so a view position gives the range's
    // minimum, 5, and in the other direction a plot position gives the left margin, 10.
    EXPECT_EQ(chart.plotXForViewX(60), 5);
    EXPECT_EQ(chart.viewXForPlotX(7), 10);
    const QRectF plot = chart.plotRectForViewRect(QRectF(0, 0, 50, 50));
    EXPECT_TRUE(std::isfinite(plot.width()) && std::isfinite(plot.height()));
    chart.render();
    EXPECT_EQ(chart.phases, QStringList({"pre", "reference", "selection"}));

    // Margins that fill the frame: no chart rectangle; the other phases still run.
    chart.setRange(0, 100, 0, 100);
    chart.setFrameSize({20, 120});
    EXPECT_EQ(chart.xScale(), 0);
    EXPECT_TRUE(std::isfinite(chart.plotXForViewX(3)));
    // The two margins need 20 points and the frame has 10, so the width is -10. It is kept as a
    // negative number and not raised to 0.
    chart.setFrameSize({10, 120});
    EXPECT_LT(chart.chartRect().width(), 0);
    chart.phases.clear();
    chart.render();
    EXPECT_EQ(chart.phases, QStringList({"pre", "reference", "selection"}));

    // A range that is not finite sizes and maps like an empty one.
    chart.setRange(0, INFINITY, 0, 1);
    // This mode derives the frame from the range, so an infinite range would give an infinite
    // frame if it were not treated as empty.
    chart.setAutoSizeSettings({3, 3});
    EXPECT_TRUE(std::isfinite(chart.frameSize().width()));
    EXPECT_EQ(chart.xScale(), 0);

    chart.setRange(0, 100, 0, 100);
    chart.setFrameSize({220, 220});
    chart.phases.clear();
    chart.render();
    EXPECT_EQ(chart.phases, QStringList({"pre", "chart", "reference", "selection"}));
}

// A size is the range times a scale plus both margins. The optimal scale starts at 1, giving 100 +
// 20 = 120, and the minimum at 0, giving the margins alone. A maximum scale of 0 gives a size of
// 0, which does not limit the frame, as the 120 below shows.
TEST(QMChartViewTest, SizesFromMinimumMaximumAndOptimalScales)
{
    RangeChart chart;
    chart.setMargins({10, 10, 5, 15});
    EXPECT_EQ(chart.optimalSize(), QSizeF(120, 120));
    EXPECT_EQ(chart.minSize(), QSizeF(20, 20));
    EXPECT_EQ(chart.maxSize(), QSizeF(0, 0));
    // A negative minimum scale gives a size of 0 without the margins, unlike a minimum scale of 0.
    chart.setMinYScale(-1);
    EXPECT_EQ(chart.minSize().height(), 0);
    chart.setMaxXScale(2);
    EXPECT_EQ(chart.maxSize().width(), 220);
    chart.setMaxXScale(0);
    EXPECT_EQ(chart.maxSize().width(), 0);

    // Modes (3, 3): the optimal size, clamped between the limits.
    chart.setAutoSizeSettings({3, 3});
    EXPECT_EQ(chart.frameSize(), QSizeF(120, 120));
    chart.setXScale(4);
    EXPECT_EQ(chart.frameSize(), QSizeF(420, 120));
    // The optimal width for scale 4 is 420, and the new maximum allows 3 * 100 + 20 = 320. The
    // frame follows at once, without another call.
    chart.setMaxXScale(3);
    EXPECT_EQ(chart.frameSize(), QSizeF(320, 120));
    chart.setYScale(0.5);
    // The optimal height would be 0.5 * 100 + 20 = 70, and the minimum raises it to 2 * 100 + 20 =
    // 220.
    chart.setMinYScale(2);
    EXPECT_EQ(chart.frameSize(), QSizeF(320, 220));
    // The scales in use follow from the size.
    EXPECT_DOUBLE_EQ(chart.xScale(), 3);
    EXPECT_DOUBLE_EQ(chart.yScale(), 2);
}

// A chart of 1000 by 1000 plot units at one point each, in a scroll view showing 200 by 100.
class QMChartViewScrollTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        chart = new RangeChart(&window);
        chart->setInScrollView(true);
        chart->setRange(0, 1000, 0, 1000);
        window.resize(400, 400);
        window.show();
        // The vertical scroller takes its share of the width.
        chart->resize(200, 100);
        // The first resize shows how much the scroller takes, and this one adds that amount. If a
        // width of 200 left a viewport of 185, the new width would be 400 - 185 = 215, which
        // leaves 200.
        chart->resize(400 - chart->viewport()->width(), 200 - chart->viewport()->height());
        chart->setFrameSize({1000, 1000});
        QApplication::processEvents();
        ASSERT_EQ(chart->viewport()->size(), QSize(200, 100));
    }
    QWidget window;
    RangeChart *chart = nullptr;
};

TEST_F(QMChartViewScrollTest, TakesTheSettingsOfAnInterfaceFilesChart)
{
    EXPECT_EQ(chart->autoSizeSettings(), QMView::AutoSizeSettings({3, 3}));
    const QMView::PrintSettings print = chart->printSettings();
    EXPECT_EQ(print, QMView::PrintSettings({0, 0, 2, 2, 3, 3, false}));
}

TEST_F(QMChartViewScrollTest, ScrollsPlotRectanglesMinimallyOrToTheCentre)
{
    // Unflipped: the visible area starts at the top, the largest y.
    EXPECT_EQ(chart->visibleRect(), QRectF(0, 900, 200, 100));
    // Overlapping is enough to count as visible: the rectangle spans x from 150 to 250, and the
    // view ends at 200.
    EXPECT_TRUE(chart->isPlotRectVisible(QRectF(150, 950, 100, 10)));
    // The right edge, 250, is 50 beyond the view, so the view moves by just 50. The vertical
    // extent already fits and stays as it is.
    chart->autoScrollToPlotRect(QRectF(150, 950, 100, 10));
    EXPECT_EQ(chart->visibleRect(), QRectF(50, 900, 200, 100));

    // Entirely outside: centred.
    EXPECT_FALSE(chart->isPlotRectVisible(QRectF(500, 500, 20, 10)));
    // The centre (510, 505) less half the view, 100 by 50, gives the origin (410, 455).
    chart->autoScrollToPlotRect(QRectF(500, 500, 20, 10));
    EXPECT_EQ(chart->visibleRect(), QRectF(410, 455, 200, 100));

    EXPECT_TRUE(chart->isPlotPointVisible(QPointF(600, 500)));
    // The view spans x from 410 to 610, and a point on its far edge does not count as inside, so
    // the view moves by one point to 411.
    chart->autoScrollToPlotPoint(QPointF(610, 500));
    EXPECT_EQ(chart->visibleRect(), QRectF(411, 455, 200, 100));
    chart->autoScrollToPlotPoint(QPointF(100, 100));
    EXPECT_EQ(chart->visibleRect(), QRectF(0, 50, 200, 100));

    // Coordinates that cannot be placed do not scroll.
    chart->autoScrollToPlotPoint(QPointF(NAN, 100));
    chart->autoScrollToPlotRect(QRectF(0, 0, INFINITY, 1));
    EXPECT_EQ(chart->visibleRect(), QRectF(0, 50, 200, 100));
}

// The plot point in the middle is kept there, not the view position: x 500 lies at view position
// 1000 once the scale is 2, and y is unaffected.
TEST_F(QMChartViewScrollTest, ChangingTheXScaleKeepsTheCentreInView)
{
    chart->autoScrollToPlotPoint(QPointF(500, 500));
    EXPECT_EQ(chart->visibleRect().center(), QPointF(500, 500));
    chart->takeXScaleFrom(2);
    EXPECT_EQ(chart->frameSize(), QSizeF(2000, 1000));
    EXPECT_EQ(chart->visibleRect().center(), QPointF(1000, 500));
    EXPECT_TRUE(chart->isPlotPointVisible(QPointF(500, 500)));
}

TEST(QMChartViewDrawingTest, FillsMarginsAndChartOnScreenOnlyAndDrawsTextUpright)
{
    RangeChart chart;
    chart.setMargins({20, 20, 20, 20});
    chart.setBackgroundColor(Qt::yellow);
    chart.setFrameSize({140, 140});
    chart.text = QStringLiteral("L");
    // A large letter gives the foot and the stem enough pixels to be told apart below.
    chart.setChartFont(QFont(chart.chartFont().family(), 40));
    const QImage image = chart.render();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(chart.marginColor().rgb()));
    EXPECT_EQ(image.pixelColor(100, 60), QColor(Qt::yellow));
    // The border around the chart rectangle, 20 points from the top.
    EXPECT_TRUE(image.pixelColor(70, 19) == Qt::black || image.pixelColor(70, 20) == Qt::black);

    // The "L" at the chart's bottom-left corner: its foot lies at the bottom of its ink.
    const QSizeF size = chart.textSize(chart.text);
    // Finds the first and last rows with dark pixels. Starting at column 21 and stopping before
    // row 119 keeps the border's left and bottom lines out of the count.
    int firstInkRow = -1, lastInkRow = -1, inkTop = 0, inkBottom = 0;
    for (int y = 0; y < image.height(); ++y) {
        int ink = 0;
        for (int x = 21; x < 20 + int(size.width()); ++x)
            ink += qGray(image.pixel(x, y)) < 100;
        if (y < 119 && ink > 0) {
            if (firstInkRow < 0)
                firstInkRow = y;
            lastInkRow = y;
        }
    }
    ASSERT_GT(lastInkRow, firstInkRow);
    // Measures one row inside each end, away from the blended edge of the letter. An upright L is
    // much wider at its foot than at its stem; one drawn upside down would reverse the two counts.
    for (int x = 21; x < 20 + int(size.width()); ++x) {
        inkTop += qGray(image.pixel(x, firstInkRow + 1)) < 100;
        inkBottom += qGray(image.pixel(x, lastInkRow - 1)) < 100;
    }
    EXPECT_GT(inkBottom, 2 * inkTop);

    // On paper: no margin or background fill.
    QImage page(140, 140, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    chart.drawPageRect(painter, chart.bounds());
    painter.end();
    EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(100, 60), QColor(Qt::white));
}

} // namespace
