#pragma once

#include "platform/ValueTransformer.h"

// A molecule type as its long name ("string") or its short name, and a text back as the
// molecule type it names.
class QMMoleculeTypeToStringTransformer : public platform::ValueTransformer
{
public:
    enum Format
    {
        ShortStringFormat,
        LongStringFormat
    };
    explicit QMMoleculeTypeToStringTransformer(Format format)
        : m_longStringFormat(format == LongStringFormat)
    {
    }

    bool longStringFormat() const { return m_longStringFormat; }

    QVariant transformedValue(const QVariant &value) const override;
    bool allowsReverseTransformation() const override { return true; }
    QVariant reverseTransformedValue(const QVariant &value) const override;

private:
    bool m_longStringFormat;
};
