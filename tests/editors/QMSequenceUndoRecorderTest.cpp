/*
 * Checks that changes to an array of sequences, and to the sequences in it, can be undone and
 * redone. The fixture observes the array, and on request one member as well, and passes each
 * notification to the recorder that belongs to its undo manager, along with a callback that only
 * counts. The tests make a change, let the event loop turn so that the change becomes an undo
 * entry of its own, and then step back through the entries. The counters tell which callbacks ran
 * during an undo, and canUndo tells whether a change left more entries than expected.
 */
#include "editors/QMSequenceUndoRecorder.h"

#include "model/QMSequenceArray.h"
#include "platform/UndoManager.h"
#include "support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

QMSequencePtr member(const QByteArray &residues, const QString &name)
{
    auto sequence = std::make_shared<QMSequence>();
    sequence->parseData(residues, QStringLiteral("raw"));
    sequence->setName(name);
    return sequence;
}

// The names in order serve as a short picture of the array, enough to see which members it holds
// and where.
QStringList namesOf(const QMSequenceArray &array)
{
    QStringList names;
    for (const QMSequencePtr &sequence : array)
        names << sequence->name();
    return names;
}

// An alignment editor stand-in: hands the array's will-change notifications to the recorder,
// with a block restore that only counts, and optionally the record's as a sequence view would.
class QMSequenceUndoRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both members consist of nucleotide letters and start as DNA, which the test of the
        // molecule types relies on.
        array = QMSequenceArray::arrayWithArray(
            {member("ACGTAC", QStringLiteral("one")), member("TTGG", QStringLiteral("two"))});
        // The notification arrives before the change, while the array still holds its former
        // content, so the recorder can keep what an undo has to bring back.
        arrayObservation = platform::NotificationCenter::defaultCenter().addObserver(
            this, QMSequenceArrayWillChange, array.get(), [this](const platform::Notification &n) {
                QMSequenceUndoRecorder::forUndoManager(undoManager)
                    .sequencesWillChange(array, QMSequenceArrayChange::of(n),
                                         [this] { ++blockRestores; });
            });
    }

    void showMember(const QMSequencePtr &sequence)
    {
        memberObservation = platform::NotificationCenter::defaultCenter().addObserver(
            this, QMSequenceWillChange, sequence.get(),
            [this, sequence](const platform::Notification &n) {
                // Both observers reach the recorder through the same undo manager. That lets it
                // recognise one change reported from two sides and record it once.
                QMSequenceUndoRecorder::forUndoManager(undoManager)
                    .sequenceWillChange(sequence, QMSequenceChange::of(n),
                                        [this] { ++selectionRestores; });
            });
    }

    // Closes the undo group of the current event. Without it between two changes, both would be
    // undone by one step.
    void endEvent() { QApplication::processEvents(); }

    platform::UndoManager undoManager;
    QMSequenceArrayPtr array;
    platform::ObserverToken arrayObservation;
    platform::ObserverToken memberObservation;
    // Counts the restores asked for by the array's observer; the next counter does the same for
    // the member's observer.
    int blockRestores = 0;
    int selectionRestores = 0;
};

// The names go from one, two to one, inserted, two, then to inserted, two and last to replacement,
// two. The undo steps walk the same way back.
TEST_F(QMSequenceUndoRecorderTest, MemberInsertionsRemovalsAndReplacementsAreUndone)
{
    const QMSequencePtr first = array->objectAtIndex(0);
    array->insertObject(member("AAA", QStringLiteral("inserted")), 1);
    endEvent();
    array->removeObjectAtIndex(0);
    endEvent();
    array->replaceObjectAtIndex(0, member("CCC", QStringLiteral("replacement")));
    endEvent();
    ASSERT_EQ(namesOf(*array), QStringList({"replacement", "two"}));

    undoManager.undo();
    EXPECT_EQ(namesOf(*array), QStringList({"inserted", "two"}));
    undoManager.undo();
    EXPECT_EQ(namesOf(*array), QStringList({"one", "inserted", "two"}));
    // The very member goes back.
    EXPECT_EQ(array->objectAtIndex(0), first);
    undoManager.undo();
    EXPECT_EQ(namesOf(*array), QStringList({"one", "two"}));
    EXPECT_EQ(blockRestores, 3);
    EXPECT_FALSE(undoManager.canUndo());
    // Redo starts with the change undone last, which is the insertion.
    undoManager.redo();
    EXPECT_EQ(namesOf(*array), QStringList({"one", "inserted", "two"}));
}

