#pragma once

#include "analysis/QMResultWindowController.h"
#include "analysis/QMScatterChartView.h"
#include "analysis/QMTableOutputInterpreter.h"

#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>
#include <optional>

class QSplitter;

// The melting temperatures of dan's sliding windows ("MeltingTemperatures"): a table with a
// row per window above a scatter chart of each window's temperature over its middle
// position. Choosing a row, or clicking near a point of the chart, selects the window's
// residues in the connected sequence view and marks the point.
class QMMeltingTemperatureWindowController : public QMResultWindowController,
                                             public QMScatterChartDataSource,
                                             public QMScatterChartDelegate
{
    Q_OBJECT

public:
    QMMeltingTemperatureWindowController();
    ~QMMeltingTemperatureWindowController() override;

    QString defaultNibName() const override;
    const QMTable &meltingTemperatures() const { return m_meltingTemperatures; }
    void setMeltingTemperatures(const QMTable &records);
    // Load the window.
    QTableView *tableView()
    {
        window();
        return m_tableView;
    }
    QMScatterChartView *chart()
    {
        window();
        return m_chart;
    }
    // The record's point: its window's middle position and its melting temperature.
    static QPointF pointOfRecord(const QVariantMap &record);
    // The residues of a record's window; none for a window of no residues.
    static std::optional<QMRange> residuesOfRecord(const QVariantMap &record);
    // The record nearest the plot point, its horizontal distance counted four times; on
    // equal distances the earlier one; none without records.
    std::optional<qsizetype> recordNearestToPlotPoint(double x, double y) const;
    // The table's selected records, in table order.
    QMTable selectedRecords() const;
    void selectRecord(qsizetype index);

    quint32 numberOfPointsForScatterChart(QMScatterChartView *chart) override;
    QPointF pointCoordinatesForScatterChartAndPointAtIndex(QMScatterChartView *chart,
                                                           quint32 index) override;
    bool pointIsSpecialForScatterChartAndPointAtIndex(QMScatterChartView *chart,
                                                      quint32 index) override;
    void scatterChartMouseDownAtChartXChartY(QMScatterChartView *chart, double x,
                                             double y) override;

    void updateContents() override;
    void tableSelectionChanged();

    void configurePrintInfo(platform::PrintInfo &printInfo) override;
    QWidget *printableViewWithPrintSize(const QSizeF &size) override;
    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;

private:
    void fillTable();
    void setUpChartAxes();
    // Keeps the table's header and three rows, and the chart's minimum height, in view.
    void updatePaneMinimumSizes();

    QMTable m_meltingTemperatures;
    QPointer<QTableView> m_tableView;
    QPointer<QMScatterChartView> m_chart;
    QPointer<QSplitter> m_splitView;
    QStandardItemModel *m_model = nullptr;
    std::unique_ptr<QWidget> m_printView;
};
