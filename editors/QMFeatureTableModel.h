#pragma once

#include "model/QMFeature.h"
#include "platform/NotificationCenter.h"

#include <QAbstractTableModel>
#include <QList>

#include <memory>

class QMSequence;

// The rows of the annotations list: one per feature of a sequence, showing its display
// name. It follows the sequence's change records, inserting, removing and refreshing only
// the rows a change names, so that a list of many thousand features stays cheap and keeps
// its selection. It only shows: edits go through the sequence and its features.
class QMFeatureTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit QMFeatureTableModel(QObject *parent = nullptr);
    ~QMFeatureTableModel() override;

    std::shared_ptr<QMSequence> sequence() const { return m_sequence; }
    // None shows no rows.
    void setSequence(const std::shared_ptr<QMSequence> &sequence);

    QMFeaturePtr featureAtRow(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void sequenceDidChange(const platform::Notification &notification);
    void reset();

    std::shared_ptr<QMSequence> m_sequence;
    platform::ObserverToken m_observation;
    // The rows as last told, so that removals know what went.
    QList<QMFeaturePtr> m_features;
};
