#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <memory>

class QMDatabase;
class QMDatabaseManager;
class QMNativeDatabase;

// The Databases window's table of native databases, by column identifier: "enabled" (a
// checkbox) and "name"; a row's tool tip shows the database's notes. Checking runs through
// the window, which groups the registry's changes.
class QMNativeDatabaseTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using EnableHandler =
        std::function<void(const QList<std::shared_ptr<QMDatabase>> &databases, bool enabled)>;
    static inline const QStringList Columns = {QStringLiteral("enabled"), QStringLiteral("name")};

    QMNativeDatabaseTableModel(QMDatabaseManager *manager, EnableHandler enable,
                               QObject *parent = nullptr);

    std::shared_ptr<QMNativeDatabase> databaseAtRow(int row) const;
    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QMDatabaseManager *m_manager;
    EnableHandler m_enable;
};
