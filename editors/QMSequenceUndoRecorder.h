#pragma once

#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace platform {
class UndoManager;
}

// Registers, on one undo manager, the inverse of every change that the editors of its window
// hear announced by their model's will-change notification: a record's residue, property,
// feature and complete changes, and an array's member changes. Editors hand each will-change
// notification to the recorder of their undo manager and only name the undo action; so
// changes made elsewhere (inspectors, analyses, other windows) are undoable as well.
//
// One change is registered once, however many editors show it (two views of one record, or
// a record and an alignment holding it); undoing it gives each of them its selection back
// where the change kind calls for that. Undoing performs an inverse change, whose
// will-change notification records the redo the same way. Main thread only.
class QMSequenceUndoRecorder : public QObject
{
    Q_OBJECT

public:
    // Runs after an inverse change, giving an editor back the selection it had before.
    using SelectionRestore = std::function<void()>;

    // The manager's recorder, made on first use; it goes with the manager.
    static QMSequenceUndoRecorder &forUndoManager(platform::UndoManager &manager);

    // Before the record changes. Residue and complete changes restore the selection.
    void sequenceWillChange(const QMSequencePtr &sequence, const QMSequenceChangePtr &change,
                            SelectionRestore restoreSelection);
    // Before the array changes. Every change but a member's property change restores the
    // block; a change of the combined molecule type alone records nothing, since the
    // members' own type changes are recorded.
    void sequencesWillChange(const QMSequenceArrayPtr &array,
                             const QMSequenceArrayChangePtr &change, SelectionRestore restoreBlock);

private:
    using Restores = QList<SelectionRestore>;

    explicit QMSequenceUndoRecorder(platform::UndoManager &manager);

    // True when the change was recorded already, for another editor; its restore then joins
    // the recorded entry.
    bool joinRecorded(const std::shared_ptr<const void> &change, SelectionRestore restore);
    // Registers the inverse, followed by the restores of every editor that joins it.
    void record(const std::shared_ptr<const void> &change, const void *target,
                std::function<void()> inverse, SelectionRestore restore);

    void recordSequenceChange(const QMSequencePtr &sequence, const QMSequenceChangePtr &change,
                              SelectionRestore restoreSelection);
    std::function<void()> residuesInverse(const QMSequencePtr &sequence,
                                          const QMSequenceChange &change) const;
    std::function<void()> propertiesInverse(const QMSequencePtr &sequence,
                                            const QMSequenceChange &change) const;
    std::function<void()> featuresInverse(const QMSequencePtr &sequence,
                                          const QMSequenceChange &change) const;
    std::function<void()> completeInverse(const QMSequencePtr &sequence) const;
    std::function<void()> memberInverse(const QMSequenceArrayPtr &array,
                                        const QMSequenceArrayChange &change) const;

    platform::UndoManager &m_manager;
    // The change recorded last, as long as its notification lasts, and who joined it.
    std::weak_ptr<const void> m_recorded;
    std::shared_ptr<Restores> m_recordedRestores;
};
