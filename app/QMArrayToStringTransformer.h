#pragma once

#include "platform/ValueTransformer.h"

// A list as one text, its elements joined by the separator, and a text back as the list of
// its parts. The empty text is the empty list, so that an emptied field holds no element.
class QMArrayToStringTransformer : public platform::ValueTransformer
{
public:
    explicit QMArrayToStringTransformer(const QString &separator) : m_separator(separator) {}

    QString separator() const { return m_separator; }

    QVariant transformedValue(const QVariant &value) const override;
    bool allowsReverseTransformation() const override { return true; }
    QVariant reverseTransformedValue(const QVariant &value) const override;

private:
    QString m_separator;
};
