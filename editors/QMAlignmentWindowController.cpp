/*
 * Runs the window in which a sequence alignment is shown and edited, with the edited array as the
 * state shared by the controller and its view. Actions are looked up by name, and their handlers
 * change the array or its members directly. The array then announces its changes, which feed the
 * undo recorder beforehand and refresh the molecule type title afterwards. Replacing the whole
 * array runs both ways: a new edited object is put in the view, and a replacement made in the view
 * is set as the edited object. An edit lock shared with the view is closed when the content calls
 * for it and opened after a question to the user. Sheets and delayed calls can end after the
 * window has gone, so they hold a guarded pointer or use the controller as context.
 */
#include "editors/QMAlignmentWindowController.h"

#include "app/QMAppController.h"
#include "app/QMPreferencesWindowController.h"
#include "app/QMSequenceSelector.h"
#include "editors/QMAlignmentOutlineView.h"
#include "editors/QMAlignmentView.h"
#include "editors/QMMoleculeTypePopUp.h"
#include "editors/QMSequenceUndoRecorder.h"
#include "editors/QMSequenceWindowController.h"
#include "model/QMSequence.h"
#include "platform/ActionDispatcher.h"
#include "platform/AlertPresenter.h"
#include "platform/Document.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "platform/WidgetFactory.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QSet>
#include <QTimer>

namespace {

const QString AlignmentNibName = QStringLiteral("Alignment");
const QString NoName = QStringLiteral("noname");
const QByteArray Gap = QByteArrayLiteral("-");

// validateMenuItem tests this set first, so these stay enabled even with no array or an empty one.
const QSet<QString> AlwaysEnabledActions{
    QStringLiteral("showViewSettings:"), QStringLiteral("showOutline:"),
    QStringLiteral("alignmentAddSequences:"), QStringLiteral("alignmentDeleteAllGaps:")};
// These work on the members selected by name in the view, so at least one name must be selected.
const QSet<QString> NameSelectionActions{QStringLiteral("alignmentRemoveSelectedSequences:"),
                                         QStringLiteral("alignmentOpenSelectedSequences:")};
const QSet<QString> AnyMemberActions{QStringLiteral("alignmentConsensus:"),
                                     QStringLiteral("alignmentDotPlot:")};
// The item's tag decides how many members or selected names these need; see validateMenuItem.
const QSet<QString> PairwiseActions{QStringLiteral("alignmentAlignLocal:"),
                                    QStringLiteral("alignmentAlignGlobal:")};
const QString AlignMultiAction = QStringLiteral("alignmentAlignMulti:");

// The name a sequence takes in the array: its own (or "noname") while no member has it,
// else the first "%@#%d" that no member has.
QString uniqueName(const QMSequenceArray &array, const QString &name)
{
    // An empty name is numbered like any other: with "noname" taken, the next unnamed sequence
    // becomes "noname#1".
    const QString base = name.isEmpty() ? NoName : name;
    QSet<QString> taken;
    for (const QMSequencePtr &member : array)
        taken.insert(member->name());
    // With "A" and "A#1" in the array, a new "A" is tried as "A", "A#1" and then "A#2", which is
    // returned. The loop ends because the array holds finitely many names.
    QString candidate = base;
    for (int counter = 1; taken.contains(candidate); ++counter)
        candidate = QStringLiteral("%1#%2").arg(base).arg(counter);
    return candidate;
}

// The residues without their "-" runs; none when there are none.
std::optional<QByteArray> withoutGaps(const QMSequence &sequence)
{
    // "A--CG-" gives "ACG", and "---" gives an empty array, which is not the same as no value. No
    // value tells the caller to leave the sequence untouched.
    const QByteArray residues = sequence.dataWithCharactersInRange({0, sequence.length()});
    if (!residues.contains(Gap))
        return std::nullopt;
    QByteArray kept = residues;
    kept.replace(Gap, QByteArray());
    return kept;
}

} // namespace

