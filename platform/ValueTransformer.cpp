/*
 * Keeps the process-wide table from names to shared transformers, which has no lock, and gives
 * subclasses a helper that recognises list values.
 */
#include "platform/ValueTransformer.h"

#include <QHash>

namespace platform {

namespace {

QHash<QString, std::shared_ptr<ValueTransformer>> &transformers()
{
    static QHash<QString, std::shared_ptr<ValueTransformer>> table;
    return table;
}

} // namespace

void ValueTransformer::setValueTransformer(std::shared_ptr<ValueTransformer> transformer,
                                           const QString &forName)
{
    if (transformer)
        transformers().insert(forName, std::move(transformer));
    else
        transformers().remove(forName);
}

std::shared_ptr<ValueTransformer> ValueTransformer::valueTransformerForName(const QString &name)
{
    // An unknown name gives a null pointer.
    return transformers().value(name);
}

QStringList ValueTransformer::valueTransformerNames()
{
    return transformers().keys();
}

std::optional<QVariantList> ValueTransformer::listValue(const QVariant &value)
{
    const int type = value.typeId();
    // An empty list still answers a list with no elements, which differs from nullopt for a value
    // that is no list.
    if (type == QMetaType::QString || type == QMetaType::QByteArray ||
        !value.canConvert<QVariantList>())
        return std::nullopt;
    return value.toList();
}

} // namespace platform
