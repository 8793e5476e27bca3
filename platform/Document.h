#pragma once

#include "platform/Error.h"
#include "platform/InterfaceOwner.h"
#include "platform/PrintInfo.h"
#include "platform/Responder.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

class PrintOperation;
class SavePanel;
class UndoManager;
class WindowController;

// A document: its file and type, display name, window controllers, undo manager and change
// count, reading, saving (atomically) through a save panel, reverting, printing, and the
// save-changes question when it closes. Subclasses read and write their contents
// (readFromData / dataOfType, or the URL variants) and make their window controllers.
// Documents live in std::shared_ptr, listed by the document controller; they own their
// window controllers. Main thread only.
//
// Actions: "saveDocument:", "saveDocumentAs:", "saveDocumentTo:", "revertDocumentToSaved:",
// "printDocument:".
class Document : public QObject,
                 public Responder,
                 public InterfaceOwner,
                 public std::enable_shared_from_this<Document>
{
    Q_OBJECT

public:
    // The save operations' codes.
    enum SaveOperationType
    {
        SaveOperation = 0,
        SaveAsOperation = 1,
        SaveToOperation = 2,
    };
    enum ChangeType
    {
        ChangeDone = 0,
        ChangeUndone = 1,
        ChangeCleared = 2,
        ChangeRedone = 5,
    };

    Document();
    ~Document() override;

    // An empty URL while the document is untitled.
    QUrl fileURL() const { return m_fileURL; }
    void setFileURL(const QUrl &url);
    QString fileType() const { return m_fileType; }
    void setFileType(const QString &type) { m_fileType = type; }
    // The file's name, else "Untitled", "Untitled 2" ... in the order untitled documents
    // were first named.
    QString displayName() const;

    QList<WindowController *> windowControllers() const { return m_windowControllers; }
    // The document owns the controller from now on.
    void addWindowController(std::unique_ptr<WindowController> controller);
    // The controller goes after the current event.
    void removeWindowController(WindowController *controller);
    // None in the base.
    virtual void makeWindowControllers() {}
    virtual void showWindows();
    // The window sheets come down on: the first controller's; none shows them
    // application-modal.
    QWidget *windowForSheet() const;

    // Made on first use; its groups drive the change count.
    UndoManager *undoManager();
    bool hasUndoManager() const { return m_undoManager != nullptr; }
    // Edited while the contents differ from the file's (or it has content and no file).
    bool isDocumentEdited() const { return m_changeCount != 0 || m_savedStateUnreachable; }
    void updateChangeCount(ChangeType change);

    // The base reads the file and hands its bytes to readFromData, which fails.
    virtual bool readFromURL(const QUrl &url, const QString &typeName, Error *error);
    virtual bool readFromData(const QByteArray &data, const QString &typeName, Error *error);
    // The base fails.
    virtual std::optional<QByteArray> dataOfType(const QString &typeName, Error *error);
    // The base writes dataOfType atomically: a failure leaves an existing file as it was.
    virtual bool writeToURL(const QUrl &url, const QString &typeName, SaveOperationType operation,
                            Error *error);
    // Writes; after a save or save as the document takes the URL and type and is no longer
    // edited. A save to changes nothing of the document.
    virtual bool saveToURL(const QUrl &url, const QString &typeName, SaveOperationType operation,
                           Error *error);
    // Reads the file again; the undo actions go and the document is no longer edited.
    bool revertToContentsOfURL(const QUrl &url, const QString &typeName, Error *error);

    // Called before the save panel shows; false shows none and saves nothing.
    virtual bool prepareSavePanel(SavePanel &panel);
    // The type to save in after the panel closed: the one whose extension the chosen name
    // has, else the document's type, else the default type.
    virtual QString fileTypeFromLastRunSavePanel() const;
    // The panel being prepared or run, else the last one run, and the operation it is for.
    SavePanel *savePanel() const { return m_savePanel.get(); }
    SaveOperationType savePanelOperation() const { return m_savePanelOperation; }
    // Runs the save panel for the operation and saves to the chosen path; done receives
    // whether the document was saved.
    void runModalSavePanelForSaveOperation(SaveOperationType operation,
                                           std::function<void(bool saved)> done);
    // Saves to the document's file, through the save panel while it has none.
    void saveDocumentWithCompletion(std::function<void(bool saved)> done);

    virtual void saveDocument(QObject *sender);
    virtual void saveDocumentAs(QObject *sender);
    virtual void saveDocumentTo(QObject *sender);
    // Asks first (as a sheet): the changes since the last save are lost.
    virtual void revertDocumentToSaved(QObject *sender);
    virtual void printDocument(QObject *sender);
    bool validateMenuItem(QAction *item) override;

    // Without changes, at once; else the save-changes question as a sheet ("Save" saves
    // first, "Don't Save" discards, "Cancel" keeps it open). completion receives whether it
    // may close.
    void canCloseDocument(std::function<void(bool shouldClose)> completion);
    // Closes the windows and leaves the document controller, without asking.
    virtual void close();

    PrintInfo &printInfo() { return m_printInfo; }
    void setPrintInfo(const PrintInfo &printInfo) { m_printInfo = printInfo; }
    // None in the base: nothing to print.
    virtual std::unique_ptr<PrintOperation> printOperationWithSettings(const QVariantMap &settings,
                                                                       Error *error);

    // As an alert sheet on the document's window.
    void presentError(const Error &error);

signals:
    void displayNameChanged();
    void documentEditedChanged(bool edited);

private:
    void saveToURLFromPanel(SaveOperationType operation, std::function<void(bool saved)> done);
    void presentSaveResult(bool saved, const Error &error, const std::function<void(bool)> &done);

    QUrl m_fileURL;
    QString m_fileType;
    mutable int m_untitledNumber = 0;
    QList<WindowController *> m_windowControllers;
    UndoManager *m_undoManager = nullptr;
    int m_changeCount = 0;
    // Undone past the last save and then changed: no undo leads back to the file's state.
    bool m_savedStateUnreachable = false;
    std::unique_ptr<SavePanel> m_savePanel;
    SaveOperationType m_savePanelOperation = SaveOperation;
    PrintInfo m_printInfo;
};

} // namespace platform
