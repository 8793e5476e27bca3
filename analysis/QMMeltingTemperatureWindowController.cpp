/*
 * Shows melting temperature records as table rows and as points of a scatter chart, with the
 * table's selection as the state both share. A click on the chart selects the row of the nearest
 * record; the selection change then updates the connected sequence view and redraws the chart,
 * which asks back for the points to highlight. Row numbers double as record indexes, so the rows
 * have to stay in record order. The records may arrive before the window is loaded, as
 * updateContents does nothing until the model and the chart exist.
 */
#include "analysis/QMMeltingTemperatureWindowController.h"

#include "analysis/QMResultPrinting.h"
#include "platform/InterfaceOwner.h"
#include "platform/Latin1.h"
#include "platform/PrintInfo.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QSplitter>

#include <algorithm>
#include <cmath>

namespace {

// The table's columns: record key and title.
const std::pair<const char *, const char *> columns[] = {
    {"start", "Start"},         {"end", "End"},           {"meltingTemp", "Tm (°C)"},
    {"gcPercentage", "GC (%)"}, {"sequence", "Sequence"},
};

// Major and minor tick spacing along a span of residues.
std::pair<double, double> tickSpacingsForSpan(double span)
{
    // The limits are exclusive: a span of 200 still gets ticks at 50 and 25, while 201 gets 100
    // and 50.
    if (span > 2000)
        return {1000, 100};
    if (span > 1000)
        return {200, 50};
    if (span > 200)
        return {100, 50};
    return {50, 25};
}

// Beyond this many windows the chart takes its optimal width and scrolls.
constexpr qsizetype maxRecordsFittingTheWindow = 500;

} // namespace

QMMeltingTemperatureWindowController::QMMeltingTemperatureWindowController()
{
    init();
    setAnalysisType(QStringLiteral("Tm"));
}

QMMeltingTemperatureWindowController::~QMMeltingTemperatureWindowController()
{
    // The chart refers to this object as delegate and data source, so both are cleared in case the
    // chart lives longer.
    if (m_chart) {
        m_chart->setDelegate(nullptr);
        m_chart->setDataSource(nullptr);
    }
}

QString QMMeltingTemperatureWindowController::defaultNibName() const
{
    return QStringLiteral("MeltingTemperatures");
}

void QMMeltingTemperatureWindowController::setMeltingTemperatures(const QMTable &records)
{
    m_meltingTemperatures = records;
    updateContents();
}

QPointF QMMeltingTemperatureWindowController::pointOfRecord(const QVariantMap &record)
{
    const double start = record.value(QStringLiteral("start")).toDouble();
    const double end = record.value(QStringLiteral("end")).toDouble();
    // A record is plotted at the middle of its window: start 1 and end 20 give x = 10.5.
    return {(start + end) * 0.5, record.value(QStringLiteral("meltingTemp")).toDouble()};
}

std::optional<QMRange>
QMMeltingTemperatureWindowController::residuesOfRecord(const QVariantMap &record)
{
    const qint64 start = record.value(QStringLiteral("start")).toLongLong();
    const qint64 end = record.value(QStringLiteral("end")).toLongLong();
    // Positions are 1-based; a window ending before it starts holds no residues.
    if (start < 1 || end < start)
        return std::nullopt;
    // Converts to a 0-based location and a length that includes both ends: 5 to 24 becomes
    // location 4, length 20.
    return QMRange{static_cast<quint32>(start - 1), static_cast<quint32>(end - start + 1)};
}

