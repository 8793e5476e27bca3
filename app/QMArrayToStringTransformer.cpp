/*
 * Joins a list into text and splits it back. Elements pass through toString, so the way back
 * yields strings only, and with "," as separator the one element "a,b" returns as two.
 */
#include "app/QMArrayToStringTransformer.h"

QVariant QMArrayToStringTransformer::transformedValue(const QVariant &value) const
{
    const std::optional<QVariantList> list = listValue(value);
    if (!list)
        return {};
    QStringList texts;
    texts.reserve(list->size());
    for (const QVariant &element : *list)
        texts.append(element.toString());
    return texts.join(m_separator);
}

QVariant QMArrayToStringTransformer::reverseTransformedValue(const QVariant &value) const
{
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    if (text.isEmpty())
        return QStringList();
    return text.split(m_separator);
}
