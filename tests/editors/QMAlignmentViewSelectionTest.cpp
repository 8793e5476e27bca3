/*
 * Drives the view by calls, mouse and keys, and checks what ends up selected, slid, scrolled to or
 * found. The main state is a block: it runs from one gap between columns to another and from a
 * first to a last member, both included. Beside it stands a separate set of selected names. A drag
 * goes through mouseDown(), mouseDragged(), dragTick() and mouseUp(), and its effect is checked
 * after a tick. Residues change here when a block slides into neighbouring gaps.
 */
#include "AlignmentViewFixture.h"

#include "app/QMEditLock.h"

#include <QKeyEvent>
#include <QSignalSpy>

namespace {

using QMAlignmentViewSelectionTest = AlignmentViewTest;
using Block = QMAlignmentSelection;

// The first four fields, for readable failures.
std::array<quint32, 4> cornersOf(const QMAlignmentSelection &block)
{
    // direction is not among the four, so a test that depends on it compares it separately.
    return {block.startGap, block.endGap, block.firstSequence, block.lastSequence};
}

// Ten members of 30 residues, A to J.
QList<QByteArray> tenMembers()
{
    QList<QByteArray> rows;
    // K itself is excluded, which gives ten letters. The rows hold no gaps, so a run of residues
    // is as long as the row.
    for (char c = 'A'; c < 'K'; ++c)
        rows.append(QByteArray(30, c));
    return rows;
}

class AlignmentSelectionTest : public AlignmentViewTest
{
protected:
    // A point in the left or right half of a cell.
    QPointF beforeCell(quint32 column, quint32 member) const
    {
        // A point 3 inside the left edge is nearest to the gap before the column, so a click here
        // means gap column, while one from afterCell() means column + 1.
        const QRectF cell = view->layout().rectOfCharacterAtIndex(column, member);
        return {cell.left() + 3, cell.center().y()};
    }
    QPointF afterCell(quint32 column, quint32 member) const
    {
        const QRectF cell = view->layout().rectOfCharacterAtIndex(column, member);
        return {cell.right() - 3, cell.center().y()};
    }
    QPointF onName(quint32 member) const
    {
        // x = 30 lies in the name column. The height comes from column 0, so the name is the one
        // beside the first line group.
        return {30, view->layout().rectOfCharacterAtIndex(0, member).center().y()};
    }
    void click(const QPointF &point, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               int count = 1)
    {
        // count is the number of clicks in a row, 2 for a double click. No mouseDragged() comes in
        // between, so the press does not turn into a drag.
        view->mouseDown(point, modifiers, count);
        view->mouseUp();
    }
    void drag(const QPointF &from, const QPointF &to,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        view->mouseDown(from, modifiers, 1);
        // A fatal assertion returns only from this helper; the calling test goes on.
        ASSERT_TRUE(view->isDragging());
        view->mouseDragged(to);
        // The tick has to come before mouseUp(), so that the last position is taken over while the
        // drag is still running.
        view->dragTick();
        view->mouseUp();
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack and the caller can check the result on its next line.
        QApplication::sendEvent(view, &press);
    }
};

TEST_F(AlignmentSelectionTest, SettersOrderAndLimitTheBlock)
{
    show(tenMembers());
    // Both pairs arrive backwards and are sorted to 3, 7 and 2, 4; direction alone keeps that the
    // columns ran from right to left. Gaps 3 and 7 make the range of start 3 and length 4 checked
    // below.
    view->selectFromGap(7, 3, 4, 2);
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{3, 7, 2, 4}));
    EXPECT_EQ(view->selection().direction, -1);
    view->selectFromGap(3, 7, 2, 2);
    EXPECT_EQ(view->selection().direction, 1);
    EXPECT_EQ(view->selectedRange(), QMRange(3, 4));
    EXPECT_EQ(view->numberOfSelectedSequences(), 1u);

    // 30 columns have the gaps 0 to 30 and the last member is 9, so 99 becomes 30 and 40 becomes
    // 9.
    view->selectFromGap(25, 99, 8, 40);
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{25, 30, 8, 9}));
    // Start 28 with length 10 would end at 38 and is cut to 30. Member 12 lies past the end and
    // becomes 9. A block set by ranges has no direction, hence the 0.
    view->setSelectedRange({28, 10}, {12, 3});
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{28, 30, 9, 9}));
    EXPECT_EQ(view->selection().direction, 0);
    view->setInsertionPoint(50, 50);
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{30, 30, 9, 9}));
    EXPECT_FALSE(view->hasSelection());
    EXPECT_EQ(view->numberOfSelectedSequences(), 0u);

    view->setSequences(QMSequenceArray::array());
    view->selectFromGap(1, 2, 0, 0);
    EXPECT_FALSE(view->hasSelection());
    // Without members the last index is 0 - 1 in unsigned arithmetic, 4294967295. Code that counts
    // up to lastSequence has to allow for an empty alignment first.
    EXPECT_EQ(view->selection().lastSequence, 0 - 1u);
}

