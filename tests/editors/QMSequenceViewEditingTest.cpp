/*
 * Drives a sequence view through typing, the clipboard, deletion, the edit lock and the find
 * panel's commands, and compares the residues, the selection and the name of the undo action
 * afterwards. The base fixture supplies the view, the sequence and the undo manager, and its show
 * function puts a new sequence in the view. Ranges are given as location and length, and a length
 * of zero is a caret. Refused input is told apart from a silent no-op by the view's count of
 * beeps, which runs on when another sequence is shown. Several tests build on the residues left by
 * their earlier steps, so their order matters.
 */
#include "SequenceViewFixture.h"

#include "app/QMEditLock.h"

#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class QMSequenceViewEditingTest : public SequenceViewTest
{
protected:
    void setClipboard(const QString &text) { QGuiApplication::clipboard()->setText(text); }
    QString clipboard() const { return QGuiApplication::clipboard()->text(); }
};

TEST_F(QMSequenceViewEditingTest, TypingValidatesAndTakesTheSequencesCase)
{
    show("TTTT");
    view->setInsertionPoint(2);
    // The white space is dropped and the rest takes the upper case of the sequence, so ACG goes in
    // at 2 and the caret ends at 2 + 3 = 5.
    view->insertText(QStringLiteral("a c\ng"));
    EXPECT_EQ(residuesOf(*sequence), "TTACGTT");
    EXPECT_EQ(view->selectedRange(), QMRange(5, 0));
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Typing"));

    // Not a nucleotide: nothing changes.
    view->insertText(QStringLiteral("E"));
    EXPECT_EQ(view->beeps, 1);
    EXPECT_EQ(residuesOf(*sequence), "TTACGTT");

    show("acgt");
    view->setSelectedRange({1, 2});
    // The other direction: capitals typed into a lower-case sequence become lower case. The
    // selected cg gives way to tt between a and t.
    view->insertText(QStringLiteral("TT"));
    EXPECT_EQ(residuesOf(*sequence), "attt");

    show("MKV", QMMoleculeType().proteinMoleculeType());
    view->setInsertionPoint(3);
    // The same letter E that was refused among nucleotides is a valid residue in a protein, as is
    // the stop sign.
    view->insertText(QStringLiteral("e*"));
    EXPECT_EQ(residuesOf(*sequence), "MKVE*");
}

// Pasting is more lenient than typing: one bad character doesn't refuse the whole text but is left
// out. Here x and the white space go, and ACG replaces the two selected residues, so the caret
// ends at 1 + 3 = 4.
TEST_F(QMSequenceViewEditingTest, PasteDropsInvalidCharacters)
{
    show("TTTT");
    view->setSelectedRange({1, 2});
    setClipboard(QStringLiteral("a c g x\n"));
    view->paste();
    EXPECT_EQ(residuesOf(*sequence), "TACGT");
    EXPECT_EQ(view->selectedRange(), QMRange(4, 0));
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Paste"));
    EXPECT_EQ(view->beeps, 0);
}

TEST_F(QMSequenceViewEditingTest, CutAndCopyNeedASelection)
{
    show("ACGTACGT");
    // With only a caret there is nothing to copy or cut, and each attempt beeps.
    view->copy();
    view->cut();
    EXPECT_EQ(view->beeps, 2);

    view->setSelectedRange({2, 3});
    view->copy();
    EXPECT_EQ(clipboard(), QStringLiteral("GTA"));
    EXPECT_EQ(residuesOf(*sequence), "ACGTACGT");

    view->setSelectedRange({4, 4});
    view->cut();
    EXPECT_EQ(clipboard(), QStringLiteral("ACGT"));
    EXPECT_EQ(residuesOf(*sequence), "ACGT");
    EXPECT_EQ(view->selectedRange(), QMRange(4, 0));
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Cut"));
    EXPECT_EQ(view->lines(), 1u);
}

TEST_F(QMSequenceViewEditingTest, MenuItemsForCutAndCopyNeedASelection)
{
    show("ACGT");
    QAction cut, copy, paste;
    // The command is carried as text in the item's "action" property, which is what the validation
    // reads.
    cut.setProperty("action", QStringLiteral("cut:"));
    copy.setProperty("action", QStringLiteral("copy:"));
    paste.setProperty("action", QStringLiteral("paste:"));
    EXPECT_FALSE(view->validateMenuItem(&cut));
    EXPECT_FALSE(view->validateMenuItem(&copy));
    // A caret is enough for pasting, since that needs a place and not a selection.
    EXPECT_TRUE(view->validateMenuItem(&paste));
    view->selectAll();
    EXPECT_TRUE(view->validateMenuItem(&cut));
    EXPECT_TRUE(view->validateMenuItem(&copy));
}

