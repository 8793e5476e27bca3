/*
 * Edits blocks of an alignment member by member, working on the part of the block that each member
 * really has. The columns are first clipped to the member's length; moving and clearing then trim
 * the edge gaps to get a run, while deleting and copying take the clipped part whole. A move makes
 * two passes: the first measures the least room among the members without changing anything, the
 * second shifts each run by that one distance, which keeps the moved runs aligned to each other.
 */
#include "editors/QMAlignmentEditor.h"

#include "model/QMStringAdditions.h"

#include <algorithm>

namespace {

constexpr char Gap = '-';

bool isResidue(const QMSequence &member, quint32 index)
{
    return member.characterAtIndex(index) != Gap;
}

} // namespace

// Adds in 64 bits, since location plus length may pass the 32-bit limit. For a member of length 6,
// columns {4, 5} give {4, 2} and {9, 3} give {6, 0}.
QMRange QMAlignmentEditor::columnsInMember(QMRange columns, const QMSequence &member) const
{
    const quint32 length = member.length();
    const quint32 start = std::min(columns.location, length);
    const quint32 end =
        quint32(std::min<quint64>(quint64(columns.location) + columns.length, length));
    return {start, end - start};
}

// Only the edges are trimmed: for "--AC-G-" and columns {0, 7} the run is {2, 4}, with the inner
// gap kept.
QMRange QMAlignmentEditor::rangeWithoutEdgeGaps(QMRange columns, quint32 member) const
{
    const QMSequence &sequence = *m_array.objectAtIndex(member);
    const QMRange inMember = columnsInMember(columns, sequence);
    quint32 start = inMember.location;
    quint32 end = inMember.end();
    while (start < end && !isResidue(sequence, start))
        ++start;
    while (end > start && !isResidue(sequence, end - 1))
        --end;
    return start < end ? QMRange{start, end - start} : QMRange{inMember.location, 0};
}

quint32 QMAlignmentEditor::maxBackwardMoveSteps(QMRange columns, quint32 member) const
{
    const QMSequence &sequence = *m_array.objectAtIndex(member);
    const QMRange inMember = columnsInMember(columns, sequence);
    if (inMember.length == 0 || inMember.location == 0)
        return 0;
    const QMRange run = rangeWithoutEdgeGaps(columns, member);
    // A part of only gaps counts from its last column.
    const quint32 from = run.length ? run.location : inMember.end() - 1;
    // For "A---" and columns {1, 3}, from is 3; the gaps at 2 and 1 count and the residue at 0
    // stops the walk, giving 2 steps. The test steps < from keeps the index from passing below 0.
    quint32 steps = 0;
    while (steps < from && !isResidue(sequence, from - steps - 1))
        ++steps;
    return steps;
}

quint32 QMAlignmentEditor::maxForwardMoveSteps(QMRange columns, quint32 member) const
{
    const QMSequence &sequence = *m_array.objectAtIndex(member);
    const QMRange inMember = columnsInMember(columns, sequence);
    if (inMember.length == 0)
        return 0;
    const QMRange run = rangeWithoutEdgeGaps(columns, member);
    // A part of only gaps counts from after its first column.
    const quint32 from = run.length ? run.end() : inMember.location + 1;
    const quint32 length = sequence.length();
    // For "AC--GT" and columns {0, 2} the search starts at 2, finds G at 4 and answers 2.
    for (quint32 index = from; index < length; ++index)
        if (isResidue(sequence, index))
            return index - from;
    return Unlimited;
}