TEST_F(AlignmentSelectionTest, WordLineAllAndNone)
{
    show({"AC--GTTA-C", "AAAAAAAAAA", "CCCC"});
    // Column 5 lies in the run GTTA, columns 4 to 7, with a gap on either side, so the block goes
    // from gap 4 to gap 8.
    view->setInsertionPoint(5, 0);
    view->selectWord();
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{4, 8, 0, 0}));
    // Beyond the member's end counts as gaps.
    view->setInsertionPoint(7, 2);
    // CCCC ends at gap 4, so gap 7 touches no residue and the block stays empty where it was.
    view->selectWord();
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{7, 7, 2, 2}));
    // selectLine() widens the one column to all 10 and keeps members 1 and 2.
    view->setSelectedRange({2, 1}, {1, 2});
    view->selectLine();
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{0, 10, 1, 2}));
    view->selectAll();
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{0, 10, 0, 2}));
    EXPECT_EQ(view->nameDisplaySelectedSequences(), platform::IndexSet(QMRange{0, 3}));
    view->unselectAll();
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(view->hasNameDisplaySelection());
}

TEST_F(AlignmentSelectionTest, ClicksInCells)
{
    show(tenMembers());
    click(beforeCell(4, 2));
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{4, 4, 2, 2}));
    click(afterCell(4, 2));
    EXPECT_EQ(view->insertionPoint(), 5u);
    EXPECT_FALSE(view->hasNameDisplaySelection());

    // The start for the shift clicks below, each of which works on the block the one before it
    // left. Columns and members are decided independently.
    view->selectFromGap(10, 20, 2, 6);
    // Inside the block the nearer edge moves; on an edge nothing does.
    click(beforeCell(17, 6), Qt::ShiftModifier);
    // Gap 17 is 3 from the end and 7 from the start, so the end moves. Member 6 is already the
    // last one and stays.
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{10, 17, 2, 6}));
    click(beforeCell(12, 2), Qt::ShiftModifier);
    // Gap 12 is 2 from the start and 5 from the end, so this time the start moves.
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{12, 17, 2, 6}));
    click(beforeCell(15, 3), Qt::ShiftModifier);
    // Gap 15 is 2 from the end and 3 from the start; member 3 is 1 from the first and 3 from the
    // last. One click moves the end and the first member.
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{12, 15, 3, 6}));
    click(beforeCell(14, 2), Qt::ShiftModifier);
    // Member 2 now lies above the block, which grows to take it in, while gap 14 inside it pulls
    // the end from 15 to 14.
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{12, 14, 2, 6}));
    click(afterCell(24, 8), Qt::ShiftModifier);
    // The right half of cell 24 is gap 25, and member 8 lies below, so both sides grow. The
    // selected names follow the block: seven of them, 2 to 8.
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{12, 25, 2, 8}));
    EXPECT_EQ(view->nameDisplaySelectedSequences(), platform::IndexSet(QMRange{2, 7}));

    // A double click selects the run of residues, a triple click the row.
    click(beforeCell(5, 1));
    click(beforeCell(5, 1), Qt::NoModifier, 2);
    // Double and triple click give the same block because row 1 has no gaps; the test of
    // selectWord() and selectLine() above tells run and row apart.
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{0, 30, 1, 1}));
    click(beforeCell(5, 1), Qt::NoModifier, 3);
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{0, 30, 1, 1}));
    // Right of the line group's last column, inside the rows: the whole row.
    const QRectF last = view->layout().rectOfCharacterAtIndex(29, 4);
    click({last.right() + 40, last.center().y()});
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{0, 30, 4, 4}));
    // Below the rows: nothing selected.
    click({200, view->layout().contentSize().height() - 1});
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{0, 0, 0, 0}));
}

