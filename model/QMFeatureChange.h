#pragma once

#include "platform/NotificationCenter.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

// The user-info key of a feature's change notifications: the changed keys of
// QMFeatureProperty (QStringList).
inline const QString QMFeatureChangePropertiesKey = QStringLiteral("QMFeatureChangePropertiesKey");

class QMFeatureChange;
using QMFeatureChangePtr = std::shared_ptr<const QMFeatureChange>;

// What one change of a feature changes, carried by its will and did notifications: the
// changed keys, or none at all for a complete change (then there is no user info).
class QMFeatureChange final : public platform::NotificationPayload
{
public:
    static QMFeatureChangePtr complete();
    static QMFeatureChangePtr properties(QStringList changeProperties);
    // The change a feature's notification carries.
    static QMFeatureChangePtr of(const platform::Notification &notification);

    bool isComplete() const { return !m_changeProperties; }
    // Named after QMFeatureChangePropertiesKey; empty for a complete change.
    QStringList changeProperties() const { return m_changeProperties.value_or(QStringList()); }

    std::optional<QVariantMap> userInfo() const override;

    explicit QMFeatureChange(std::optional<QStringList> changeProperties)
        : m_changeProperties(std::move(changeProperties))
    {
    }

private:
    std::optional<QStringList> m_changeProperties;
};
