/*
 * Shows the manager's native databases in a Qt table view. No list is copied: rows, names and
 * check marks are read from the manager whenever the view asks, through databaseAtRow(). A click
 * on a check box changes nothing here but goes out through the enable handler, and reload() makes
 * the views read everything again.
 */
#include "databases/QMNativeDatabaseTableModel.h"

#include "databases/QMDatabaseManager.h"

QMNativeDatabaseTableModel::QMNativeDatabaseTableModel(QMDatabaseManager *manager,
                                                       EnableHandler enable, QObject *parent)
    : QAbstractTableModel(parent), m_manager(manager), m_enable(std::move(enable))
{
}

std::shared_ptr<QMNativeDatabase> QMNativeDatabaseTableModel::databaseAtRow(int row) const
{
    // An invalid index has row -1 and so ends here too; data() answers the null with an empty
    // value, setData() with a refusal.
    if (!m_manager || row < 0 || row >= m_manager->countOfNativeDatabases())
        return nullptr;
    return m_manager->objectInNativeDatabasesAtIndex(row);
}

void QMNativeDatabaseTableModel::reload()
{
    // With no old rows to compare against, the whole model is reset, which also clears a view's
    // selection.
    beginResetModel();
    endResetModel();
}

int QMNativeDatabaseTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent would ask for children of a cell, and a table has none.
    return parent.isValid() || !m_manager ? 0 : int(m_manager->countOfNativeDatabases());
}

int QMNativeDatabaseTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(Columns.size());
}

QVariant QMNativeDatabaseTableModel::data(const QModelIndex &index, int role) const
{
    const auto database = databaseAtRow(index.row());
    if (!database)
        return {};
    // Unlike at(), value() tolerates a column out of range: the empty name it gives matches
    // neither column.
    const QString column = Columns.value(index.column());
    if (role == Qt::ToolTipRole)
        return database->notes();
    if (column == u"enabled" && role == Qt::CheckStateRole)
        return database->isEnabled() ? Qt::Checked : Qt::Unchecked;
    if (column == u"name" && role == Qt::DisplayRole)
        return database->displayName();
    return {};
}

bool QMNativeDatabaseTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const auto database = databaseAtRow(index.row());
    if (!database || Columns.value(index.column()) != u"enabled" || role != Qt::CheckStateRole)
        return false;
    // Qt::PartiallyChecked counts as off, like Qt::Unchecked. The handler takes a list, so the one
    // database is wrapped.
    m_enable({database}, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags QMNativeDatabaseTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (Columns.value(index.column()) == u"enabled")
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant QMNativeDatabaseTableModel::headerData(int section, Qt::Orientation orientation,
                                                int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Columns.value(section) == u"name" ? QStringLiteral("Database") : QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}
