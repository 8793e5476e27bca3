#include "analysis/QMScatterChartView.h"

#include "editors/PdfPrinting.h"
#include "platform/PrintOperation.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Points and special indexes the test sets; records what the chart asks and reports.
class Points : public QMScatterChartDataSource, public QMScatterChartDelegate
{
public:
    QList<QPointF> points;
    QSet<quint32> special;
    int specialQuestions = 0;
    QList<QPointF> clicks;

    quint32 numberOfPointsForScatterChart(QMScatterChartView *) override
    {
        return quint32(points.size());
    }
    QPointF pointCoordinatesForScatterChartAndPointAtIndex(QMScatterChartView *,
                                                           quint32 index) override
    {
        return points.at(index);
    }
    bool pointIsSpecialForScatterChartAndPointAtIndex(QMScatterChartView *, quint32 index) override
    {
        ++specialQuestions;
        return special.contains(index);
    }
    void scatterChartMouseDownAtChartXChartY(QMScatterChartView *, double x, double y) override
    {
        clicks.append({x, y});
    }
};

// A chart of 0 to 100 both ways on a frame of 250 by 240: a chart rectangle of 200 by 200
// points at two points a unit, from (35, 25).
class QMScatterChartViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        chart.setDataSource(&points);
        chart.setDelegate(&points);
        chart.setFrameSize({250, 240});
    }
    void TearDown() override
    {
        chart.setDataSource(nullptr);
        chart.setDelegate(nullptr);
    }
    QImage render(const QRect &area = QRect())
    {
        QApplication::processEvents();
        return (area.isNull() ? chart.viewport()->grab() : chart.viewport()->grab(area)).toImage();
    }
    // The image pixel of a plot point (the image runs top-down).
    static QPoint pixel(QPointF plot)
    {
        return QPoint(35 + int(plot.x() * 2), 215 - int(plot.y() * 2));
    }
    static bool hasColorNear(const QImage &image, QPoint at, const QColor &color, int radius = 1)
    {
        for (int y = at.y() - radius; y <= at.y() + radius; ++y)
            for (int x = at.x() - radius; x <= at.x() + radius; ++x)
                if (image.valid(x, y) && image.pixelColor(x, y) == color)
                    return true;
        return false;
    }
    Points points;
    QMScatterChartView chart;
};

TEST_F(QMScatterChartViewTest, StartsWithTheChartsDefaults)
{
    EXPECT_EQ(chart.displayRangeX(), QMMakeFloatRange(0, 100));
    EXPECT_EQ(chart.displayRangeY(), QMMakeFloatRange(0, 100));
    EXPECT_EQ(chart.margins(), QMChartView::Margins({35, 15, 15, 25}));
    EXPECT_EQ(chart.lineColor(), QColor(Qt::blue));
    EXPECT_EQ(chart.lineStyle(), 1);
    EXPECT_EQ(chart.normalMarkStyle(), QMScatterChartView::NoMark);
    EXPECT_EQ(chart.specialMarkStyle(), QMScatterChartView::CrossMark);
    EXPECT_TRUE(chart.drawAxisLeft() && chart.drawAxisBottom());
    EXPECT_FALSE(chart.drawAxisRight() || chart.drawAxisTop());
    const QMTickSettings yMajor = chart.yMajorTickSettings();
    EXPECT_EQ(yMajor.labelFormat(), "%3.3G");
    EXPECT_EQ(chart.xMajorTickSettings().labelFormat(), "%0.0f");
    EXPECT_FALSE(chart.xMinorTickSettings().drawValue);
    EXPECT_EQ(chart.xMinorTickSettings().spacing, 5);
    EXPECT_EQ(chart.yMinorTickSettings().length, 3);
    EXPECT_DOUBLE_EQ(chart.xScale(), 2);

    // From an interface file, in a scroll view: the owner sizes it; printed fitted to the page.
    QMScatterChartView loaded;
    loaded.setInScrollView(true);
    EXPECT_EQ(loaded.autoSizeSettings(), QMView::AutoSizeSettings({2, 2}));
    EXPECT_EQ(loaded.printSettings(), QMView::PrintSettings({0, 0, 2, 2, 3, 3, false}));
}

