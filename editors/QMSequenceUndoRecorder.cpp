/*
 * Builds, just before a model object changes, a closure that puts the old state back, and
 * registers it with the undo manager. An announced change first goes to joinRecorded, which
 * recognises a change object already recorded for another editor and just adds that editor's
 * selection restore; otherwise an inverse is built and handed to record. This has to happen while
 * the change is not yet applied, because the inverses copy or look up the former content on the
 * spot. Changes to an array member's content are keyed by the member's own change object, so views
 * of the record and of the array share one entry.
 */
#include "editors/QMSequenceUndoRecorder.h"

#include "platform/UndoManager.h"

#include <QByteArray>
#include <QVariant>

using ArrayChangeType = QMSequenceArrayChange::ChangeType;

QMSequenceUndoRecorder::QMSequenceUndoRecorder(platform::UndoManager &manager)
    : QObject(&manager), m_manager(manager)
{
}

QMSequenceUndoRecorder &QMSequenceUndoRecorder::forUndoManager(platform::UndoManager &manager)
{
    if (auto *recorder =
            manager.findChild<QMSequenceUndoRecorder *>(QString(), Qt::FindDirectChildrenOnly))
        return *recorder;
    // Ownership goes to the manager, which the constructor passes on as QObject parent; that
    // parentage is also what lets the next call find the recorder above.
    return *new QMSequenceUndoRecorder(manager);
}

bool QMSequenceUndoRecorder::joinRecorded(const std::shared_ptr<const void> &change,
                                          SelectionRestore restore)
{
    // The identity of the change object decides, not its content. Once that object is gone the
    // weak pointer yields null, so a later change that happens to get the same address is not
    // mistaken for it.
    if (m_recorded.lock() != change)
        return false;
    // An empty function stays out of the list, because the undo entry calls each element and
    // calling an empty std::function throws.
    if (restore)
        m_recordedRestores->append(std::move(restore));
    return true;
}

void QMSequenceUndoRecorder::record(const std::shared_ptr<const void> &change, const void *target,
                                    std::function<void()> inverse, SelectionRestore restore)
{
    // The list is shared by this object and the registered closure, so restores appended later by
    // joinRecorded still run when the entry is undone.
    auto restores = std::make_shared<Restores>();
    if (restore)
        restores->append(std::move(restore));
    m_recorded = change;
    m_recordedRestores = restores;
    m_manager.registerUndo(target, [inverse = std::move(inverse), restores] {
        // The inverse runs first: the saved gaps refer to the former content, which must be back
        // before they are selected again.
        inverse();
        for (const SelectionRestore &restoreSelection : std::as_const(*restores))
            restoreSelection();
    });
}

// A record

void QMSequenceUndoRecorder::sequenceWillChange(const QMSequencePtr &sequence,
                                                const QMSequenceChangePtr &change,
                                                SelectionRestore restoreSelection)
{
    const bool restores = change->isComplete() || change->changesResidues();
    SelectionRestore restore = restores ? std::move(restoreSelection) : nullptr;
    // Passes a copy of the restore, so that the original can still be moved into a new entry when
    // there was nothing to join.
    if (!joinRecorded(change, restore))
        recordSequenceChange(sequence, change, std::move(restore));
}

void QMSequenceUndoRecorder::recordSequenceChange(const QMSequencePtr &sequence,
                                                  const QMSequenceChangePtr &change,
                                                  SelectionRestore restoreSelection)
{
    std::function<void()> inverse;
    switch (change->kind()) {
    case QMSequenceChange::Kind::Complete:
        inverse = completeInverse(sequence);
        break;
    case QMSequenceChange::Kind::Residues:
        inverse = residuesInverse(sequence, *change);
        break;
    case QMSequenceChange::Kind::Properties:
        inverse = propertiesInverse(sequence, *change);
        break;
    case QMSequenceChange::Kind::Features:
        inverse = featuresInverse(sequence, *change);
        break;
    }
    // An empty inverse stands for a change without effect; registering it would leave an undo step
    // that does nothing.
    if (inverse)
        record(change, sequence.get(), std::move(inverse), std::move(restoreSelection));
}

std::function<void()> QMSequenceUndoRecorder::completeInverse(const QMSequencePtr &sequence) const
{
    // Taken before the change. Undoing puts the content back into the same sequence object, so the
    // pointers that views and arrays hold to it stay good.
    const QMSequencePtr former = QMSequence::withSequence(*sequence, false);
    return [sequence, former] { sequence->takeIvarsFrom(*former); };
}

// Only the replaced residues are kept.
std::function<void()> QMSequenceUndoRecorder::residuesInverse(const QMSequencePtr &sequence,
                                                              const QMSequenceChange &change) const
{
    // The range counts residues before the change, the new length those after it. Replacing 3
    // residues at 10 by 5 gives {10, 3} and 5: the 3 old bytes are kept, and undoing replaces {10,
    // 5} by them.
    const QMRange range = change.changedRange();
    const quint32 newLength = change.changedRangeNewLength();
    if (range.length == 0 && newLength == 0)
        return {};
    const QByteArray former = sequence->dataWithCharactersInRange(range);
    const QMRange changed{range.location, newLength};
    return [sequence, changed, former] { sequence->replaceCharactersInRange(changed, former); };
}

// Each property takes back its value; the last listed first, as separate entries would.
std::function<void()>
QMSequenceUndoRecorder::propertiesInverse(const QMSequencePtr &sequence,
                                          const QMSequenceChange &change) const
{
    QList<std::pair<QString, QVariant>> former;
    for (const QString &key : change.changedProperties())
        former.prepend({key, sequence->valueForProperty(key)});
    if (former.isEmpty())
        return {};
    return [sequence, former] {
        for (const auto &[key, value] : former)
            sequence->setValueForProperty(value, key);
    };
}

