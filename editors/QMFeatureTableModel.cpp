/*
 * Keeps a copy of a sequence's feature list and presents it as a table of one column. Change
 * records from the sequence are replayed on the copy run by run, so views hear of exactly the rows
 * that came, went or changed. When a record is missing, is marked complete or does not fit the
 * copy, the list is read afresh, which costs the views their selection.
 */
#include "editors/QMFeatureTableModel.h"

#include "model/QMSequence.h"
#include "model/QMSequenceChange.h"

#include <algorithm>

QMFeatureTableModel::QMFeatureTableModel(QObject *parent) : QAbstractTableModel(parent) {}

QMFeatureTableModel::~QMFeatureTableModel() = default;

// The same sequence again changes nothing, so callers may repeat the call at every refresh without
// losing the selection. For another one, the old observation ends before the new one begins.
void QMFeatureTableModel::setSequence(const std::shared_ptr<QMSequence> &sequence)
{
    if (sequence == m_sequence)
        return;
    m_observation.reset();
    m_sequence = sequence;
    if (m_sequence)
        m_observation = platform::NotificationCenter::defaultCenter().addObserver(
            this, QMSequenceDidChange, m_sequence.get(),
            [this](const platform::Notification &notification) {
                sequenceDidChange(notification);
            });
    reset();
}

void QMFeatureTableModel::reset()
{
    beginResetModel();
    m_features = m_sequence ? m_sequence->features() : QList<QMFeaturePtr>();
    endResetModel();
}

void QMFeatureTableModel::sequenceDidChange(const platform::Notification &notification)
{
    const QMSequenceChangePtr change = QMSequenceChange::of(notification);
    if (!change || change->isComplete()) {
        reset();
        return;
    }
    if (!change->changesFeatures())
        return;
    // This is the list after the change, while m_features still holds the rows from before it.
    const QList<QMFeaturePtr> current = m_sequence->features();
    const QList<QMRange> &runs = change->changedFeatureIndexes().ranges();
    switch (change->featureChangeType()) {
    case QMSequenceFeatureChangeType::insert:
        // Indexes after the insertion: in ascending order each run lands where it belongs.
        for (const QMRange run : runs) {
            // A run that does not fit means the copy has drifted from the sequence. Reloading is
            // correct even after earlier runs were applied, since it reads everything again.
            if (run.end() > quint32(current.size()) || run.location > quint32(m_features.size()))
                return reset();
            // Qt wants the last row itself, while end() is one past it: a run at 3 of length 2 has
            // end 5 and gives rows 3 to 4. For A B C with new indexes 1 and 3, the steps are A X B
            // C, then A X B Y C.
            beginInsertRows({}, int(run.location), int(run.end() - 1));
            for (quint32 i = run.location; i < run.end(); ++i)
                m_features.insert(i, current.at(i));
            endInsertRows();
        }
        break;
    case QMSequenceFeatureChangeType::remove:
        // Indexes before the removal: from the last run back, the earlier ones stay put.
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            // Removing 1 and 3 from A X B Y C takes Y first and then X, leaving A B C.
            if (run->end() > quint32(m_features.size()))
                return reset();
            beginRemoveRows({}, int(run->location), int(run->end() - 1));
            m_features.remove(run->location, run->length);
            endRemoveRows();
        }
        break;
    case QMSequenceFeatureChangeType::replace:
    case QMSequenceFeatureChangeType::modify:
        // Neither kind of change alters the number of features, so differing sizes call for a
        // reload.
        if (current.size() != m_features.size())
            return reset();
        m_features = current;
        for (const QMRange run : runs)
            emit dataChanged(index(int(run.location), 0), index(int(run.end() - 1), 0));
        break;
    }
}

// Null for any row outside the list, -1 included, which is what the inspector passes when nothing
// is selected.
QMFeaturePtr QMFeatureTableModel::featureAtRow(int row) const
{
    return row >= 0 && row < m_features.size() ? m_features.at(row) : nullptr;
}

// A valid parent is a cell, and cells of a flat table have no rows beneath them.
int QMFeatureTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_features.size());
}

int QMFeatureTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant QMFeatureTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const QMFeaturePtr feature = featureAtRow(index.row());
    return feature ? QVariant(feature->displayName()) : QVariant();
}

QVariant QMFeatureTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
        return QStringLiteral("Annotation");
    return QAbstractTableModel::headerData(section, orientation, role);
}
