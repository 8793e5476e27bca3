#pragma once

#include "databases/QMNativeDatabaseTableModel.h"

#include <QAbstractItemModel>

class QMDatabaseService;
class QMExternalDatabase;

// The Databases window's outline of the database services, each with all its databases
// (enabled or not) in the service's order. Columns as the native table's. A service's
// checkbox is on when all its databases are enabled, mixed when some are, and sets all of
// them; a service row's tool tip shows its URL, a database row's its version.
class QMDatabaseServiceTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    QMDatabaseServiceTreeModel(QMDatabaseManager *manager,
                               QMNativeDatabaseTableModel::EnableHandler enable,
                               QObject *parent = nullptr);

    // None for a row of the other kind.
    std::shared_ptr<QMDatabaseService> serviceAt(const QModelIndex &index) const;
    std::shared_ptr<QMExternalDatabase> databaseAt(const QModelIndex &index) const;
    QModelIndex indexOfService(const QMDatabaseService *service) const;
    void reload();

    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QMDatabaseManager *m_manager;
    QMNativeDatabaseTableModel::EnableHandler m_enable;
};
