#pragma once

#include "model/QMFeatureQualifierType.h"
#include "model/QMFeatureType.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The feature-table vocabulary: the feature keys and qualifiers a feature table may use,
// with their display names, definitions, scopes, qualifier lists, value types and the
// vocabularies of allowed values. Read from the bundle resource "FeatureTableDefinitions"
// ("keys", "qualifiers", "vocabularies"); a missing or unreadable file leaves it empty.
class QMFeatureDefinitions
{
public:
    // Read from the bundle resource at the first call and kept for the whole run.
    static const QMFeatureDefinitions &sharedDefinitions();

    // From the bundle resource.
    QMFeatureDefinitions();
    explicit QMFeatureDefinitions(const QString &plistPath);

    // Replaces the qualifier and feature types by the file's; false, changing
    // nothing, when it cannot be read.
    bool readFromFile(const QString &path);

    // Sorted by display name.
    QList<QMFeatureTypePtr> featureTypes() const { return m_featureTypeArray; }
    QMFeatureTypePtr featureTypeWithName(const QString &name) const
    {
        return m_featureTypeDictionary.value(name);
    }
    QList<QMFeatureQualifierTypePtr> qualifierTypes() const { return m_qualifierTypeArray; }
    QMFeatureQualifierTypePtr qualifierTypeWithName(const QString &name) const
    {
        return m_qualifierTypeDictionary.value(name);
    }
    std::optional<QVariantMap> vocabularyWithName(const QString &name) const;

private:
    QHash<QString, QMFeatureTypePtr> m_featureTypeDictionary;
    QList<QMFeatureTypePtr> m_featureTypeArray;
    QHash<QString, QMFeatureQualifierTypePtr> m_qualifierTypeDictionary;
    QList<QMFeatureQualifierTypePtr> m_qualifierTypeArray;
    QVariantMap m_vocabularyDictionary;
};
