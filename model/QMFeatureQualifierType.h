#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QMFeatureDefinitions;
class QMFeatureQualifierType;
using QMFeatureQualifierTypePtr = std::shared_ptr<const QMFeatureQualifierType>;

// What the feature-table vocabulary says about one qualifier. Missing entries are null.
class QMFeatureQualifierType
{
public:
    // The vocabulary is looked up among the definitions' vocabularies by name.
    QMFeatureQualifierType(const QString &name, const QVariantMap &dictionary,
                           const QMFeatureDefinitions &otherDefinitions);

    QString name() const { return m_name; }
    QString displayName() const { return m_displayName; }
    QString definition() const { return m_definition; }
    QString dataType() const { return m_dataType; }
    QString format() const { return m_format; }
    // Allowed value to its explanation; none when the values are free.
    std::optional<QVariantMap> vocabulary() const { return m_vocabulary; }
    QString comment() const { return m_comment; }
    QString example() const { return m_example; }
    bool allowMultipleInstances() const { return false; }

    // Letter case ignored: by display name, ties by name.
    int compareDisplayName(const QMFeatureQualifierType &other) const;

private:
    QString m_name;
    QString m_displayName;
    QString m_definition;
    QString m_dataType;
    QString m_format;
    std::optional<QVariantMap> m_vocabulary;
    QString m_comment;
    QString m_example;
};
