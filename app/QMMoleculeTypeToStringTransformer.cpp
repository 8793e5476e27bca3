/*
 * Turns a molecule type into its long or short name, as chosen at construction, and a name back
 * into a type.
 */
#include "app/QMMoleculeTypeToStringTransformer.h"

#include "model/QMMoleculeType.h"

QVariant QMMoleculeTypeToStringTransformer::transformedValue(const QVariant &value) const
{
    // Any other value type gives an invalid QVariant, not an empty text.
    if (value.typeId() != qMetaTypeId<QMMoleculeType>())
        return {};
    const auto type = value.value<QMMoleculeType>();
    return m_longStringFormat ? type.string() : type.shortString();
}

QVariant QMMoleculeTypeToStringTransformer::reverseTransformedValue(const QVariant &value) const
{
    if (value.typeId() != QMetaType::QString)
        return {};
    return QVariant::fromValue(QMMoleculeType().moleculeTypeWithString(value.toString()));
}
