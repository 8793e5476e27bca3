/*
 * Presents a list of hits as table rows and sorts them by the values a callback supplies for the
 * cells. It keeps the hits twice, in delivery order and in table order, and row numbers refer to
 * the second list only. Both setHits and sort end in sortHits, which rebuilds table order from
 * delivery order. setHits resets the model, while sort announces a layout change and moves the
 * persistent indexes along.
 */
#include "databases/QMHitTableModel.h"

#include "databases/QMDatabaseEntry.h"

#include <algorithm>

namespace {

// Numbers by value, texts without regard to case; a missing value sorts first.
int compareValues(const QVariant &a, const QVariant &b)
{
    // Two missing values give 0 and compare equal; a missing first value against a present second
    // gives 0 - 1 = -1.
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    // One text is enough to compare both as text, where "10" comes before "9"; as numbers 9 comes
    // first.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (y < x ? 1 : 0);
}

} // namespace

QList<QMHitTableModel::Column> QMHitTableModel::columnsFromKeys(const QStringList &keys)
{
    QList<Column> columns;
    for (QString key : keys) {
        const bool descending = key.startsWith(QLatin1Char('-'));
        if (descending)
            key.remove(0, 1);
        // "-score=Bit score" gives identifier "score", title "Bit score" and descending order,
        // while a plain "id" serves as both. Only the first "=" splits, so a title may contain
        // more of them.
        const qsizetype equals = key.indexOf(QLatin1Char('='));
        columns.append({equals < 0 ? key : key.left(equals), equals < 0 ? key : key.mid(equals + 1),
                        descending ? Qt::DescendingOrder : Qt::AscendingOrder});
    }
    return columns;
}

QMHitTableModel::QMHitTableModel(QList<Column> columns, CellValue cellValue, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_cellValue(std::move(cellValue))
{
}

void QMHitTableModel::setHits(const QMQuery::Hits &hits)
{
    beginResetModel();
    m_hits = hits;
    // Sorting inside the reset means that views read the rows only once they are in their final
    // order.
    sortHits();
    endResetModel();
}

int QMHitTableModel::rowCount(const QModelIndex &parent) const
{
    // The rows have no children, so a valid parent index has no rows.
    return parent.isValid() ? 0 : int(m_sortedHits.size());
}

int QMHitTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QMHitTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_sortedHits.size() || index.column() >= columnCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    return m_cellValue(*m_sortedHits.at(index.row()), m_columns.at(index.column()).identifier);
}

QVariant QMHitTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    // Qt's header view asks for this role to choose the direction when a section is first sorted.
    if (role == Qt::InitialSortOrderRole)
        return int(m_columns.at(section).initialOrder);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void QMHitTableModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The indexes and their hits must be noted before the rows move, since afterwards a row number
    // leads to another hit. The plain pointers stay valid because m_hits shares ownership of the
    // hits throughout.
    const QModelIndexList before = persistentIndexList();
    QList<const QMDatabaseEntry *> hitsBefore;
    for (const QModelIndex &index : before)
        hitsBefore.append(m_sortedHits.value(index.row()).get());
    // A column outside the table, such as -1, returns the table to delivery order.
    m_sortColumn = column >= 0 && column < columnCount() ? column : -1;
    m_sortOrder = order;
    sortHits();
    // Selections and the current row stay with their hits.
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto row = std::find_if(m_sortedHits.cbegin(), m_sortedHits.cend(),
                                      [&](const auto &hit) { return hit.get() == hitsBefore[i]; });
        changePersistentIndex(before[i],
                              row == m_sortedHits.cend()
                                  ? QModelIndex()
                                  : index(int(row - m_sortedHits.cbegin()), before[i].column()));
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void QMHitTableModel::sortHits()
{
    m_sortedHits = m_hits;
    if (m_sortColumn < 0)
        return;
    const QString column = m_columns.at(m_sortColumn).identifier;
    // Each value is fetched once per hit before sorting, rather than in every comparison.
    QList<std::pair<QVariant, std::shared_ptr<QMDatabaseEntry>>> keyed;
    keyed.reserve(m_hits.size());
    for (const auto &hit : std::as_const(m_hits))
        keyed.append({m_cellValue(*hit, column), hit});
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // Descending order turns the comparison round instead of reversing the result, so equal hits
    // keep delivery order both ways. Values 5, 9, 5 become 9, then the first 5, then the second.
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto &a, const auto &b) {
        const int order = compareValues(a.first, b.first);
        return descending ? order > 0 : order < 0;
    });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        m_sortedHits[i] = keyed[i].second;
}
