#include "editors/QMAlignmentChangeObserver.h"

#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"

QMAlignmentChangeObserver::QMAlignmentChangeObserver(Handler willChange, Handler didChange)
    : m_willChange(std::move(willChange)), m_didChange(std::move(didChange))
{
}

void QMAlignmentChangeObserver::observe(const QMSequenceArray *array)
{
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
    if (!notification.userInfo)
        return change;
    const QVariantMap &info = *notification.userInfo;
    change.moleculeTypeChanged = info.value(QMSequenceArrayMoleculeTypeChanged).toBool();
    const QString type = info.value(QMSequenceArrayChangeType).toString();
    change.member = info.value(QMSequenceArrayChangeIndex).toUInt();
    if (type == QMSequenceArrayChangeTypeInsert) {
        change.kind = QMAlignmentChange::MemberInserted;
    } else if (type == QMSequenceArrayChangeTypeRemove) {
        change.kind = QMAlignmentChange::MemberRemoved;
    } else if (type == QMSequenceArrayChangeTypeReplace) {
        change.kind = QMAlignmentChange::MemberReplaced;
    } else if (type == QMSequenceArrayChangeTypeMofidy) {
        // A member that changed without saying what changed is as good as replaced.
        const bool said = info.contains(QMSequenceChangedRange) ||
                          info.contains(QMSequenceChangedPropertiesKey) ||
                          info.contains(QMSequenceChangedFeatureIndexesKey);
        change.kind = said ? QMAlignmentChange::MemberModified : QMAlignmentChange::MemberReplaced;
        if (info.contains(QMSequenceChangedRange)) {
            change.residueRange = info.value(QMSequenceChangedRange).value<QMRange>();
            change.newLength = info.value(QMSequenceChangedRangeNewLengthKey).toUInt();
        }
        change.nameChanged = info.value(QMSequenceChangedPropertiesKey)
                                 .toStringList()
                                 .contains(QMSequenceProperty::name);
    } else if (change.moleculeTypeChanged) {
        change.kind = QMAlignmentChange::MoleculeType;
    }
    return change;
}
