#pragma once

#include "platform/QMRange.h"

#include <QtGlobal>

// A block of an alignment: the columns between two gaps (half open) in a closed range of
// members. An insertion point is a block whose two gaps are equal; it sits in firstSequence.
struct QMAlignmentSelection
{
    quint32 startGap = 0;
    quint32 endGap = 0;
    quint32 firstSequence = 0;
    quint32 lastSequence = 0;
    // 1 selected left to right, -1 right to left, 0 set by range.
    qint32 direction = 0;
    qint32 mode = 0;
};

inline QMAlignmentSelection QMMakeAlignmentBlockSelection(quint32 startGap, quint32 endGap,
                                                          quint32 firstSequence,
                                                          quint32 lastSequence)
{
    return {startGap, endGap, firstSequence, lastSequence, 0, 0};
}

inline quint32 QMAlignmentSelectionColumnCount(const QMAlignmentSelection &selection)
{
    return selection.endGap - selection.startGap;
}

inline quint32 QMAlignmentSelectionSequenceCount(const QMAlignmentSelection &selection)
{
    return selection.lastSequence - selection.firstSequence + 1;
}

inline QMRange QMAlignmentSelectionColumnRange(const QMAlignmentSelection &selection)
{
    return {selection.startGap, QMAlignmentSelectionColumnCount(selection)};
}

inline QMRange QMAlignmentSelectionSequenceRange(const QMAlignmentSelection &selection)
{
    return {selection.firstSequence, QMAlignmentSelectionSequenceCount(selection)};
}

inline bool QMAlignmentSelectionContainsCell(quint32 column, quint32 member,
                                             const QMAlignmentSelection &selection)
{
    return selection.startGap <= column && column < selection.endGap &&
           selection.firstSequence <= member && member <= selection.lastSequence;
}
