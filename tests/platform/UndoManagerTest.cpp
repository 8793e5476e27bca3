/*
 * Checks how UndoManager gathers registered actions into groups and replays each group as one undo
 * or redo step. A Counter registers the inverse of a change before it makes it, so undoing calls
 * setValue again, and that call registers the action for redo. Without an explicit group, the
 * first registration opens one, which closes when endEvent lets the event loop run or when undo()
 * is called.
 */
#include "platform/UndoManager.h"

#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using platform::UndoManager;

namespace {

// A value whose every change registers its inverse, the way editors register undo.
class Counter
{
public:
    explicit Counter(UndoManager &undo) : m_undo(undo) {}

    void setValue(int value)
    {
        const int old = m_value;
        // The old value is captured by copy before the change. Going from 0 to 5 registers
        // setValue(0); when undo runs that, old is 5, so setValue(5) is registered for redo.
        m_undo.registerUndo(this, [this, old] { setValue(old); });
        m_value = value;
    }
    int value() const { return m_value; }

private:
    UndoManager &m_undo;
    int m_value = 0;
};

// Stands for the end of a user's event: processing the queue lets the manager close the group it
// opened by itself.
void endEvent()
{
    QCoreApplication::processEvents();
}

} // namespace

TEST(UndoManager, GroupsTheRegistrationsOfOneEventIntoOneStep)
{
    UndoManager undo;
    Counter counter(undo);
    counter.setValue(1);
    counter.setValue(2);
    EXPECT_EQ(undo.groupingLevel(), 1);
    endEvent();
    EXPECT_EQ(undo.groupingLevel(), 0);
    counter.setValue(3);
    endEvent();

    // The first undo takes 3 back to 2. The second runs the other group's inverses in reverse
    // order, setValue(1) and then setValue(0); in the order of registration they would end at 1.
    undo.undo();
    EXPECT_EQ(counter.value(), 2);
    undo.undo();
    EXPECT_EQ(counter.value(), 0);
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManager, RegistrationsWhileUndoingGoToTheRedoStack)
{
    UndoManager undo;
    Counter counter(undo);
    counter.setValue(5);
    endEvent();
    undo.undo();
    EXPECT_EQ(counter.value(), 0);
    EXPECT_TRUE(undo.canRedo());
    EXPECT_FALSE(undo.canUndo());

    undo.redo();
    EXPECT_EQ(counter.value(), 5);
    EXPECT_TRUE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    // Redo and undo alternate without limit.
    undo.undo();
    undo.redo();
    EXPECT_EQ(counter.value(), 5);
}

TEST(UndoManager, ANewChangeClearsRedoButRedoingKeepsIt)
{
    UndoManager undo;
    Counter counter(undo);
    counter.setValue(1);
    endEvent();
    counter.setValue(2);
    endEvent();
    undo.undo();
    undo.undo();
    // Two undos left the changes to 1 and to 2 for redo. This takes the first, and the
    // registration made by it must not clear the second.
    undo.redo();
    EXPECT_TRUE(undo.canRedo()) << "redoing one step must keep the next one";

    counter.setValue(7);
    // Redo is gone as soon as the change is registered, before its event ends.
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, UndoClosesTheOpenEventGroupFirst)
{
    UndoManager undo;
    Counter counter(undo);
    counter.setValue(1);
    counter.setValue(2);
    // The user undoes within the same event.
    undo.undo();
    EXPECT_EQ(counter.value(), 0);
    EXPECT_EQ(undo.groupingLevel(), 0);
}

