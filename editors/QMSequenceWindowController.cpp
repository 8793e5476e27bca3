/*
 * Keeps the controller's edited object, the sequence in the view and the observer behind the
 * molecule-type title in step. A replacement made in the view goes through viewSequenceChanged to
 * setEditedObject. One made on the controller reaches the view through editedObjectWasReplacedBy,
 * where comparing the two sequences ends the round trip. The view and pop-up exist only after
 * connectOutlets, so code that can run earlier tests for them, and windowDidLoad catches up with
 * the settings, lock and sequence. The edit lock is shared with the view, while this controller,
 * as its delegate, decides whether it may open.
 */
#include "editors/QMSequenceWindowController.h"

#include "app/QMPreferencesWindowController.h"
#include "editors/QMMoleculeTypePopUp.h"
#include "editors/QMSequenceOutlineView.h"
#include "editors/QMSequenceView.h"
#include "model/QMSequence.h"
#include "platform/ActionDispatcher.h"
#include "platform/AlertPresenter.h"
#include "platform/Document.h"
#include "platform/UserDefaults.h"
#include "platform/WidgetFactory.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSet>

namespace {

const QString SequenceNibName = QStringLiteral("Sequence");

// Actions enabled by the molecule type of the shown sequence.
const QSet<QString> AlwaysEnabledActions{
    QStringLiteral("showProperties:"), QStringLiteral("showViewSettings:"),
    QStringLiteral("showFeatureTable:"), QStringLiteral("showOutline:"),
    QStringLiteral("sequenceSelectRange:")};
// validateMenuItem tries these sets from top to bottom and the first one holding the action
// decides, so a name entered in two sets would follow only the earlier one.
const QSet<QString> NucleicOrProteinActions{QStringLiteral("sequenceBlast:"),
                                            QStringLiteral("sequenceFindPattern:")};
const QSet<QString> DNAActions{QStringLiteral("sequenceFindRestrictionSites:"),
                               QStringLiteral("sequenceFindPrimers:"),
                               QStringLiteral("sequencePlotMeltingTemperature:")};
const QSet<QString> NucleicActions{QStringLiteral("sequenceFindInvertedRepeats:"),
                                   QStringLiteral("sequenceFindTandemRepeats:"),
                                   QStringLiteral("sequenceReverse:"),
                                   QStringLiteral("sequenceComplement:"),
                                   QStringLiteral("sequenceReverseAndComplement:"),
                                   QStringLiteral("sequenceTranslate:"),
                                   QStringLiteral("sequenceTranslationFromFeatureTable:")};
const QSet<QString> ProteinActions{QStringLiteral("sequencePlotHydropathy:"),
                                   QStringLiteral("sequencePlotPhysicoChemicalProperties:"),
                                   QStringLiteral("sequenceBackTranslate:")};

} // namespace

// The lock is made here rather than at load time, so lock() is valid and the delegate is in place
// before there is a view to share it with.
QMSequenceWindowController::QMSequenceWindowController() : m_lock(std::make_shared<QMEditLock>())
{
    // The factory has to know the view classes before the interface file naming them is loaded.
    registerInterfaceClasses();
    m_lock->setDelegate(this);
    const std::pair<const char *, void (QMSequenceWindowController::*)(QObject *)> actions[] = {
        {"showProperties:", &QMSequenceWindowController::showProperties},
        {"showViewSettings:", &QMSequenceWindowController::showViewSettings},
        {"showFeatureTable:", &QMSequenceWindowController::showFeatureTable},
        {"showOutline:", &QMSequenceWindowController::showOutline},
        {"moleculeTypePopUpButtonChanged:",
         &QMSequenceWindowController::moleculeTypePopUpButtonChanged},
    };
    // The table is local to the constructor but the lambdas live on with the window, so each takes
    // its own copy of the member pointer.
    for (const auto &[name, handler] : actions)
        addAction(QString::fromLatin1(name),
                  [this, handler](QObject *sender) { (this->*handler)(sender); });
    // Handlers are copied out of the shared list, so a later addWindowAction neither disturbs nor
    // extends a window that already exists.
    for (const auto &[name, handler] : windowActions())
        addAction(name, [this, handler](QObject *sender) { handler(*this, sender); });
}

