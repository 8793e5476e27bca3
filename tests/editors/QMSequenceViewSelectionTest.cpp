/*
 * Shows plain sequences in a view and drives its selection by mouse positions, by direct calls to
 * the move methods and by Qt key events, then compares the resulting range. The expected numbers
 * rest on the fixture's layout: blocks of ten residues, sixty to a line. Ranges are a start and a
 * length, and the caret is a range of length 0 at a gap between residues. A drag runs from
 * mouseDown through mouseDragged and dragTick to mouseUp, and only the tick changes the selection,
 * whereas the move methods act at once.
 */
#include "SequenceViewFixture.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSignalSpy>

namespace {

using QMSequenceViewSelectionTest = SequenceViewTest;

// The left half of a residue's cell, in the view.
QPointF leftHalfOf(const QMSequenceView &view, quint32 residue)
{
    // Two units inside the left edge keeps the point within the cell, so a click there means the
    // gap before the residue: residue 23 gives gap 23.
    const QRectF cell = view.rectOfCharacterAtIndex(residue);
    return {cell.left() + 2, cell.center().y()};
}

// A click here means the gap after the residue, so residue 9 gives gap 10 even though that gap
// also begins the next block.
QPointF rightHalfOf(const QMSequenceView &view, quint32 residue)
{
    const QRectF cell = view.rectOfCharacterAtIndex(residue);
    return {cell.right() - 2, cell.center().y()};
}

TEST_F(QMSequenceViewSelectionTest, SettingTheSelectionClampsToTheSequence)
{
    show(QByteArray(100, 'A'));
    struct Case
    {
        QMRange set, selected;
    };
    // A start past the end becomes the end with length 0; a start inside keeps its place and loses
    // the excess, so 95+10 in 100 residues becomes 95+5. The last two cases would overflow 32 bits
    // if start and length were added first: 4294967290+10 wraps to 4, which would look like a
    // valid end.
    const Case cases[] = {
        {{10, 5}, {10, 5}},   {{95, 10}, {95, 5}},           {{150, 3}, {100, 0}},
        {{0, 100}, {0, 100}}, {{4294967290u, 10}, {100, 0}}, {{99, 4294967295u}, {99, 1}},
    };
    for (const Case &c : cases) {
        view->setSelectedRange(c.set);
        EXPECT_EQ(view->selectedRange(), c.selected) << c.set.location << "+" << c.set.length;
    }
    view->setInsertionPoint(500);
    EXPECT_EQ(view->selectedRange(), QMRange(100, 0));
    // The two gaps may come in either order: 40 and 20 give the range from 20 to 40.
    view->selectFromGap(40, 20);
    EXPECT_EQ(view->selectedRange(), QMRange(20, 20));
    EXPECT_TRUE(view->hasSelection());
}

TEST_F(QMSequenceViewSelectionTest, ObserversHearEverySelectionChange)
{
    show(QByteArray(100, 'A'));
    QSignalSpy range(view, &QMSequenceView::selectedRangeChanged);
    QSignalSpy caret(view, &QMSequenceView::insertionPointChanged);
    QSignalSpy has(view, &QMSequenceView::hasSelectionChanged);
    view->setSelectedRange({10, 5});
    // Setting the same range again must stay silent, which is why three calls give two signals.
    view->setSelectedRange({10, 5});
    view->selectFromGap(10, 20);
    EXPECT_EQ(range.count(), 2);
    EXPECT_EQ(caret.count(), 2);
    // hasSelectionChanged accompanies a changed range even when the answer stays true: going from
    // 10+5 to 10+10 still counts.
    EXPECT_EQ(has.count(), 2);
}

TEST_F(QMSequenceViewSelectionTest, DoubleAndTripleClicksSelectBlocksAndLines)
{
    show(QByteArray(200, 'A'));
    struct Case
    {
        QPointF click;
        QMRange word;
    };
    // The block is found by rounding the caret down to a multiple of ten: 13 gives 10 to 20, and
    // 199 gives 190 to 200, the last block.
    const Case cases[] = {
        {leftHalfOf(*view, 13), {10, 10}},
        // The first click leaves the caret at gap 10: the block after it.
        {rightHalfOf(*view, 9), {10, 10}},
        {leftHalfOf(*view, 0), {0, 10}},
        {leftHalfOf(*view, 199), {190, 10}},
    };
    // A double click arrives as two presses with click counts 1 and 2. The first places the caret,
    // and the second grows the selection around that caret, so both must be sent in this order.
    for (const Case &c : cases) {
        view->mouseDown(c.click, Qt::NoModifier, 1);
        view->mouseUp();
        view->mouseDown(c.click, Qt::NoModifier, 2);
        view->mouseUp();
        EXPECT_EQ(view->selectedRange(), c.word) << c.click.x();
        EXPECT_TRUE(view->selectionWordMode());
    }
    for (int clicks = 1; clicks <= 3; ++clicks) {
        view->mouseDown(leftHalfOf(*view, 70), Qt::NoModifier, clicks);
        view->mouseUp();
    }
    // Residue 70 is on the second line, which runs from 60 to 120. The third click replaces word
    // mode by line mode, so the two are not set together.
    EXPECT_EQ(view->selectedRange(), QMRange(60, 60));
    EXPECT_TRUE(view->selectionLineMode());
    EXPECT_FALSE(view->selectionWordMode());

    // A selection grows to the blocks it touches.
    view->setSelectedRange({12, 15});
    // The range runs from 12 to 27; its start rounds down to 10 and its end up to 30.
    view->selectWord();
    EXPECT_EQ(view->selectedRange(), QMRange(10, 20));
}

TEST_F(QMSequenceViewSelectionTest, ShiftClickMovesTheNearerEnd)
{
    show(QByteArray(200, 'A'));
    struct Case
    {
        quint32 clickGap;
        QMRange selected;
    };
    // From the selection 20..40, midpoint 30.
    const Case cases[] = {
        {25, {25, 15}}, {30, {30, 10}}, {31, {20, 11}}, {50, {20, 30}},
        {5, {5, 35}},   {20, {20, 20}}, {40, {20, 20}},
    };
    // The selection is set anew for each case because a shift-click extends whatever is selected.
    // A gap up to and including the midpoint moves the start, one beyond it moves the end: 30
    // leaves 30 to 40, while 31 leaves 20 to 31.
    for (const Case &c : cases) {
        view->setSelectedRange({20, 20});
        view->mouseDown(leftHalfOf(*view, c.clickGap), Qt::ShiftModifier, 1);
        view->mouseUp();
        EXPECT_EQ(view->selectedRange(), c.selected) << c.clickGap;
    }
    // After a word selection, shift-clicks extend by whole words.
    view->mouseDown(leftHalfOf(*view, 23), Qt::NoModifier, 1);
    view->mouseDown(leftHalfOf(*view, 23), Qt::NoModifier, 2);
    // The double click selected 20 to 30. Residue 57 is in the block from 50 to 60, so the end
    // goes to 60 and not to 57.
    view->mouseDown(leftHalfOf(*view, 57), Qt::ShiftModifier, 1);
    view->mouseUp();
    EXPECT_EQ(view->selectedRange(), QMRange(20, 40));
}

TEST_F(QMSequenceViewSelectionTest, DragsFollowTheMouseOnPeriodicEventsOnly)
{
    show(QByteArray(200, 'A'));
    view->mouseDown(leftHalfOf(*view, 23), Qt::NoModifier, 1);
    view->mouseDown(leftHalfOf(*view, 23), Qt::NoModifier, 2);
    EXPECT_TRUE(view->isDragging());
    // The drag only notes where the mouse is, so the first word stays selected until the tick.
    view->mouseDragged(leftHalfOf(*view, 35));
    EXPECT_EQ(view->selectedRange(), QMRange(20, 10));
    view->dragTick();
    EXPECT_EQ(view->selectedRange(), QMRange(20, 20));
    // Back into the first word keeps it selected; before it, the selection turns round.
    view->mouseDragged(leftHalfOf(*view, 25));
    view->dragTick();
    EXPECT_EQ(view->selectedRange(), QMRange(20, 10));
    // The word first clicked, 20 to 30, stays selected whole whichever way the drag goes. Residue
    // 4 is in the first block, so the selection runs from 0 to 30.
    view->mouseDragged(leftHalfOf(*view, 4));
    view->dragTick();
    EXPECT_EQ(view->selectedRange(), QMRange(0, 30));
    view->mouseDragged(leftHalfOf(*view, 26));
    view->dragTick();
    EXPECT_EQ(view->selectedRange(), QMRange(20, 10));
    view->mouseUp();
    EXPECT_FALSE(view->isDragging());

    // The periodic events come by themselves every 0.1 s.
    view->mouseDown(leftHalfOf(*view, 100), Qt::NoModifier, 1);
    // No dragTick is called from here on: the selection can reach gap 104 only through the view's
    // own timer, which needs the event loop to run.
    view->mouseDragged(leftHalfOf(*view, 104));
    QElapsedTimer waited;
    waited.start();
    while (view->selectedRange() != QMRange(100, 4) && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(view->selectedRange(), QMRange(100, 4));
    // A lower bound shows that the drag itself did not select. It is 90 and not 100 ms because the
    // timer started before this clock and may fire slightly early.
    EXPECT_GE(waited.elapsed(), 90);
    view->mouseUp();
}

TEST_F(QMSequenceViewSelectionTest, PlainMovesPlaceTheCaret)
{
    show(QByteArray(200, 'A'));
    using Move = void (QMSequenceView::*)();
    struct Case
    {
        const char *name;
        Move move;
        QMRange from;
        quint32 caret;
    };
    // Backward and forward over a selection collapse it to its start or end without a further
    // step. Up and down count 60 residues from the selection's start, so 75+3 goes to 15 or 135,
    // and they stop at 0 and 200. Word moves go to the next multiple of ten, backward from the
    // start and forward from the end: 15+7 ends at 22 and goes to 30. A caret already on a
    // boundary moves a whole block.
    const Case cases[] = {
        {"backward over selection", &QMSequenceView::moveBackward, {15, 10}, 15},
        {"backward", &QMSequenceView::moveBackward, {15, 0}, 14},
        {"backward at 0", &QMSequenceView::moveBackward, {0, 0}, 0},
        {"forward over selection", &QMSequenceView::moveForward, {15, 10}, 25},
        {"forward at end", &QMSequenceView::moveForward, {200, 0}, 200},
        {"up", &QMSequenceView::moveUp, {75, 3}, 15},
        {"up on the first line", &QMSequenceView::moveUp, {59, 0}, 0},
        {"down", &QMSequenceView::moveDown, {75, 3}, 135},
        {"down past the end", &QMSequenceView::moveDown, {170, 0}, 200},
        {"word backward", &QMSequenceView::moveWordBackward, {15, 0}, 10},
        {"word backward at boundary", &QMSequenceView::moveWordBackward, {20, 0}, 10},
        {"word forward", &QMSequenceView::moveWordForward, {15, 7}, 30},
        {"word forward at boundary", &QMSequenceView::moveWordForward, {20, 0}, 30},
    };
    for (const Case &c : cases) {
        view->setSelectedRange(c.from);
        (view->*c.move)();
        EXPECT_EQ(view->selectedRange(), QMRange(c.caret, 0)) << c.name;
    }
    view->setSelectedRange({20, 5});
    view->moveToEndOfDocument();
    EXPECT_EQ(view->insertionPoint(), 200u);
    view->moveToBeginningOfDocument();
    EXPECT_EQ(view->insertionPoint(), 0u);
}

TEST_F(QMSequenceViewSelectionTest, KeyboardExtensionMovesOneEdge)
{
    show(QByteArray(200, 'A'));
    view->setInsertionPoint(0);
    view->moveBackwardAndModifySelection();
    EXPECT_EQ(view->selectedRange(), QMRange(0, 0));

    // The caret's gap becomes the fixed edge and the moves carry the other one, so a step forward
    // and a step back leave an empty range at 50.
    view->setInsertionPoint(50);
    view->moveForwardAndModifySelection();
    EXPECT_EQ(view->selectedRange(), QMRange(50, 1));
    view->moveBackwardAndModifySelection();
    EXPECT_EQ(view->selectedRange(), QMRange(50, 0));

    view->setInsertionPoint(50);
    view->moveBackwardAndModifySelection();
    view->moveBackwardAndModifySelection();
    EXPECT_EQ(view->selectedRange(), QMRange(48, 2));
    // The moving edge goes from 48 to the block boundary 40, then forward to 50, where it meets
    // the fixed edge and the selection is empty.
    view->moveWordBackwardAndModifySelection();
    EXPECT_EQ(view->selectedRange(), QMRange(40, 10));
    view->moveWordForwardAndModifySelection();
    EXPECT_EQ(view->selectedRange(), QMRange(50, 0));

    // The fixed edge is 75. The moving edge goes down to 135, on to 140 by a word forward, and
    // back to 130 by a word backward.
    view->setInsertionPoint(75);
    view->moveDownAndModifySelection();
    EXPECT_EQ(view->selectedRange(), QMRange(75, 60));
    view->moveWordForwardAndModifySelection();
    EXPECT_EQ(view->selectedRange(), QMRange(75, 65));
    view->moveWordBackwardAndModifySelection();
    EXPECT_EQ(view->selectedRange(), QMRange(75, 55));
    // Up past the start turns the moving edge round.
    view->moveUpAndModifySelection();
    // From 130, one line up is 70, before the fixed edge, so the range is 70 to 75. The next line
    // up is 10, giving 10 to 75.
    EXPECT_EQ(view->selectedRange(), QMRange(70, 5));
    view->moveUpAndModifySelection();
    EXPECT_EQ(view->selectedRange(), QMRange(10, 65));

    // A mouse-down ends the extension.
    view->mouseDown(leftHalfOf(*view, 100), Qt::NoModifier, 1);
    view->mouseUp();
    EXPECT_FALSE(view->keyboardSelecting());
}

TEST_F(QMSequenceViewSelectionTest, KeysReachTheirActions)
{
    show(QByteArray(200, 'A'));
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *action;
    };
    // The mapping needs only the key and its modifiers, so no view takes part. Qt reports
    // Shift+Tab as Key_Backtab, hence that key together with Shift.
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, "moveLeft:"},
        {Qt::Key_Right, Qt::ShiftModifier, "moveRightAndModifySelection:"},
        {Qt::Key_Left, Qt::ControlModifier, "moveWordLeft:"},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier,
         "moveWordRightAndModifySelection:"},
        {Qt::Key_Up, Qt::NoModifier, "moveUp:"},
        {Qt::Key_Down, Qt::ShiftModifier, "moveDownAndModifySelection:"},
        {Qt::Key_Home, Qt::ControlModifier, "moveToBeginningOfDocument:"},
        {Qt::Key_End, Qt::ControlModifier, "moveToEndOfDocument:"},
        {Qt::Key_PageDown, Qt::NoModifier, "scrollPageDown:"},
        {Qt::Key_Backspace, Qt::NoModifier, "deleteBackward:"},
        {Qt::Key_Delete, Qt::NoModifier, "deleteForward:"},
        {Qt::Key_Return, Qt::NoModifier, "insertNewline:"},
        {Qt::Key_Tab, Qt::NoModifier, "insertTab:"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "insertBacktab:"},
        {Qt::Key_C, Qt::ControlModifier, "copy:"},
        {Qt::Key_V, Qt::ControlModifier, "paste:"},
    };
    for (const Case &c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(QMSequenceView::actionForKeyEvent(&event), QString::fromLatin1(c.action))
            << c.action;
    }

    view->setInsertionPoint(50);
    // These events go through the widget's normal delivery, unlike the mapping above. Two presses
    // with Shift select residues 50 and 51.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    QApplication::sendEvent(view, &right);
    QApplication::sendEvent(view, &right);
    EXPECT_EQ(view->selectedRange(), QMRange(50, 2));
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, QStringLiteral("g"));
    QApplication::sendEvent(view, &typed);
    EXPECT_EQ(view->selectedRange(), QMRange(51, 0));
    // Typing replaces the two selected residues by one, stored in upper case though the key gave a
    // lower-case letter, and leaves the caret after it.
    EXPECT_EQ(sequence->characterAtIndex(50), 'G');
}

