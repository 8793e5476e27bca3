#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace platform {

// Undo and redo of changes whose inverse is registered while the change happens.
//
// Registrations collect in groups; undo and redo act on a whole top-level group. With
// groupsByEvent (the default) a group opens at the first registration and closes when
// control returns to the event loop, so one user event is one undo step; explicit groups
// nest inside it (or stand alone when none is open) and are merged into their parent when
// they close. Undoing runs a group's actions in reverse order; what they register goes to
// the redo stack, and what redo's actions register goes to the undo stack. A registration
// outside undo and redo clears the redo stack. Disabling registration counts: as many
// enables as disables restore it. Empty groups are dropped. Main thread only.
class UndoManager : public QObject
{
    Q_OBJECT

public:
    using Action = std::function<void()>;

    explicit UndoManager(QObject *parent = nullptr);
    ~UndoManager() override;

    // The target only serves removeAllActionsWithTarget.
    void registerUndo(const void *target, Action action);

    // Names the group being collected, else the newest undo group.
    void setActionName(const QString &actionName);
    QString undoActionName() const;
    QString redoActionName() const;
    // "Undo" or "Undo <name>", "Redo" or "Redo <name>".
    QString undoMenuItemTitle() const { return undoMenuTitleForUndoActionName(undoActionName()); }
    QString redoMenuItemTitle() const { return redoMenuTitleForUndoActionName(redoActionName()); }
    static QString undoMenuTitleForUndoActionName(const QString &actionName);
    static QString redoMenuTitleForUndoActionName(const QString &actionName);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return int(m_openGroups.size()); }
    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool groupsByEvent) { m_groupsByEvent = groupsByEvent; }

    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disableCount == 0; }

    bool canUndo() const;
    bool canRedo() const;
    // A group left open at level 1 is closed first; deeper nesting refuses.
    void undo();
    void redo();
    bool isUndoing() const { return m_state == State::Undoing; }
    bool isRedoing() const { return m_state == State::Redoing; }

    void removeAllActions();
    void removeAllActionsWithTarget(const void *target);

signals:
    // A top-level group holding actions was closed outside undo and redo: one change done.
    void didCloseUndoGroup();
    void willUndoChange();
    void didUndoChange();
    void willRedoChange();
    void didRedoChange();
    // canUndo, canRedo or an action name may differ.
    void stateChanged();

private:
    enum class State
    {
        Collecting,
        Undoing,
        Redoing
    };
    struct Entry
    {
        const void *target;
        Action action;
    };
    struct Group
    {
        QString actionName;
        std::vector<Entry> entries;
    };

    void closeEventGroup();
    void scheduleEventGroupClose();
    void perform(std::vector<Group> &from, State state);

    std::vector<Group> m_undoStack;
    std::vector<Group> m_redoStack;
    std::vector<Group> m_openGroups;
    State m_state = State::Collecting;
    int m_disableCount = 0;
    bool m_groupsByEvent = true;
    // The open top-level group was opened by a registration and closes with the event.
    bool m_eventGroupOpen = false;
    bool m_eventGroupClosePending = false;
};

} // namespace platform
