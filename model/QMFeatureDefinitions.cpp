/*
 * Loads the feature-table vocabulary from a property list and answers lookups by name. Loading
 * runs in the order of dependence: vocabularies, then qualifier types, which look up their
 * vocabulary, then feature types, which look up their qualifiers. Each type's constructor receives
 * this half-filled object and queries it at once, so the order of the steps must stay.
 */
#include "model/QMFeatureDefinitions.h"

#include "platform/AppResources.h"
#include "platform/PropertyList.h"

#include <algorithm>

namespace {

template <typename TypePtr> void sortByDisplayName(QList<TypePtr> &types)
{
    std::sort(types.begin(), types.end(),
              [](const TypePtr &a, const TypePtr &b) { return a->compareDisplayName(*b) < 0; });
}

} // namespace

const QMFeatureDefinitions &QMFeatureDefinitions::sharedDefinitions()
{
    static const QMFeatureDefinitions definitions;
    return definitions;
}

QMFeatureDefinitions::QMFeatureDefinitions()
    : QMFeatureDefinitions(platform::AppResources::shared().pathForResource(
          QStringLiteral("FeatureTableDefinitions"), QStringLiteral("plist")))
{
}

QMFeatureDefinitions::QMFeatureDefinitions(const QString &plistPath)
{
    // The result is dropped: after a failed read the object is simply empty.
    readFromFile(plistPath);
}

bool QMFeatureDefinitions::readFromFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const std::optional<QVariant> root = platform::PropertyList::readFile(path);
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap top = root->toMap();

    const QVariant vocabularies = top.value(QStringLiteral("vocabularies"));
    // A file without this entry keeps the vocabularies of an earlier read, whereas the types below
    // are cleared in any case.
    if (vocabularies.isValid())
        m_vocabularyDictionary = vocabularies.toMap();

    // Qualifiers first: keys refer to them.
    m_qualifierTypeDictionary.clear();
    m_qualifierTypeArray.clear();
    const QVariantMap qualifiers = top.value(QStringLiteral("qualifiers")).toMap();
    for (auto it = qualifiers.cbegin(); it != qualifiers.cend(); ++it) {
        auto type =
            std::make_shared<const QMFeatureQualifierType>(it.key(), it.value().toMap(), *this);
        // The dictionary and the sorted list share one object per type, so a type found by name is
        // the same pointer as in the list.
        m_qualifierTypeDictionary.insert(it.key(), type);
        m_qualifierTypeArray.append(type);
    }
    sortByDisplayName(m_qualifierTypeArray);

    m_featureTypeDictionary.clear();
    m_featureTypeArray.clear();
    const QVariantMap keys = top.value(QStringLiteral("keys")).toMap();
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        auto type = std::make_shared<const QMFeatureType>(it.key(), it.value().toMap(), *this);
        m_featureTypeDictionary.insert(it.key(), type);
        m_featureTypeArray.append(type);
    }
    sortByDisplayName(m_featureTypeArray);
    return true;
}

std::optional<QVariantMap> QMFeatureDefinitions::vocabularyWithName(const QString &name) const
{
    const auto it = m_vocabularyDictionary.constFind(name);
    // A null name is what a qualifier without a vocabulary entry passes, and it finds nothing.
    if (name.isNull() || it == m_vocabularyDictionary.cend())
        return std::nullopt;
    return it->toMap();
}