QList<std::pair<QString, QMSequenceWindowController::WindowAction>> &
QMSequenceWindowController::windowActions()
{
    // A function-local static is built on the first call, so a library may register actions during
    // its own static initialisation, whatever the order.
    static QList<std::pair<QString, WindowAction>> actions;
    return actions;
}

void QMSequenceWindowController::addWindowAction(const QString &action, WindowAction handler)
{
    windowActions().append({action, std::move(handler)});
}

// Every path that could call back into this object is cut first, while the members are still
// alive.
QMSequenceWindowController::~QMSequenceWindowController()
{
    // The observer's lambda holds a bare this, so it must end before the members it uses are
    // destroyed.
    m_sequenceObservation.reset();
    disconnect(m_viewSequenceObservation);
    // The QPointer is null if the widget has already been deleted, and then there is no filter to
    // remove.
    if (m_moleculeTypePopUpButton)
        m_moleculeTypePopUpButton->removeEventFilter(this);
    // A view that outlives the window refuses edits: nobody is left to open the lock.
    m_lock->setDelegate(nullptr);
    // 0 matches none of the QMSequenceEditLockReason values, so it does not pass for a user, file
    // or feature-table lock.
    m_lock->lockWithReason(0);
}

// Each constructor calls this, so the checks turn repeated calls into no-ops and leave a class
// already registered under the same name in place.
void QMSequenceWindowController::registerInterfaceClasses()
{
    if (!platform::WidgetFactory::isRegistered(QStringLiteral("QMSequenceView")))
        platform::WidgetFactory::registerClass<QMSequenceView>(QStringLiteral("QMSequenceView"));
    if (!platform::WidgetFactory::isRegistered(QStringLiteral("QMSequenceOutlineView")))
        platform::WidgetFactory::registerClass<QMSequenceOutlineView>(
            QStringLiteral("QMSequenceOutlineView"));
}

void QMSequenceWindowController::registerDependentKeys(platform::DependentKeyTable &table)
{
    table.add(QStringLiteral("inspectionView"), {QStringLiteral("sequenceView")});
    QMDocumentWindowController::registerDependentKeys(table);
}

const platform::DependentKeyTable &QMSequenceWindowController::dependentKeys() const
{
    // Built once on the first call and then shared by all sequence windows, which is possible
    // because the table depends on the class and not on the instance.
    static const platform::DependentKeyTable table = [] {
        platform::DependentKeyTable keys;
        registerDependentKeys(keys);
        return keys;
    }();
    return table;
}

QString QMSequenceWindowController::defaultNibName() const
{
    return SequenceNibName;
}

void QMSequenceWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    // The outlets are bound to plain local pointers and then stored in QPointers, which turn null
    // by themselves when the widgets are deleted.
    QMSequenceView *view = nullptr;
    QComboBox *popUp = nullptr;
    outlets.bind(view, QStringLiteral("sequenceView"));
    outlets.bind(popUp, QStringLiteral("moleculeTypePopUpButton"));
    m_sequenceView = view;
    m_moleculeTypePopUpButton = popUp;
}

// The order matters: the base class goes first, then the view gets its settings, lock and
// sequence, and only then are changes listened to and the view announced.
void QMSequenceWindowController::windowDidLoad()
{
    QMDocumentWindowController::windowDidLoad();
    applyEditorDefaults();
    m_sequenceView->setLock(m_lock);
    // The window may load before it has a sequence; editedObjectWasReplacedBy supplies one later.
    // The test also protects lockForContent, which dereferences the sequence unchecked.
    if (const QMSequencePtr sequence = editedObject().as<QMSequence>()) {
        lockForContent();
        m_sequenceView->setSequence(sequence);
    }
    observeSequence(editedObject());
    // Connected after the first setSequence, so that this initial hand-over is not reported back
    // as a replacement made in the view.
    m_viewSequenceObservation = connect(m_sequenceView, &QMSequenceView::sequenceChanged, this,
                                        &QMSequenceWindowController::viewSequenceChanged);
    m_moleculeTypePopUpButton->installEventFilter(this);
    updateMoleculeTypeTitle();
    // From here on sequenceView() returns a view; inspectionView is announced along with it
    // through the dependent-key table.
    didChangeValueForKey(QStringLiteral("sequenceView"));
}

