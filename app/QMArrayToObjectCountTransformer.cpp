/*
 * Counts through listValue, so an empty list gives 0 while a non-list gives an invalid value.
 */
#include "app/QMArrayToObjectCountTransformer.h"

QVariant QMArrayToObjectCountTransformer::transformedValue(const QVariant &value) const
{
    const std::optional<QVariantList> list = listValue(value);
    return list ? QVariant(qsizetype(list->size())) : QVariant();
}
