#pragma once

#include "databases/QMQuery.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

// The hit table of a query window: the query's hits in table order, sorted by the value of
// the column the user chose (delivery order without one). Cells come from the window, by
// column identifier. Replacing the hits keeps the sort.
class QMHitTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using CellValue = std::function<QVariant(const QMDatabaseEntry &hit, const QString &column)>;
    struct Column
    {
        QString identifier;
        QString title;
        // The order of the column's first sort.
        Qt::SortOrder initialOrder = Qt::AscendingOrder;
    };
    // The columns that "identifier=Title" items name (a table's "columnKeys" property); an
    // identifier written with a leading "-" sorts from the highest value down first.
    static QList<Column> columnsFromKeys(const QStringList &keys);

    QMHitTableModel(QList<Column> columns, CellValue cellValue, QObject *parent = nullptr);

    const QList<Column> &columns() const { return m_columns; }
    const QMQuery::Hits &sortedHits() const { return m_sortedHits; }
    // The hits in delivery order; the table shows them sorted.
    void setHits(const QMQuery::Hits &hits);
    // -1 for delivery order.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void sortHits();

    QList<Column> m_columns;
    CellValue m_cellValue;
    QMQuery::Hits m_hits;
    QMQuery::Hits m_sortedHits;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
