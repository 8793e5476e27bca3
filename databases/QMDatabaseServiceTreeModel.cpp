/*
 * Presents the manager's services and their databases as a two-level tree without keeping a copy
 * of either. An index carries its position in its internal id, from which serviceAt and databaseAt
 * look up the object afresh; data, setData and rowCount are built on these two. Checkbox changes
 * are not stored here but handed to the enable handler, and the state shown is read back from the
 * databases. Because ids are made of row numbers, reload has to follow a change in the services or
 * their lists.
 */
#include "databases/QMDatabaseServiceTreeModel.h"

#include "databases/QMDatabaseManager.h"
#include "databases/QMDatabaseService.h"
#include "databases/QMExternalDatabase.h"

namespace {

// A database row's internal id is its service's row plus one; a service row's is 0.
constexpr quintptr ServiceRow = 0;

Qt::CheckState serviceState(const QMDatabaseService &service)
{
    // The test for none comes first so that a service without databases shows as unchecked,
    // although 0 of 0 would also pass as all. With five databases, 3 enabled gives the mixed state
    // and 5 the checked one.
    const qsizetype enabled = service.enabledDatabases().size();
    if (enabled == 0)
        return Qt::Unchecked;
    return enabled == service.databases().size() ? Qt::Checked : Qt::PartiallyChecked;
}

} // namespace

QMDatabaseServiceTreeModel::QMDatabaseServiceTreeModel(
    QMDatabaseManager *manager, QMNativeDatabaseTableModel::EnableHandler enable, QObject *parent)
    : QAbstractItemModel(parent), m_manager(manager), m_enable(std::move(enable))
{
}

std::shared_ptr<QMDatabaseService>
QMDatabaseServiceTreeModel::serviceAt(const QModelIndex &index) const
{
    // The row is checked against the manager's present count, since an index can outlive the
    // service it was made for.
    if (!m_manager || !index.isValid() || index.internalId() != ServiceRow ||
        index.row() >= m_manager->countOfDatabaseServices())
        return nullptr;
    return m_manager->objectInDatabaseServicesAtIndex(index.row());
}

std::shared_ptr<QMExternalDatabase>
QMDatabaseServiceTreeModel::databaseAt(const QModelIndex &index) const
{
    if (!m_manager || !index.isValid() || index.internalId() == ServiceRow)
        return nullptr;
    // The parent index is computed from the internal id, and its service is looked up anew, so the
    // row is compared with that service's current list.
    const auto service = serviceAt(parent(index));
    if (!service || index.row() >= service->databases().size())
        return nullptr;
    return service->databases().at(index.row());
}

QModelIndex QMDatabaseServiceTreeModel::indexOfService(const QMDatabaseService *service) const
{
    if (!m_manager)
        return {};
    for (qsizetype row = 0; row < m_manager->countOfDatabaseServices(); ++row)
        if (m_manager->objectInDatabaseServicesAtIndex(row).get() == service)
            return index(int(row), 0);
    // An unknown service gives an invalid index.
    return {};
}

void QMDatabaseServiceTreeModel::reload()
{
    // A reset makes views discard their indexes, and with them selection and expanded rows;
    // callers that want these kept must restore them, for which indexOfService finds a service's
    // new row.
    beginResetModel();
    endResetModel();
}

QModelIndex QMDatabaseServiceTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // rowCount gives 0 below a database row, so no third level can be created.
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent))
        return {};
    // The databases of the service in row 2 get internal id 3. The added one keeps the first
    // service's children, with id 1, apart from the service rows, with id 0.
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row()) + 1 : ServiceRow);
}

QModelIndex QMDatabaseServiceTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == ServiceRow)
        return {};
    // The reverse of index: id 3 leads back to service row 2. Parents are given in column 0, the
    // only column that has children.
    return createIndex(int(child.internalId() - 1), 0, ServiceRow);
}

int QMDatabaseServiceTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!m_manager)
        return 0;
    if (!parent.isValid())
        return int(m_manager->countOfDatabaseServices());
    // By Qt's convention only the first column has children; without this test each service would
    // show its databases under every column.
    if (parent.column() != 0)
        return 0;
    const auto service = serviceAt(parent);
    return service ? int(service->databases().size()) : 0;
}

int QMDatabaseServiceTreeModel::columnCount(const QModelIndex &) const
{
    return int(QMNativeDatabaseTableModel::Columns.size());
}

QVariant QMDatabaseServiceTreeModel::data(const QModelIndex &index, int role) const
{
    // A column outside the list yields an empty name, which matches none of the tests below.
    const QString column = QMNativeDatabaseTableModel::Columns.value(index.column());
    if (const auto service = serviceAt(index)) {
        if (role == Qt::ToolTipRole)
            return service->URLForMethod(QStringLiteral("query")).toString();
        if (column == u"enabled" && role == Qt::CheckStateRole)
            return serviceState(*service);
        if (column == u"name" && role == Qt::DisplayRole)
            return service->displayName();
    } else if (const auto database = databaseAt(index)) {
        if (role == Qt::ToolTipRole)
            return database->version();
        if (column == u"enabled" && role == Qt::CheckStateRole)
            return database->isEnabled() ? Qt::Checked : Qt::Unchecked;
        if (column == u"name" && role == Qt::DisplayRole)
            return database->displayName();
    }
    return {};
}

bool QMDatabaseServiceTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (QMNativeDatabaseTableModel::Columns.value(index.column()) != u"enabled" ||
        role != Qt::CheckStateRole)
        return false;
    // Both the mixed and the checked state count as on; only unchecked turns databases off.
    const bool enabled = value.toInt() != Qt::Unchecked;
    if (const auto service = serviceAt(index)) {
        // A list of external databases does not convert to a list of the base type, so it is
        // copied item by item. The handler gets the whole service in one call.
        QList<std::shared_ptr<QMDatabase>> databases;
        for (const auto &database : service->databases())
            databases.append(database);
        m_enable(databases, enabled);
        return true;
    }
    if (const auto database = databaseAt(index)) {
        m_enable({database}, enabled);
        return true;
    }
    return false;
}

Qt::ItemFlags QMDatabaseServiceTreeModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    // The base class already makes valid items enabled and selectable; the checkbox column adds
    // the user's right to toggle, without which a click would not reach setData.
    if (QMNativeDatabaseTableModel::Columns.value(index.column()) == u"enabled")
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant QMDatabaseServiceTreeModel::headerData(int section, Qt::Orientation orientation,
                                                int role) const
{
    // Other columns return an empty title instead of passing on to the base class, which would
    // show the section number.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QMNativeDatabaseTableModel::Columns.value(section) == u"name"
                   ? QStringLiteral("Service or database")
                   : QString();
    return QAbstractItemModel::headerData(section, orientation, role);
}