TEST(UndoManager, ExplicitGroupsSpanEventsAndNestIntoOneStep)
{
    UndoManager undo;
    Counter counter(undo);
    undo.beginUndoGrouping();
    counter.setValue(1);
    endEvent();
    undo.beginUndoGrouping();
    counter.setValue(2);
    undo.endUndoGrouping();
    endEvent();
    counter.setValue(3);
    // Ending an event doesn't close a group opened by hand, and the nested group has closed into
    // this one, so one level is left.
    EXPECT_EQ(undo.groupingLevel(), 1);
    undo.setActionName(QStringLiteral("Drag"));
    undo.endUndoGrouping();

    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo Drag"));
    undo.undo();
    EXPECT_EQ(counter.value(), 0);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.redoMenuItemTitle(), QStringLiteral("Redo Drag"));
}

TEST(UndoManager, UndoRefusesWhileANestedGroupIsOpen)
{
    UndoManager undo;
    Counter counter(undo);
    counter.setValue(1);
    // The change above has already opened the event's group, so this one nests inside it and the
    // undo below must leave the value at 2.
    undo.beginUndoGrouping();
    counter.setValue(2);
    undo.undo();
    EXPECT_EQ(counter.value(), 2);
    undo.endUndoGrouping();
    // With the nested group closed, undo can close the event's group itself and take back both
    // changes, from 2 to 0.
    undo.undo();
    EXPECT_EQ(counter.value(), 0);
}

TEST(UndoManager, DisablingRegistrationCounts)
{
    UndoManager undo;
    Counter counter(undo);
    undo.disableUndoRegistration();
    undo.disableUndoRegistration();
    undo.enableUndoRegistration();
    counter.setValue(1);
    EXPECT_FALSE(undo.canUndo()) << "one enable after two disables keeps registration off";
    undo.enableUndoRegistration();
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
    counter.setValue(2);
    EXPECT_TRUE(undo.canUndo());
    // An enable too many is refused rather than letting the count go negative.
    undo.enableUndoRegistration();
    // Had the enable before taken the count to -1, this disable would bring it back to 0 and leave
    // registration on.
    undo.disableUndoRegistration();
    EXPECT_FALSE(undo.isUndoRegistrationEnabled());
}

TEST(UndoManager, RemovingATargetsActionsDropsGroupsLeftEmpty)
{
    UndoManager undo;
    Counter first(undo);
    Counter second(undo);
    first.setValue(1);
    endEvent();
    first.setValue(2);
    second.setValue(9);
    endEvent();

    // The newer group holds actions of both counters. Only the one of first is left in it, so undo
    // takes first from 2 to 1 while second stays at 9.
    undo.removeAllActionsWithTarget(&second);
    undo.undo();
    EXPECT_EQ(first.value(), 1);
    EXPECT_EQ(second.value(), 9);
    // By now first has an action on the undo stack and one on the redo stack; both groups become
    // empty and must go.
    undo.removeAllActionsWithTarget(&first);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, MenuTitlesNameTheActions)
{
    UndoManager undo;
    Counter counter(undo);
    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo"));
    counter.setValue(1);
    // The name goes to the group still open, and undo carries it over to the redo step.
    undo.setActionName(QStringLiteral("Typing"));
    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo Typing"));
    undo.undo();
    EXPECT_EQ(undo.redoMenuItemTitle(), QStringLiteral("Redo Typing"));
    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo"));
}

TEST(UndoManager, SignalsOneChangePerClosedGroupOutsideUndo)
{
    UndoManager undo;
    Counter counter(undo);
    QSignalSpy closed(&undo, &UndoManager::didCloseUndoGroup);
    QSignalSpy undone(&undo, &UndoManager::didUndoChange);
    QSignalSpy redone(&undo, &UndoManager::didRedoChange);
    undo.beginUndoGrouping();
    undo.endUndoGrouping();
    counter.setValue(1);
    counter.setValue(2);
    endEvent();
    EXPECT_EQ(closed.count(), 1) << "an empty group is no change";
    undo.undo();
    undo.redo();
    // Undo and redo register actions too, but those groups are announced by didUndoChange and
    // didRedoChange instead.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(undone.count(), 1);
    EXPECT_EQ(redone.count(), 1);
}