QMAlignmentWindowController::QMAlignmentWindowController() : m_lock(std::make_shared<QMEditLock>())
{
    // The classes must be known to the widget factory before the nib that names them is loaded, so
    // this happens at construction.
    registerInterfaceClasses();
    // The lock holds a pointer back to this controller while the view shares ownership of the
    // lock, which is why the destructor has to clear the delegate.
    m_lock->setDelegate(this);
    const std::pair<const char *, void (QMAlignmentWindowController::*)(QObject *)> actions[] = {
        {"showViewSettings:", &QMAlignmentWindowController::showViewSettings},
        {"showOutline:", &QMAlignmentWindowController::showOutline},
        {"moleculeTypePopUpButtonChanged:",
         &QMAlignmentWindowController::moleculeTypePopUpButtonChanged},
        {"alignmentAddSequences:", &QMAlignmentWindowController::alignmentAddSequences},
        {"alignmentRemoveSelectedSequences:",
         &QMAlignmentWindowController::alignmentRemoveSelectedSequences},
        {"alignmentOpenSelectedSequences:",
         &QMAlignmentWindowController::alignmentOpenSelectedSequences},
        {"alignmentDeleteAllGaps:", &QMAlignmentWindowController::alignmentDeleteAllGaps},
    };
    // Each handler pointer is captured by value, since the local table is gone once the
    // constructor returns.
    for (const auto &[name, handler] : actions)
        addAction(QString::fromLatin1(name),
                  [this, handler](QObject *sender) { (this->*handler)(sender); });
    // Actions registered from elsewhere are read here once, so one added later reaches just the
    // controllers constructed after it. They are added after the built-in ones.
    for (const auto &[name, handler] : windowActions())
        addAction(name, [this, handler](QObject *sender) { handler(*this, sender); });
}

QList<std::pair<QString, QMAlignmentWindowController::WindowAction>> &
QMAlignmentWindowController::windowActions()
{
    // A static inside the function is created on first use, so addWindowAction works even during
    // the static initialisation of another source file.
    static QList<std::pair<QString, WindowAction>> actions;
    return actions;
}

void QMAlignmentWindowController::addWindowAction(const QString &action, WindowAction handler)
{
    windowActions().append({action, std::move(handler)});
}

QMAlignmentWindowController::~QMAlignmentWindowController()
{
    // The observers' callbacks capture this, so they are dropped before anything else is taken
    // down.
    m_willChangeObservation.reset();
    m_didChangeObservation.reset();
    if (m_moleculeTypePopUpButton)
        m_moleculeTypePopUpButton->removeEventFilter(this);
    // Code 0 is not the accepting code 1, so if the completion runs now it takes the cancel path
    // and adds nothing.
    if (m_addSelector && m_addSelector->isActive())
        m_addSelector->endWithCode(0);
    // A view that outlives the window refuses edits: nobody is left to open the lock.
    m_lock->setDelegate(nullptr);
    m_lock->lockWithReason(0);
}

void QMAlignmentWindowController::registerInterfaceClasses()
{
    // Registration outlives a single window, and every construction comes through here, so a class
    // that is already known is skipped.
    if (!platform::WidgetFactory::isRegistered(QStringLiteral("QMAlignmentView")))
        platform::WidgetFactory::registerClass<QMAlignmentView>(QStringLiteral("QMAlignmentView"));
    if (!platform::WidgetFactory::isRegistered(QStringLiteral("QMAlignmentOutlineView")))
        platform::WidgetFactory::registerClass<QMAlignmentOutlineView>(
            QStringLiteral("QMAlignmentOutlineView"));
}

void QMAlignmentWindowController::registerDependentKeys(platform::DependentKeyTable &table)
{
    // A change of "alignmentView" also counts as a change of both inspection keys, so the one
    // announcement at the end of windowDidLoad covers them. The selection depends on the edited
    // array as well.
    table.add(QStringLiteral("inspectionView"), {QStringLiteral("alignmentView")});
    table.add(QStringLiteral("inspectionSelection"),
              {QStringLiteral("alignmentView"), QStringLiteral("editedObject")});
    QMDocumentWindowController::registerDependentKeys(table);
}