TEST_F(AlignmentSelectionTest, DragsSelectBlocksFromTheAnchor)
{
    show(tenMembers());
    // The anchor at gap 8 becomes the right end, because the drag runs to the left; hence the
    // direction of -1. The members run downwards from 2 to 6.
    drag(beforeCell(8, 2), beforeCell(3, 6));
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{3, 8, 2, 6}));
    EXPECT_EQ(view->selection().direction, -1);
    EXPECT_EQ(view->nameDisplaySelectedSequences(), platform::IndexSet(QMRange{2, 5}));
    EXPECT_FALSE(view->isDragging());

    // A whole-row drag keeps the width and adds rows.
    click(beforeCell(5, 1));
    // Pressed with a count of 3 and held, so the drag that follows works in whole rows and ignores
    // the column of the mouse.
    view->mouseDown(beforeCell(5, 1), Qt::NoModifier, 3);
    view->mouseDragged(beforeCell(9, 4));
    view->dragTick();
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{0, 30, 1, 4}));
    // Above the anchor the block turns over: rows 2 to 4 drop out and row 0 comes in, while row 1,
    // where the drag began, stays.
    view->mouseDragged(beforeCell(9, 0));
    view->dragTick();
    view->mouseUp();
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{0, 30, 0, 1}));
}

TEST_F(AlignmentSelectionTest, NameClicksAndDrags)
{
    show(tenMembers());
    view->selectFromGap(3, 9, 1, 2);
    // A plain click on a name gives up the block and leaves an insertion point at gap 0 of member
    // 0.
    click(onName(4));
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{0, 0, 0, 0}));
    // IndexSet(4) is the single index 4, whereas IndexSet(QMRange{4, 4}) below holds the four
    // indexes 4 to 7.
    EXPECT_EQ(view->nameDisplaySelectedSequences(), platform::IndexSet(4));
    click(onName(7), Qt::ShiftModifier);
    EXPECT_EQ(view->nameDisplaySelectedSequences(), platform::IndexSet(QMRange{4, 4}));
    // The command key (Ctrl here) takes a selected name out and puts it back.
    click(onName(5), Qt::ControlModifier);
    platform::IndexSet expected(QMRange{4, 4});
    expected.removeIndex(5);
    EXPECT_EQ(view->nameDisplaySelectedSequences(), expected);
    // Names 4, 6 and 7 are selected at this point. The shift click on 2 adds 2 and 3 and leaves
    // the hole at 5 open.
    click(onName(2), Qt::ShiftModifier);
    expected.addIndexesInRange({2, 2});
    EXPECT_EQ(view->nameDisplaySelectedSequences(), expected);

    // A drag without a modifier replaces the names selected before it.
    drag(onName(1), onName(3));
    EXPECT_EQ(view->nameDisplaySelectedSequences(), platform::IndexSet(QMRange{1, 3}));
    // Below the rows without a modifier: no names.
    click({30, view->layout().contentSize().height() - 1});
    EXPECT_FALSE(view->hasNameDisplaySelection());
}