std::optional<qsizetype>
QMMeltingTemperatureWindowController::recordNearestToPlotPoint(double x, double y) const
{
    const double xScale = m_chart ? m_chart->xScale() : 1;
    const double yScale = m_chart ? m_chart->yScale() : 1;
    std::optional<qsizetype> nearest;
    double nearestDistance = 0;
    for (qsizetype i = 0; i < m_meltingTemperatures.size(); ++i) {
        const QPointF point = pointOfRecord(m_meltingTemperatures.at(i));
        // The scales bring both axes to comparable units, and horizontal distance counts four
        // times. A point 10 units to the side scores 40 and loses to one 30 units above, so a
        // click favours the record at its own position.
        const double distance = std::hypot(4 * (point.x() - x) * xScale, (point.y() - y) * yScale);
        // With equal distances the earlier record is kept.
        if (!nearest || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

QMTable QMMeltingTemperatureWindowController::selectedRecords() const
{
    QMTable records;
    if (!m_tableView || !m_tableView->selectionModel())
        return records;
    QList<int> rows;
    for (const QModelIndex &index : m_tableView->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model does not promise row order; sorting makes the first record returned the
    // topmost selected one, which tableSelectionChanged relies on.
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        // New records are stored before the old rows are removed, and removing selected rows can
        // report a selection change in between. The table may then still have more rows than there
        // are records.
        if (row < m_meltingTemperatures.size())
            records.append(m_meltingTemperatures.at(row));
    }
    return records;
}

void QMMeltingTemperatureWindowController::selectRecord(qsizetype index)
{
    if (!m_tableView || !m_model || index < 0 || index >= m_model->rowCount())
        return;
    // Replaces the whole selection with this row. The resulting signal runs tableSelectionChanged,
    // so the sequence view and the chart need no update here.
    m_tableView->selectionModel()->select(m_model->index(static_cast<int>(index), 0),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
    m_tableView->scrollTo(m_model->index(static_cast<int>(index), 0));
}

quint32 QMMeltingTemperatureWindowController::numberOfPointsForScatterChart(QMScatterChartView *)
{
    return static_cast<quint32>(m_meltingTemperatures.size());
}

QPointF QMMeltingTemperatureWindowController::pointCoordinatesForScatterChartAndPointAtIndex(
    QMScatterChartView *, quint32 index)
{
    if (index >= m_meltingTemperatures.size())
        return {};
    return pointOfRecord(m_meltingTemperatures.at(index));
}

bool QMMeltingTemperatureWindowController::pointIsSpecialForScatterChartAndPointAtIndex(
    QMScatterChartView *, quint32 index)
{
    // Records are compared by value, so identical records are highlighted together when one of
    // them is selected. The selection is gathered anew for each point asked about.
    return index < m_meltingTemperatures.size() &&
           selectedRecords().contains(m_meltingTemperatures.at(index));
}

void QMMeltingTemperatureWindowController::scatterChartMouseDownAtChartXChartY(QMScatterChartView *,
                                                                               double x, double y)
{
    if (const std::optional<qsizetype> nearest = recordNearestToPlotPoint(x, y))
        selectRecord(*nearest);
}

void QMMeltingTemperatureWindowController::fillTable()
{
    // Removing the rows, rather than clearing the model, keeps the column titles set in
    // windowDidLoad.
    m_model->removeRows(0, m_model->rowCount());
    for (const QVariantMap &record : m_meltingTemperatures) {
        QList<QStandardItem *> row;
        for (const auto &column : columns) {
            auto *item = new QStandardItem;
            // The value is stored as a QVariant, so numbers stay numbers in the model; a key the
            // record lacks leaves an empty cell.
            item->setData(record.value(QLatin1String(column.first)), Qt::DisplayRole);
            item->setEditable(false);
            row.append(item);
        }
        m_model->appendRow(row);
    }
}

void QMMeltingTemperatureWindowController::setUpChartAxes()
{
    // The axis runs from the first record's start to the last record's end, so the records are
    // taken to be ordered by position, and the list must not be empty. Records covering 1 to 1200
    // have a span of 1199 and get ticks at 200 and 50.
    const double first = m_meltingTemperatures.first().value(QStringLiteral("start")).toDouble();
    const double span =
        m_meltingTemperatures.last().value(QStringLiteral("end")).toDouble() - first;
    m_chart->setDisplayRangeX(QMMakeFloatRange(first, span));
    const auto [major, minor] = tickSpacingsForSpan(span);
    QMTickSettings majorTicks = m_chart->xMajorTickSettings();
    majorTicks.spacing = major;
    m_chart->setXMajorTickSettings(majorTicks);
    QMTickSettings minorTicks = m_chart->xMinorTickSettings();
    minorTicks.spacing = minor;
    m_chart->setXMinorTickSettings(minorTicks);
    const int widthMode = m_meltingTemperatures.size() > maxRecordsFittingTheWindow ? 3 : 2;
    m_chart->setAutoSizeSettings({widthMode, 2});
    // The second value is a length, as for the x axis, so the axis covers 25 to 85 whatever the
    // records hold.
    m_chart->setDisplayRangeY(QMMakeFloatRange(25, 60));
}

void QMMeltingTemperatureWindowController::updateContents()
{
    if (!m_model || !m_chart)
        return;
    fillTable();
    // An empty list has no first or last record to take a range from, so the axes keep their
    // former settings.
    if (!m_meltingTemperatures.isEmpty())
        setUpChartAxes();
    m_chart->setNeedsDisplay();
}

void QMMeltingTemperatureWindowController::tableSelectionChanged()
{
    const QMTable selected = selectedRecords();
    if (const std::shared_ptr<QMConnectedSequenceView> &view = connectedSequenceView()) {
        // Of several selected records just the topmost is shown in the sequence. An empty
        // selection, or a record without valid positions, clears the sequence selection instead.
        const std::optional<QMRange> residues =
            selected.isEmpty() ? std::nullopt : residuesOfRecord(selected.first());
        if (residues)
            view->selectResidues(*residues);
        else
            view->unselectAll();
        if (!selected.isEmpty() && m_chart)
            m_chart->autoScrollToPlotPoint(pointOfRecord(selected.first()));
    }
    // The highlighted points depend on the selection, so the chart is redrawn even without a
    // connected sequence view.
    if (m_chart)
        m_chart->setNeedsDisplay();
}

void QMMeltingTemperatureWindowController::updatePaneMinimumSizes()
{
    if (!m_tableView || !m_chart)
        return;
    const int rowHeight = m_tableView->verticalHeader()->defaultSectionSize();
    // Leaves room for the header and three rows with 2 extra each; rows of 24 add 78 to the
    // header's height.
    m_tableView->setMinimumHeight(m_tableView->horizontalHeader()->sizeHint().height() +
                                  3 * (rowHeight + 2));
    m_chart->setMinimumHeight(static_cast<int>(std::ceil(m_chart->minSize().height())));
}

void QMMeltingTemperatureWindowController::windowDidLoad()
{
    if (m_tableView && m_chart) {
        m_model = new QStandardItemModel(this);
        QStringList titles;
        for (const auto &column : columns)
            titles.append(QString::fromUtf8(column.second));
        m_model->setHorizontalHeaderLabels(titles);
        // Setting a model gives the table a new selection model, so the connection below has to be
        // made after this line.
        m_tableView->setModel(m_model);
        m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
        connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { tableSelectionChanged(); });
        m_chart->setDelegate(this);
        m_chart->setDataSource(this);
        m_chart->setAutoSizeSettings({2, 2});
        m_chart->setAutoresizingMask(QMView::WidthSizable | QMView::HeightSizable);
        m_chart->setFrameSize(m_chart->superviewBoundsSize());
        updatePaneMinimumSizes();
    }
    if (m_splitView) {
        m_splitView->setCollapsible(0, true);
        m_splitView->setCollapsible(1, true);
        // The table takes any change of the window's height; the chart keeps its own.
        m_splitView->setStretchFactor(0, 1);
        m_splitView->setStretchFactor(1, 0);
    }
    QMResultWindowController::windowDidLoad();
}

void QMMeltingTemperatureWindowController::configurePrintInfo(platform::PrintInfo &printInfo)
{
    // The base class goes first so that its settings cannot undo the landscape orientation.
    QMResultWindowController::configurePrintInfo(printInfo);
    QMResultPrinting::setLandscapeOrientation(printInfo);
}

QWidget *QMMeltingTemperatureWindowController::printableViewWithPrintSize(const QSizeF &size)
{
    // A collapsed chart has nothing to show, so the raw output is printed as text in its place.
    if (m_chart && !QMResultPrinting::isChartCollapsed(m_splitView, *m_chart)) {
        QMView::PrintSettings settings = m_chart->printSettings();
        // Width mode 2 is what setUpChartAxes chooses for up to 500 records. The print mode is
        // derived at each print because new records can change it.
        settings.xMode = m_chart->autoSizeSettings().widthMode == 2 ? 3 : 0;
        m_chart->setPrintSettings(settings);
        return m_chart;
    }
    // The member owns the text view, so the returned pointer stays valid until a later text print
    // replaces it. Missing raw output is treated as empty text.
    m_printView = QMResultPrinting::textViewForPrinting(
        platform::Latin1::decode(analysisRawOutput().value_or(QByteArray())), size);
    return m_printView.get();
}

void QMMeltingTemperatureWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    QTableView *tableView = nullptr;
    QMScatterChartView *chart = nullptr;
    QSplitter *splitView = nullptr;
    outlets.bind(tableView, QStringLiteral("tableView"));
    outlets.bind(chart, QStringLiteral("chart"));
    outlets.bind(splitView, QStringLiteral("splitView"));
    m_tableView = tableView;
    m_chart = chart;
    m_splitView = splitView;
}