const platform::DependentKeyTable &QMAlignmentWindowController::dependentKeys() const
{
    // The table is built on the first call and shared by all instances afterwards;
    // registerDependentKeys therefore has to work without an instance.
    static const platform::DependentKeyTable table = [] {
        platform::DependentKeyTable keys;
        registerDependentKeys(keys);
        return keys;
    }();
    return table;
}

QString QMAlignmentWindowController::defaultNibName() const
{
    return AlignmentNibName;
}

void QMAlignmentWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    QMAlignmentView *view = nullptr;
    QComboBox *popUp = nullptr;
    // Both outlets must be present in the nib, because windowDidLoad uses the view and the pop-up
    // without a null test.
    outlets.bind(view, QStringLiteral("alignmentView"));
    outlets.bind(popUp, QStringLiteral("moleculeTypePopUpButton"));
    m_alignmentView = view;
    m_moleculeTypePopUpButton = popUp;
}

// Set-up

void QMAlignmentWindowController::windowDidLoad()
{
    // The base class goes first. The view then gets its settings and its lock before the
    // sequences, so it is fully configured when content arrives, and the key change is announced
    // last, when everything is in place.
    QMDocumentWindowController::windowDidLoad();
    applyEditorDefaults();
    m_alignmentView->setLock(m_lock);
    // lockForContent dereferences the array, so it may be called only when there is one.
    if (const QMSequenceArrayPtr shown = sequences()) {
        lockForContent();
        m_alignmentView->setSequences(shown);
    }
    observeSequences(sequences());
    // Undoing or redoing a replacement in the view replaces the document's object too.
    connect(m_alignmentView, &QMAlignmentView::sequencesChanged, this, [this] {
        // The array set here is already the view's own, so editedObjectWasReplacedBy finds them
        // equal and neither loads the view again nor touches the lock.
        if (m_alignmentView)
            setEditedObject(platform::AnyObject(m_alignmentView->sequences()));
    });
    // Mouse events of a scroll area go to its viewport, so a filter on the view itself would miss
    // the double clicks.
    m_alignmentView->viewport()->installEventFilter(this);
    m_moleculeTypePopUpButton->installEventFilter(this);
    updateMoleculeTypeTitle();
    didChangeValueForKey(QStringLiteral("alignmentView"));
}

void QMAlignmentWindowController::applyEditorDefaults()
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    QMAlignmentView *view = m_alignmentView;
    const auto apply = [&defaults, view](const QString &key,
                                         void (QMAlignmentView::*setter)(bool)) {
        // A key with no stored value keeps the view's own setting; reading it as a bool would give
        // false and switch the feature off.
        if (defaults.objectForKey(key).isValid())
            (view->*setter)(defaults.boolForKey(key));
    };
    apply(QMAlignmentEditorConsensusKey, &QMAlignmentView::setDrawConsensus);
    const QString fontName = defaults.stringForKey(QMAlignmentEditorFontNameKey);
    // Qt silently substitutes another font for an unknown family, so a stored name that is not
    // installed is ignored and the view keeps its font.
    if (!fontName.isEmpty() && QFontDatabase::families().contains(fontName, Qt::CaseInsensitive)) {
        QFont font(fontName);
        const double size = defaults.doubleForKey(QMAlignmentEditorFontSizeKey);
        // Qt accepts only point sizes above zero. A missing or zero size leaves the font at its
        // default size.
        if (size > 0)
            font.setPointSizeF(size);
        view->setFont(font);
    }
    apply(QMAlignmentEditorUppercaseKey, &QMAlignmentView::setUppercase);
    apply(QMAlignmentEditorAntialiasKey, &QMAlignmentView::setAntialiasing);
    apply(QMAlignmentEditorDrawBackgroundColorsKey, &QMAlignmentView::setDrawBackgroundColors);
    apply(QMAlignmentEditorDrawHorizontalLinesKey, &QMAlignmentView::setDrawHorizontalGridLines);
    apply(QMAlignmentEditorDrawVerticalLinesKey, &QMAlignmentView::setDrawVerticalGridLines);
    apply(QMAlignmentEditorAutoWrapKey, &QMAlignmentView::setAutoWrap);
}

