/*
 * Makes the payload that describes one feature change and reads it back from a notification.
 */
#include "model/QMFeatureChange.h"

QMFeatureChangePtr QMFeatureChange::complete()
{
    return std::make_shared<const QMFeatureChange>(std::nullopt);
}

QMFeatureChangePtr QMFeatureChange::properties(QStringList changeProperties)
{
    return std::make_shared<const QMFeatureChange>(std::move(changeProperties));
}

QMFeatureChangePtr QMFeatureChange::of(const platform::Notification &notification)
{
    // A notification without a payload of this type is read as a complete change, so receivers
    // always get a non-null result.
    if (QMFeatureChangePtr change = notification.payload<QMFeatureChange>())
        return change;
    return complete();
}

std::optional<QVariantMap> QMFeatureChange::userInfo() const
{
    if (!m_changeProperties)
        return std::nullopt;
    return QVariantMap{{QMFeatureChangePropertiesKey, *m_changeProperties}};
}
