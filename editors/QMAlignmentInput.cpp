/*
 * Turns presses, drags and releases into selections of residues or names, and into slides of the
 * selected block. A press goes by its x position to the names or the residues, changes the
 * selection there and then starts at most one drag, whose kind m_dragKind keeps. The session calls
 * back with a point: the selecting callbacks work from the state stored at the start, while a
 * slide adds up what it has moved. A slide also opens an undo group that the release closes, so
 * beginMoveDrag and mouseUp must stay paired.
 */
#include "editors/QMAlignmentInput.h"

#include "editors/QMAlignmentView.h"

#include <cstdlib>

QMAlignmentInput::QMAlignmentInput(QMAlignmentView &view)
    : m_view(view), m_drag(new QMDragSession(&view))
{
}

void QMAlignmentInput::mouseDown(const QPointF &point, Qt::KeyboardModifiers modifiers,
                                 int clickCount)
{
    // Qt's names follow the Mac keyboard: ControlModifier is the command key (Ctrl
    // elsewhere), MetaModifier the control key, whose click is the contextual menu's.
    if (modifiers & Qt::MetaModifier)
        return;
    m_view.m_keyboardSelecting = false;
    if (!m_view.sequences())
        return;
    const QMAlignmentLayout &layout = m_view.layout();
    m_pressPoint = point;
    if (point.x() < layout.leftMargin() + layout.nameDisplayInternalMargin())
        return;
    const QMAlignmentLayout::CharacterInfo hit = layout.characterInfoAtPoint(point);
    // The names stop one inner margin before residueLeft(). A press in that last strip goes to
    // residueMouseDown with inSequenceX clear, and so selects the row.
    if (point.x() <
        layout.leftMargin() + layout.nameDisplayWidth() - layout.nameDisplayInternalMargin())
        nameMouseDown(hit, modifiers, clickCount);
    else
        residueMouseDown(hit, modifiers, clickCount);
}

void QMAlignmentInput::nameMouseDown(const QMAlignmentLayout::CharacterInfo &hit,
                                     Qt::KeyboardModifiers modifiers, int clickCount)
{
    const bool command = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    m_view.setInsertionPoint(0, 0);
    if (!hit.inSequenceY) {
        if (!command && !shift)
            m_view.nameDisplayUnselectAll();
        return;
    }
    // Command passes (true, false), shift (true, true) and a plain click (false, false); with both
    // keys held command wins.
    m_view.nameDisplaySelectSequence(hit.sequence, command || shift, !command && shift);
    if (clickCount == 2) {
        emit m_view.selectedSequenceNamesDoubleClicked(modifiers & Qt::AltModifier);
        return;
    }
    beginNameDrag(hit.sequence);
}

void QMAlignmentInput::residueMouseDown(const QMAlignmentLayout::CharacterInfo &hit,
                                        Qt::KeyboardModifiers modifiers, int clickCount)
{
    // A press on the left half of cell 7 gives gap 7, on its right half gap 8.
    const quint32 gap = hit.index + (hit.after ? 1 : 0);
    m_dragKeepWidth = false;
    m_dragRight = true;
    m_dragDown = true;
    // Tested before the misses, so a shift-click outside the rows or columns still extends the
    // block, to the nearest member and column.
    if (modifiers & Qt::ShiftModifier) {
        extendSelectionTo(gap, hit.sequence);
    } else if (!hit.inSequenceY) {
        m_view.unselectAll();
        return;
    } else if (!hit.inSequenceX) {
        m_view.setInsertionPoint(gap, hit.sequence);
        m_view.selectLine();
        m_dragKeepWidth = true;
    } else if (clickCount <= 1) {
        // A press inside the block may be a click or the start of a slide, so the selection stays
        // as it is until mouseUp knows which.
        if (QMAlignmentSelectionContainsCell(hit.index, hit.sequence, m_view.selection())) {
            beginMoveDrag(gap, hit.sequence);
            return;
        }
        m_view.setInsertionPoint(gap, hit.sequence);
    } else {
        // No insertion point is set here: the word or line grows from the selection the earlier
        // click left.
        if (clickCount == 2)
            m_view.selectWord();
        else
            m_view.selectLine();
        m_dragKeepWidth = true;
    }
    m_view.nameDisplayAutoSelect();
    beginSelectDrag();
}

void QMAlignmentInput::extendSelectionTo(quint32 gap, quint32 member)
{
    const QMAlignmentSelection block = m_view.selection();
    quint32 startGap = block.startGap;
    quint32 endGap = block.endGap;
    // A block of whole rows keeps its columns.
    if (startGap == 0 && endGap == m_view.sequences()->longestLength())
        m_dragKeepWidth = true;
    else
        moveNearerEdge(startGap, endGap, gap, m_dragRight);
    quint32 first = block.firstSequence;
    quint32 last = block.lastSequence;
    moveNearerEdge(first, last, member, m_dragDown);
    m_view.selectFromGap(startGap, endGap, first, last);
}

void QMAlignmentInput::moveNearerEdge(quint32 &low, quint32 &high, quint32 to, bool &towardHigh)
{
    if (low < to && to < high) {
        // In a range 10 to 20, 14 moves the low edge (8 < 10) and 15 the high one (10 >= 10). The
        // 64-bit product keeps the doubling from overflowing.
        towardHigh = 2 * quint64(to - low) >= quint64(high - low);
        (towardHigh ? high : low) = to;
    } else if (to > high) {
        // towardHigh isn't written here, so it must come in true, as residueMouseDown sets it.
        high = to;
    } else if (to < low) {
        low = to;
        towardHigh = false;
    }
}