void QMSequenceWindowController::applyEditorDefaults()
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    // A bool read alone cannot tell a stored false from a missing key. Without this check, a
    // missing key could switch off case or antialiasing, which the view starts with on.
    const auto has = [&defaults](const QString &key) {
        return defaults.objectForKey(key).isValid();
    };
    const QString fontName = defaults.stringForKey(QMSequenceEditorFontNameKey);
    // Qt silently substitutes another font for an unknown family, so the view keeps its own font
    // unless the stored family is installed.
    if (!fontName.isEmpty() && QFontDatabase::families().contains(fontName, Qt::CaseInsensitive)) {
        QFont font(fontName);
        const double size = defaults.doubleForKey(QMSequenceEditorFontSizeKey);
        // QFont accepts only point sizes above 0; otherwise the family is used at its default
        // size.
        if (size > 0)
            font.setPointSizeF(size);
        m_sequenceView->setFont(font);
    }
    if (has(QMSequenceEditorUppercaseKey))
        m_sequenceView->setUppercase(defaults.boolForKey(QMSequenceEditorUppercaseKey));
    if (has(QMSequenceEditorAntialiasKey))
        m_sequenceView->setAntialiasing(defaults.boolForKey(QMSequenceEditorAntialiasKey));
    // A missing or broken multiplier would collapse the layout; such keys are left out.
    const std::pair<const QString &, void (QMSequenceView::*)(double)> multipliers[] = {
        {QMSequenceEditorLineSpacingMultiplierKey, &QMSequenceView::setLineSpacingMultiplier},
        {QMSequenceEditorCharacterSpacingMultiplierKey,
         &QMSequenceView::setCharacterSpacingMultiplier},
        {QMSequenceEditorColumnSpacingMultiplierKey, &QMSequenceView::setColumnSpacingMultiplier},
    };
    for (const auto &[key, setter] : multipliers) {
        const double value = defaults.doubleForKey(key);
        // The comparison is false for NaN as well as for zero and negative values, so all of them
        // leave the view's multiplier of 1.0.
        if (value > 0)
            (m_sequenceView.data()->*setter)(value);
    }
    // Tested while still signed: -1 cast first would become 4294967295 residues per block.
    const qint64 perBlock = defaults.integerForKey(QMSequenceEditorCharactersPerColumnKey);
    if (perBlock > 0)
        m_sequenceView->setCharactersPerColumn(quint32(perBlock));
}

// Requires the edited object to be a sequence. Features are checked first and end the search, so
// an annotated sequence in a read-only file gives the feature-table reason.
void QMSequenceWindowController::lockForContent()
{
    const QMSequencePtr sequence = editedObject().as<QMSequence>();
    if (sequence->countOfFeatures() > 0) {
        m_lock->lockWithReason(QMSequenceEditLockFeatureTable);
        return;
    }
    const platform::Document *shown = document();
    // A document not yet saved has an empty URL, which is not a local file, so it stays unlocked
    // like a remote one.
    if (!shown || !shown->fileURL().isLocalFile())
        return;
    const QFileInfo file(shown->fileURL().toLocalFile());
    // QFileInfo reports a missing file as not writable too; without exists() a document whose file
    // has gone would be locked.
    if (file.exists() && !file.isWritable())
        m_lock->lockWithReason(QMSequenceEditLockFileNotWritable);
}

// The view already shows this sequence, so the comparison in editedObjectWasReplacedBy finds no
// difference and leaves both the view and the lock alone.
void QMSequenceWindowController::viewSequenceChanged()
{
    setEditedObject(platform::AnyObject(m_sequenceView->sequence()));
}