TEST_F(QMSequenceUndoRecorderTest, AMembersOwnChangesAreUndoneInTheMember)
{
    // The pointer keeps hold of the member while the array's content is replaced, so the test can
    // follow the same object throughout.
    const QMSequencePtr second = array->objectAtIndex(1);
    // Residues 1 and 2 of TTGG become gaps, giving T--G.
    second->replaceCharactersInRange({1, 2}, QByteArray("--"));
    endEvent();
    second->setName(QStringLiteral("renamed"));
    endEvent();
    // The array object stays the same and only its content is exchanged, so the observation still
    // applies and the whole exchange is a single undo entry.
    array->takeIvarsFrom(*QMSequenceArray::arrayWithObject(member("G", QStringLiteral("only"))));
    endEvent();
    ASSERT_EQ(namesOf(*array), QStringList({"only"}));

    undoManager.undo();
    EXPECT_EQ(namesOf(*array), QStringList({"one", "renamed"}));
    EXPECT_EQ(blockRestores, 1);
    undoManager.undo();
    EXPECT_EQ(second->name(), QStringLiteral("two"));
    // A property change leaves the block alone.
    EXPECT_EQ(blockRestores, 1);
    // Restoring residues does run the block callback, so the count goes from 1 to 2.
    undoManager.undo();
    EXPECT_EQ(second->dataWithCharactersInRange({0, 4}), QByteArray("TTGG"));
    EXPECT_EQ(blockRestores, 2);
    EXPECT_FALSE(undoManager.canUndo());
}

TEST_F(QMSequenceUndoRecorderTest, AChangeOfTheCombinedTypeAloneRecordsNothing)
{
    array->objectAtIndex(1)->setMoleculeType(QMMoleculeType().rnaMoleculeType());
    endEvent();
    // Setting the type on the array sets it on both members. The first was DNA and the second RNA
    // by then, so one undo has to give them different types back.
    array->setMoleculeType(QMMoleculeType().proteinMoleculeType());
    endEvent();
    // Only the members' own type changes are undone, each to its own former type.
    undoManager.undo();
    EXPECT_TRUE(array->objectAtIndex(0)->moleculeType().isDNA());
    EXPECT_TRUE(array->objectAtIndex(1)->moleculeType().isRNA());
    undoManager.undo();
    // Two undo steps empty the stack, so the change of the array's combined type that followed
    // from the member's added no entry.
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_EQ(blockRestores, 0);
}

// A member shown in a sequence view of the same window as its alignment.
TEST_F(QMSequenceUndoRecorderTest, AMemberChangeSeenByTheAlignmentAndTheRecordIsOneEntry)
{
    const QMSequencePtr first = array->objectAtIndex(0);
    // From now on one change of this member reaches the recorder twice, once through the array and
    // once through the member itself.
    showMember(first);
    first->insertData("GGG", 0);
    endEvent();
    ASSERT_EQ(first->length(), 9u);
    undoManager.undo();
    EXPECT_EQ(first->dataWithCharactersInRange({0, first->length()}), QByteArray("ACGTAC"));
    // There is one entry, but both callbacks were attached to it, so each view gets its selection
    // back.
    EXPECT_EQ(blockRestores, 1);
    EXPECT_EQ(selectionRestores, 1);
    EXPECT_FALSE(undoManager.canUndo());
}

} // namespace