TEST_F(AlignmentSelectionTest, DoubleClickOnANameTellsWithTheOptionKey)
{
    show(tenMembers());
    QSignalSpy spy(view, &QMAlignmentView::selectedSequenceNamesDoubleClicked);
    click(onName(3));
    click(onName(3), Qt::NoModifier, 2);
    click(onName(3), Qt::AltModifier, 2);
    // Three clicks but two signals, since the single click sends none. The argument tells whether
    // Alt was held.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_TRUE(spy.at(1).at(0).toBool());
    EXPECT_FALSE(view->isDragging());
}

TEST_F(AlignmentSelectionTest, KeysSlideTheBlockAndNeverExtendIt)
{
    show({"AAAA--CCGG--AAAA", "AAAA---TTT--AAAA"});
    // Columns 6 to 9 hold CCGG in the first row and -TTT in the second, so a gap inside the block
    // travels with it.
    view->setSelectedRange({6, 4}, {0, 2});
    key(Qt::Key_Left);
    // In each row one gap passes from the left of the block to its right. The row keeps its 16
    // columns and the residues outside the block stay where they are.
    EXPECT_EQ(rowsOf(*array), QList<QByteArray>({"AAAA-CCGG---AAAA", "AAAA--TTT---AAAA"}));
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{5, 9, 0, 1}));
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Modify Alignment"));
    // With Ctrl the block goes as far as it can: three gaps lie to its right, so its start goes
    // from 5 to 8.
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(rowsOf(*array), QList<QByteArray>({"AAAA----CCGGAAAA", "AAAA-----TTTAAAA"}));
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{8, 12, 0, 1}));
    EXPECT_EQ(view->beeps, 0);

    // A residue next to the block: a beep and no change.
    key(Qt::Key_Right);
    EXPECT_EQ(view->beeps, 1);
    EXPECT_EQ(rowsOf(*array), QList<QByteArray>({"AAAA----CCGGAAAA", "AAAA-----TTTAAAA"}));
    // Extending by keys is not offered: a beep, the block stays.
    for (const auto &[k, modifiers] :
         {std::pair{Qt::Key_Left, Qt::ShiftModifier}, std::pair{Qt::Key_Right, Qt::ShiftModifier},
          std::pair{Qt::Key_Up, Qt::ShiftModifier}, std::pair{Qt::Key_Down, Qt::ShiftModifier}})
        key(k, modifiers);
    // The one beep from before plus one for each of the four shifted keys.
    EXPECT_EQ(view->beeps, 5);
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{8, 12, 0, 1}));
    // An insertion point does not slide and does not beep.
    view->setInsertionPoint(6, 0);
    key(Qt::Key_Left);
    EXPECT_EQ(view->beeps, 5);
    EXPECT_EQ(rowsOf(*array), QList<QByteArray>({"AAAA----CCGGAAAA", "AAAA-----TTTAAAA"}));
    // Typing inserts nothing.
    key(Qt::Key_C);
    EXPECT_EQ(rowsOf(*array), QList<QByteArray>({"AAAA----CCGGAAAA", "AAAA-----TTTAAAA"}));
}

