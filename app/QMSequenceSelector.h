#pragma once

#include "app/QMDocument.h"
#include "model/QMSequence.h"
#include "platform/InterfaceOwner.h"
#include "platform/Responder.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTreeWidget>
#include <QUrl>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QMFileField;
class QProgressBar;
class QStackedWidget;

// The source the selector lists, remembered in the user defaults.
inline const QString QMSequenceSelectorModeKey = QStringLiteral("SequenceSelector.Mode");

enum QMSequenceSelectorMode : int
{
    QMSequenceSelectorModeFiles = 1,
    QMSequenceSelectorModeOpenDocuments = 2,
};

// The panel (interface file "SequenceSelector") through which the user picks sequences from
// files, read in any format the application reads, or from the open sequence documents. The
// caller sets a title, the confirm button's text and whether several may be chosen, runs the
// panel application-modally or as a sheet on a window, and then reads the code that ended
// it (1 for the confirm button) and the chosen sequences.
//
// Actions of the panel: "endSequenceSelection:", "changeMode:", "changeFiles:",
// "browseForFiles:".
class QMSequenceSelector : public QObject,
                           public platform::InterfaceOwner,
                           public platform::Responder,
                           public std::enable_shared_from_this<QMSequenceSelector>
{
    Q_OBJECT

public:
    // Told once a sheet run has ended.
    using DidEnd = std::function<void(QMSequenceSelector &selector)>;

    // None when the interface file cannot be loaded (the user was told).
    static std::shared_ptr<QMSequenceSelector> sequenceSelector();
    QMSequenceSelector();
    ~QMSequenceSelector() override;

    QDialog *panel() const { return m_panel; }
    QTreeWidget *outlineView() const { return m_outlineView; }
    QPushButton *confirmButton() const { return m_confirmButton; }

    QString title() const;
    void setTitle(const QString &title);
    QString prompt() const;
    void setPrompt(const QString &prompt);
    bool allowsMultipleSelection() const;
    void setAllowsMultipleSelection(bool allows);

    // The code that ended the run; 0 at once while another run is active.
    int runModal();
    // Window-modal; the selector keeps itself alive until the delegate was told. Nothing
    // while a run is active.
    void beginSheetModalForWindow(QWidget *window, DidEnd didEnd);
    bool isActive() const { return m_isActive; }
    bool isSheet() const { return m_isSheet; }

    // The buttons' action: ends with the sender's tag.
    void endSequenceSelection(QObject *sender);
    void endWithCode(int code);

    // Files: the sequences read, shared; open documents: copies. Row order.
    QList<QMSequencePtr> selectedSequences() const;
    QMSequencePtr selectedSequence() const;
    int returnCode() const { return m_returnCode; }
    int mode() const { return m_mode; }

    void setMode(int mode);
    void changeMode(QObject *sender);

    void changeFiles(QObject *sender);
    void browseForFiles(QObject *sender);
    // Reads every file in its own format; errors go to the error field, a beep when nothing
    // at all was read.
    void readSequencesFromURLs(const QList<QUrl> &urls);
    QString errorText() const;

    // The open sequence documents with content, front window first.
    void updateDocuments();
    QList<QMSequencePtr> sequencesFromFiles() const { return m_sequencesFromFiles; }
    void setSequencesFromFiles(const QList<QMSequencePtr> &sequences);
    QList<std::shared_ptr<QMDocument>> documents() const { return m_documents; }
    void setDocuments(const QList<std::shared_ptr<QMDocument>> &documents);

    void connectOutlets(platform::OutletBinder &outlets) override;
    platform::Responder *interfaceActionTarget() override { return this; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool load();
    void awakeFromNib();
    void reloadOutline();
    void addSequenceRow(QTreeWidgetItem *parent, const QMSequencePtr &sequence);
    QList<QTreeWidgetItem *> selectedRows() const;
    void outlineSelectionDidChange();
    void focusSource();
    void panelFinished(int result);
    void sheetDidEnd();

    QPointer<QDialog> m_panel;
    QPointer<QLabel> m_titleField;
    QPointer<QLabel> m_errorField;
    QPointer<QProgressBar> m_progressIndicator;
    QPointer<QComboBox> m_modePopUp;
    QPointer<QStackedWidget> m_auxViewBox;
    QPointer<QTreeWidget> m_outlineView;
    QPointer<QPushButton> m_confirmButton;
    QPointer<QWidget> m_fileView;
    QPointer<QMFileField> m_fileField;
    QPointer<QWidget> m_openDocumentsView;
    QPointer<QWidget> m_emptyView;

    QList<QMSequencePtr> m_sequencesFromFiles;
    QList<std::shared_ptr<QMDocument>> m_documents;
    // The sequence each selectable row stands for.
    QHash<const QTreeWidgetItem *, QMSequencePtr> m_rowSequences;
    int m_mode = QMSequenceSelectorModeFiles;
    int m_returnCode = 0;
    bool m_isActive = false;
    bool m_isSheet = false;
    // A Return the file field has just handled, on its way to the panel.
    bool m_returnFromFileField = false;
    DidEnd m_didEnd;
    // Held while a sheet runs.
    std::shared_ptr<QMSequenceSelector> m_selfHold;
};