void QMAlignmentWindowController::lockForContent()
{
    const platform::Document *shown = document();
    // A document without a local file, such as an unsaved one, passes this test. A file that no
    // longer exists does not lock either, as only an existing, unwritable one counts.
    if (shown && shown->fileURL().isLocalFile()) {
        const QFileInfo file(shown->fileURL().toLocalFile());
        if (file.exists() && !file.isWritable())
            m_lock->lockWithReason(QMAlignmentEditLockFileNotWritable);
    }
    // One member with features is enough. A document that is both read-only and annotated gets
    // both reasons, the file's first.
    for (const QMSequencePtr &member : *sequences())
        if (member->countOfFeatures() > 0) {
            m_lock->lockWithReason(QMAlignmentEditLockFeatureTable);
            break;
        }
}

// Following the array

void QMAlignmentWindowController::editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                                            const platform::AnyObject &newObject)
{
    const QMSequenceArrayPtr shown = newObject.as<QMSequenceArray>();
    // Before the window has loaded there is no view, and windowDidLoad does this work later. A
    // different array goes into the view and any lock still held is released; the same array
    // leaves both as they are.
    if (m_alignmentView && shown != m_alignmentView->sequences()) {
        m_alignmentView->setSequences(shown);
        m_lock->forceUnlock();
    }
    if (m_alignmentView) {
        // Runs even when the view already shows the array, because the observers are tied to one
        // array object and must move to the new one.
        observeSequences(shown);
        updateMoleculeTypeTitle();
    }
    QMDocumentWindowController::editedObjectWasReplacedBy(oldObject, newObject);
}

void QMAlignmentWindowController::observeSequences(const QMSequenceArrayPtr &shown)
{
    // The old subscriptions end first, so changes to a replaced array no longer reach this window.
    // With no new array the controller simply observes nothing.
    m_willChangeObservation.reset();
    m_didChangeObservation.reset();
    if (!shown)
        return;
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    m_willChangeObservation =
        center.addObserver(this, QMSequenceArrayWillChange, shown.get(),
                           [this](const platform::Notification &n) { sequencesWillChange(n); });
    m_didChangeObservation = center.addObserver(
        this, QMSequenceArrayDidChange, shown.get(), [this](const platform::Notification &n) {
            // The title depends on the array's molecule type, so it is refreshed for a type
            // change, a complete change or a change of kind Member. Other changes skip the work.
            const auto change = QMSequenceArrayChange::of(n);
            if (change->isMoleculeTypeChanged() || change->isComplete() ||
                change->kind() == QMSequenceArrayChange::Kind::Member)
                updateMoleculeTypeTitle();
        });
}

void QMAlignmentWindowController::sequencesWillChange(const platform::Notification &notification)
{
    // Called while the array still has its old contents, which is what undo needs. Without an undo
    // manager the change goes ahead unrecorded.
    platform::UndoManager *manager = undoManager();
    const QMSequenceArrayPtr shown = sequences();
    if (!manager || !shown)
        return;
    // The recorder registers each change once, however many editors hand it over.
    QMSequenceUndoRecorder::forUndoManager(*manager).sequencesWillChange(
        shown, QMSequenceArrayChange::of(notification), [] {});
}

// After the change: the undo group opens with its first registration.
void QMAlignmentWindowController::nameUndoAction(const QString &name)
{
    if (platform::UndoManager *manager = undoManager())
        manager->setActionName(name);
}

// Printing