TEST_F(AlignmentSelectionTest, MovesAndScrollsBringTheBlockIntoView)
{
    QList<QByteArray> rows(60, QByteArray(40, 'A'));
    rows[55] = QByteArray(20, 'A') + QByteArray(20, '-');
    show(rows);
    // The scroll checks below mean something only if the view is taller than its visible part.
    ASSERT_LT(view->visibleRect().height(), view->frameSize().height());
    view->setSelectedRange({5, 3}, {55, 1});
    // Column 8 next to the block holds a residue, so the block cannot move and the view beeps, yet
    // it still scrolls to member 55.
    key(Qt::Key_Right, Qt::ControlModifier);
    // Gaps only follow to the end: as far as possible is unlimited, so nothing moves.
    EXPECT_EQ(view->beeps, 1);
    EXPECT_TRUE(view->visibleRect().contains(view->layout().rectOfCharacterAtIndex(7, 55)));

    // Columns 17 to 19 are the last residues before the gaps, so there is room to go right.
    view->setSelectedRange({17, 3}, {55, 1});
    // Scrolls away first, so the check after the key shows that the key brought the block back
    // into view.
    view->scrollPoint({0, 0});
    key(Qt::Key_Right);
    EXPECT_EQ(view->selectedRange(), QMRange(18, 3));
    EXPECT_TRUE(view->visibleRect().contains(view->layout().rectOfCharacterAtIndex(20, 55)));

    view->moveToBeginningOfDocument();
    // The insertion point goes to column 0 but stays in member 55, although the view scrolls up to
    // member 0.
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{0, 0, 55, 55}));
    EXPECT_EQ(view->visibleRect().top(), 0);
    const double line = view->verticalLineScroll();
    // With an insertion point the arrow and page keys scroll; the member is still 55 when
    // moveToEndOfDocument() is checked below.
    key(Qt::Key_Down);
    EXPECT_EQ(view->visibleRect().top(), line);
    // A page is the visible height less verticalPageScroll(), which is the part that stays in
    // sight.
    key(Qt::Key_PageDown);
    EXPECT_EQ(view->visibleRect().top(),
              line + view->visibleRect().height() - view->verticalPageScroll());
    view->moveToEndOfDocument();
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{40, 40, 55, 55}));
    EXPECT_EQ(view->visibleRect().bottom(), view->frameSize().height());

    view->setSelectedRange({10, 2}, {3, 1});
    view->centerSelectionInVisibleArea();
    // Member 3 is too near the top to be centred, so scrolling stops at 0.
    EXPECT_EQ(view->visibleRect().top(), 0);
    view->setSelectedRange({10, 2}, {58, 1});
    view->autoScrollToSelection();
    EXPECT_TRUE(view->visibleRect().contains(view->layout().rectOfCharacterAtIndex(11, 58)));
}

TEST_F(AlignmentSelectionTest, DraggingTheBlockSlidesItAsOneUndoStep)
{
    show({"AAAA----CCGGAAAA", "AAAA---TTTT-AAAA"});
    // Columns 7 to 11 hold -CCGG and TTTT-. The press below falls inside this block, which makes
    // the drag slide it instead of selecting anew.
    view->setSelectedRange({7, 5}, {0, 2});
    view->mouseDown(beforeCell(9, 0), Qt::NoModifier, 1);
    view->mouseDragged(beforeCell(8, 0));
    view->dragTick();
    EXPECT_EQ(rowsOf(*array), QList<QByteArray>({"AAAA---CCGG-AAAA", "AAAA--TTTT--AAAA"}));
    // Asks for four more columns to the left and gets two.
    view->mouseDragged(beforeCell(4, 0));
    view->dragTick();
    // The least room stops it: member 1 has two gaps left.
    EXPECT_EQ(rowsOf(*array), QList<QByteArray>({"AAAA-CCGG---AAAA", "AAAATTTT----AAAA"}));
    // The distance counts from the press at gap 9, not from the last tick: 9 to 8 is one column
    // left, so the block starts at 6 although it had been stopped at 4 in between.
    view->mouseDragged(beforeCell(8, 0));
    view->dragTick();
    view->mouseUp();
    endEvent();
    EXPECT_EQ(rowsOf(*array), QList<QByteArray>({"AAAA---CCGG-AAAA", "AAAA--TTTT--AAAA"}));
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{6, 11, 0, 1}));
    EXPECT_EQ(undoManager.undoMenuItemTitle(), QStringLiteral("Undo Modify Alignment"));
    // Three ticks moved the block, yet one undo returns to the rows and the block of before the
    // press.
    undoManager.undo();
    EXPECT_EQ(rowsOf(*array), QList<QByteArray>({"AAAA----CCGGAAAA", "AAAA---TTTT-AAAA"}));
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{7, 12, 0, 1}));
    EXPECT_FALSE(undoManager.canUndo());

    // A click in the block without a drag is an insertion point.
    click(beforeCell(9, 1));
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{9, 9, 1, 1}));
}

