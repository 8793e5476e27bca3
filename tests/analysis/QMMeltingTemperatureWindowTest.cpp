/*
 * Runs the melting temperature window on real dan output and on made-up records, and checks that
 * table, chart and connected sequence view stay in step. Records go in through
 * setMeltingTemperatures; choosing a table row or clicking the chart then selects the window's
 * residues in a recording sequence view. The records count residues from 1 with the end included,
 * while the selected ranges are a zero-based location and a length. Chart geometry has to be laid
 * out before clicks are sent, so the fixture shows the window and runs the event loop first.
 */
#include "analysis/QMMeltingTemperatureWindowController.h"
#include "analysis/QMSequenceAnalyzer.h"

#include "AnalysisTestSupport.h"
#include "platform/PrintInfo.h"
#include "tools/QMQuarrowController.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// 139 residues of irregular DNA: dan's 20-residue windows, shifted by one, make 120 windows.
QByteArray irregularDNA()
{
    QByteArray residues;
    // The fixed seed gives the same residues on each run. The unsigned arithmetic wraps at 32
    // bits, and the letter is picked from bits 16 and 17 because the lowest bits of such a
    // generator repeat after a few steps.
    quint32 state = 12345;
    for (int i = 0; i < 139; ++i) {
        state = state * 1103515245u + 12345u;
        residues.append("ACGT"[(state >> 16) & 3]);
    }
    return residues;
}

// Start and end are both included, so record(1, 3, 50) stands for three residues. An end below the
// start makes a window without residues.
QVariantMap record(int start, int end, double meltingTemp)
{
    return {{"start", start},
            {"end", end},
            {"meltingTemp", meltingTemp},
            {"gcPercentage", 50.0},
            {"sequence", QString()}};
}

// count windows of 20 residues, evenly spread from residue 1 to residue span + 1.
QMTable evenWindows(int count, int span)
{
    QMTable records;
    for (int i = 0; i < count; ++i) {
        // Multiplying before dividing keeps the integer steps even and lets the last window end
        // exactly at span + 1: for 120 windows over 150 it starts at 132 and ends at 151. count
        // must be at least 2, since count - 1 is the divisor.
        const int start = 1 + (span - 19) * i / (count - 1);
        records.append(record(start, start + 19, 60));
    }
    return records;
}

class QMMeltingTemperatureWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QMResultWindowController::registerInterfaceClasses();
        ASSERT_TRUE(window.window());
        window.setConnectedSequenceView(view);
        window.window()->resize(640, 480);
        window.window()->show();
        // Lets the pending show and resize events run, so that the chart has its real size before
        // a test reads its geometry.
        QApplication::processEvents();
    }

    // Presses the mouse on the chart where the plot point is drawn.
    void clickOnChartAt(const QPointF &plotPoint)
    {
        QMScatterChartView *chart = window.chart();
        const QPointF viewPoint = chart->viewPointForPlotPoint(plotPoint);
        // Chart coordinates grow upwards from the bottom and viewport coordinates downwards from
        // the top, hence the subtraction from the bottom edge. With the visible rectangle reaching
        // from 0 to 400, a view y of 100 becomes 300.
        const QPointF inViewport(viewPoint.x() - chart->visibleRect().x(),
                                 chart->visibleRect().bottom() - viewPoint.y());
        // Checks the conversion against the chart's own inverse first, so that a wrong position
        // shows up here and not as a wrong selection. A failed assertion leaves just this helper,
        // not the calling test.
        ASSERT_NEAR(chart->viewPointFromViewport(inViewport).x(), viewPoint.x(), 1e-9);
        ASSERT_NEAR(chart->viewPointFromViewport(inViewport).y(), viewPoint.y(), 1e-9);
        QMouseEvent press(QEvent::MouseButtonPress, inViewport,
                          chart->viewport()->mapToGlobal(inViewport), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers the press before it returns, so callers can check the selection at
        // once.
        QApplication::sendEvent(chart->viewport(), &press);
    }

    // Gives -1 when no row or more than one row is selected.
    int selectedRow()
    {
        const QModelIndexList rows = window.tableView()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }

    // Declared first, so it is constructed before the window controller and destroyed after it.
    ToolsTreeGuard tree{QMQuarrowController::bundledPathToQuarrow()};
    std::shared_ptr<RecordingSequenceView> view = std::make_shared<RecordingSequenceView>();
    QMMeltingTemperatureWindowController window;
};

} // namespace

