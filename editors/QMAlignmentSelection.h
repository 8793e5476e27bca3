/*
 * Holds a block selection as plain values, with inline helpers that build, measure and compare it.
 * Columns are counted by the gaps around them and are half open, while members are a closed range,
 * so the two counts are formed differently and the range helpers turn both into a start and a
 * length. Nothing here is checked or clamped: a block must have its gaps in order, and fitting it
 * to the array is the caller's work.
 */
#pragma once

#include "platform/QMRange.h"

#include <QtGlobal>

#include <algorithm>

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
    // The subtraction is unsigned, so startGap must not exceed endGap. Gaps 3 and 7 hold 4
    // columns, 3 to 6.
    return selection.endGap - selection.startGap;
}

inline quint32 QMAlignmentSelectionSequenceCount(const QMAlignmentSelection &selection)
{
    // Both ends count: members 2 to 4 are 3. A first of 0 with a last of 4294967295 wraps to 0,
    // which gives a block without members a count of 0.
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
    // The end gap lies after the last column, so gaps 3 to 7 contain column 6 but not 7. An
    // insertion point contains no cell.
    return selection.startGap <= column && column < selection.endGap &&
           selection.firstSequence <= member && member <= selection.lastSequence;
}

inline QMAlignmentSelection QMMakeAlignmentSelection(quint32 startGap, quint32 endGap,
                                                     quint32 firstSequence, quint32 lastSequence,
                                                     qint32 direction, qint32 mode)
{
    return {startGap, endGap, firstSequence, lastSequence, direction, mode};
}

inline QMAlignmentSelection QMMakeAlignmentInsertionPoint(quint32 gap, quint32 member)
{
    return {gap, gap, member, member, 0, 0};
}

inline QMAlignmentSelection QMMakeAlignmentGapSelection(quint32 gap)
{
    return {gap, gap, 0, 0, 0, 0};
}

inline QMAlignmentSelection QMMakeAlignmentColumnSelection(quint32 startGap, quint32 endGap)
{
    return {startGap, endGap, 0, 0, 0, 0};
}

inline QMAlignmentSelection QMMakeAlignmentSelectionWithDirection(quint32 startGap, quint32 endGap,
                                                                  qint32 direction, qint32 mode)
{
    return {startGap, endGap, 0, 0, direction, mode};
}

inline void QMClearAlignmentSelection(QMAlignmentSelection &selection)
{
    selection = {0, 0, 0, 0, 0, 0};
}

inline bool QMEqualAlignmentSelectionBlocks(const QMAlignmentSelection &a,
                                            const QMAlignmentSelection &b)
{
    return a.startGap == b.startGap && a.endGap == b.endGap && a.firstSequence == b.firstSequence &&
           a.lastSequence == b.lastSequence;
}

inline bool QMEqualAlignmentSelections(const QMAlignmentSelection &a, const QMAlignmentSelection &b)
{
    return QMEqualAlignmentSelectionBlocks(a, b) && a.direction == b.direction && a.mode == b.mode;
}

// Both the columns and the members overlap by at least one.
inline bool QMAlignmentSelectionsIntersect(const QMAlignmentSelection &a,
                                           const QMAlignmentSelection &b)
{
    // Columns 2 to 5 and 5 to 8 only touch, since 5 < 5 fails; members 1 to 3 and 3 to 5 share
    // member 3. An insertion point has no column to share and so intersects nothing.
    const bool columns = std::max(a.startGap, b.startGap) < std::min(a.endGap, b.endGap);
    const bool members = qint64(std::max(a.firstSequence, b.firstSequence)) <=
                         qint64(std::min(a.lastSequence, b.lastSequence));
    return columns && members;
}
