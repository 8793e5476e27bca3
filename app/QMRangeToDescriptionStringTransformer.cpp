/*
 * Turns a zero-based range into one-based text; only the first position needs 1 added, as location
 * plus length already is the last one.
 */
#include "app/QMRangeToDescriptionStringTransformer.h"

#include "platform/QMRange.h"

QVariant QMRangeToDescriptionStringTransformer::transformedValue(const QVariant &value) const
{
    if (value.typeId() != qMetaTypeId<QMRange>())
        return {};
    const auto range = value.value<QMRange>();
    if (range.length == 0 || range.isNotFound())
        return {};
    const qint64 first = qint64(range.location) + 1;
    if (range.length == 1)
        return QString::number(first);
    // Location 9 and length 5 give 9 + 1 and 9 + 5.
    return QStringLiteral("%1 - %2").arg(first).arg(qint64(range.location) + range.length);
}
