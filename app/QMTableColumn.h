#pragma once

#include <QStyledItemDelegate>

class QMTableColumn;

// Gives a column's rows cells of their own; none keeps the column's own cell.
class QMTableColumnDelegate
{
public:
    virtual ~QMTableColumnDelegate() = default;
    virtual QAbstractItemDelegate *tableColumnDataCellForRow(QMTableColumn *column, int row) = 0;
};

// The item delegate of a table or outline column whose rows may draw and edit with cells of
// their own (a qualifier's value as text, flag or choice). The delegate is not owned.
class QMTableColumn : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit QMTableColumn(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    QMTableColumnDelegate *delegate() const { return m_delegate; }
    void setDelegate(QMTableColumnDelegate *delegate) { m_delegate = delegate; }

    // The delegate's cell for the row, else this column's own.
    const QAbstractItemDelegate *dataCellForRow(int row) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    QAbstractItemDelegate *rowCell(int row) const;

    QMTableColumnDelegate *m_delegate = nullptr;
};
