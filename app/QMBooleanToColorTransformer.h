#pragma once

#include "platform/ValueTransformer.h"

// Black for a true value, red for a false one or none: a field's text turns red while the
// flag it shows is off.
class QMBooleanToColorTransformer : public platform::ValueTransformer
{
public:
    QVariant transformedValue(const QVariant &value) const override;
};
