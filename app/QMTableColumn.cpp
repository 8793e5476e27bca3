/*
 * Acts as a column's item delegate and passes each drawing and editing call to a cell chosen for
 * the row. The choice is made by rowCell, which asks the column's delegate anew at each call and
 * stores nothing; a null answer means the inherited behaviour. An edit spans several calls, so the
 * delegate must name the same cell for a row from createEditor to setModelData.
 */
#include "app/QMTableColumn.h"

const QAbstractItemDelegate *QMTableColumn::dataCellForRow(int row) const
{
    const QAbstractItemDelegate *cell = rowCell(row);
    return cell ? cell : this;
}

// Each operation goes to the row's own cell when it has one.
QAbstractItemDelegate *QMTableColumn::rowCell(int row) const
{
    // The delegate's interface takes a non-const column, while the item delegate methods that lead
    // here are const.
    QAbstractItemDelegate *cell =
        m_delegate ? m_delegate->tableColumnDataCellForRow(const_cast<QMTableColumn *>(this), row)
                   : nullptr;
    // A delegate that answers with the column itself must count as no cell: forwarding to it would
    // call the same method again without end.
    return cell == this ? nullptr : cell;
}

void QMTableColumn::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    if (QAbstractItemDelegate *cell = rowCell(index.row()))
        cell->paint(painter, option, index);
    else
        QStyledItemDelegate::paint(painter, option, index);
}

QSize QMTableColumn::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (QAbstractItemDelegate *cell = rowCell(index.row()))
        return cell->sizeHint(option, index);
    return QStyledItemDelegate::sizeHint(option, index);
}

QWidget *QMTableColumn::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    if (QAbstractItemDelegate *cell = rowCell(index.row()))
        return cell->createEditor(parent, option, index);
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void QMTableColumn::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (QAbstractItemDelegate *cell = rowCell(index.row()))
        cell->setEditorData(editor, index);
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

// The editor was built by the cell createEditor chose, so only that cell knows how to read its
// value.
void QMTableColumn::setModelData(QWidget *editor, QAbstractItemModel *model,
                                 const QModelIndex &index) const
{
    if (QAbstractItemDelegate *cell = rowCell(index.row()))
        cell->setModelData(editor, model, index);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

void QMTableColumn::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    if (QAbstractItemDelegate *cell = rowCell(index.row()))
        cell->updateEditorGeometry(editor, option, index);
    else
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}