TEST_F(QMSequenceViewEditingTest, DeletesForwardAndBackward)
{
    using Delete = void (QMSequenceView::*)();
    struct Case
    {
        const char *name;
        Delete operation;
        QMRange selection;
        QByteArray residues;
        quint32 caret;
        int beeps;
    };
    // A selection is removed the same way in both directions, with the caret at its start. With a
    // caret at 1, forward removes residue 1 and the caret stays, while backward removes residue 0
    // and the caret moves to 0. At either end nothing changes and the view beeps.
    const Case cases[] = {
        {"forward over selection", &QMSequenceView::deleteForward, {1, 2}, "AT", 1, 0},
        {"forward", &QMSequenceView::deleteForward, {1, 0}, "AGT", 1, 0},
        {"forward at the end", &QMSequenceView::deleteForward, {4, 0}, "ACGT", 4, 1},
        {"backward over selection", &QMSequenceView::deleteBackward, {1, 2}, "AT", 1, 0},
        {"backward", &QMSequenceView::deleteBackward, {1, 0}, "CGT", 0, 0},
        {"backward at the start", &QMSequenceView::deleteBackward, {0, 0}, "ACGT", 0, 1},
    };
    for (const Case &c : cases) {
        show("ACGT");
        // Showing a new sequence doesn't reset the count, so beeps from the case before would be
        // added to this one.
        view->beeps = 0;
        view->setSelectedRange(c.selection);
        (view->*c.operation)();
        EXPECT_EQ(residuesOf(*sequence), c.residues) << c.name;
        EXPECT_EQ(view->selectedRange(), QMRange(c.caret, 0)) << c.name;
        EXPECT_EQ(view->beeps, c.beeps) << c.name;
    }
}

TEST_F(QMSequenceViewEditingTest, DeleteToMark)
{
    show("AAAAACCCCCGGGGG");
    view->setInsertionPoint(5);
    view->setMark();
    view->setInsertionPoint(10);
    // The mark at 5 and the caret at 10 enclose residues 5 to 9, the five Cs.
    view->deleteToMark();
    EXPECT_EQ(residuesOf(*sequence), "AAAAAGGGGG");
    EXPECT_EQ(view->selectedRange(), QMRange(5, 0));
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Delete"));

    // The mark after the caret; then a mark beyond the shortened end is clamped.
    view->setInsertionPoint(9);
    view->setMark();
    view->setInsertionPoint(2);
    // The order of mark and caret doesn't matter: residues 2 to 8 of the ten go, which leaves AA
    // and the last G.
    view->deleteToMark();
    EXPECT_EQ(residuesOf(*sequence), "AAG");
    view->setInsertionPoint(3);
    view->setMark();
    // The sequence is changed directly and not through the view. One residue is left, so the caret
    // moves from 3 to 1, while the mark set at 3 now lies beyond the end.
    sequence->removeCharactersInRange({0, 2});
    EXPECT_EQ(view->selectedRange(), QMRange(1, 0));
    view->setInsertionPoint(0);
    // The mark counts as 1, the new end, so the last residue is removed. Used as it was, it would
    // reach past the sequence.
    view->deleteToMark();
    EXPECT_EQ(residuesOf(*sequence), "");
    EXPECT_EQ(view->beeps, 0);
}

TEST_F(QMSequenceViewEditingTest, DeleteToMarkWithoutAMarkChangesNothing)
{
    show("ACGT");
    view->setInsertionPoint(1);
    view->deleteToMark();
    view->setSelectedRange({1, 2});
    // A selection isn't deleted as a substitute when there is no mark.
    view->deleteToMark();
    EXPECT_EQ(residuesOf(*sequence), "ACGT");
    EXPECT_EQ(view->beeps, 2);
    EXPECT_FALSE(undoManager.canUndo());
}

TEST_F(QMSequenceViewEditingTest, WhatChangesNothingNamesNoUndoAction)
{
    show("ACGT");
    view->setInsertionPoint(4);
    view->insertText(QStringLiteral("A"));
    // Ends the undo group of the typed letter, so that a name set by one of the next two commands
    // would show.
    endEvent();
    // The caret is behind the last residue after typing, so there is nothing ahead to delete.
    view->deleteForward();
    view->insertText(QStringLiteral("E"));
    EXPECT_EQ(view->beeps, 2);
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Typing"));
    view->setSelectedRange({0, 1});
    view->cut();
    endEvent();
    // Only white space over a caret changes nothing.
    view->insertText(QStringLiteral(" \n"));
    // The text is empty once its white space is gone, so the name of the last real change stays.
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Cut"));
    EXPECT_EQ(residuesOf(*sequence), "CGTA");
}

