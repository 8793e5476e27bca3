/*
 * Builds the change objects that a record's notifications carry and turns them into user-info
 * dictionaries. Each factory fills just the fields of its kind and shares the result as a pointer
 * to const, so observers see one unchanging object. The kind set there later decides which keys
 * are written out.
 */
#include "model/QMSequenceChange.h"

QString textOfFeatureChangeType(QMSequenceFeatureChangeType type)
{
    switch (type) {
    case QMSequenceFeatureChangeType::insert:
        return QStringLiteral("insert");
    case QMSequenceFeatureChangeType::remove:
        return QStringLiteral("remove");
    case QMSequenceFeatureChangeType::replace:
        return QStringLiteral("replace");
    case QMSequenceFeatureChangeType::modify:
        break;
    }
    return QStringLiteral("modify");
}

QMSequenceChangePtr QMSequenceChange::complete()
{
    return std::make_shared<const QMSequenceChange>(Kind::Complete);
}

QMSequenceChangePtr QMSequenceChange::residues(QMRange changedRange, quint32 changedRangeNewLength)
{
    // Made non-const so the fields can be filled, then converted to a pointer to const on return.
    // Replacing 3 residues at position 10 by 5 others gives the range {10, 3} and the new length
    // 5.
    auto change = std::make_shared<QMSequenceChange>(Kind::Residues);
    change->m_changedRange = changedRange;
    change->m_changedRangeNewLength = changedRangeNewLength;
    return change;
}

QMSequenceChangePtr QMSequenceChange::properties(QStringList changedProperties)
{
    auto change = std::make_shared<QMSequenceChange>(Kind::Properties);
    change->m_changedProperties = std::move(changedProperties);
    return change;
}

QMSequenceChangePtr QMSequenceChange::features(platform::IndexSet changedFeatureIndexes,
                                               QMSequenceFeatureChangeType featureChangeType)
{
    auto change = std::make_shared<QMSequenceChange>(Kind::Features);
    change->m_changedFeatureIndexes = std::move(changedFeatureIndexes);
    change->m_featureChangeType = featureChangeType;
    return change;
}

QMSequenceChangePtr QMSequenceChange::of(const platform::Notification &notification)
{
    // A notification without a payload of this type counts as a change of the whole record, so
    // callers get a non-null result.
    if (QMSequenceChangePtr change = notification.payload<QMSequenceChange>())
        return change;
    return complete();
}

std::optional<QVariantMap> QMSequenceChange::userInfo() const
{
    // A complete change gives no dictionary at all, not an empty one.
    if (isComplete())
        return std::nullopt;
    QVariantMap map;
    addUserInfoTo(map);
    return map;
}

void QMSequenceChange::addUserInfoTo(QVariantMap &map) const
{
    // Entries already in the map stay unless they have one of these keys, as insert() overwrites.
    switch (m_kind) {
    case Kind::Complete:
        break;
    case Kind::Residues:
        map.insert(QMSequenceChangedRange, QVariant::fromValue(m_changedRange));
        map.insert(QMSequenceChangedRangeNewLengthKey, m_changedRangeNewLength);
        break;
    case Kind::Properties:
        map.insert(QMSequenceChangedPropertiesKey, m_changedProperties);
        break;
    case Kind::Features:
        map.insert(QMSequenceChangedFeatureIndexesKey,
                   QVariant::fromValue(m_changedFeatureIndexes));
        map.insert(QMSequenceFeatureChangeTypeKey, textOfFeatureChangeType(m_featureChangeType));
        break;
    }
}
