/*
 * Edits a sequence through its view or directly, then checks that undo and redo bring back
 * residues, features, names and selections. Calling endEvent closes the current undo group:
 * changes made before it are undone together, and those after it form another step. Showing the
 * first sequence leaves nothing to undo, so the tests can count the steps they made themselves.
 * The view notices changes made straight on the sequence and registers their inverses with the
 * shared undo manager.
 */
#include "SequenceViewFixture.h"

#include "model/QMFeature.h"
#include "model/QMLocation.h"

#include <QStringList>

namespace {

using QMSequenceViewUndoTest = SequenceViewTest;

QMFeaturePtr featureWithKey(const char *key, QMRange range)
{
    return QMFeature::featureWithKey(QString::fromLatin1(key),
                                     QMLocation::locationWithRange(range, -1), {});
}

// Keeps the order of the list, so comparing the result checks the features' positions as well as
// their presence.
QStringList keysOf(const QMSequence &sequence)
{
    QStringList keys;
    for (const QMFeaturePtr &feature : sequence.features())
        keys.append(feature->key());
    return keys;
}

TEST_F(QMSequenceViewUndoTest, UndoingTypingRestoresResiduesThenSelection)
{
    show("ACGTACGT");
    view->setSelectedRange({2, 3});
    // Replaces GTA, residues 2 to 4, by five letters, so the caret ends at 2+5 = 7, where redo
    // must put it again.
    view->insertText(QStringLiteral("TTTTT"));
    endEvent();
    ASSERT_EQ(residuesOf(*sequence), "ACTTTTTCGT");

    QStringList order;
    // Both observers are added after the typing is finished, so the list holds only what the undo
    // causes.
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMSequenceDidChange, sequence.get(),
        [&order](const platform::Notification &) { order.append(QStringLiteral("residues")); });
    QObject::connect(view, &QMSequenceView::selectedRangeChanged, view,
                     [&order] { order.append(QStringLiteral("selection")); });
    EXPECT_EQ(undoManager.undoMenuItemTitle(), QStringLiteral("Undo Typing"));
    undoManager.undo();
    EXPECT_EQ(residuesOf(*sequence), "ACGTACGT");
    EXPECT_EQ(view->selectedRange(), QMRange(2, 3));
    ASSERT_FALSE(order.isEmpty());
    // The residues must come first because a selection is clamped to the sequence as it stands;
    // set earlier, it could be cut to the wrong length. Only the first and last entries are
    // checked, since the residue change may itself touch the selection.
    EXPECT_EQ(order.first(), QStringLiteral("residues"));
    EXPECT_EQ(order.last(), QStringLiteral("selection"));

    EXPECT_EQ(undoManager.redoMenuItemTitle(), QStringLiteral("Redo Typing"));
    undoManager.redo();
    EXPECT_EQ(residuesOf(*sequence), "ACTTTTTCGT");
    EXPECT_EQ(view->selectedRange(), QMRange(7, 0));
    // A second undo shows that redo registered its own inverse.
    undoManager.undo();
    EXPECT_EQ(residuesOf(*sequence), "ACGTACGT");
}

TEST_F(QMSequenceViewUndoTest, EachEditIsOneUndoStep)
{
    show("AAAA");
    view->setInsertionPoint(4);
    view->insertText(QStringLiteral("C"));
    endEvent();
    // Two deletions in one event are a single step: AAAAC becomes AAA, and one undo brings back
    // both residues.
    view->deleteBackward();
    view->deleteBackward();
    endEvent();
    EXPECT_EQ(residuesOf(*sequence), "AAA");
    undoManager.undo();
    EXPECT_EQ(residuesOf(*sequence), "AAAAC");
    undoManager.undo();
    EXPECT_EQ(residuesOf(*sequence), "AAAA");
    EXPECT_FALSE(undoManager.canUndo());
}

