#pragma once

#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"
#include "platform/QMRange.h"

#include <QByteArray>
#include <QString>

#include <limits>

// The edits of an alignment's blocks: sliding a block over the gaps next to it, clearing it
// to gaps, deleting its columns, its text form and a member made of pasted text. A block is a
// column range in a member range; "-" is the only gap. Every change goes through the members'
// own residue operations, so whoever observes the array hears of it (and records its undo).
//
// Asks nothing: the edit lock and the undo action names are the view's.
class QMAlignmentEditor
{
public:
    static constexpr quint32 Unlimited = std::numeric_limits<quint32>::max();

    explicit QMAlignmentEditor(QMSequenceArray &array) : m_array(array) {}

    // The member's residues of the columns from its first to its last residue inside them;
    // {position, 0} when they hold only gaps or lie beyond the member.
    QMRange rangeWithoutEdgeGaps(QMRange columns, quint32 member) const;
    // Gaps that the member's part of the block may slide over; Unlimited forward when only
    // gaps, or nothing, follow up to the member's end.
    quint32 maxBackwardMoveSteps(QMRange columns, quint32 member) const;
    quint32 maxForwardMoveSteps(QMRange columns, quint32 member) const;

    struct Move
    {
        quint32 steps = 0;
        // The columns of the moved residues and the members from the first to the last moved.
        QMRange columns;
        QMRange members;
    };
    // Slides the block by steps, or as far as it can go; all members by the least room among
    // them. Nothing moves (0 steps) when some member has no room or when as far as possible
    // forward is unlimited.
    Move moveCharacters(QMRange columns, QMRange members, bool forward, quint32 steps,
                        bool indefinitely);

    // Overwrites the block's residues with gaps; every length stays.
    void clearRange(QMRange columns, QMRange members);
    // Removes the block's columns from its members only.
    void deleteRange(QMRange columns, QMRange members);
    // Each member's characters of the columns, up to its end, and a line feed, in Latin-1.
    QByteArray textOfRange(QMRange columns, QMRange members) const;

    // A member "pasted" of the text's residue letters, "-" and "*", upper-cased.
    static QMSequencePtr pastedSequence(const QString &text);

private:
    // The columns limited to the member's length.
    QMRange columnsInMember(QMRange columns, const QMSequence &member) const;
    void moveMember(quint32 member, QMRange run, bool forward, quint32 steps);

    QMSequenceArray &m_array;
};
