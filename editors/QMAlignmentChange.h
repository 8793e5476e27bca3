#pragma once

#include "model/QMSequenceArrayChange.h"
#include "platform/QMRange.h"

#include <QtGlobal>

#include <optional>

// One change of a shown alignment, in the terms the alignment view lays out and redraws by.
struct QMAlignmentChange
{
    enum Kind
    {
        // Anything may have changed.
        Whole,
        MemberInserted,
        MemberRemoved,
        MemberReplaced,
        // A member changed its residues or properties.
        MemberModified,
        // Only the combined molecule type (and with it the colours).
        MoleculeType
    };

    Kind kind = Whole;
    quint32 member = 0;
    // Residue changes: the replaced range before the change and the replacement's length.
    std::optional<QMRange> residueRange;
    quint32 newLength = 0;
    bool nameChanged = false;
    bool moleculeTypeChanged = false;
    // The array's own record of the change, as the undo recorder reads it.
    QMSequenceArrayChangePtr record;
};
