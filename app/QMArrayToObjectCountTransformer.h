#pragma once

#include "platform/ValueTransformer.h"

// A list's number of elements; none for anything that is no list.
class QMArrayToObjectCountTransformer : public platform::ValueTransformer
{
public:
    QVariant transformedValue(const QVariant &value) const override;
};