std::function<void()> QMSequenceUndoRecorder::featuresInverse(const QMSequencePtr &sequence,
                                                              const QMSequenceChange &change) const
{
    const QList<quint32> indexes = change.changedFeatureIndexes().indexes();
    switch (change.featureChangeType()) {
    case QMSequenceFeatureChangeType::insert:
        return [sequence, indexes] {
            // Goes from the back of the list so that a removal does not shift the indexes still to
            // come: for 2 and 5, removing 5 first leaves the feature at 2 in place.
            for (auto index = indexes.crbegin(); index != indexes.crend(); ++index)
                sequence->removeObjectFromFeaturesAtIndex(*index);
        };
    case QMSequenceFeatureChangeType::modify: {
        // The features themselves take their former content back.
        QList<std::pair<QMFeaturePtr, QMFeaturePtr>> former;
        for (quint32 index : indexes) {
            const QMFeaturePtr feature = sequence->objectInFeaturesAtIndex(index);
            // The copy is needed because the live object is about to be altered in place; its
            // pointer alone would lead to the new content.
            former.append({feature, feature->copy()});
        }
        return [former] {
            for (const auto &[feature, content] : former)
                feature->setFeature(*content);
        };
    }
    case QMSequenceFeatureChangeType::remove:
    case QMSequenceFeatureChangeType::replace:
        break;
    }
    // Removal and replacement both need the features that still stand at these indexes; the shared
    // pointers keep them alive in the undo entry.
    QList<QMFeaturePtr> features;
    features.reserve(indexes.size());
    for (quint32 index : indexes)
        features.append(sequence->objectInFeaturesAtIndex(index));
    if (change.featureChangeType() == QMSequenceFeatureChangeType::remove) {
        return [sequence, indexes, features] {
            // Runs from the front, the reverse of undoing an insertion: for 2 and 5, putting back
            // 2 first restores the positions in which 5 was counted.
            for (qsizetype i = 0; i < indexes.size(); ++i)
                sequence->insertObjectInFeaturesAtIndex(features.at(i), indexes.at(i));
        };
    }
    return [sequence, indexes, features] {
        for (qsizetype i = 0; i < indexes.size(); ++i)
            sequence->relpaceObjectInFeaturesAtIndexWithObject(indexes.at(i), features.at(i));
    };
}

// An array

void QMSequenceUndoRecorder::sequencesWillChange(const QMSequenceArrayPtr &array,
                                                 const QMSequenceArrayChangePtr &change,
                                                 SelectionRestore restoreBlock)
{
    if (change->isMoleculeTypeChanged())
        return;
    if (change->isComplete()) {
        if (!joinRecorded(change, restoreBlock)) {
            const QMSequenceArrayPtr former = array->copy();
            record(
                change, array.get(), [array, former] { array->takeIvarsFrom(*former); },
                std::move(restoreBlock));
        }
        return;
    }
    // Inserting, removing or replacing a member belongs to the array, so the array is the undo
    // target and the array change is the key for joining.
    if (change->changeType() != ArrayChangeType::Mofidy) {
        if (!joinRecorded(change, restoreBlock))
            record(change, array.get(), memberInverse(array, *change), std::move(restoreBlock));
        return;
    }
    // A member's own change is the member's record, shared with the views of the member.
    const QMSequenceChangePtr &memberChange = change->memberChange();
    // The index is resolved now, while it still names the member that is about to change; the
    // inverse then works on that member wherever it later stands in the array.
    const QMSequencePtr member = array->objectAtIndex(change->changeIndex());
    SelectionRestore restore =
        memberChange->changesProperties() ? nullptr : std::move(restoreBlock);
    if (joinRecorded(memberChange, restore))
        return;
    switch (memberChange->kind()) {
    case QMSequenceChange::Kind::Residues:
        // Here too an empty inverse registers nothing, so a change without effect leaves no undo
        // step.
        if (auto inverse = residuesInverse(member, *memberChange))
            record(memberChange, member.get(), std::move(inverse), std::move(restore));
        break;
    case QMSequenceChange::Kind::Properties:
        if (auto inverse = propertiesInverse(member, *memberChange))
            record(memberChange, member.get(), std::move(inverse), nullptr);
        break;
    case QMSequenceChange::Kind::Features:
    case QMSequenceChange::Kind::Complete:
        // Whole-member snapshot: an alignment has no feature editing of its own.
        record(memberChange, member.get(), completeInverse(member), std::move(restore));
        break;
    }
}

std::function<void()>
QMSequenceUndoRecorder::memberInverse(const QMSequenceArrayPtr &array,
                                      const QMSequenceArrayChange &change) const
{
    const quint32 index = change.changeIndex();
    switch (change.changeType()) {
    case ArrayChangeType::Insert:
        return [array, index] { array->removeObjectAtIndex(index); };
    case ArrayChangeType::Remove: {
        // Fetched before the member leaves the array. The closure's shared pointer keeps it alive,
        // so undoing brings back the same object rather than a copy.
        const QMSequencePtr member = array->objectAtIndex(index);
        return [array, member, index] { array->insertObject(member, index); };
    }
    case ArrayChangeType::Replace: {
        const QMSequencePtr member = array->objectAtIndex(index);
        return [array, member, index] { array->replaceObjectAtIndex(index, member); };
    }
    case ArrayChangeType::Mofidy:
        break;
    }
    // Comes into play for a change inside a member, which sequencesWillChange handles itself and
    // does not pass to this method.
    return {};
}
