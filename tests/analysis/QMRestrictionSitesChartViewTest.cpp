/*
 * Draws an enzyme chart off its data source and checks its geometry, the pixels it paints and its
 * page breaks. Enzymes supplies names and cut positions by row index; a test fills its two
 * parallel lists, calls showRows to lay the chart out at 600 points wide, then reads scales or a
 * grabbed image. View coordinates count up from the bottom edge, so row 0 is the lowest, and
 * inkedColumns turns them into image rows, which count down.
 */
#include "analysis/QMRestrictionSitesChartView.h"

#include "editors/PdfPrinting.h"
#include "model/QMMoleculeType.h"
#include "platform/PrintOperation.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Enzymes : public QMRestrictionSitesChartDataSource, public QMRestrictionSitesChartDelegate
{
public:
    // Runs parallel to cuts: entry i of both lists describes row i, so they have to be filled to
    // the same length.
    QStringList names;
    QList<platform::IndexSet> cuts;
    // Counts the presses the chart reports to its delegate.
    int clicks = 0;

    quint32 numberOfEnzymesForRestrictionSitesChart(QMRestrictionSitesChartView *) override
    {
        return quint32(names.size());
    }
    QString restrictionSitesChartNameOfEnzymeAtIndex(QMRestrictionSitesChartView *,
                                                     quint32 index) override
    {
        return names.at(index);
    }
    platform::IndexSet restrictionSitesChartCutIndexesOfEnzymeAtIndex(QMRestrictionSitesChartView *,
                                                                      quint32 index) override
    {
        return cuts.at(index);
    }
    void restrictionSitesChartMouseDownAtSequencePosition(QMRestrictionSitesChartView *,
                                                          quint32) override
    {
        ++clicks;
    }
};

platform::IndexSet indexes(std::initializer_list<quint32> values)
{
    platform::IndexSet set;
    for (const quint32 value : values)
        set.addIndex(value);
    return set;
}

// A chart 600 points wide over 1000 residues: 495 points for 1000, 0.495 a residue.
class QMRestrictionSitesChartViewTest : public ::testing::Test
{
protected:
    // The chart gets plain pointers to enzymes, which is declared before it and so is destroyed
    // after it.
    void SetUp() override
    {
        auto sequence = std::make_shared<QMSequence>();
        sequence->parseData(QByteArray(1000, 'A'), QStringLiteral("raw"));
        sequence->setMoleculeType(QMMoleculeType().dnaMoleculeType());
        chart.setSequence(sequence);
        chart.setDataSource(&enzymes);
        chart.setDelegate(&enzymes);
    }
    void TearDown() override
    {
        chart.setDataSource(nullptr);
        chart.setDelegate(nullptr);
    }
    // Has to run after the names and cuts are set: updateView makes the chart read them again, and
    // only then does optimalSize give the height for the new number of rows.
    void showRows()
    {
        chart.updateView();
        chart.setFrameSize({600, chart.optimalSize().height()});
    }
    QImage render()
    {
        // Lets pending layout and paint events run first, so that the grab shows the final state.
        QApplication::processEvents();
        return chart.viewport()->grab().toImage();
    }
    // Columns of the image row at the view y that are darker than the background.
    QList<int> inkedColumns(const QImage &image, double y, int from, int to)
    {
        QList<int> columns;
        // The view's y counts up and the image's down: in an image 38 high, y = 12 is row 38 - 1 -
        // 12 = 25.
        const int row = image.height() - 1 - int(y);
        for (int x = from; x < to; ++x) {
            if (image.pixelColor(x, row).lightness() < 128)
                columns.append(x);
        }
        return columns;
    }

    Enzymes enzymes;
    QMRestrictionSitesChartView chart;
};

} // namespace

TEST_F(QMRestrictionSitesChartViewTest, StartsWithItsMarginsAndRowHeight)
{
    EXPECT_EQ(chart.margins(), QMChartView::Margins({100, 5, 5, 5}));
    EXPECT_EQ(chart.optimalYScale(), 14);
    EXPECT_EQ(chart.chartFont().pointSize(), 10);
    EXPECT_EQ(chart.displayRange(), QMRange(0, 1000));
    QMRestrictionSitesChartView loaded;
    loaded.setInScrollView(true);
    EXPECT_EQ(loaded.autoSizeSettings(), QMView::AutoSizeSettings({2, 3}));
    EXPECT_EQ(loaded.printSettings(), QMView::PrintSettings({0, 0, 2, 2, 3, 0, false}));
}

