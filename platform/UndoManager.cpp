/*
 * Collects undo actions in groups and moves them between an undo and a redo stack. registerUndo()
 * adds to the innermost open group, opening one for the current event if needed; closing a group
 * merges it into its parent or, at the outermost level, pushes it on a stack chosen by m_state.
 * undo() and redo() run a group through perform(), during which the actions register their
 * inverses the same way, and these land on the opposite stack.
 */
#include "platform/UndoManager.h"

#include <QTimer>
#include <QtGlobal>

#include <algorithm>

namespace platform {

UndoManager::UndoManager(QObject *parent) : QObject(parent) {}

UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(const void *target, Action action)
{
    if (!isUndoRegistrationEnabled() || !action)
        return;
    // A fresh change makes the undone steps obsolete. Registrations made while undoing or redoing
    // are inverses and must leave the redo stack alone.
    if (m_state == State::Collecting && !m_redoStack.empty())
        m_redoStack.clear();
    if (m_openGroups.empty()) {
        if (!m_groupsByEvent) {
            qWarning("UndoManager: registration outside any group is ignored");
            return;
        }
        m_openGroups.push_back({});
        m_eventGroupOpen = true;
        scheduleEventGroupClose();
    }
    m_openGroups.back().entries.push_back({target, std::move(action)});
    emit stateChanged();
}

void UndoManager::scheduleEventGroupClose()
{
    if (m_eventGroupClosePending)
        return;
    // One timer at a time is enough: it fires once control is back in the event loop, so all
    // registrations of one event share a group.
    m_eventGroupClosePending = true;
    QTimer::singleShot(0, this, [this] {
        m_eventGroupClosePending = false;
        closeEventGroup();
    });
}

void UndoManager::closeEventGroup()
{
    // An explicit group still open inside keeps the event's group open until it closes.
    if (m_eventGroupOpen && groupingLevel() == 1)
        endUndoGrouping();
}

void UndoManager::setActionName(const QString &actionName)
{
    // The outermost group is the one that reaches a stack, so it takes the name; with none open,
    // the name goes to the last finished step.
    if (!m_openGroups.empty())
        m_openGroups.front().actionName = actionName;
    else if (!m_undoStack.empty())
        m_undoStack.back().actionName = actionName;
    else
        return;
    emit stateChanged();
}

QString UndoManager::undoActionName() const
{
    if (m_state == State::Collecting && !m_openGroups.empty() &&
        !m_openGroups.front().entries.empty())
        return m_openGroups.front().actionName;
    return m_undoStack.empty() ? QString() : m_undoStack.back().actionName;
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back().actionName;
}

QString UndoManager::undoMenuTitleForUndoActionName(const QString &actionName)
{
    return actionName.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + actionName;
}

QString UndoManager::redoMenuTitleForUndoActionName(const QString &actionName)
{
    return actionName.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + actionName;
}

void UndoManager::beginUndoGrouping()
{
    m_openGroups.push_back({});
}

void UndoManager::endUndoGrouping()
{
    if (m_openGroups.empty()) {
        qWarning("UndoManager: endUndoGrouping without an open group");
        return;
    }
    Group group = std::move(m_openGroups.back());
    m_openGroups.pop_back();
    if (!m_openGroups.empty()) {
        Group &parent = m_openGroups.back();
        std::move(group.entries.begin(), group.entries.end(), std::back_inserter(parent.entries));
        if (parent.actionName.isEmpty())
            parent.actionName = group.actionName;
        // The timer may have fired while this inner group was open and left the event's group
        // alone, so its closing is scheduled again.
        if (m_eventGroupOpen && groupingLevel() == 1)
            scheduleEventGroupClose();
        return;
    }
    m_eventGroupOpen = false;
    // A group without entries leaves no step, so an undo never spends itself on nothing.
    if (group.entries.empty())
        return;
    if (m_state == State::Undoing) {
        m_redoStack.push_back(std::move(group));
    } else {
        m_undoStack.push_back(std::move(group));
        if (m_state == State::Collecting)
            emit didCloseUndoGroup();
    }
    emit stateChanged();
}

void UndoManager::disableUndoRegistration()
{
    // Disabling nests: after two disables, registration resumes only at the second enable.
    ++m_disableCount;
}

void UndoManager::enableUndoRegistration()
{
    if (m_disableCount == 0) {
        qWarning("UndoManager: enableUndoRegistration without a matching disable");
        return;
    }
    --m_disableCount;
}

bool UndoManager::canUndo() const
{
    if (!m_undoStack.empty())
        return true;
    return m_state == State::Collecting && !m_openGroups.empty() &&
           !m_openGroups.front().entries.empty();
}

bool UndoManager::canRedo() const
{
    return !m_redoStack.empty();
}

void UndoManager::undo()
{
    if (m_state != State::Collecting)
        return;
    if (groupingLevel() > 1) {
        qWarning("UndoManager: undo with a nested group open is refused");
        return;
    }
    // Closes the current event's group early, so that undo takes back what was registered just
    // now.
    if (groupingLevel() == 1)
        endUndoGrouping();
    if (m_undoStack.empty())
        return;
    emit willUndoChange();
    perform(m_undoStack, State::Undoing);
    emit didUndoChange();
    emit stateChanged();
}

void UndoManager::redo()
{
    if (m_state != State::Collecting || !m_openGroups.empty() || m_redoStack.empty())
        return;
    emit willRedoChange();
    perform(m_redoStack, State::Redoing);
    emit didRedoChange();
    emit stateChanged();
}

void UndoManager::perform(std::vector<Group> &from, State state)
{
    // Taken off the stack before any action runs, so an action that clears the stacks cannot
    // destroy the entries being run.
    Group group = std::move(from.back());
    from.pop_back();
    m_state = state;
    // The inverse actions collect in a group of the same name on the other stack.
    m_openGroups.push_back({group.actionName, {}});
    // Last registered runs first, so each action finds the state its change had left.
    for (auto it = group.entries.rbegin(); it != group.entries.rend(); ++it)
        it->action();
    // Also closes groups the actions left open; they merge inward until the last one goes to the
    // stack. The state must stay set until then, as it picks that stack.
    while (!m_openGroups.empty())
        endUndoGrouping();
    m_state = State::Collecting;
}

void UndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    // Open groups are emptied but kept, so that the endUndoGrouping() calls still to come find
    // their group.
    for (Group &group : m_openGroups)
        group.entries.clear();
    emit stateChanged();
}

void UndoManager::removeAllActionsWithTarget(const void *target)
{
    const auto ofTarget = [target](const Entry &entry) { return entry.target == target; };
    for (std::vector<Group> *stack : {&m_undoStack, &m_redoStack}) {
        for (Group &group : *stack)
            std::erase_if(group.entries, ofTarget);
        // Finished groups left without entries go too, or they would remain as steps that do
        // nothing.
        std::erase_if(*stack, [](const Group &group) { return group.entries.empty(); });
    }
    for (Group &group : m_openGroups)
        std::erase_if(group.entries, ofTarget);
    emit stateChanged();
}

} // namespace platform