TEST_F(QMSequenceViewUndoTest, ChangesMadeElsewhereAreUndoable)
{
    show("ACGTACGTAC");
    sequence->setName(QStringLiteral("first"));
    endEvent();
    // Name and description change before the same endEvent, so one undo reverts both and one redo
    // brings both back.
    sequence->setName(QStringLiteral("second"));
    sequence->setDescriptiveInformation(QStringLiteral("described"));
    endEvent();
    // Position 10 is the end of the ten residues, so this appends.
    sequence->insertData("GGG", 10);
    endEvent();
    undoManager.undo();
    EXPECT_EQ(residuesOf(*sequence), "ACGTACGTAC");
    undoManager.undo();
    EXPECT_EQ(sequence->name(), QStringLiteral("first"));
    EXPECT_EQ(sequence->descriptiveInformation(), QString());
    undoManager.redo();
    EXPECT_EQ(sequence->name(), QStringLiteral("second"));
    EXPECT_EQ(sequence->descriptiveInformation(), QStringLiteral("described"));
}

TEST_F(QMSequenceViewUndoTest, FeatureChangesAreUndoable)
{
    show("ACGTACGTACGTACGTACGT");
    sequence->setFeatures({featureWithKey("gene", {0, 5}), featureWithKey("CDS", {2, 3})});
    endEvent();

    // Replacing the whole list by three features, then undoing, brings back the old two in
    // order.
    sequence->setFeatures({featureWithKey("mRNA", {0, 2}), featureWithKey("source", {0, 20}),
                           featureWithKey("misc_feature", {4, 4})});
    endEvent();
    EXPECT_EQ(keysOf(*sequence), QStringList({"mRNA", "source", "misc_feature"}));
    undoManager.undo();
    EXPECT_EQ(keysOf(*sequence), QStringList({"gene", "CDS"}));

    // An inspector edits a feature in place.
    const QMFeaturePtr cds = sequence->objectInFeaturesAtIndex(1);
    // This changes the feature object and not the sequence's list, yet it must still be registered
    // for undo.
    cds->setLocation(QMLocation::locationWithDescriptor(QStringLiteral("complement(3..9)")));
    endEvent();
    undoManager.undo();
    // Undo restores the location within the same feature object, so pointers held elsewhere stay
    // valid.
    EXPECT_EQ(sequence->objectInFeaturesAtIndex(1), cds);
    // Descriptors count from 1 and include both ends: the range 2+3 reads 3..5.
    EXPECT_EQ(cds->location()->descriptor(), QStringLiteral("3..5"));

    // With the first feature gone, CDS moves to index 0, so the replacement below hits it. Undoing
    // in reverse order puts CDS back first, then gene in front of it.
    sequence->removeObjectFromFeaturesAtIndex(0);
    endEvent();
    sequence->relpaceObjectInFeaturesAtIndexWithObject(0, featureWithKey("repeat_unit", {1, 1}));
    endEvent();
    EXPECT_EQ(keysOf(*sequence), QStringList({"repeat_unit"}));
    undoManager.undo();
    EXPECT_EQ(keysOf(*sequence), QStringList({"CDS"}));
    EXPECT_EQ(sequence->objectInFeaturesAtIndex(0), cds);
    undoManager.undo();
    EXPECT_EQ(keysOf(*sequence), QStringList({"gene", "CDS"}));
    undoManager.redo();
    EXPECT_EQ(keysOf(*sequence), QStringList({"CDS"}));
}

TEST_F(QMSequenceViewUndoTest, ReplacingTheWholeRecordIsUndoable)
{
    show("ACGT");
    sequence->setName(QStringLiteral("before"));
    view->setSelectedRange({1, 2});
    // Closes the naming in a step of its own; otherwise the undo below would also take back the
    // name it expects to find.
    endEvent();
    const QMSequencePtr other = makeSequence("MKVLAAGG", QMMoleculeType().proteinMoleculeType());
    other->setName(QStringLiteral("after"));
    // Residues, name and molecule type change together here, so a single undo has to restore them
    // all, and the selection too.
    sequence->takeIvarsFrom(*other);
    endEvent();
    EXPECT_EQ(view->lines(), 1u);
    undoManager.undo();
    EXPECT_EQ(residuesOf(*sequence), "ACGT");
    EXPECT_EQ(sequence->name(), QStringLiteral("before"));
    EXPECT_TRUE(sequence->moleculeType().isDNA());
    EXPECT_EQ(view->selectedRange(), QMRange(1, 2));
}

