/*
 * Subscribes to the will- and did-change notifications of one array at a time and translates each
 * into a QMAlignmentChange for the matching handler. observe() keeps one token per notification,
 * and both lambdas go through changeFromNotification, which starts from Whole and narrows the kind
 * only as far as the record allows.
 */
#include "editors/QMAlignmentChangeObserver.h"

#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"

QMAlignmentChangeObserver::QMAlignmentChangeObserver(Handler willChange, Handler didChange)
    : m_willChange(std::move(willChange)), m_didChange(std::move(didChange))
{
}

void QMAlignmentChangeObserver::observe(const QMSequenceArray *array)
{
    // Dropping both tokens first ends the observation of the previous array, so a null array
    // leaves nothing observed.
    m_willChangeObservation.reset();
    m_didChangeObservation.reset();
    if (!array)
        return;
    auto &center = platform::NotificationCenter::defaultCenter();
    m_willChangeObservation = center.addObserver(this, QMSequenceArrayWillChange, array,
                                                 [this](const platform::Notification &n) {
                                                     if (m_willChange)
                                                         m_willChange(changeFromNotification(n));
                                                 });
    m_didChangeObservation = center.addObserver(this, QMSequenceArrayDidChange, array,
                                                [this](const platform::Notification &n) {
                                                    if (m_didChange)
                                                        m_didChange(changeFromNotification(n));
                                                });
}

QMAlignmentChange
QMAlignmentChangeObserver::changeFromNotification(const platform::Notification &notification)
{
    QMAlignmentChange change;
    const QMSequenceArrayChangePtr record = QMSequenceArrayChange::of(notification);
    change.record = record;
    // The record is attached before this exit, so a receiver of a Whole change still gets it when
    // there is one.
    if (!record || record->isComplete())
        return change;
    // Tested before the index and type are read: a molecule type change leaves member at 0, which
    // names no member here.
    if (record->isMoleculeTypeChanged()) {
        change.moleculeTypeChanged = true;
        change.kind = QMAlignmentChange::MoleculeType;
        return change;
    }
    change.member = record->changeIndex();
    switch (record->changeType()) {
    case QMSequenceArrayChange::ChangeType::Insert:
        change.kind = QMAlignmentChange::MemberInserted;
        break;
    case QMSequenceArrayChange::ChangeType::Remove:
        change.kind = QMAlignmentChange::MemberRemoved;
        break;
    case QMSequenceArrayChange::ChangeType::Replace:
        change.kind = QMAlignmentChange::MemberReplaced;
        break;
    case QMSequenceArrayChange::ChangeType::Mofidy: {
        // A member that changed without saying what changed is as good as replaced.
        const QMSequenceChangePtr &member = record->memberChange();
        if (!member || member->isComplete()) {
            change.kind = QMAlignmentChange::MemberReplaced;
            break;
        }
        change.kind = QMAlignmentChange::MemberModified;
        // Replacing residues 10 to 12 by five others gives the range {10, 3} and newLength 5. A
        // change of the name alone leaves residueRange empty.
        if (member->changesResidues()) {
            change.residueRange = member->changedRange();
            change.newLength = member->changedRangeNewLength();
        }
        change.nameChanged = member->changesProperty(QMSequenceProperty::name);
        break;
    }
    }
    return change;
}