TEST_F(QMMeltingTemperatureWindowTest, ADanRunFillsTableAndChartWhichSelectResidues)
{
    ASSERT_FALSE(QMQuarrowController::bundledPathToQuarrow().isNull());
    QMSequenceAnalyzer analyzer(dnaSequence("windows", irregularDNA()), QMNotFoundRange);
    analyzer.setupDanWithWindowSize(20, 1, 50, 50);
    ASSERT_TRUE(analyzer.run()) << (analyzer.error() ? analyzer.error()->description.toStdString()
                                                     : std::string());
    window.setAnalysedSequence(analyzer.sequence());
    window.setAnalysisRawOutput(analyzer.rawOutput());
    window.setMeltingTemperatures(analyzer.result().value<QMTable>());
    EXPECT_EQ(window.window()->windowTitle(), "windows Tm");

    QTableView *table = window.tableView();
    QMScatterChartView *chart = window.chart();
    ASSERT_EQ(table->model()->rowCount(), 120);
    // The last of the 120 windows starts at residue 120 and ends at 139, the final residue.
    EXPECT_EQ(table->model()->index(119, 1).data().toInt(), 139);
    // The range is a start and a length: 1 plus 138 reaches residue 139. On the temperature axis,
    // 25 plus 60 reaches 85.
    EXPECT_EQ(chart->displayRangeX(), QMMakeFloatRange(1, 138));
    EXPECT_EQ(chart->displayRangeY(), QMMakeFloatRange(25, 60));
    EXPECT_EQ(chart->xMajorTickSettings().spacing, 50);
    EXPECT_EQ(chart->xMinorTickSettings().spacing, 25);
    // The chart fits the window.
    EXPECT_EQ(chart->autoSizeSettings().widthMode, 2);
    EXPECT_EQ(chart->frameSize(), QSizeF(chart->viewport()->size()));

    table->selectRow(10);
    // Row 10 is the window of residues 11 to 30, which is location 10 and length 20 when counted
    // from zero.
    EXPECT_EQ(view->selections, QList<QMRange>{QMRange(10, 20)});
    EXPECT_TRUE(window.pointIsSpecialForScatterChartAndPointAtIndex(chart, 10));
    EXPECT_FALSE(window.pointIsSpecialForScatterChartAndPointAtIndex(chart, 11));

    // A click just beside point 60 chooses its window.
    clickOnChartAt(
        QMMeltingTemperatureWindowController::pointOfRecord(window.meltingTemperatures().at(60)) +
        QPointF(0.1, 0.2));
    EXPECT_EQ(selectedRow(), 60);
    EXPECT_EQ(view->selections.last(), QMRange(60, 20));

    table->clearSelection();
    EXPECT_EQ(view->unselections, 1);

    // Printed landscape, as the chart fitted to the page; once the chart is collapsed, as text.
    platform::PrintInfo printInfo;
    window.configurePrintInfo(printInfo);
    EXPECT_EQ(printInfo.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(window.printableViewWithPrintSize({700, 500}), chart);
    EXPECT_EQ(chart->printSettings().xMode, 3);
    auto *split = window.window()->findChild<QSplitter *>("splitView");
    ASSERT_TRUE(split);
    // A size of 0 collapses the second pane, which switches the printable view from the chart to
    // the raw output text.
    split->setSizes({480, 0});
    QApplication::processEvents();
    auto *text = qobject_cast<QPlainTextEdit *>(window.printableViewWithPrintSize({700, 500}));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), QString::fromLatin1(*analyzer.rawOutput()));
}