QMAlignmentEditor::Move QMAlignmentEditor::moveCharacters(QMRange columns, QMRange members,
                                                          bool forward, quint32 steps,
                                                          bool indefinitely)
{
    const quint32 end = std::min<quint32>(members.end(), m_array.count());
    if (columns.length == 0 || members.location >= end || (steps == 0 && !indefinitely))
        return {};
    // Gap-only members limit the room too, although the second pass does not move them. A member
    // that ends before the block has room 0 and so stops the whole move.
    quint32 room = Unlimited;
    for (quint32 member = members.location; member < end && room > 0; ++member)
        room = std::min(room, forward ? maxForwardMoveSteps(columns, member)
                                      : maxBackwardMoveSteps(columns, member));
    if (room == 0 || (indefinitely && room == Unlimited))
        return {};
    const quint32 distance = indefinitely || room < steps ? room : steps;

    Move move;
    quint32 firstMoved = end;
    quint32 lastMoved = 0;
    quint64 movedStart = std::numeric_limits<quint64>::max();
    quint64 movedEnd = 0;
    for (quint32 member = members.location; member < end; ++member) {
        const QMRange run = rangeWithoutEdgeGaps(columns, member);
        if (run.length == 0)
            continue;
        moveMember(member, run, forward, distance);
        // Going backward cannot underflow: distance is at most the room, which is at most
        // run.location.
        const quint64 location =
            forward ? quint64(run.location) + distance : run.location - distance;
        movedStart = std::min(movedStart, location);
        movedEnd = std::max(movedEnd, location + run.length);
        firstMoved = std::min(firstMoved, member);
        lastMoved = member;
    }
    if (firstMoved == end)
        return {};
    move.steps = distance;
    move.columns = {quint32(movedStart), quint32(movedEnd - movedStart)};
    // Gap-only members between the first and the last moved one are included.
    move.members = {firstMoved, lastMoved - firstMoved + 1};
    return move;
}

// "AC--GT" with the run {4, 2} moved back by 2 is first blanked to "AC----", then cut to length 4
// and ends as "ACGT".
void QMAlignmentEditor::moveMember(quint32 member, QMRange run, bool forward, quint32 steps)
{
    QMSequence &sequence = *m_array.objectAtIndex(member);
    // Copied before the run is blanked, because the old and new places may overlap.
    const QByteArray residues = sequence.dataWithCharactersInRange(run);
    const bool reachesEnd = run.end() == sequence.length();
    const QByteArray gaps(qsizetype(run.length), Gap);
    sequence.replaceCharactersInRange(run, gaps.constData(), run.length);
    const quint32 location = forward ? run.location + steps : run.location - steps;
    const quint32 newEnd = location + run.length;
    // A run at the member's end takes the end with it: trailing gaps go backwards and come
    // forwards.
    if (reachesEnd || sequence.length() < newEnd)
        sequence.setLength(newEnd);
    sequence.replaceCharactersInRange({location, run.length}, residues);
}

void QMAlignmentEditor::clearRange(QMRange columns, QMRange members)
{
    const quint32 end = std::min<quint32>(members.end(), m_array.count());
    for (quint32 member = members.location; member < end; ++member) {
        const QMRange run = rangeWithoutEdgeGaps(columns, member);
        // Skipping gap-only members avoids a change that would alter nothing.
        if (run.length == 0)
            continue;
        const QByteArray gaps(qsizetype(run.length), Gap);
        m_array.objectAtIndex(member)->replaceCharactersInRange(run, gaps.constData(), run.length);
    }
}

void QMAlignmentEditor::deleteRange(QMRange columns, QMRange members)
{
    const quint32 end = std::min<quint32>(members.end(), m_array.count());
    for (quint32 member = members.location; member < end; ++member) {
        QMSequence &sequence = *m_array.objectAtIndex(member);
        const QMRange inMember = columnsInMember(columns, sequence);
        // Takes the whole clipped part, edge gaps included, unlike clearRange; the member's later
        // residues move left.
        if (inMember.length)
            sequence.removeCharactersInRange(inMember);
    }
}

QByteArray QMAlignmentEditor::textOfRange(QMRange columns, QMRange members) const
{
    QByteArray text;
    const quint32 end = std::min<quint32>(members.end(), m_array.count());
    for (quint32 member = members.location; member < end; ++member) {
        const QMSequence &sequence = *m_array.objectAtIndex(member);
        // A member that ends before the columns still adds its line feed, so the lines keep
        // matching the members in order.
        text += sequence.dataWithCharactersInRange(columnsInMember(columns, sequence));
        text += '\n';
    }
    return text;
}

QMSequencePtr QMAlignmentEditor::pastedSequence(const QString &text)
{
    // Characters above 0xffff are dropped first, since a QChar holds 16 bits. What remains is
    // ASCII, so toLatin1 loses nothing: "ac g-1" becomes "ACG-".
    static const QString residues = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ-*");
    const QString letters = QMStringAdditions::stringByFilteringCharactersInSet(
        text.toUpper(), [](char32_t c) { return c > 0xffff || !residues.contains(QChar(c)); });
    auto sequence = std::make_shared<QMSequence>();
    sequence->insertData(letters.toLatin1(), 0);
    sequence->setName(QStringLiteral("pasted"));
    return sequence;
}
