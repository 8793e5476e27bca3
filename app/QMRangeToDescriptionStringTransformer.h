#pragma once

#include "platform/ValueTransformer.h"

// A range as the positions it covers, 1-based: "10" for one residue, "10 - 14" for several;
// none for an empty range, the not-found range or anything that is no range.
class QMRangeToDescriptionStringTransformer : public platform::ValueTransformer
{
public:
    QVariant transformedValue(const QVariant &value) const override;
};
