/*
 * Builds the immutable records that describe one change of an array and turns them into user-info
 * maps. The factories fix a record's kind and fields before handing it out as const, so the will
 * and did notifications can share one. Going the other way, a notification is read back into a
 * record.
 */
#include "model/QMSequenceArrayChange.h"

QMSequenceArrayChangePtr QMSequenceArrayChange::complete()
{
    return std::make_shared<const QMSequenceArrayChange>(Kind::Complete);
}

QMSequenceArrayChangePtr QMSequenceArrayChange::member(ChangeType changeType, quint32 changeIndex)
{
    // Created non-const so the private fields can be filled in; returning it converts to the
    // pointer-to-const type.
    auto change = std::make_shared<QMSequenceArrayChange>(Kind::Member);
    change->m_changeType = changeType;
    change->m_changeIndex = changeIndex;
    return change;
}

QMSequenceArrayChangePtr QMSequenceArrayChange::memberChanged(quint32 changeIndex,
                                                              QMSequenceChangePtr memberChange)
{
    auto change = std::make_shared<QMSequenceArrayChange>(Kind::Member);
    change->m_changeType = ChangeType::Mofidy;
    change->m_changeIndex = changeIndex;
    change->m_memberChange = std::move(memberChange);
    return change;
}

const QMSequenceArrayChangePtr &QMSequenceArrayChange::moleculeTypeChanged()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QMSequenceArrayChangePtr change =
        std::make_shared<const QMSequenceArrayChange>(Kind::MoleculeType);
    return change;
}

QMSequenceArrayChangePtr QMSequenceArrayChange::of(const platform::Notification &notification)
{
    // A null payload counts as a complete change, so callers get a record either way.
    if (QMSequenceArrayChangePtr change = notification.payload<QMSequenceArrayChange>())
        return change;
    return complete();
}

QString QMSequenceArrayChange::changeTypeText() const
{
    switch (m_changeType) {
    case ChangeType::Insert:
        return QMSequenceArrayChangeTypeInsert;
    case ChangeType::Remove:
        return QMSequenceArrayChangeTypeRemove;
    case ChangeType::Replace:
        return QMSequenceArrayChangeTypeReplace;
    case ChangeType::Mofidy:
        break;
    }
    return QMSequenceArrayChangeTypeMofidy;
}

std::optional<QVariantMap> QMSequenceArrayChange::userInfo() const
{
    switch (m_kind) {
    case Kind::Complete:
        return std::nullopt;
    case Kind::MoleculeType:
        return QVariantMap{{QMSequenceArrayMoleculeTypeChanged, true}};
    case Kind::Member:
        break;
    }
    QVariantMap map;
    // The member's entries go in first: insert replaces equal keys, so the array's own type and
    // index win.
    if (m_memberChange)
        m_memberChange->addUserInfoTo(map);
    map.insert(QMSequenceArrayChangeType, changeTypeText());
    map.insert(QMSequenceArrayChangeIndex, m_changeIndex);
    return map;
}
