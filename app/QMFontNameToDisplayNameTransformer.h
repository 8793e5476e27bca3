#pragma once

#include "platform/ValueTransformer.h"

// A font name as the installed font shows its name; none when no such font is installed.
class QMFontNameToDisplayNameTransformer : public platform::ValueTransformer
{
public:
    QVariant transformedValue(const QVariant &value) const override;
};
