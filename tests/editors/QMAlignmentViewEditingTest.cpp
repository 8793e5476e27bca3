/*
 * Runs the view's edit commands, clipboard use and undo on small alignments. Residues live in
 * array, the block of selected columns and members in the view, and the steps in undoManager; the
 * tests check that these change and come back together. endEvent() separates undo steps, so it
 * follows a change before the next one is made or undone. The clipboard belongs to the whole
 * application, so a test that expects it untouched first gives it a known text.
 */
#include "AlignmentViewFixture.h"

#include "app/QMEditLock.h"

#include <QClipboard>
#include <QMimeData>

namespace {

using Rows = QList<QByteArray>;

class AlignmentEditingTest : public AlignmentViewTest
{
protected:
    QString clipboardText() const { return QApplication::clipboard()->text(); }
    void setClipboardText(const QString &text) { QApplication::clipboard()->setText(text); }
    // A QMRange is a start and a length, not a start and an end: {1, 4} is columns 1 to 4, and as
    // members {0, 2} is 0 and 1. A column length of 0 is an insertion point.
    QMRange columns() const { return view->selectedRange(); }
    QMRange members() const { return view->selectedSequences(); }
};

// Member 1 holds a gap and is 5 long against 8, so a range that passes column 4 runs off its end.
const Rows Three = {"ACGTACGT", "AC-TA", "GGGGGGGG"};

// One command on the block of columns 1 to 4 of members 0 and 1: the rows and block after it,
// the clipboard it leaves, and its undo name.
struct CommandCase
{
    // Also becomes the suffix of the test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char *name;
    // The commands share this signature without arguments, which lets one test body run them all.
    void (QMAlignmentView::*command)();
    const char *undoName;
    Rows after;
    QMRange columnsAfter;
    QMRange membersAfter;
    // The text "unchanged" is what the test puts on the clipboard beforehand, so here it marks a
    // command that leaves the clipboard alone.
    const char *clipboard;
};

class AlignmentCommandTest : public AlignmentEditingTest,
                             public ::testing::WithParamInterface<CommandCase>
{
};

TEST_P(AlignmentCommandTest, UndoAndRedoRestoreResiduesAndBlock)
{
    const CommandCase &c = GetParam();
    show(Three);
    setClipboardText(QStringLiteral("unchanged"));
    view->setSelectedRange({1, 4}, {0, 2});
    (view->*c.command)();
    // Ends the step before its title is read and before it is undone.
    endEvent();
    EXPECT_EQ(rowsOf(*array), c.after);
    EXPECT_EQ(columns(), c.columnsAfter);
    EXPECT_EQ(members(), c.membersAfter);
    EXPECT_EQ(clipboardText(), QString::fromLatin1(c.clipboard));
    EXPECT_EQ(undoManager.undoMenuItemTitle(), QStringLiteral("Undo ") + c.undoName);

    // One undo has to restore residues and block together and leave nothing further to undo. A
    // command that registered a second step would fail here.
    undoManager.undo();
    EXPECT_EQ(rowsOf(*array), Three);
    EXPECT_EQ(columns(), QMRange(1, 4));
    EXPECT_EQ(members(), QMRange(0, 2));
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_EQ(undoManager.redoMenuItemTitle(), QStringLiteral("Redo ") + c.undoName);
    undoManager.redo();
    EXPECT_EQ(rowsOf(*array), c.after);
    // Undoing once more after the redo shows that redoing registers its own way back.
    undoManager.undo();
    EXPECT_EQ(rowsOf(*array), Three);
}

// Columns 1 to 4 hold CGTA in ACGTACGT and C-TA in AC-TA. Clear writes four gaps over them and
// keeps the block. Delete and Cut close the rows up to ACGT and A, and the block shrinks to an
// insertion point at column 0 of member 0.
INSTANTIATE_TEST_SUITE_P(Commands, AlignmentCommandTest,
                         ::testing::Values(CommandCase{"Clear",
                                                       &QMAlignmentView::deleteBackward,
                                                       "Clear",
                                                       {"A----CGT", "A----", "GGGGGGGG"},
                                                       {1, 4},
                                                       {0, 2},
                                                       "unchanged"},
                                           CommandCase{"Delete",
                                                       &QMAlignmentView::deleteForward,
                                                       "Delete",
                                                       {"ACGT", "A", "GGGGGGGG"},
                                                       {0, 0},
                                                       {0, 1},
                                                       "unchanged"},
                                           CommandCase{"Cut",
                                                       &QMAlignmentView::cut,
                                                       "Cut",
                                                       {"ACGT", "A", "GGGGGGGG"},
                                                       {0, 0},
                                                       {0, 1},
                                                       "CGTA\nC-TA\n"}),
                         [](const ::testing::TestParamInfo<CommandCase> &info) {
                             return info.param.name;
                         });

TEST_F(AlignmentEditingTest, CopyWritesEachMembersColumnsAndALineFeed)
{
    show(Three);
    // Columns 3 to 6 of all three members. The short member gives just TA, with no gaps added to
    // fill up its line.
    view->setSelectedRange({3, 4}, {0, 3});
    view->copy();
    // Member 1 ends at column 4.
    EXPECT_EQ(clipboardText(), QStringLiteral("TACG\nTA\nGGGG\n"));
    EXPECT_EQ(QApplication::clipboard()->mimeData()->formats(), QStringList({"text/plain"}));
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_EQ(view->beeps, 0);
}

TEST_F(AlignmentEditingTest, WithoutABlockTheCommandsBeepAndChangeNothing)
{
    show(Three);
    setClipboardText(QStringLiteral("unchanged"));
    // An insertion point has a place but no width, so there is nothing to act on. Four calls and
    // four beeps: copy() beeps as well, though it edits nothing.
    view->setInsertionPoint(3, 1);
    view->deleteBackward();
    view->deleteForward();
    view->cut();
    view->copy();
    EXPECT_EQ(view->beeps, 4);
    EXPECT_EQ(rowsOf(*array), Three);
    EXPECT_EQ(clipboardText(), QStringLiteral("unchanged"));
    EXPECT_FALSE(undoManager.canUndo());
}

TEST_F(AlignmentEditingTest, PasteAppendsAMemberAndUndoRemovesIt)
{
    show(Three);
    // The pasted member goes to the end of the alignment and not next to this block, which undo
    // has to bring back.
    view->setSelectedRange({2, 3}, {1, 2});
    // Letters are raised to upper case; the space, the line feed and the digit are dropped. Both
    // lines therefore make one member, ACGTX.
    setClipboardText(QStringLiteral("ac gt\nx1"));
    view->paste();
    endEvent();
    ASSERT_EQ(array->count(), 4u);
    EXPECT_EQ(rowsOf(*array).last(), QByteArray("ACGTX"));
    EXPECT_EQ(array->objectAtIndex(3)->name(), QStringLiteral("pasted"));
    EXPECT_EQ(undoManager.undoMenuItemTitle(), QStringLiteral("Undo Paste Sequence"));

    // Selects the new member 3 both as a block and by name, so that undo has to let go of an index
    // that is about to disappear.
    view->setSelectedRange({0, 5}, {3, 1});
    view->nameDisplaySelectSequence(3, false, false);
    undoManager.undo();
    EXPECT_EQ(rowsOf(*array), Three);
    // The block of before the paste, and no selection names the member that went.
    EXPECT_EQ(columns(), QMRange(2, 3));
    EXPECT_EQ(members(), QMRange(1, 2));
    EXPECT_FALSE(view->hasNameDisplaySelection());
    undoManager.redo();
    EXPECT_EQ(array->count(), 4u);

    // An empty clipboard gives a beep and no fifth member. The total of 1 also shows that the
    // first paste was silent.
    QApplication::clipboard()->clear();
    view->paste();
    EXPECT_EQ(view->beeps, 1);
    EXPECT_EQ(array->count(), 4u);
}

TEST_F(AlignmentEditingTest, ChangesMadeElsewhereAreUndoable)
{
    show(Three);
    // The changes below go straight to the array and to this member, not through the view's
    // commands, and still have to reach the undo manager.
    const QMSequencePtr second = array->objectAtIndex(1);
    view->setSelectedRange({0, 8}, {1, 2});
    // Members 1 and 2 are selected, so without member 2 the length has to drop to 1 at once, even
    // before endEvent().
    array->removeObjectAtIndex(2);
    // The block is clamped to the members left, before anyone reads it.
    EXPECT_EQ(members(), QMRange(1, 1));
    endEvent();
    second->setName(QStringLiteral("renamed"));
    endEvent();
    // Two residues give way to four, so AC-TA grows from 5 to 7 columns and becomes TTTT-TA.
    second->replaceCharactersInRange({0, 2}, QByteArray("TTTT"));
    endEvent();
    EXPECT_EQ(rowsOf(*array), Rows({"ACGTACGT", "TTTT-TA"}));

    // The steps come back in reverse order: residues, then the name, then the removed member
    // together with the block that covered it.
    undoManager.undo();
    EXPECT_EQ(rowsOf(*array), Rows({"ACGTACGT", "AC-TA"}));
    undoManager.undo();
    EXPECT_EQ(second->name(), QStringLiteral("member01"));
    undoManager.undo();
    ASSERT_EQ(array->count(), 3u);
    EXPECT_EQ(rowsOf(*array), Three);
    EXPECT_EQ(members(), QMRange(1, 2));
    undoManager.redo();
    EXPECT_EQ(array->count(), 2u);
}

TEST_F(AlignmentEditingTest, ALockedAlignmentRefusesEveryEdit)
{
    show(Three);
    // No delegate is set, so nobody is asked to open the lock. The edits are refused in silence,
    // unlike a command without a block, which beeps.
    auto lock = std::make_shared<QMEditLock>();
    lock->lock();
    view->setLock(lock);
    setClipboardText(QStringLiteral("CCC"));
    view->setSelectedRange({1, 4}, {0, 2});
    view->deleteBackward();
    view->deleteForward();
    view->cut();
    view->paste();
    // These calls take their ranges as arguments and ignore the block, so the lock has to hold for
    // them as well as for the commands.
    view->clearRange({0, 8}, {0, 3});
    view->deleteRange({0, 8}, {0, 3});
    // A result of 0 means that nothing moved.
    EXPECT_EQ(view->moveCharactersInRange({1, 4}, {0, 2}, true, 1, false), 0u);
    EXPECT_EQ(rowsOf(*array), Three);
    EXPECT_EQ(columns(), QMRange(1, 4));
    EXPECT_EQ(clipboardText(), QStringLiteral("CCC"));
    EXPECT_EQ(view->beeps, 0);
    // Copying is no edit.
    view->copy();
    EXPECT_EQ(clipboardText(), QStringLiteral("CGTA\nC-TA\n"));
    EXPECT_FALSE(undoManager.canUndo());
}

TEST_F(AlignmentEditingTest, ShowingAnotherArrayIsUndoable)
{
    show(Three);
    // Kept for the comparison after undo(), when the view has to show this array again.
    const QMSequenceArrayPtr first = array;
    view->setSelectedRange({2, 2}, {2, 1});
    view->nameDisplaySelectSequence(2, false, false);
    // The old block sits in member 2, which an alignment of one member does not have. The view
    // therefore starts over at column 0 of member 0 with no names selected.
    view->setSequences(makeAlignment({"AAAA"}));
    EXPECT_EQ(view->selectedRange(), QMRange(0, 0));
    EXPECT_EQ(view->selectedSequences(), QMRange(0, 1));
    EXPECT_FALSE(view->hasNameDisplaySelection());
    endEvent();
    undoManager.undo();
    EXPECT_EQ(view->sequences(), first);
    EXPECT_EQ(view->selectedRange(), QMRange(2, 2));
    EXPECT_EQ(view->selectedSequences(), QMRange(2, 1));
}

} // namespace
