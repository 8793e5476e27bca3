#pragma once

#include "app/QMDocumentWindowController.h"
#include "app/QMEditLock.h"
#include "editors/QMAlignmentView.h"
#include "model/QMSequenceArray.h"
#include "platform/NotificationCenter.h"

#include <QComboBox>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMSequenceSelector;

// Settings of the alignment editor that a new window takes from the user defaults (the font
// keys are the preferences window's).
inline const QString QMAlignmentEditorConsensusKey = QStringLiteral("AlignmentEditor.Consensus");
inline const QString QMAlignmentEditorUppercaseKey = QStringLiteral("AlignmentEditor.Uppercase");
inline const QString QMAlignmentEditorAntialiasKey = QStringLiteral("AlignmentEditor.Antialias");
inline const QString QMAlignmentEditorDrawBackgroundColorsKey =
    QStringLiteral("AlignmentEditor.DrawBackgroundColors");
inline const QString QMAlignmentEditorDrawHorizontalLinesKey =
    QStringLiteral("AlignmentEditor.DrawHorizontalLines");
inline const QString QMAlignmentEditorDrawVerticalLinesKey =
    QStringLiteral("AlignmentEditor.DrawVerticalLines");
inline const QString QMAlignmentEditorAutoWrapKey = QStringLiteral("AlignmentEditor.AutoWrap");

// Reasons of the alignment window's edit lock.
enum QMAlignmentEditLockReason : int
{
    QMAlignmentEditLockUser = 1,
    QMAlignmentEditLockFileNotWritable = 2,
    QMAlignmentEditLockFeatureTable = 50,
};

// The window of a multi-sequence document (interface file "Alignment"): the alignment view
// with the editor settings of the user defaults, the edit lock that asks before the first
// edit of a read-only or annotated alignment, the molecule-type pop-up, printing, menu
// validation and the inspector toggles; and the commands that change the set of members:
// adding sequences through the sequence selector, removing and opening the members selected
// by name, deleting every gap. The shown array and the controller's edited object follow
// each other. Every change of the array is recorded for undo from its will-change
// notification; the commands only name the undo action.
//
// Actions: "showViewSettings:", "showOutline:", "moleculeTypePopUpButtonChanged:",
// "alignmentAddSequences:", "alignmentRemoveSelectedSequences:",
// "alignmentOpenSelectedSequences:", "alignmentDeleteAllGaps:" and those of the bases.
class QMAlignmentWindowController : public QMDocumentWindowController, public QMEditLockDelegate
{
    Q_OBJECT

public:
    QMAlignmentWindowController();
    ~QMAlignmentWindowController() override;

    // Makes the interface file's own view classes, and the alignment overview of the outline
    // inspector, known to the interface loader.
    static void registerInterfaceClasses();

    // An action that a library beside the editors (the analyses) performs for every alignment
    // window made after; the application registers them at start-up.
    using WindowAction =
        std::function<void(QMAlignmentWindowController &controller, QObject *sender)>;
    static void addWindowAction(const QString &action, WindowAction handler);

    // "inspectionView" depends on "alignmentView", "inspectionSelection" on "alignmentView" and
    // "editedObject"; then the base class's.
    static void registerDependentKeys(platform::DependentKeyTable &table);
    const platform::DependentKeyTable &dependentKeys() const override;

    // "Alignment".
    QString defaultNibName() const override;

    QMAlignmentView *alignmentView() const { return m_alignmentView; }
    QComboBox *moleculeTypePopUpButton() const { return m_moleculeTypePopUpButton; }
    const std::shared_ptr<QMEditLock> &lock() const { return m_lock; }
    QMSequenceArrayPtr sequences() const { return editedObject().as<QMSequenceArray>(); }
    // The selector of the add sheet while it runs.
    QMSequenceSelector *addSequencesSelector() const { return m_addSelector.get(); }

    // A view of that size showing the array with the window view's font, colours, grid,
    // consensus and case; antialiasing and wrapping keep their initial values.
    QWidget *printableViewWithPrintSize(const QSizeF &size) override;
    void printOperationDidRun(bool success) override;

    // A new object the view does not show yet is shown, and the lock opens without asking.
    void editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                   const platform::AnyObject &newObject) override;

    void moleculeTypeButtonWillPopUp();
    // Items 0 to 2 derive DNA, mRNA or protein from the array's type; another item keeps it.
    void moleculeTypePopUpButtonChanged(QObject *sender);

    bool validateMenuItem(QAction *item) override;
    QWidget *inspectionView() override;
    // A new array of the members in the rows of the view's block selection.
    platform::AnyObject inspectionSelection() override;

    void showViewSettings(QObject *sender);
    void showOutline(QObject *sender);

    // The add sheet of a new document: cancelling it closes the window.
    void alignmentAddSequencesAsPartOfDocumentSetup();
    void alignmentAddSequences(QObject *sender);
    void sequenceSelectorDidEnd(QMSequenceSelector &selector);
    // Appends the sequences, renaming each whose name a member already has ("%@#%d").
    void addSequences(const QList<QMSequencePtr> &sequences);
    void cancelAddSequences();

    void alignmentRemoveSelectedSequences(QObject *sender);
    // In member windows on the members themselves, or (option, tag 1) as new documents with
    // copies.
    void alignmentOpenSelectedSequences(QObject *sender);
    void openSelectedSequences(bool asCopies);

    // Asks the user (application-modal), with a text for the lock's reason.
    bool allowUnlockingEditLock(QMEditLock *lock) override;
    static QString unlockExplanationForReason(int reason);

    // With tag 1 at once, otherwise after a confirming sheet.
    void alignmentDeleteAllGaps(QObject *sender);
    void deleteGapsAlertDidEnd(int returnCode);
    void doDeleteAllGaps();

    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QList<std::pair<QString, WindowAction>> &windowActions();
    void applyEditorDefaults();
    void lockForContent();
    void observeSequences(const QMSequenceArrayPtr &sequences);
    void sequencesWillChange(const platform::Notification &notification);
    void updateMoleculeTypeTitle();
    void setMoleculeTypeTitle(const QString &title);
    void toggleInspector(const QString &action, QObject *sender);
    void nameUndoAction(const QString &name);

    std::shared_ptr<QMEditLock> m_lock;
    bool m_addingSequenceIsPartOfDocumentCreation = false;
    QPointer<QMAlignmentView> m_alignmentView;
    QPointer<QComboBox> m_moleculeTypePopUpButton;
    std::shared_ptr<QMSequenceSelector> m_addSelector;
    std::unique_ptr<QMAlignmentView> m_printView;
    platform::ObserverToken m_willChangeObservation;
    platform::ObserverToken m_didChangeObservation;
};