QWidget *QMAlignmentWindowController::printableViewWithPrintSize(const QSizeF &size)
{
    if (!m_alignmentView)
        return nullptr;
    // Printing uses a separate view, so sizing it for the paper does not disturb the one on
    // screen. It shows the same array and copies the look from the visible view.
    auto view = std::make_unique<QMAlignmentView>();
    view->setFrameSize(size);
    view->setSequences(m_alignmentView->sequences());
    view->setFont(m_alignmentView->font());
    view->setDrawBackgroundColors(m_alignmentView->drawBackgroundColors());
    view->setDrawHorizontalGridLines(m_alignmentView->drawHorizontalGridLines());
    view->setDrawVerticalGridLines(m_alignmentView->drawVerticalGridLines());
    view->setDrawConsensus(m_alignmentView->drawConsensus());
    view->setUppercase(m_alignmentView->isUppercase());
    // The controller owns the print view and the caller gets a bare pointer, valid until
    // printOperationDidRun or the next call here.
    m_printView = std::move(view);
    return m_printView.get();
}

void QMAlignmentWindowController::printOperationDidRun(bool)
{
    m_printView.reset();
}

// Molecule type

void QMAlignmentWindowController::moleculeTypeButtonWillPopUp()
{
    // Called from eventFilter before the pop-up itself handles the event, so the title is in place
    // when the list opens.
    if (m_moleculeTypePopUpButton)
        setMoleculeTypeTitle(m_moleculeTypePopUpButton->currentText());
}

void QMAlignmentWindowController::setMoleculeTypeTitle(const QString &title)
{
    QMMoleculeTypePopUp::setTitle(m_moleculeTypePopUpButton, title);
}

void QMAlignmentWindowController::updateMoleculeTypeTitle()
{
    if (!m_moleculeTypePopUpButton)
        return;
    const QMSequenceArrayPtr shown = sequences();
    // No array and an array without a molecule type are treated alike: the pop-up is disabled and
    // its title is empty.
    const std::optional<QMMoleculeType> type = shown ? shown->moleculeType() : std::nullopt;
    m_moleculeTypePopUpButton->setEnabled(type.has_value());
    setMoleculeTypeTitle(type ? type->shortString() : QString());
}

void QMAlignmentWindowController::moleculeTypePopUpButtonChanged(QObject *sender)
{
    const QMSequenceArrayPtr shown = sequences();
    auto *popUp = qobject_cast<QComboBox *>(sender);
    if (!shown || !popUp || !shown->moleculeType())
        return;
    const QMMoleculeType current = *shown->moleculeType();
    // What an item index means depends on the current type, so that type is read before anything
    // is changed.
    const QMMoleculeType chosen = QMMoleculeTypePopUp::typeForItem(current, popUp->currentIndex());
    // The title is not set here; it follows when the array reports the type change to the
    // observer.
    shown->setMoleculeType(chosen);
}

bool QMAlignmentWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only watched, not consumed: it still goes on to the base class below.
    if (watched == m_moleculeTypePopUpButton && QMMoleculeTypePopUp::opensPopUp(event))
        moleculeTypeButtonWillPopUp();
    // A double click on the names opens the members selected by name, once the view has
    // handled the click; with Alt as new documents.
    if (m_alignmentView && watched == m_alignmentView->viewport() &&
        event->type() == QEvent::MouseButtonDblClick) {
        const auto *click = static_cast<const QMouseEvent *>(event);
        // The position is in viewport coordinates. Clicks right of the name column fall on the
        // residues and are left to the view.
        if (click->position().x() < m_alignmentView->nameDisplayRect().right()) {
            const bool asCopies = click->modifiers() & Qt::AltModifier;
            // The modifier is captured by value because the event is gone when the timer fires.
            // Having this as context drops the call if the controller is destroyed first.
            QTimer::singleShot(0, this, [this, asCopies] { openSelectedSequences(asCopies); });
        }
    }
    return QMDocumentWindowController::eventFilter(watched, event);
}

// Menus and inspectors