TEST_F(QMRestrictionSitesChartViewTest, NoEnzymesLeaveOnlyTheMargins)
{
    showRows();
    // Just the top and bottom margins, 5 + 5.
    EXPECT_DOUBLE_EQ(chart.optimalSize().height(), 10);
    EXPECT_EQ(chart.yScale(), 0);
    const QImage image = render();
    EXPECT_TRUE(inkedColumns(image, 5, 0, 600).isEmpty());
}

TEST_F(QMRestrictionSitesChartViewTest, DrawsATickAtEveryCutOfEveryRow)
{
    // Row 0 is the bottom one; a cut beyond the display range is clipped away.
    enzymes.names = {"EcoRI", "BamHI"};
    // With 0.495 points a residue, the cut at 5000 would fall at x = 2575, far outside the chart.
    enzymes.cuts = {indexes({10, 250}), indexes({500, 5000})};
    showRows();
    // Margins of 5 + 5 and two rows of 14. Row 0 covers 5 to 19 and row 1 covers 19 to 33, which
    // gives the middles 12 and 26 used below.
    EXPECT_DOUBLE_EQ(chart.frameSize().height(), 38);
    EXPECT_DOUBLE_EQ(chart.xScale(), 0.495);
    EXPECT_EQ(chart.yOfRow(0), 5);
    EXPECT_EQ(chart.yOfRow(1), 19);
    const QImage image = render();
    // Halfway up each row, between the name margin and the right border.
    EXPECT_EQ(inkedColumns(image, 12, 101, 594),
              (QList<int>{int(std::round(100 + 10 * 0.495)), int(std::round(100 + 250 * 0.495))}));
    EXPECT_EQ(inkedColumns(image, 26, 101, 594), QList<int>{int(std::round(100 + 500 * 0.495))});
    // The names are written in the left margin of their rows.
    EXPECT_FALSE(inkedColumns(image, 8, 10, 95).isEmpty());
    EXPECT_FALSE(inkedColumns(image, 22, 10, 95).isEmpty());
    // y = 35 lies above both rows, in the top margin, so no name may reach it.
    EXPECT_TRUE(inkedColumns(image, 35, 10, 95).isEmpty());

    // Clicks choose nothing.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(105, 20), QPointF(105, 20), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The press is aimed at a tick: x = 105 is the cut at residue 10, and 20 down from the top of
    // a 38-point chart is y = 17, inside row 0. Even there the delegate must not be called.
    QApplication::sendEvent(chart.viewport(), &press);
    EXPECT_EQ(enzymes.clicks, 0);
}

TEST_F(QMRestrictionSitesChartViewTest, AnEmptyDisplayRangeDrawsNoTicks)
{
    enzymes.names = {"EcoRI"};
    enzymes.cuts = {indexes({10})};
    // A range of no residues gives nothing to divide the width by, so the scale has to be 0 and
    // the cut at 10 must not appear at a made-up place.
    chart.setDisplayRange({300, 0});
    showRows();
    EXPECT_EQ(chart.xScale(), 0);
    const QImage image = render();
    EXPECT_TRUE(inkedColumns(image, 12, 101, 594).isEmpty());
}

TEST_F(QMRestrictionSitesChartViewTest, PagesBreakBetweenRows)
{
    for (int i = 0; i < 100; ++i) {
        enzymes.names.append(QStringLiteral("Enzyme%1").arg(i));
        enzymes.cuts.append(indexes({quint32(5 * i + 1)}));
    }
    showRows();
    // 100 rows of 14 and margins of 5 + 5.
    EXPECT_DOUBLE_EQ(chart.frameSize().height(), 1410);
    struct Case
    {
        double proposed, adjusted;
    };
    // Rows start at 5 + 14 k; the margins keep their breaks.
    const Case cases[] = {{3, 3}, {5, 5}, {20, 19}, {25, 19}, {27, 33}, {1406, 1406}, {1400, 1405}};
    // A break inside the rows goes to the nearest row edge: 25 is 6 above the edge at 19 and 8
    // below the one at 33, so it becomes 19, while 27 is nearer to 33. 1400 goes up to 1405, the
    // top edge of the last row.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(chart.adjustYPageBreak(c.proposed), c.adjusted) << c.proposed;

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("enzymes.pdf"));
    // As loaded: fitted to the page's width, as tall as its rows.
    chart.awakeFromNib();
    platform::PrintOperation operation(&chart, printInfo(pdf));
    ASSERT_TRUE(operation.runOperation());
    EXPECT_EQ(pdfPageCount(pdf), 3);
}