TEST_F(QMSequenceViewSelectionTest, MarkOperations)
{
    show(QByteArray(100, 'A'));
    view->setInsertionPoint(30);
    view->setMark();
    EXPECT_EQ(view->mark(), 30u);
    // The mark stays at 30 while the caret moves, so selecting to it from 70 covers 30 to 70.
    // Swapping from 60 later exchanges the two positions.
    view->setInsertionPoint(70);
    view->selectToMark();
    EXPECT_EQ(view->selectedRange(), QMRange(30, 40));
    view->setInsertionPoint(60);
    view->swapWithMark();
    EXPECT_EQ(view->insertionPoint(), 30u);
    EXPECT_EQ(view->mark(), 60u);
    view->selectAll();
    EXPECT_EQ(view->selectedRange(), QMRange(0, 100));
    view->unselectAll();
    EXPECT_EQ(view->selectedRange(), QMRange(0, 0));
}

TEST_F(QMSequenceViewSelectionTest, MovesScrollTheCaretIntoView)
{
    // At 60 residues a line this makes 1667 lines, far more than fit in the visible area, so the
    // caret can be out of sight.
    show(QByteArray(100000, 'A'));
    view->setInScrollView(true);
    view->contentSizeChanged();
    EXPECT_DOUBLE_EQ(view->visibleRect().top(), 0);
    view->setInsertionPoint(99990);
    view->moveForward();
    EXPECT_TRUE(view->visibleRect().contains(view->rectOfCharacterAtIndex(99991)));
    view->moveToBeginningOfDocument();
    EXPECT_DOUBLE_EQ(view->visibleRect().top(), 0);
    const double page = view->visibleRect().height();
    view->scrollPageDown();
    // A page down keeps 60 units of the old page in view, and a line up goes back 20 more, hence
    // 80 below. Scrolling leaves the caret at 0.
    EXPECT_DOUBLE_EQ(view->visibleRect().top(), page - 60);
    view->scrollLineUp();
    EXPECT_DOUBLE_EQ(view->visibleRect().top(), page - 80);
    EXPECT_EQ(view->insertionPoint(), 0u);

    view->setSelectedRange({50000, 10});
    view->centerSelectionInVisibleArea();
    const QRectF visible = view->visibleRect();
    // Residue 50005 is the middle of the ten selected, so its height should match the centre of
    // the visible area to within one unit.
    const QPointF middle = view->positionOfCharacterAtIndex(50005);
    EXPECT_NEAR(visible.center().y(), middle.y(), 1);
}

} // namespace