bool QMAlignmentWindowController::validateMenuItem(QAction *item)
{
    const QString action = platform::ActionDispatcher::actionName(item);
    const QMSequenceArrayPtr shown = sequences();
    // A missing array counts as zero members and a missing view as no selected names, so the tests
    // below need no null checks.
    const quint32 members = shown ? shown->count() : 0;
    const qint64 namesSelected =
        m_alignmentView ? qint64(m_alignmentView->nameDisplaySelectedSequences().count()) : 0;
    if (AlwaysEnabledActions.contains(action))
        return true;
    if (NameSelectionActions.contains(action))
        return namesSelected > 0;
    if (AnyMemberActions.contains(action))
        return members > 0;
    if (action == AlignMultiAction)
        return members > 1;
    // Tag 1 needs an unambiguous pair: either exactly two names selected or exactly two members in
    // all. With five members and one name selected it is disabled, while the same item with
    // another tag is enabled.
    if (PairwiseActions.contains(action))
        return platform::ActionDispatcher::tag(item) == 1 ? namesSelected == 2 || members == 2
                                                          : members > 1;
    return QMDocumentWindowController::validateMenuItem(item);
}

QWidget *QMAlignmentWindowController::inspectionView()
{
    return m_alignmentView;
}

platform::AnyObject QMAlignmentWindowController::inspectionSelection()
{
    const QMSequenceArrayPtr shown = sequences();
    if (!shown || !m_alignmentView || shown->isEmpty())
        return {};
    // The selection may reach past the array. With five members, a range starting at 3 with length
    // 10 gives the last two, because mid() stops at the end; one starting at 5 gives an empty
    // result.
    const QMRange rows = QMAlignmentSelectionSequenceRange(m_alignmentView->selection());
    const QList<QMSequencePtr> members = shown->sequences();
    if (rows.location >= quint32(members.size()))
        return {};
    return platform::AnyObject(
        QMSequenceArray::arrayWithArray(members.mid(rows.location, rows.length)));
}

void QMAlignmentWindowController::toggleInspector(const QString &action, QObject *sender)
{
    // The inspectors are toggled by the application, not by this window. Without an application
    // responder the action is dropped.
    platform::ActionDispatcher &dispatcher = platform::ActionDispatcher::shared();
    if (platform::Responder *application = dispatcher.applicationResponder())
        dispatcher.sendAction(action, sender, application);
}

void QMAlignmentWindowController::showViewSettings(QObject *sender)
{
    toggleInspector(QStringLiteral("toggleViewSettingsInspector:"), sender);
}

void QMAlignmentWindowController::showOutline(QObject *sender)
{
    toggleInspector(QStringLiteral("toggleOutlineInspector:"), sender);
}

// Adding sequences

void QMAlignmentWindowController::alignmentAddSequencesAsPartOfDocumentSetup()
{
    // Set before the call, because alignmentAddSequences may cancel at once when it gets no
    // selector. While set, added sequences are not undoable and cancelling closes the new
    // document.
    m_addingSequenceIsPartOfDocumentCreation = true;
    alignmentAddSequences(nullptr);
}

void QMAlignmentWindowController::alignmentAddSequences(QObject *)
{
    // One sheet at a time: a second request while it is open is ignored.
    if (m_addSelector && m_addSelector->isActive())
        return;
    m_addSelector = QMSequenceSelector::sequenceSelector();
    if (!m_addSelector) {
        cancelAddSequences();
        return;
    }
    m_addSelector->setAllowsMultipleSelection(true);
    m_addSelector->setTitle(QStringLiteral("Add sequences to alignment"));
    m_addSelector->setPrompt(QStringLiteral("Add"));
    // The sheet may finish after the controller has been destroyed; the guarded pointer is then
    // null and the result is discarded.
    const QPointer<QMAlignmentWindowController> self(this);
    m_addSelector->beginSheetModalForWindow(window(), [self](QMSequenceSelector &selector) {
        if (self)
            self->sequenceSelectorDidEnd(selector);
    });
}

void QMAlignmentWindowController::sequenceSelectorDidEnd(QMSequenceSelector &selector)
{
    // Any code other than 1 counts as a cancel.
    if (selector.returnCode() == 1)
        addSequences(selector.selectedSequences());
    else
        cancelAddSequences();
}