void QMSequenceWindowController::editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                                           const platform::AnyObject &newObject)
{
    const QMSequencePtr sequence = newObject.as<QMSequence>();
    // Before loading there is no view to update, and windowDidLoad picks up the object later. An
    // object that is not a sequence gives null here, which clears the view.
    if (m_sequenceView && sequence != m_sequenceView->sequence()) {
        m_sequenceView->setSequence(sequence);
        m_lock->forceUnlock();
    }
    if (m_sequenceView) {
        // Done outside the comparison above, because a replacement that began in the view also
        // brings a new sequence to observe.
        observeSequence(newObject);
        updateMoleculeTypeTitle();
    }
    QMDocumentWindowController::editedObjectWasReplacedBy(oldObject, newObject);
}

void QMSequenceWindowController::observeSequence(const platform::AnyObject &object)
{
    // Dropping the old observation first means at most one sequence is watched, and none when the
    // new object is not a sequence.
    m_sequenceObservation.reset();
    const QMSequencePtr sequence = object.as<QMSequence>();
    if (!sequence)
        return;
    m_sequenceObservation = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMSequenceDidChange, sequence.get(), [this](const platform::Notification &change) {
            const QMSequenceChangePtr changed = QMSequenceChange::of(change);
            // The title depends on the molecule type alone, so other partial changes are skipped.
            if (changed->isComplete() || changed->changesProperty(QMSequenceProperty::moleculeType))
                updateMoleculeTypeTitle();
        });
}

QWidget *QMSequenceWindowController::printableViewWithPrintSize(const QSizeF &size)
{
    if (!m_sequenceView)
        return nullptr;
    // A separate view lets the page layout differ from the window's. Wrap settings are not copied,
    // so it auto-wraps with the view's own defaults.
    auto view = std::make_unique<QMSequenceView>();
    view->setFrameSize(size);
    view->setSequence(m_sequenceView->sequence());
    view->setFont(m_sequenceView->font());
    view->setUppercase(m_sequenceView->isUppercase());
    view->setCharactersPerColumn(m_sequenceView->charactersPerColumn());
    view->setLineSpacingMultiplier(m_sequenceView->lineSpacingMultiplier());
    view->setColumnSpacingMultiplier(m_sequenceView->columnSpacingMultiplier());
    view->setCharacterSpacingMultiplier(m_sequenceView->characterSpacingMultiplier());
    // The controller keeps ownership and the caller only borrows the pointer. Storing a new view
    // destroys the one from an earlier print.
    m_printView = std::move(view);
    return m_printView.get();
}

void QMSequenceWindowController::printOperationDidRun(bool)
{
    m_printView.reset();
}

// Called by eventFilter before the combo box itself handles the opening event, and works from the
// text showing at that moment.
void QMSequenceWindowController::moleculeTypeButtonWillPopUp()
{
    if (!m_moleculeTypePopUpButton)
        return;
    setMoleculeTypeTitle(m_moleculeTypePopUpButton->currentText());
}

void QMSequenceWindowController::setMoleculeTypeTitle(const QString &title)
{
    QMMoleculeTypePopUp::setTitle(m_moleculeTypePopUpButton, title);
}

void QMSequenceWindowController::updateMoleculeTypeTitle()
{
    if (!m_moleculeTypePopUpButton)
        return;
    const QMSequencePtr sequence = editedObject().as<QMSequence>();
    // Without a sequence there is no type to change, so the pop-up is disabled and its title
    // emptied.
    m_moleculeTypePopUpButton->setEnabled(sequence != nullptr);
    setMoleculeTypeTitle(sequence ? sequence->moleculeType().shortString() : QString());
}

void QMSequenceWindowController::moleculeTypePopUpButtonChanged(QObject *sender)
{
    const QMSequencePtr sequence = editedObject().as<QMSequence>();
    auto *popUp = qobject_cast<QComboBox *>(sender);
    // qobject_cast gives null for a sender that is not a combo box, and the action then does
    // nothing.
    if (!sequence || !popUp)
        return;
    const QMMoleculeType current = sequence->moleculeType();
    const QMMoleculeType chosen = QMMoleculeTypePopUp::typeForItem(current, popUp->currentIndex());
    // The title is not set here; it follows from the change notification that observeSequence
    // listens for.
    sequence->setMoleculeType(chosen);
}