// A delegate that answers as told and counts the questions.
class Delegate : public QMEditLockDelegate
{
public:
    explicit Delegate(bool allow) : allow(allow) {}
    bool allowUnlockingEditLock(QMEditLock *) override
    {
        ++questions;
        return allow;
    }
    bool allow;
    int questions = 0;
};

// Each edit asks the lock's delegate first. A refusal leaves the residues alone without a beep,
// and a permission opens the lock for good.
TEST_F(QMSequenceViewEditingTest, TheEditLockRefusesEditsUnlessItsDelegateLetsItOpen)
{
    show("ACGT");
    auto lock = std::make_shared<QMEditLock>();
    Delegate refusing(false);
    lock->setDelegate(&refusing);
    lock->lockWithReason(2);
    view->setLock(lock);
    setClipboard(QStringLiteral("GG"));
    view->setSelectedRange({1, 2});
    view->insertText(QStringLiteral("T"));
    view->paste();
    view->cut();
    view->deleteBackward();
    view->deleteForward();
    // A refused replacement counts as 0 replacements, the same answer as for a string that isn't
    // found. The answer -1 is kept for an invalid replacement.
    EXPECT_EQ(view->replaceAllOccurrencesOfString(QStringLiteral("C"), QStringLiteral("T"), false),
              0);
    EXPECT_FALSE(view->replaceSelectionWithString(QStringLiteral("T")));
    EXPECT_EQ(residuesOf(*sequence), "ACGT");
    // One question for each of the seven attempts: a refusal isn't remembered.
    EXPECT_EQ(refusing.questions, 7);
    EXPECT_EQ(view->beeps, 0);
    // Copying is no edit.
    view->copy();
    EXPECT_EQ(clipboard(), QStringLiteral("CG"));
    EXPECT_EQ(refusing.questions, 7);

    Delegate allowing(true);
    lock->setDelegate(&allowing);
    view->insertText(QStringLiteral("T"));
    // The selection of CG has survived the refused edits, so the single T replaces both residues.
    EXPECT_EQ(residuesOf(*sequence), "ATT");
    EXPECT_FALSE(lock->locked());
    // The reason stays readable after the lock has opened.
    EXPECT_EQ(lock->reason(), 2);
    EXPECT_EQ(allowing.questions, 1);
    // The lock was given the plain address of a local object, which must not be used once this
    // function has returned.
    lock->setDelegate(nullptr);
}

TEST_F(QMSequenceViewEditingTest, ReturnPressesTheDefaultButton)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *inDialog = new TestSequenceView(&dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // Qt makes push buttons in a dialog auto-default, and one of them would then act as the
    // default button when the dialog is shown. The first Return would press it.
    ok->setAutoDefault(false);
    layout->addWidget(inDialog);
    layout->addWidget(ok);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, [&pressed] { ++pressed; });
    dialog.show();
    inDialog->setFocus();
    ASSERT_EQ(dialog.focusWidget(), inDialog);
    inDialog->insertNewline();
    EXPECT_EQ(pressed, 0);
    // Without a default button Return has no effect here but a beep.
    EXPECT_EQ(inDialog->beeps, 1);
    ok->setDefault(true);
    inDialog->insertNewline();
    EXPECT_EQ(pressed, 1);
}

// Find-panel client.

using QMSequenceViewFindTest = QMSequenceViewEditingTest;

TEST_F(QMSequenceViewFindTest, SelectedString)
{
    show("ACGTACGT");
    // The result is a null string and not just an empty one.
    EXPECT_TRUE(view->selectedString().isNull());
    view->setSelectedRange({2, 3});
    EXPECT_EQ(view->selectedString(), QStringLiteral("GTA"));
}

TEST_F(QMSequenceViewFindTest, FindNextSearchesAroundTheSelectionIgnoringCase)
{
    show("ACGTACGTTTACGT");
    const QString acg = QStringLiteral("acg");
    struct Step
    {
        bool forward, wrap, found;
        QMRange selected;
    };
    // The steps share one selection, so each starts where the last one ended. The matches lie at
    // 0, 4 and 10. A search that fails without wrapping leaves the selection in place, as at 10
    // going forward and at 0 going backward. With wrapping, those two go on to 0 and to 10.
    const Step steps[] = {
        {true, false, true, {0, 3}},   {true, false, true, {4, 3}},  {true, false, true, {10, 3}},
        {true, false, false, {10, 3}}, {true, true, true, {0, 3}},   {false, false, false, {0, 3}},
        {false, true, true, {10, 3}},  {false, false, true, {4, 3}},
    };
    for (const Step &step : steps) {
        EXPECT_EQ(view->selectNextOccurrenceOfString(acg, step.forward, step.wrap), step.found);
        EXPECT_EQ(view->selectedRange(), step.selected);
    }
    EXPECT_FALSE(view->selectNextOccurrenceOfString(QString(), true, true));
    // These characters can't be residues. The answer must be a plain no and not a match found
    // after a lossy conversion.
    EXPECT_FALSE(view->selectNextOccurrenceOfString(QStringLiteral("Åα"), true, true));
}