void QMAlignmentWindowController::addSequences(const QList<QMSequencePtr> &added)
{
    const QMSequenceArrayPtr shown = sequences();
    platform::UndoManager *manager = undoManager();
    if (!shown)
        return;
    // Remembered in a local because the flag is cleared further down, while the choice between
    // naming and not naming the undo action still depends on it.
    const bool creating = m_addingSequenceIsPartOfDocumentCreation;
    // The first sequences belong to the new document, so undo must not take them out again. The
    // matching enable below tests the same manager, which keeps the two calls paired.
    if (creating && manager)
        manager->disableUndoRegistration();
    for (const QMSequencePtr &sequence : added) {
        // Checked against the array as it grows, so two added sequences both called "A" become "A"
        // and "A#1". The rename comes before the sequence joins the array.
        const QString name = uniqueName(*shown, sequence->name());
        if (name != sequence->name())
            sequence->setName(name);
        shown->addObject(sequence);
    }
    if (creating) {
        m_addingSequenceIsPartOfDocumentCreation = false;
        if (manager)
            manager->enableUndoRegistration();
    } else if (!added.isEmpty()) {
        nameUndoAction(added.size() == 1 ? QStringLiteral("Add Sequence")
                                         : QStringLiteral("Add Sequences"));
    }
}

void QMAlignmentWindowController::cancelAddSequences()
{
    // Cancelling an ordinary add leaves the document alone; only a document still being set up is
    // closed.
    if (!m_addingSequenceIsPartOfDocumentCreation)
        return;
    m_addingSequenceIsPartOfDocumentCreation = false;
    // After the sheet's end: closing the new document takes the controller with it.
    QTimer::singleShot(0, this, [this] {
        if (platform::Document *created = document())
            created->close();
        else
            close();
    });
}

// Removing and opening members

void QMAlignmentWindowController::alignmentRemoveSelectedSequences(QObject *)
{
    const QMSequenceArrayPtr shown = sequences();
    if (!m_alignmentView || !shown)
        return;
    // Kept as a copy, since the view's selection is cleared below while the undo action and its
    // name still need the old one.
    const platform::IndexSet selected = m_alignmentView->nameDisplaySelectedSequences();
    if (selected.count() == 0)
        return;
    // Registered before the removals: undo runs registrations in reverse, so the selection comes
    // back after the members it refers to.
    if (platform::UndoManager *manager = undoManager())
        manager->registerUndo(m_alignmentView, [view = m_alignmentView, selected] {
            if (view)
                view->setNameDisplaySelectedSequences(selected);
        });
    const QList<quint32> indexes = selected.indexes();
    // Goes from the highest index down, so a removal does not shift those still to come. For 1 and
    // 3, taking out 1 first would move the member at 3 to 2.
    for (auto index = indexes.crbegin(); index != indexes.crend(); ++index)
        if (*index < shown->count())
            shown->removeObjectAtIndex(*index);
    // The old indexes would now point at other members or past the end.
    m_alignmentView->setNameDisplaySelectedSequences(platform::IndexSet());
    nameUndoAction(selected.count() == 1 ? QStringLiteral("Remove Sequence")
                                         : QStringLiteral("Remove Sequences"));
}

void QMAlignmentWindowController::alignmentOpenSelectedSequences(QObject *sender)
{
    // Tag 1 opens copies as new documents, as the double click with Alt does.
    openSelectedSequences(platform::ActionDispatcher::tag(sender) == 1);
}

void QMAlignmentWindowController::openSelectedSequences(bool asCopies)
{
    const QMSequenceArrayPtr shown = sequences();
    platform::Document *owner = document();
    if (!m_alignmentView || !shown)
        return;
    for (const quint32 index : m_alignmentView->nameDisplaySelectedSequences().indexes()) {
        // A selected row beyond the end of the array is skipped rather than read.
        if (index >= shown->count())
            continue;
        const QMSequencePtr member = shown->objectAtIndex(index);
        // A copy becomes an untitled document of its own, so editing it leaves the alignment
        // alone. The other branch hands the member itself to a sequence window that belongs to
        // this document.
        if (asCopies) {
            if (QMAppController *application = QMAppController::sharedAppController())
                application->openUntitledSequenceDocumentWithObject(
                    platform::AnyObject(member->copy()), true, false, nullptr);
            continue;
        }
        if (!owner)
            continue;
        auto controller = std::make_unique<QMSequenceWindowController>();
        // A controller that fails to initialise is freed here by its unique_ptr, and the loop goes
        // on with the next member.
        if (!controller->init())
            continue;
        controller->setEditedObject(platform::AnyObject(member));
        // The bare pointer is taken before ownership moves to the document, because the window is
        // shown after the move.
        QMSequenceWindowController *added = controller.get();
        owner->addWindowController(std::move(controller));
        added->showWindow();
    }
}