// Declines and counts the questions.
struct CountingDelegate : QMEditLockDelegate
{
    int asked = 0;
    bool allowUnlockingEditLock(QMEditLock *) override
    {
        ++asked;
        return false;
    }
};

TEST_F(AlignmentSelectionTest, ALockedAlignmentAsksOnceADragAndStaysPut)
{
    show({"AAAA----CCGGAAAA"});
    auto lock = std::make_shared<QMEditLock>();
    CountingDelegate delegate;
    lock->setDelegate(&delegate);
    lock->lock();
    view->setLock(lock);
    // Four gaps lie to the left of CCGG, so the moves below fail because of the lock and not for
    // want of room.
    view->setSelectedRange({8, 4}, {0, 1});
    key(Qt::Key_Left);
    EXPECT_EQ(delegate.asked, 1);
    EXPECT_EQ(view->moveSelectionForward(false, 1, false), 0u);
    EXPECT_EQ(delegate.asked, 2);

    view->mouseDown(beforeCell(9, 0), Qt::NoModifier, 1);
    view->mouseDragged(beforeCell(7, 0));
    view->dragTick();
    view->dragTick();
    // Two ticks add one question: the first refusal ends the drag, which is why isDragging() is
    // false without a mouseUp().
    EXPECT_EQ(delegate.asked, 3);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(rowsOf(*array), QList<QByteArray>({"AAAA----CCGGAAAA"}));
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{8, 12, 0, 0}));
    EXPECT_FALSE(undoManager.canUndo());
    // Locals are destroyed in reverse order, so delegate goes before lock. Clearing the pointer
    // keeps the lock from holding on to a destroyed object.
    lock->setDelegate(nullptr);
}

TEST_F(AlignmentSelectionTest, FindSearchesMemberByMemberFromTheBlock)
{
    show({"TTACTT", "TTTTTT", "A-CTTac"});
    // The search starts from this block. A-C at the front of member 2 does not match ac, because
    // the gap counts; the match is at columns 5 and 6.
    view->setSelectedRange({0, 2}, {2, 1});
    EXPECT_EQ(view->selectedString(), QStringLiteral("A-"));
    // Gaps are characters, case is ignored.
    EXPECT_TRUE(view->selectNextOccurrenceOfString(QStringLiteral("ac"), true, false));
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{5, 7, 2, 2}));
    // Only earlier members hold it: found only with wrap, in member 0 first.
    EXPECT_FALSE(view->selectNextOccurrenceOfString(QStringLiteral("ac"), true, false));
    EXPECT_TRUE(view->selectNextOccurrenceOfString(QStringLiteral("ac"), true, true));
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{2, 4, 0, 0}));
    // The second argument false searches backwards. Nothing before the block in member 0 matches,
    // so the search wraps to the last member.
    EXPECT_TRUE(view->selectNextOccurrenceOfString(QStringLiteral("AC"), false, true));
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{5, 7, 2, 2}));
    EXPECT_FALSE(view->selectNextOccurrenceOfString(QStringLiteral("GG"), true, true));
    // A search that finds nothing leaves the block where it was.
    EXPECT_EQ(cornersOf(view->selection()), (std::array<quint32, 4>{5, 7, 2, 2}));
    // Replacing is refused even though a block is selected.
    EXPECT_FALSE(view->replaceSelectionWithString(QStringLiteral("TT")));
}

} // namespace