TEST_F(QMSequenceViewUndoTest, ShowingAnotherSequenceIsUndoable)
{
    const QMSequencePtr first = show("ACGTACGT");
    view->setSelectedRange({2, 4});
    endEvent();
    const QMSequencePtr second = makeSequence("TT");
    // Showing another sequence resets the selection to 0 and is itself an undoable step that
    // remembers the old selection.
    view->setSequence(second);
    endEvent();
    EXPECT_EQ(view->selectedRange(), QMRange(0, 0));
    undoManager.undo();
    EXPECT_EQ(view->sequence(), first);
    EXPECT_EQ(view->selectedRange(), QMRange(2, 4));
    // The view follows the sequence it shows again, not the other one.
    second->insertData("A", 0);
    EXPECT_FALSE(undoManager.canUndo());
    first->insertData("A", 0);
    EXPECT_TRUE(undoManager.canUndo());
}

TEST_F(QMSequenceViewUndoTest, ASelectionBeyondAShortenedSequenceIsClamped)
{
    show("ACGTACGTACGT");
    view->setSelectedRange({8, 4});
    // Removing six of twelve residues leaves a length of 6. The selection's start is not shifted
    // along with the residues: 8 lies past the new end, so it becomes a caret at 6.
    sequence->removeCharactersInRange({0, 6});
    EXPECT_EQ(view->selectedRange(), QMRange(6, 0));
    // The clamped caret must be usable: deleting backward from 6 removes the last residue of
    // GTACGT.
    view->deleteBackward();
    EXPECT_EQ(residuesOf(*sequence), "GTACG");
    sequence->setLength(0);
    EXPECT_EQ(view->selectedRange(), QMRange(0, 0));
}

// Two views of one record in one window: each change is one inverse, undone once.
TEST_F(QMSequenceViewUndoTest, TwoViewsOfOneRecordRegisterOneUndoEntryPerChange)
{
    show("ACGTACGT");
    TestSequenceView second(&window);
    // Both views share one undo manager, as views in one window do, so each could register an
    // inverse for the same change.
    second.setUndoManager(&undoManager);
    second.setSequence(sequence);
    endEvent();
    ASSERT_FALSE(undoManager.canUndo());
    second.setSelectedRange({5, 1});

    int changes = 0;
    // Counts the changes announced by the sequence itself, whichever view reacts to them.
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMSequenceWillChange, sequence.get(),
        [&changes](const platform::Notification &) { ++changes; });
    view->setSelectedRange({2, 2});
    view->insertText(QStringLiteral("TTT"));
    sequence->setName(QStringLiteral("renamed"));
    endEvent();
    ASSERT_EQ(residuesOf(*sequence), "ACTTTACGT");

    // A doubled entry would replace residues twice and corrupt them.
    changes = 0;
    undoManager.undo();
    // One change for the residues and one for the name; inverses from both views would give four.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(residuesOf(*sequence), "ACGTACGT");
    EXPECT_EQ(sequence->name(), QString());
    // Each view has its own selection back.
    EXPECT_EQ(view->selectedRange(), QMRange(2, 2));
    EXPECT_EQ(second.selectedRange(), QMRange(5, 1));
    EXPECT_FALSE(undoManager.canUndo());

    changes = 0;
    undoManager.redo();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(residuesOf(*sequence), "ACTTTACGT");
    EXPECT_EQ(sequence->name(), QStringLiteral("renamed"));
    EXPECT_FALSE(undoManager.canRedo());
}

} // namespace
