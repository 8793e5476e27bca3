/*
 * Lays out a list of records in a table view and turns a chosen row into a residue selection in
 * the connected sequence view. withTableType() builds the controller, windowDidLoad() creates the
 * model and reads the column keys, and updateContents() arranges the records by those keys. Model
 * rows and m_table share their indexes, which tableSelectionChanged() needs to find the record
 * behind a row.
 */
#include "analysis/QMTableResultsWindowController.h"

#include "analysis/QMResultPrinting.h"
#include "platform/InterfaceOwner.h"
#include "platform/Latin1.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>

QMTableResultsWindowController::QMTableResultsWindowController(QMTableType type) : m_tableType(type)
{
}

std::unique_ptr<QMTableResultsWindowController>
QMTableResultsWindowController::withTableType(QMTableType type)
{
    // Types without an interface name stop here, so the default case of the switch below can only
    // be BLAST.
    if (defaultNibNameForTableType(type).isNull())
        return nullptr;
    std::unique_ptr<QMTableResultsWindowController> controller(
        new QMTableResultsWindowController(type));
    if (!controller->init())
        return nullptr;
    switch (type) {
    case QMTandemRepeatsTable:
        controller->setAnalysisType(QStringLiteral("Tandem Repeats"));
        break;
    case QMPatternSearchTable:
        controller->setAnalysisType(QStringLiteral("Pattern Search"));
        break;
    default:
        controller->setAnalysisType(QStringLiteral("BLAST"));
        break;
    }
    return controller;
}

QString QMTableResultsWindowController::defaultNibNameForTableType(QMTableType type)
{
    switch (type) {
    case QMTandemRepeatsTable:
        return QStringLiteral("TandemRepeatsTable");
    case QMPatternSearchTable:
        return QStringLiteral("PatternSearchTable");
    case QMBLASTTable:
        return QStringLiteral("BLASTMatchesTable");
    default:
        return {};
    }
}

QString QMTableResultsWindowController::defaultNibPathForTableType(QMTableType type)
{
    return pathForNibNamed(defaultNibNameForTableType(type));
}

QString QMTableResultsWindowController::defaultNibName() const
{
    return defaultNibNameForTableType(m_tableType);
}

void QMTableResultsWindowController::setTable(const QMTable &table)
{
    m_table = table;
    updateContents();
}

void QMTableResultsWindowController::updateContents()
{
    // Records set before the window is loaded are only kept, as there is no model to fill yet.
    if (!m_model)
        return;
    // Removing the rows keeps the header labels, which clear() would drop as well.
    m_model->removeRows(0, m_model->rowCount());
    for (const QVariantMap &record : m_table) {
        QList<QStandardItem *> row;
        for (const QString &key : m_columnKeys) {
            auto *item = new QStandardItem;
            // A key the record lacks gives an invalid variant and so an empty cell; the item is
            // still added, which keeps the later columns in place.
            item->setData(record.value(key), Qt::DisplayRole);
            item->setEditable(false);
            row.append(item);
        }
        m_model->appendRow(row);
    }
}

void QMTableResultsWindowController::windowDidLoad()
{
    if (m_tableView) {
        m_model = new QStandardItemModel(this);
        const QStringList columns = m_tableView->property("columnKeys").toStringList();
        QStringList titles;
        for (const QString &column : columns) {
            // An item "q_start=Start" splits into the key "q_start" and the title "Start". Only
            // the first "=" separates, and an item without one gets an empty title.
            m_columnKeys.append(column.section(u'=', 0, 0));
            titles.append(column.section(u'=', 1));
        }
        m_model->setHorizontalHeaderLabels(titles);
        m_tableView->setModel(m_model);
        m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Sorting would reorder the model's rows but not m_table, and a row would then lead to the
        // wrong record.
        m_tableView->setSortingEnabled(false);
        // setModel() gives the view a new selection model, so the connection has to follow it.
        connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { tableSelectionChanged(); });
    }
    QMResultWindowController::windowDidLoad();
}

std::optional<QMRange> QMTableResultsWindowController::residuesOfRecord(const QVariantMap &record)
{
    const auto position = [&record](const QString &key, const QString &blastKey) {
        // A position missing under both keys becomes -1 and text that is no number becomes 0; the
        // test below rejects both.
        const QVariant value = record.contains(key) ? record.value(key) : record.value(blastKey);
        return value.isValid() ? value.toLongLong() : -1;
    };
    const qint64 start = position(QStringLiteral("start"), QStringLiteral("q_start"));
    const qint64 end = position(QStringLiteral("end"), QStringLiteral("q_end"));
    // Positions are 1-based: 0 names no residue.
    if (start < 1 || end < 1)
        return std::nullopt;
    const qint64 low = std::min(start, end), high = std::max(start, end);
    // Start 9 and end 5 give low 5 and high 9, hence the 0-based location 4 and length 5.
    return QMRange{static_cast<quint32>(low - 1), static_cast<quint32>(high - low + 1)};
}

void QMTableResultsWindowController::tableSelectionChanged()
{
    const std::shared_ptr<QMConnectedSequenceView> &view = connectedSequenceView();
    if (!view || !m_tableView)
        return;
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        view->unselectAll();
        return;
    }
    int first = rows.first().row();
    for (const QModelIndex &index : rows)
        first = std::min(first, index.row());
    // setTable() replaces the records before the model's old rows go, so a row index may lie
    // beyond the new list.
    if (first >= m_table.size())
        return;
    if (const std::optional<QMRange> residues = residuesOfRecord(m_table.at(first)))
        view->selectResidues(*residues);
}

void QMTableResultsWindowController::sequenceDidChange(const platform::Notification &)
{
    setConnectedSequenceView(nullptr);
}

QWidget *QMTableResultsWindowController::printableViewWithPrintSize(const QSizeF &size)
{
    // The member owns the view; the returned pointer holds until the next call or the controller's
    // end.
    m_printView = QMResultPrinting::textViewForPrinting(
        platform::Latin1::decode(analysisRawOutput().value_or(QByteArray())), size);
    return m_printView.get();
}

void QMTableResultsWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    QTableView *tableView = nullptr;
    outlets.bind(tableView, QStringLiteral("tableView"));
    m_tableView = tableView;
}