// The edit lock

QString QMAlignmentWindowController::unlockExplanationForReason(int reason)
{
    // Each text is a full sentence, as allowUnlockingEditLock puts its question straight after it.
    // Reason 0, set by the destructor, falls to the default.
    switch (reason) {
    case QMAlignmentEditLockFileNotWritable:
        return QStringLiteral("The opened sequence file is not writable, so you may not be able "
                              "to save your changes to it.");
    case QMAlignmentEditLockFeatureTable:
        return QStringLiteral("This document contains a feature table with descriptions of "
                              "various subsections of one or more of the sequences. If you edit "
                              "the alignment, the feature table may no longer be accurate.");
    case QMAlignmentEditLockUser:
        return QStringLiteral("You have locked this document to disallow editing the alignment.");
    default:
        return QStringLiteral("The document has been locked to disallow editing the alignment.");
    }
}

bool QMAlignmentWindowController::allowUnlockingEditLock(QMEditLock *lock)
{
    // This controller answers for its own lock only; a request for another one is refused without
    // asking.
    if (lock != m_lock.get())
        return false;
    platform::Alert alert;
    alert.messageText = QStringLiteral("Unlock alignment editing?");
    alert.informativeText = QStringLiteral("%1 Are you sure you want to enable editing?")
                                .arg(unlockExplanationForReason(lock->reason()));
    // The order matters: the first button is the one that unlocks, and any other answer keeps the
    // lock closed.
    alert.buttonTitles = {QStringLiteral("Unlock"), QStringLiteral("Cancel")};
    return platform::AlertPresenter::current().runModal(alert) == platform::AlertFirstButtonReturn;
}

// Deleting gaps

void QMAlignmentWindowController::alignmentDeleteAllGaps(QObject *sender)
{
    // Tag 1 skips the question and deletes at once.
    if (platform::ActionDispatcher::tag(sender) == 1) {
        doDeleteAllGaps();
        return;
    }
    platform::Alert alert;
    alert.messageText = QStringLiteral("Are you sure you want to delete all gaps?");
    alert.informativeText =
        QStringLiteral("This will filter out hyphen characters from the alignment. You may want "
                       "to do this before realigning the sequences, because aligning will not "
                       "always remove gaps that are already present.");
    alert.buttonTitles = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
    // Unlike the unlock question, this sheet returns immediately, so the answer may arrive when
    // the controller no longer exists.
    const QPointer<QMAlignmentWindowController> self(this);
    platform::AlertPresenter::current().beginSheet(alert, window(), [self](int returnCode) {
        if (self)
            self->deleteGapsAlertDidEnd(returnCode);
    });
}

void QMAlignmentWindowController::deleteGapsAlertDidEnd(int returnCode)
{
    if (returnCode == platform::AlertFirstButtonReturn)
        doDeleteAllGaps();
}

void QMAlignmentWindowController::doDeleteAllGaps()
{
    const QMSequenceArrayPtr shown = sequences();
    if (!shown)
        return;
    bool changed = false;
    for (const QMSequencePtr &member : shown->sequences())
        if (const std::optional<QByteArray> kept = withoutGaps(*member)) {
            // The whole sequence is replaced in one step rather than gap by gap. Members without
            // gaps never get here, so they are not edited.
            member->replaceCharactersInRange({0, member->length()}, *kept);
            changed = true;
        }
    // Named after the edits, and only if there were some; otherwise there is no new change for the
    // name to describe.
    if (changed)
        nameUndoAction(QStringLiteral("Delete Gaps"));
}