TEST_F(QMMeltingTemperatureWindowTest, TheSpanOfTheWindowsSetsTicksAndWidth)
{
    struct Case
    {
        int count, span;
        double major, minor;
        int widthMode;
    };
    // Spans of 200 and 201 lie on either side of a change in tick spacing. At the same span of
    // 1000, 500 windows still fit the chart to the window while 501 make it scroll, so the number
    // of windows decides the width mode.
    const Case cases[] = {
        {120, 150, 50, 25, 2},   {120, 200, 50, 25, 2},   {120, 201, 100, 50, 2},
        {120, 1500, 200, 50, 2}, {600, 900, 100, 50, 3},  {600, 2500, 1000, 100, 3},
        {501, 1000, 100, 50, 3}, {500, 1000, 100, 50, 2},
    };
    // Even the shortest scrolling case, 900 residues at one point each, is wider than 400, which
    // the width check below relies on.
    window.window()->resize(400, 480);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " windows over " << c.span);
        // One controller serves the whole loop, so new records must replace the settings of the
        // previous case, including the return from mode 3 to mode 2 at the end.
        window.setMeltingTemperatures(evenWindows(c.count, c.span));
        QApplication::processEvents();
        QMScatterChartView *chart = window.chart();
        EXPECT_EQ(chart->displayRangeX(), QMMakeFloatRange(1, c.span));
        EXPECT_EQ(chart->displayRangeY(), QMMakeFloatRange(25, 60));
        EXPECT_EQ(chart->xMajorTickSettings().spacing, c.major);
        EXPECT_EQ(chart->xMinorTickSettings().spacing, c.minor);
        EXPECT_EQ(chart->autoSizeSettings().widthMode, c.widthMode);
        if (c.widthMode == 3) {
            // One point per residue plus the margins: wider than the window, so it scrolls.
            EXPECT_DOUBLE_EQ(chart->frameSize().width(), chart->optimalSize().width());
            EXPECT_GT(chart->frameSize().width(), chart->viewport()->width());
        }
    }
}

TEST_F(QMMeltingTemperatureWindowTest, ClicksChooseTheNearestWindowAndEmptyWindowsSelectNothing)
{
    // Two windows of equal height, one whose range holds no residues (it ends before it
    // starts), and one above the shown temperatures.
    window.setMeltingTemperatures(
        {record(1, 3, 50), record(5, 7, 50), record(30, 29, 40), record(40, 50, 95)});
    QMScatterChartView *chart = window.chart();
    ASSERT_GT(chart->xScale(), 0);
    struct Case
    {
        QPointF click;
        int row;
    };
    // A window's point lies halfway between its start and end: 2 for residues 1 to 3 and 6 for 5
    // to 7, so 4 is a tie and 4.01 is nearer to 6. The empty window sits at 29.5 and can be chosen
    // too, as can the one at 95, above the axis.
    const Case cases[] = {
        {{4, 50}, 0}, // exactly between: the earlier one
        {{4.01, 50}, 1}, {{2, 84}, 0}, {{29.5, 30}, 2}, {{44, 84}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.click.x() << ", " << c.click.y());
        EXPECT_EQ(window.recordNearestToPlotPoint(c.click.x(), c.click.y()), c.row);
    }
    clickOnChartAt({5.5, 52});
    EXPECT_EQ(selectedRow(), 1);
    // Residues 5 to 7 become location 4 and length 3.
    EXPECT_EQ(view->selections, QList<QMRange>{QMRange(4, 3)});

    window.selectRecord(2);
    EXPECT_EQ(selectedRow(), 2);
    // The row of the empty window is selected, but no new range reaches the sequence view; it is
    // told to unselect instead.
    EXPECT_EQ(view->selections.size(), 1);
    EXPECT_EQ(view->unselections, 1);

    QMMeltingTemperatureWindowController empty;
    // Without records there is no nearest one, so the result must test as false.
    EXPECT_FALSE(empty.recordNearestToPlotPoint(4, 50));
}