void QMAlignmentInput::beginSelectDrag()
{
    m_dragKind = DragKind::Select;
    // Taken after the press has changed the selection, since selectDragTo measures every event
    // against this block.
    m_dragStart = m_view.selection();
    m_drag->begin([this](const QPointF &at) { selectDragTo(at); });
}

void QMAlignmentInput::selectDragTo(const QPointF &point)
{
    const quint32 member = m_view.layout().sequenceAtPoint(point);
    const quint32 gap = m_view.layout().indexOfGapCloseToPosition(point);
    const QMAlignmentSelection &start = m_dragStart;
    if (gap < start.startGap)
        m_dragRight = false;
    else if (gap > start.endGap)
        m_dragRight = true;
    if (member < start.firstSequence)
        m_dragDown = false;
    else if (member > start.lastSequence)
        m_dragDown = true;
    // The edge opposite to the drag stays fixed. From an insertion point at gap 5, a drag to 8
    // selects from 5 to 8 and one back to 3 selects from 5 to 3, so the ends may arrive in falling
    // order. Between the edges of a wider start block the last direction holds.
    const quint32 fromGap =
        m_dragKeepWidth ? start.startGap : (m_dragRight ? start.startGap : start.endGap);
    const quint32 toGap = m_dragKeepWidth ? start.endGap : gap;
    m_view.selectFromGap(fromGap, toGap, m_dragDown ? start.firstSequence : start.lastSequence,
                         member);
    m_view.nameDisplayAutoSelect();
    m_view.autoscrollToPoint(point);
}

void QMAlignmentInput::beginMoveDrag(quint32 gap, quint32 member)
{
    m_dragKind = DragKind::Move;
    m_moveAnchor = gap;
    m_moved = 0;
    m_moveAllowed.reset();
    m_clickInsertionPoint = QMMakeAlignmentInsertionPoint(gap, member);
    m_view.viewport()->setCursor(Qt::ClosedHandCursor);
    // The whole drag is one undo step, however many events it spans.
    if (platform::UndoManager *manager = m_view.undoManager())
        manager->beginUndoGrouping();
    m_drag->begin([this](const QPointF &at) { moveDragTo(at); });
}

void QMAlignmentInput::moveDragTo(const QPointF &point)
{
    // The distance still to go. With the anchor at 10 and the pointer at 14 it is 4; if only 3
    // steps succeed, m_moved is 3 and the next event asks for the remaining 1. Signed 64-bit
    // arithmetic allows moves to the left.
    const qint64 difference =
        qint64(m_view.layout().indexOfGapCloseToPosition(point)) - (qint64(m_moveAnchor) + m_moved);
    if (difference == 0)
        return;
    // The lock is asked once a drag; a refusal ends it.
    if (!m_moveAllowed)
        m_moveAllowed = m_view.allowEditAlignment();
    if (!*m_moveAllowed) {
        // Ends the slide as a release would, which restores the cursor and closes the undo group.
        mouseUp();
        return;
    }
    const quint32 steps =
        m_view.slideSelection(difference > 0, quint32(std::abs(difference)), false);
    m_moved += difference > 0 ? qint64(steps) : -qint64(steps);
    m_view.autoscrollToPoint(point);
}

void QMAlignmentInput::beginNameDrag(quint32 member)
{
    m_dragKind = DragKind::Names;
    m_nameAnchor = member;
    // Copied after the click has changed the names, so a drag that turns back can drop the members
    // it added.
    m_nameDragStart = m_view.nameDisplaySelectedSequences();
    m_drag->begin([this](const QPointF &at) { nameDragTo(at); });
}

void QMAlignmentInput::nameDragTo(const QPointF &point)
{
    const QMAlignmentLayout::CharacterInfo hit = m_view.layout().characterInfoAtPoint(point);
    // Comes before the return below, so the view keeps scrolling while the pointer is outside the
    // rows.
    m_view.autoscrollToPoint(point);
    if (!hit.inSequenceY)
        return;
    // The members from the anchor to the pointer join the names selected at the click; those
    // that joined earlier in the drag and lie outside that leave.
    const QMRange dragged = hit.sequence == m_nameAnchor ? QMRange{m_nameAnchor, 0}
                            : hit.sequence > m_nameAnchor
                                ? QMRange{m_nameAnchor + 1, hit.sequence - m_nameAnchor}
                                : QMRange{hit.sequence, m_nameAnchor - hit.sequence};
    // With anchor 3 and the pointer on 6 the range is 4 to 6, on 1 it is 1 to 2. The anchor is
    // never in it and keeps the state the click gave it.
    platform::IndexSet names = m_nameDragStart;
    names.addIndexesInRange(dragged);
    m_view.setNameDisplaySelectedSequences(names);
}

void QMAlignmentInput::mouseDragged(const QPointF &point)
{
    m_drag->dragTo(point);
}

void QMAlignmentInput::mouseUp()
{
    // Some presses start no drag, such as a double-click on a name or a click below the rows.
    if (!m_drag->isActive())
        return;
    const bool dragged = m_drag->end();
    if (m_dragKind != DragKind::Move)
        return;
    m_view.viewport()->setCursor(m_view.cursorAtPoint(m_pressPoint));
    if (platform::UndoManager *manager = m_view.undoManager())
        manager->endUndoGrouping();
    // A press in the block that never became a slide counts as a plain click: the block collapses
    // to the insertion point stored at the press.
    if (!dragged) {
        m_view.setSelection(m_clickInsertionPoint);
        m_view.nameDisplayUnselectAll();
    }
}