TEST_F(QMSequenceViewFindTest, TheSelectedOccurrenceIsNeverFoundAgain)
{
    show("tttacgttt");
    view->setSelectedRange({3, 3});
    // A wrapping search comes round to the only match, which is the selected one, and reports it
    // as not found. This way a caller can tell that there is no other.
    EXPECT_FALSE(view->selectNextOccurrenceOfString(QStringLiteral("ACG"), true, true));
    EXPECT_FALSE(view->selectNextOccurrenceOfString(QStringLiteral("ACG"), false, true));
    view->setInsertionPoint(8);
    // With a caret at 8 nothing is selected, so the same match at 3 counts as found after
    // wrapping.
    EXPECT_TRUE(view->selectNextOccurrenceOfString(QStringLiteral("ACG"), true, true));
    EXPECT_EQ(view->selectedRange(), QMRange(3, 3));
}

TEST_F(QMSequenceViewFindTest, ReplaceSelection)
{
    show("ACGTACGT");
    view->setSelectedRange({1, 2});
    // The replacement is treated like typed text: the space goes and the letters become capitals.
    // TTT takes the place of CG, and the caret ends at 1 + 3 = 4.
    EXPECT_TRUE(view->replaceSelectionWithString(QStringLiteral("tt t")));
    EXPECT_EQ(residuesOf(*sequence), "ATTTTACGT");
    EXPECT_EQ(view->selectedRange(), QMRange(4, 0));
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Replace"));
    EXPECT_FALSE(view->replaceSelectionWithString(QStringLiteral("EF")));
    EXPECT_EQ(residuesOf(*sequence), "ATTTTACGT");
}

TEST_F(QMSequenceViewFindTest, ReplaceAll)
{
    struct Case
    {
        QByteArray residues;
        QMRange selection;
        bool selectionOnly;
        QString find, with;
        qint64 count;
        QByteArray result;
        QMRange selected;
    };
    // The first case turns both CG pairs into TT. In the second only the match inside the last
    // four residues counts, and the selection shrinks from 4 to 3 along with its text. AAAAA holds
    // two separate pairs and a single A left over, hence CCA. An absent or empty search string
    // gives 0, while an invalid replacement gives -1.
    const Case cases[] = {
        {"ACGTACGT", {0, 0}, false, "cg", "TT", 2, "ATTTATTT", {0, 0}},
        {"ACGTACGT", {4, 4}, true, "cg", "T", 1, "ACGTATT", {4, 3}},
        // An empty selection with the selection-only flag means the whole sequence.
        {"ACGTACGT", {3, 0}, true, "CG", "", 2, "ATAT", {3, 0}},
        // Left to right without overlaps.
        {"AAAAA", {0, 0}, false, "AA", "C", 2, "CCA", {0, 0}},
        {"ACGT", {0, 0}, false, "GG", "A", 0, "ACGT", {0, 0}},
        {"ACGT", {0, 0}, false, "", "A", 0, "ACGT", {0, 0}},
        // The replacement must be valid residues.
        {"ACGT", {0, 0}, false, "C", "EE", -1, "ACGT", {0, 0}},
    };
    for (const Case &c : cases) {
        show(c.residues);
        view->setSelectedRange(c.selection);
        EXPECT_EQ(view->replaceAllOccurrencesOfString(c.find, c.with, c.selectionOnly), c.count)
            << c.residues.constData() << " " << c.find.toStdString();
        EXPECT_EQ(residuesOf(*sequence), c.result);
        EXPECT_EQ(view->selectedRange(), c.selected);
    }
    show("ACGTACGT");
    view->replaceAllOccurrencesOfString(QStringLiteral("A"), QStringLiteral("G"), false);
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Replace All"));
    // Both replaced letters come back with one step, so the command is a single undo entry however
    // many matches it changes.
    undoManager.undo();
    EXPECT_EQ(residuesOf(*sequence), "ACGTACGT");
}

} // namespace
