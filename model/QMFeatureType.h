#pragma once

#include "model/QMFeatureQualifierType.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class QMFeatureDefinitions;
class QMFeatureType;
using QMFeatureTypePtr = std::shared_ptr<const QMFeatureType>;

// What the feature-table vocabulary says about one feature key. Missing entries are null.
class QMFeatureType
{
public:
    // Qualifier names are looked up among the definitions' qualifier types, which
    // must be read already; unknown names are dropped.
    QMFeatureType(const QString &name, const QVariantMap &dictionary,
                  const QMFeatureDefinitions &otherDefinitions);

    QString name() const { return m_name; }
    QString displayName() const { return m_displayName; }
    QString definition() const { return m_definition; }
    QString moleculeScope() const { return m_moleculeScope; }
    QString organismScope() const { return m_organismScope; }
    // Each list sorted by display name; the valid ones are the optional and the
    // mandatory ones, each once.
    QList<QMFeatureQualifierTypePtr> mandatoryQualifiers() const { return m_mandatoryQualifiers; }
    QList<QMFeatureQualifierTypePtr> optionalQualifiers() const { return m_optionalQualifiers; }
    QList<QMFeatureQualifierTypePtr> validQualifiers() const { return m_validQualifiers; }
    QString comment() const { return m_comment; }
    QVariantList references() const { return m_references; }

    // Letter case ignored: by display name, ties by name.
    int compareDisplayName(const QMFeatureType &other) const;

private:
    QString m_name;
    QString m_displayName;
    QString m_definition;
    QString m_moleculeScope;
    QString m_organismScope;
    QList<QMFeatureQualifierTypePtr> m_mandatoryQualifiers;
    QList<QMFeatureQualifierTypePtr> m_optionalQualifiers;
    QList<QMFeatureQualifierTypePtr> m_validQualifiers;
    QString m_comment;
    QVariantList m_references;
};