bool QMSequenceWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_moleculeTypePopUpButton && QMMoleculeTypePopUp::opensPopUp(event))
        moleculeTypeButtonWillPopUp();
    // The opening event is only noticed, not consumed, so the pop-up still opens.
    return QMDocumentWindowController::eventFilter(watched, event);
}

bool QMSequenceWindowController::validateMenuItem(QAction *item)
{
    const QString action = platform::ActionDispatcher::actionName(item);
    if (AlwaysEnabledActions.contains(action))
        return true;
    const QMSequencePtr sequence = editedObject().as<QMSequence>();
    // With no sequence, a default-constructed type answers the tests below, which spares each of
    // them a null check.
    const QMMoleculeType type = sequence ? sequence->moleculeType() : QMMoleculeType();
    if (NucleicOrProteinActions.contains(action))
        return type.isNucleicAcid() || type.isProtein();
    if (DNAActions.contains(action))
        return type.isDNA();
    if (NucleicActions.contains(action))
        return type.isNucleicAcid();
    if (ProteinActions.contains(action))
        return type.isProtein();
    return QMDocumentWindowController::validateMenuItem(item);
}

QWidget *QMSequenceWindowController::inspectionView()
{
    return m_sequenceView;
}

void QMSequenceWindowController::toggleInspector(const QString &action, QObject *sender)
{
    platform::ActionDispatcher &dispatcher = platform::ActionDispatcher::shared();
    // The action goes straight to the application's responder, not to this window; with none set,
    // nothing is sent.
    if (platform::Responder *application = dispatcher.applicationResponder())
        dispatcher.sendAction(action, sender, application);
}

// Show actions send a toggle, and the window keeps no record of whether the inspector is open.
void QMSequenceWindowController::showProperties(QObject *sender)
{
    toggleInspector(QStringLiteral("togglePropertiesInspector:"), sender);
}

void QMSequenceWindowController::showViewSettings(QObject *sender)
{
    toggleInspector(QStringLiteral("toggleViewSettingsInspector:"), sender);
}

void QMSequenceWindowController::showFeatureTable(QObject *sender)
{
    toggleInspector(QStringLiteral("toggleFeatureTableInspector:"), sender);
}

void QMSequenceWindowController::showOutline(QObject *sender)
{
    toggleInspector(QStringLiteral("toggleOutlineInspector:"), sender);
}

QString QMSequenceWindowController::unlockExplanationForReason(int reason)
{
    switch (reason) {
    case QMSequenceEditLockFileNotWritable:
        return QStringLiteral("The opened sequence file is not writable, so you may not be able "
                              "to save your changes to it.");
    case QMSequenceEditLockFeatureTable:
        return QStringLiteral("This document contains a feature table with descriptions of "
                              "various subsections of the sequence. If you edit the sequence, "
                              "the feature table may no longer be accurate.");
    case QMSequenceEditLockUser:
        return QStringLiteral("You have locked this document to disallow editing the sequence.");
    // Also covers reason 0, which the destructor sets, and any number outside the enum.
    default:
        return QStringLiteral("The document has been locked to disallow editing the sequence.");
    }
}

bool QMSequenceWindowController::allowUnlockingEditLock(QMEditLock *lock)
{
    // A lock other than this window's own is refused without asking the user.
    if (lock != m_lock.get())
        return false;
    platform::Alert alert;
    alert.messageText = QStringLiteral("Unlock sequence editing?");
    alert.informativeText = QStringLiteral("%1 Are you sure you want to enable editing?")
                                .arg(unlockExplanationForReason(lock->reason()));
    // The order carries meaning: the first button is the one compared with below, so "Unlock" must
    // stay first. Any other answer keeps the lock closed.
    alert.buttonTitles = {QStringLiteral("Unlock"), QStringLiteral("Cancel")};
    return platform::AlertPresenter::current().runModal(alert) == platform::AlertFirstButtonReturn;
}
