#pragma once

#include "app/QMDocumentWindowController.h"
#include "app/QMEditLock.h"
#include "editors/QMSequenceView.h"
#include "platform/Document.h"
#include "platform/NotificationCenter.h"

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// Settings of the sequence editor that a new window takes from the user defaults (the font
// keys are the preferences window's).
inline const QString QMSequenceEditorUppercaseKey = QStringLiteral("SequenceEditor.Uppercase");
inline const QString QMSequenceEditorAntialiasKey = QStringLiteral("SequenceEditor.Antialias");
inline const QString QMSequenceEditorLineSpacingMultiplierKey =
    QStringLiteral("SequenceEditor.LineSpacingMultiplier");
inline const QString QMSequenceEditorCharacterSpacingMultiplierKey =
    QStringLiteral("SequenceEditor.CharacterSpacingMultiplier");
inline const QString QMSequenceEditorColumnSpacingMultiplierKey =
    QStringLiteral("SequenceEditor.ColumnSpacingMultiplier");
inline const QString QMSequenceEditorCharactersPerColumnKey =
    QStringLiteral("SequenceEditor.CharactersPerColumn");

// Reasons of the window's edit lock.
enum QMSequenceEditLockReason : int
{
    QMSequenceEditLockUser = 1,
    QMSequenceEditLockFileNotWritable = 2,
    QMSequenceEditLockFeatureTable = 50,
};

// The window of a single sequence (interface file "Sequence"): the sequence view with the
// editor settings of the user defaults, the edit lock that asks before the first edit of a
// read-only or annotated sequence, the molecule-type pop-up, printing, menu validation by
// molecule type and the inspector toggles. The shown sequence and the controller's edited
// object follow each other, so replacing either (or undoing a replacement in the view)
// replaces both.
//
// Actions: "showProperties:", "showViewSettings:", "showFeatureTable:", "showOutline:",
// "moleculeTypePopUpButtonChanged:" and those of the window-controller bases.
class QMSequenceWindowController : public QMDocumentWindowController, public QMEditLockDelegate
{
    Q_OBJECT

public:
    QMSequenceWindowController();
    ~QMSequenceWindowController() override;

    // Makes the interface file's own view classes known to the interface loader.
    static void registerInterfaceClasses();

    // An action that a library beside the editors (the analyses) performs for every sequence
    // window made after; the application registers them at start-up.
    using WindowAction =
        std::function<void(QMSequenceWindowController &controller, QObject *sender)>;
    static void addWindowAction(const QString &action, WindowAction handler);

    // "inspectionView" depends on "sequenceView"; then the base class's.
    static void registerDependentKeys(platform::DependentKeyTable &table);
    const platform::DependentKeyTable &dependentKeys() const override;

    // "Sequence".
    QString defaultNibName() const override;

    // The sequence the window edits; none before it has one.
    QMSequencePtr sequence() const { return editedObject().as<QMSequence>(); }
    QMSequenceView *sequenceView() const { return m_sequenceView; }
    QComboBox *moleculeTypePopUpButton() const { return m_moleculeTypePopUpButton; }
    const std::shared_ptr<QMEditLock> &lock() const { return m_lock; }

    // A view of that size showing the sequence with the window view's font, case, block
    // size and spacings; it lives until the next print or the controller's end.
    QWidget *printableViewWithPrintSize(const QSizeF &size) override;
    void printOperationDidRun(bool success) override;

    // A new object the view does not show yet is shown, and the lock opens without asking.
    void editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                   const platform::AnyObject &newObject) override;

    // The pop-up offers "DNA", "mRNA" and "PRT", showing the current type's title.
    void moleculeTypeButtonWillPopUp();
    // Items 0 to 2 derive DNA, mRNA or protein from the current type; another item keeps it.
    void moleculeTypePopUpButtonChanged(QObject *sender);

    bool validateMenuItem(QAction *item) override;

    QWidget *inspectionView() override;

    void showProperties(QObject *sender);
    void showViewSettings(QObject *sender);
    void showFeatureTable(QObject *sender);
    void showOutline(QObject *sender);

    // Asks the user (application-modal), with a text for the lock's reason.
    bool allowUnlockingEditLock(QMEditLock *lock) override;
    // The question's explanation for a lock reason.
    static QString unlockExplanationForReason(int reason);

    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QList<std::pair<QString, WindowAction>> &windowActions();
    void applyEditorDefaults();
    void lockForContent();
    void viewSequenceChanged();
    void observeSequence(const platform::AnyObject &object);
    void updateMoleculeTypeTitle();
    void setMoleculeTypeTitle(const QString &title);
    void toggleInspector(const QString &action, QObject *sender);

    std::shared_ptr<QMEditLock> m_lock;
    QPointer<QMSequenceView> m_sequenceView;
    QPointer<QComboBox> m_moleculeTypePopUpButton;
    std::unique_ptr<QMSequenceView> m_printView;
    platform::ObserverToken m_sequenceObservation;
    QMetaObject::Connection m_viewSequenceObservation;
};
