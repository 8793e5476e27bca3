/*
 * Builds one feature key's entry from its dictionary, turning the qualifier names listed there
 * into shared qualifier types. The definitions passed in must already hold their qualifier types,
 * because the names are resolved during construction and not again.
 */
#include "model/QMFeatureType.h"

#include "model/QMFeatureDefinitions.h"

#include <QStringList>

#include <algorithm>

namespace {

// Names the definitions do not know are left out without notice, and a missing entry gives an
// empty list.
QList<QMFeatureQualifierTypePtr> knownQualifiers(const QVariant &names,
                                                 const QMFeatureDefinitions &definitions)
{
    QList<QMFeatureQualifierTypePtr> types;
    for (const QString &name : names.toStringList()) {
        if (QMFeatureQualifierTypePtr type = definitions.qualifierTypeWithName(name))
            types.append(type);
    }
    return types;
}

void sortByDisplayName(QList<QMFeatureQualifierTypePtr> &types)
{
    std::sort(types.begin(), types.end(),
              [](const QMFeatureQualifierTypePtr &a, const QMFeatureQualifierTypePtr &b) {
                  return a->compareDisplayName(*b) < 0;
              });
}

} // namespace

QMFeatureType::QMFeatureType(const QString &name, const QVariantMap &dictionary,
                             const QMFeatureDefinitions &otherDefinitions)
    : m_name(name), m_displayName(dictionary.value(QStringLiteral("name")).toString()),
      m_definition(dictionary.value(QStringLiteral("definition")).toString()),
      m_moleculeScope(dictionary.value(QStringLiteral("mol_scope")).toString()),
      m_organismScope(dictionary.value(QStringLiteral("org_scope")).toString()),
      m_mandatoryQualifiers(
          knownQualifiers(dictionary.value(QStringLiteral("req_qual")), otherDefinitions)),
      m_optionalQualifiers(
          knownQualifiers(dictionary.value(QStringLiteral("opt_qual")), otherDefinitions)),
      m_comment(dictionary.value(QStringLiteral("comment")).toString()),
      m_references(dictionary.value(QStringLiteral("references")).toList())
{
    m_validQualifiers = m_optionalQualifiers;
    for (const QMFeatureQualifierTypePtr &type : std::as_const(m_mandatoryQualifiers)) {
        // Both lists take their pointers from the same dictionary, so comparing pointers finds
        // duplicates. Optional gene and note with mandatory note and product give gene, note and
        // product.
        if (!m_validQualifiers.contains(type))
            m_validQualifiers.append(type);
    }
    // Sorting waits until the lists are merged, since the appended types would otherwise stand out
    // of order at the end.
    sortByDisplayName(m_mandatoryQualifiers);
    sortByDisplayName(m_optionalQualifiers);
    sortByDisplayName(m_validQualifiers);
}

int QMFeatureType::compareDisplayName(const QMFeatureType &other) const
{
    // Types with the same display name, or with none, are ordered by key name.
    const int order = m_displayName.compare(other.m_displayName, Qt::CaseInsensitive);
    return order != 0 ? order : m_name.compare(other.m_name, Qt::CaseInsensitive);
}
