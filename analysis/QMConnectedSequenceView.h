#pragma once

#include "platform/QMRange.h"

// The document's sequence view as a result window sees it: where a chosen result's
// residues are selected. The sequence editor lives beside the analyses, not below them,
// so the application hands its view over through this interface.
class QMConnectedSequenceView
{
public:
    virtual ~QMConnectedSequenceView() = default;

    // Selects the residues and scrolls just enough to show them.
    virtual void selectResidues(QMRange range) = 0;
    virtual void unselectAll() = 0;
};
