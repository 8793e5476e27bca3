/*
 * Holds one qualifier's vocabulary entry, read from its dictionary when constructed and unchanged
 * afterwards.
 */
#include "model/QMFeatureQualifierType.h"

#include "model/QMFeatureDefinitions.h"

// The definitions must have their vocabularies loaded by now, since the lookup happens here once
// and its result is kept.
QMFeatureQualifierType::QMFeatureQualifierType(const QString &name, const QVariantMap &dictionary,
                                               const QMFeatureDefinitions &otherDefinitions)
    : m_name(name), m_displayName(dictionary.value(QStringLiteral("name")).toString()),
      m_definition(dictionary.value(QStringLiteral("definition")).toString()),
      m_dataType(dictionary.value(QStringLiteral("type")).toString()),
      m_format(dictionary.value(QStringLiteral("format")).toString()),
      m_vocabulary(otherDefinitions.vocabularyWithName(
          dictionary.value(QStringLiteral("vocabulary")).toString())),
      m_comment(dictionary.value(QStringLiteral("comment")).toString()),
      m_example(dictionary.value(QStringLiteral("example")).toString())
{
}

int QMFeatureQualifierType::compareDisplayName(const QMFeatureQualifierType &other) const
{
    // A missing display name compares like an empty one, so such types come first, ordered among
    // themselves by name.
    const int order = m_displayName.compare(other.m_displayName, Qt::CaseInsensitive);
    return order != 0 ? order : m_name.compare(other.m_name, Qt::CaseInsensitive);
}