TEST(QMScatterChartTicksTest, TicksAndLabelsForRanges)
{
    struct Case
    {
        const char *name;
        double start, spacing;
        QMFloatRange range;
        char format;
        quint32 precision;
        QList<double> values;
        QStringList labels;
    };
    const Case cases[] = {
        {"default x",
         0,
         10,
         {0, 100},
         'f',
         0,
         {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
         {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
        // Ticks below the range are skipped; the range's end is included.
        {"25 to 85",
         0,
         10,
         {25, 60},
         'G',
         3,
         {30, 40, 50, 60, 70, 80},
         {"30", "40", "50", "60", "70", "80"}},
        {"start beyond the end", 200, 10, {0, 100}, 'f', 0, {}, {}},
        {"negative",
         -50,
         25,
         {-50, 100},
         'f',
         0,
         {-50, -25, 0, 25, 50},
         {"-50", "-25", "0", "25", "50"}},
        // Counted, not summed: the tick at 0 is exactly 0.
        {"tenths",
         -0.3,
         0.1,
         {-0.3, 0.6},
         'g',
         3,
         {-0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3},
         {"-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3"}},
        {"tiny",
         0,
         2.5e-7,
         {0, 1e-6},
         'G',
         3,
         {0, 2.5e-7, 5e-7, 7.5e-7, 1e-6},
         {"0", "2.5E-07", "5E-07", "7.5E-07", "1E-06"}},
        {"huge",
         0,
         2.5e11,
         {0, 1e12},
         'G',
         3,
         {0, 2.5e11, 5e11, 7.5e11, 1e12},
         {"0", "2.5E+11", "5E+11", "7.5E+11", "1E+12"}},
        {"far start",
         -1e15,
         1e14,
         {0, 3e14},
         'G',
         3,
         {0, 1e14, 2e14, 3e14},
         {"0", "1E+14", "2E+14", "3E+14"}},
        // No spacing, or too many ticks to tell apart: none, at once.
        {"zero spacing", 0, 0, {0, 100}, 'f', 0, {}, {}},
        {"negative spacing", 100, -10, {0, 100}, 'f', 0, {}, {}},
        {"not a number", 0, NAN, {0, 100}, 'f', 0, {}, {}},
        {"too dense", 0, 1e-9, {0, 100}, 'f', 0, {}, {}},
    };
    for (const Case &c : cases) {
        QMTickSettings settings;
        settings.start = c.start;
        settings.spacing = c.spacing;
        settings.valueFormat = c.format;
        settings.valuePrecision = c.precision;
        const QList<double> values = QMScatterChartView::tickValues(settings, c.range);
        ASSERT_EQ(values.size(), c.values.size()) << c.name;
        QStringList labels;
        for (qsizetype i = 0; i < values.size(); ++i) {
            EXPECT_NEAR(values[i], c.values[i], std::abs(c.spacing) * 1e-9) << c.name << " " << i;
            labels << settings.labelForValue(values[i]);
        }
        EXPECT_EQ(labels, c.labels) << c.name;
    }
}

TEST_F(QMScatterChartViewTest, DrawsTheLineMarksAndSpecialMarks)
{
    points.points = {{10, 10}, {40, 70}, {70, 30}, {95, 90}};
    points.special = {2};
    chart.setNormalMarkStyle(QMScatterChartView::DotMark);
    chart.setMarkColor(Qt::green);
    const QImage image = render();
    image.save(QDir::temp().filePath(QStringLiteral("tarmelo-scatter-chart.png")));

    // The line halfway between the first two points.
    EXPECT_TRUE(hasColorNear(image, pixel({25, 40}), Qt::blue));
    // Dots at the ordinary points, a red cross at the special one, its arms 3 points out.
    EXPECT_TRUE(hasColorNear(image, pixel({40, 70}), Qt::green));
    EXPECT_TRUE(hasColorNear(image, pixel({95, 90}), Qt::green));
    EXPECT_FALSE(hasColorNear(image, pixel({70, 30}), Qt::green, 3));
    EXPECT_TRUE(hasColorNear(image, pixel({70, 30}) + QPoint(3, -3), Qt::red));
    EXPECT_TRUE(hasColorNear(image, pixel({70, 30}) + QPoint(-3, 3), Qt::red));
    // Axes and ticks in black: a major tick below x = 50, a label under it.
    EXPECT_TRUE(hasColorNear(image, QPoint(135, 218), Qt::black, 0));
    int labelInk = 0;
    for (int y = 222; y < 240; ++y)
        for (int x = 128; x < 142; ++x)
            labelInk += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(labelInk, 5);
    EXPECT_EQ(points.specialQuestions, 4);

    // The same style and colour for both: nobody asks which points are special.
    points.specialQuestions = 0;
    chart.setSpecialMarkStyle(QMScatterChartView::DotMark);
    chart.setSpecialMarkColor(Qt::green);
    const QImage same = render();
    EXPECT_EQ(points.specialQuestions, 0);
    EXPECT_TRUE(hasColorNear(same, pixel({70, 30}), Qt::green));

    // Tick sets whose flag is cleared are not drawn.
    QMTickSettings off = chart.xMajorTickSettings();
    off.enabled = false;
    chart.setXMajorTickSettings(off);
    off.drawValue = false;
    chart.setXMinorTickSettings(off);
    const QImage untick = render();
    EXPECT_FALSE(hasColorNear(untick, QPoint(135, 220), Qt::black, 2));
    EXPECT_TRUE(hasColorNear(untick, QPoint(30, 115), Qt::black, 1));
}

TEST_F(QMScatterChartViewTest, TheLineCrossesTheDrawnAreaFromPointsOutsideIt)
{
    // The middle point lies far above the chart, so far that the painter could not place it;
    // the first lies outside the drawn strip.
    for (const double far : {1e9, 1e300}) {
        points.points = {{10, 50}, {50, far}, {90, 50}};
        const QImage whole = render();
        EXPECT_TRUE(hasColorNear(whole, pixel({10, 75}), Qt::blue, 2)) << far;
        EXPECT_TRUE(hasColorNear(whole, pixel({90, 75}), Qt::blue, 2)) << far;
        EXPECT_FALSE(hasColorNear(whole, pixel({50, 75}), Qt::blue, 10)) << far;
        const QRect strip(pixel({60, 0}).x(), 0, 80, 240);
        const QImage image = render(strip);
        EXPECT_TRUE(hasColorNear(image, pixel({90, 75}) - strip.topLeft(), Qt::blue, 2)) << far;
    }

    points.points = {{0, 0}, {100, 100}};
    const QRect middle(pixel({40, 0}).x(), 0, 40, 240);
    const QImage crossed = render(middle);
    EXPECT_TRUE(hasColorNear(crossed, pixel({50, 50}) - middle.topLeft(), Qt::blue));

    // Points that cannot be placed break the line without harm.
    points.points = {{10, 10}, {NAN, 50}, {50, INFINITY}, {90, 90}};
    const QImage broken = render();
    EXPECT_FALSE(hasColorNear(broken, pixel({50, 50}), Qt::blue, 3));
}

TEST_F(QMScatterChartViewTest, ADegenerateRangeDrawsNoDataOrTicks)
{
    points.points = {{10, 10}, {90, 90}};
    const QColor background = chart.backgroundColor();
    chart.setDisplayRangeX(QMMakeFloatRange(50, 0));
    EXPECT_EQ(chart.xScale(), 0);
    const QImage image = render();
    EXPECT_FALSE(hasColorNear(image, pixel({50, 50}), Qt::blue, 100));
    // No tick below the bottom axis.
    for (int x = 36; x < 235; ++x)
        EXPECT_NE(image.pixelColor(x, 218), QColor(Qt::black)) << x;
    EXPECT_EQ(image.pixelColor(100, 100), background);
}

TEST_F(QMScatterChartViewTest, ReportsClicksInsideTheChartInPlotCoordinates)
{
    const auto click = [this](QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, chart.viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(chart.viewport(), &press);
    };
    click({135, 115});
    ASSERT_EQ(points.clicks.size(), 1);
    EXPECT_DOUBLE_EQ(points.clicks[0].x(), 50);
    EXPECT_DOUBLE_EQ(points.clicks[0].y(), 50);
    // In the left and bottom margins: not reported.
    click({20, 115});
    click({135, 230});
    EXPECT_EQ(points.clicks.size(), 1);

    // The display range and the scroll position count.
    chart.setDisplayRangeX(QMMakeFloatRange(1000, 50));
    click({235, 215});
    ASSERT_EQ(points.clicks.size(), 2);
    EXPECT_DOUBLE_EQ(points.clicks[1].x(), 1050);
    EXPECT_DOUBLE_EQ(points.clicks[1].y(), 0);
}

TEST_F(QMScatterChartViewTest, PrintsInVectorFormToOnePage)
{
    points.points = {{10, 10}, {40, 70}, {70, 30}, {95, 90}};
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("chart.pdf"));
    chart.awakeFromNib();
    platform::PrintOperation operation(&chart, printInfo(pdf));
    ASSERT_TRUE(operation.runOperation());
    EXPECT_EQ(pdfPageCount(pdf), 1);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_GT(content.size(), 1000);
    // Drawn, not rendered through a bitmap.
    EXPECT_FALSE(content.contains("/Subtype /Image"));
    // Fitted to the printable area, then back to the screen's size.
    EXPECT_EQ(chart.frameSize(), QSizeF(250, 240));
}

} // namespace
