/*
 * Ties one document to its file, its windows, its undo history and the sheets that question the
 * user. Save commands write straight to a known URL or run a panel first; both ways meet in
 * saveToURL(), which writes and then updates the type, URL and change count. Content passes
 * through readFromData() and dataOfType(), whose versions here only report an unsupported type.
 * Signals from the undo manager drive the change count behind the edited state. Sheets answer
 * through callbacks, which may come after the document is gone, so those that use it check a
 * guarded pointer first.
 */
#include "platform/Document.h"

#include "platform/ActionDispatcher.h"
#include "platform/AlertPresenter.h"
#include "platform/DocumentController.h"
#include "platform/PrintOperation.h"
#include "platform/RegularFile.h"
#include "platform/SavePanel.h"
#include "platform/UndoManager.h"
#include "platform/WindowController.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace platform {

namespace {

Alert alertWithButtons(const QString &message, const QString &information,
                       const QStringList &buttons)
{
    Alert alert;
    alert.messageText = message;
    alert.informativeText = information;
    alert.buttonTitles = buttons;
    return alert;
}

} // namespace

Document::Document()
{
    // These names are how actions are identified: validateMenuItem() compares against the same
    // spelling, so a name must be changed in both places.
    addAction(QStringLiteral("saveDocument:"), [this](QObject *sender) { saveDocument(sender); });
    addAction(QStringLiteral("saveDocumentAs:"),
              [this](QObject *sender) { saveDocumentAs(sender); });
    addAction(QStringLiteral("saveDocumentTo:"),
              [this](QObject *sender) { saveDocumentTo(sender); });
    addAction(QStringLiteral("revertDocumentToSaved:"),
              [this](QObject *sender) { revertDocumentToSaved(sender); });
    addAction(QStringLiteral("printDocument:"), [this](QObject *sender) { printDocument(sender); });
    m_printInfo = PrintInfo::sharedPrintInfo();
}

Document::~Document()
{
    // The member list is emptied before anything is deleted, so a controller that calls
    // removeWindowController() while it goes finds no entry and is not deleted twice.
    const QList<WindowController *> controllers = m_windowControllers;
    m_windowControllers.clear();
    for (WindowController *controller : controllers) {
        controller->setDocument(nullptr);
        delete controller;
    }
}

void Document::setFileURL(const QUrl &url)
{
    // Saving in place sets the same URL again and therefore announces no new name.
    if (url == m_fileURL)
        return;
    m_fileURL = url;
    emit displayNameChanged();
}

QString Document::displayName() const
{
    if (!m_fileURL.isEmpty())
        return QFileInfo(m_fileURL.toLocalFile()).fileName();
    // The number is drawn on first need and then kept, so a document that has a file from the
    // start uses none up. Number 1 shows as "Untitled", 2 as "Untitled 2".
    if (m_untitledNumber == 0)
        m_untitledNumber = DocumentController::sharedDocumentController().nextUntitledNumber();
    return m_untitledNumber == 1 ? QStringLiteral("Untitled")
                                 : QStringLiteral("Untitled %1").arg(m_untitledNumber);
}

void Document::addWindowController(std::unique_ptr<WindowController> controller)
{
    // The document owns the controller from here on, through the raw pointer in its list, until
    // removeWindowController() or the destructor ends it.
    WindowController *added = controller.release();
    m_windowControllers.append(added);
    added->setDocument(this);
}

void Document::removeWindowController(WindowController *controller)
{
    if (!m_windowControllers.removeOne(controller))
        return;
    controller->setDocument(nullptr);
    // Deletion waits for the event loop, because the controller may itself be in the middle of the
    // call that led here.
    controller->deleteLater();
}

void Document::showWindows()
{
    for (WindowController *controller : std::as_const(m_windowControllers))
        controller->showWindow();
}

QWidget *Document::windowForSheet() const
{
    for (WindowController *controller : m_windowControllers) {
        // Controllers without a loaded window are passed over. With none loaded the answer is
        // null, and sheets are then started without a parent window.
        if (controller->isWindowLoaded())
            return controller->window();
    }
    return nullptr;
}

UndoManager *Document::undoManager()
{
    // Made on first use, with the document as its parent. The three connections are the path by
    // which edits, undos and redos reach updateChangeCount().
    if (!m_undoManager) {
        m_undoManager = new UndoManager(this);
        connect(m_undoManager, &UndoManager::didCloseUndoGroup, this,
                [this] { updateChangeCount(ChangeDone); });
        connect(m_undoManager, &UndoManager::didUndoChange, this,
                [this] { updateChangeCount(ChangeUndone); });
        connect(m_undoManager, &UndoManager::didRedoChange, this,
                [this] { updateChangeCount(ChangeRedone); });
    }
    return m_undoManager;
}

void Document::updateChangeCount(ChangeType change)
{
    const bool wasEdited = isDocumentEdited();
    switch (change) {
    case ChangeDone:
        // A new change after undoing past the saved state cuts off the way back to it. Saved at 0,
        // one undo gives -1, and a new edit returns the count to 0 although the content differs
        // from the file; the flag records that.
        if (m_changeCount < 0)
            m_savedStateUnreachable = true;
        ++m_changeCount;
        break;
    case ChangeUndone:
        --m_changeCount;
        break;
    case ChangeRedone:
        ++m_changeCount;
        break;
    case ChangeCleared:
        m_changeCount = 0;
        m_savedStateUnreachable = false;
        break;
    }
    // Observers hear only of a switch between edited and unedited, not of each step of the count.
    if (isDocumentEdited() != wasEdited)
        emit documentEditedChanged(isDocumentEdited());
}

bool Document::readFromURL(const QUrl &url, const QString &typeName, Error *error)
{
    QString reason;
    const std::optional<QByteArray> data = RegularFile::read(url.toLocalFile(), &reason);
    if (!data) {
        if (error)
            *error = Error::tarmeloError(reason);
        return false;
    }
    return readFromData(*data, typeName, error);
}

bool Document::readFromData(const QByteArray &, const QString &typeName, Error *error)
{
    if (error)
        *error = Error::tarmeloError(
            QStringLiteral("Documents of the type “%1” cannot be read.").arg(typeName));
    return false;
}

std::optional<QByteArray> Document::dataOfType(const QString &typeName, Error *error)
{
    if (error)
        *error = Error::tarmeloError(
            QStringLiteral("Documents of the type “%1” cannot be written.").arg(typeName));
    return std::nullopt;
}

bool Document::writeToURL(const QUrl &url, const QString &typeName, SaveOperationType, Error *error)
{
    const std::optional<QByteArray> data = dataOfType(typeName, error);
    if (!data)
        return false;
    QSaveFile file(url.toLocalFile());
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure at
    // any of these steps leaves the previous file as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(*data) == data->size() && file.commit())
        return true;
    if (error)
        *error = Error::tarmeloError(
            QStringLiteral("The document “%1” could not be saved as “%2”. %3")
                .arg(displayName(), QFileInfo(url.toLocalFile()).fileName(), file.errorString()));
    return false;
}

bool Document::saveToURL(const QUrl &url, const QString &typeName, SaveOperationType operation,
                         Error *error)
{
    if (!writeToURL(url, typeName, operation, error))
        return false;
    // Save To only writes a copy: the document keeps its type, its URL and its unsaved changes.
    if (operation != SaveToOperation) {
        setFileType(typeName);
        setFileURL(url);
        updateChangeCount(ChangeCleared);
    }
    return true;
}

bool Document::revertToContentsOfURL(const QUrl &url, const QString &typeName, Error *error)
{
    // Reading comes first, so when it fails the undo history and the change count stay as they
    // were.
    if (!readFromURL(url, typeName, error))
        return false;
    // The old undo steps refer to content that was just replaced. The member is tested directly,
    // since undoManager() would create a manager merely to empty it.
    if (m_undoManager)
        m_undoManager->removeAllActions();
    updateChangeCount(ChangeCleared);
    return true;
}

bool Document::prepareSavePanel(SavePanel &)
{
    return true;
}

QString Document::fileTypeFromLastRunSavePanel() const
{
    DocumentController &controller = DocumentController::sharedDocumentController();
    // The suffix of the chosen path decides the type if the controller knows it; for "a.tar.gz"
    // that is "gz". Otherwise the document's own type is used, or the default type if it has none.
    if (m_savePanel) {
        const QString suffix = QFileInfo(m_savePanel->path()).suffix();
        const QString type = controller.typeForFileExtension(suffix);
        if (!type.isEmpty())
            return type;
    }
    return m_fileType.isEmpty() ? controller.defaultType() : m_fileType;
}

void Document::runModalSavePanelForSaveOperation(SaveOperationType operation,
                                                 std::function<void(bool saved)> done)
{
    // Kept in a member, since the path is read after this method has returned:
    // saveToURLFromPanel() and fileTypeFromLastRunSavePanel() both need the panel. A new run
    // replaces the previous one.
    m_savePanel = std::make_unique<SavePanel>();
    m_savePanelOperation = operation;
    SavePanel &panel = *m_savePanel;
    const QString type = m_fileType.isEmpty()
                             ? DocumentController::sharedDocumentController().defaultType()
                             : m_fileType;
    panel.setAllowedFileTypes(
        DocumentController::sharedDocumentController().fileExtensionsFromType(type));
    panel.setDirectory(m_fileURL.isEmpty() ? QDir::homePath()
                                           : QFileInfo(m_fileURL.toLocalFile()).absolutePath());
    panel.setNameFieldStringValue(displayName());
    // A refusal counts as not saved, so a caller waiting to close the document is still answered.
    if (!prepareSavePanel(panel)) {
        if (done)
            done(false);
        return;
    }
    const QPointer<Document> self(this);
    panel.beginSheet(windowForSheet(), [self, operation, done](bool accepted) {
        if (!self || !accepted) {
            if (done)
                done(false);
            return;
        }
        self->saveToURLFromPanel(operation, done);
    });
}

void Document::saveToURLFromPanel(SaveOperationType operation, std::function<void(bool)> done)
{
    Error error;
    const QUrl url = QUrl::fromLocalFile(m_savePanel->path());
    const bool saved = saveToURL(url, fileTypeFromLastRunSavePanel(), operation, &error);
    presentSaveResult(saved, error, done);
}

void Document::presentSaveResult(bool saved, const Error &error,
                                 const std::function<void(bool)> &done)
{
    // The completion also runs after a failure, with false, which is how canCloseDocument() learns
    // that the document must stay open.
    if (!saved)
        presentError(error);
    if (done)
        done(saved);
}

void Document::saveDocumentWithCompletion(std::function<void(bool saved)> done)
{
    // A document without a file has no target yet, so an ordinary save has to ask for one. The
    // completion goes along and hears false if the panel is cancelled.
    if (m_fileURL.isEmpty()) {
        runModalSavePanelForSaveOperation(SaveOperation, std::move(done));
        return;
    }
    Error error;
    const bool saved = saveToURL(m_fileURL, m_fileType, SaveOperation, &error);
    presentSaveResult(saved, error, done);
}

void Document::saveDocument(QObject *)
{
    saveDocumentWithCompletion({});
}

void Document::saveDocumentAs(QObject *)
{
    // The panel runs even if a file is already set; on success the document moves to the chosen
    // file.
    runModalSavePanelForSaveOperation(SaveAsOperation, {});
}

void Document::saveDocumentTo(QObject *)
{
    runModalSavePanelForSaveOperation(SaveToOperation, {});
}

void Document::revertDocumentToSaved(QObject *)
{
    if (m_fileURL.isEmpty())
        return;
    const Alert alert = alertWithButtons(
        QStringLiteral("Do you want to revert to the most recently saved revision of the "
                       "document “%1”?")
            .arg(displayName()),
        QStringLiteral("Your current changes will be lost."),
        {QStringLiteral("Revert"), QStringLiteral("Cancel")});
    const QPointer<Document> self(this);
    AlertPresenter::current().beginSheet(alert, windowForSheet(), [self](int code) {
        if (!self || code != AlertFirstButtonReturn)
            return;
        Error error;
        if (!self->revertToContentsOfURL(self->m_fileURL, self->m_fileType, &error))
            self->presentError(error);
    });
}

void Document::printDocument(QObject *)
{
    Error error;
    std::unique_ptr<PrintOperation> operation = printOperationWithSettings({}, &error);
    if (!operation) {
        // No operation and no description means that printing is not offered, as with
        // printOperationWithSettings() here, so there is only a beep and no empty alert.
        if (error.description.isEmpty())
            QApplication::beep();
        else
            presentError(error);
        return;
    }
    operation->runOperationModalForWindow(windowForSheet(), {});
}

bool Document::validateMenuItem(QAction *item)
{
    // Reverting needs a file to read back and changes to discard; other items are left enabled.
    if (ActionDispatcher::actionName(item) == u"revertDocumentToSaved:")
        return !m_fileURL.isEmpty() && isDocumentEdited();
    return true;
}

void Document::canCloseDocument(std::function<void(bool shouldClose)> completion)
{
    if (!isDocumentEdited()) {
        completion(true);
        return;
    }
    const Alert alert = alertWithButtons(
        QStringLiteral("Do you want to save the changes you made in the document “%1”?")
            .arg(displayName()),
        QStringLiteral("Your changes will be lost if you don't save them."),
        {QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save")});
    const QPointer<Document> self(this);
    // The codes follow the button order above: first is Save, second Cancel, and the rest falls to
    // Don't Save. Save hands the completion on, so closing goes ahead only if the save succeeds. A
    // document that is already gone answers false.
    AlertPresenter::current().beginSheet(alert, windowForSheet(), [self, completion](int code) {
        if (!self || code == AlertSecondButtonReturn)
            completion(false);
        else if (code == AlertFirstButtonReturn)
            self->saveDocumentWithCompletion(completion);
        else
            completion(true);
    });
}

void Document::close()
{
    // Removing the document from the controller may drop the last shared reference; this one keeps
    // it alive until the method returns. It is null if no shared pointer owns the document.
    const std::shared_ptr<Document> hold = weak_from_this().lock();
    // Iterates over a copy, because closing a window may take its controller out of the member
    // list.
    const QList<WindowController *> controllers = m_windowControllers;
    for (WindowController *controller : controllers)
        controller->close();
    DocumentController::sharedDocumentController().removeDocument(this);
}

std::unique_ptr<PrintOperation> Document::printOperationWithSettings(const QVariantMap &, Error *)
{
    return nullptr;
}

void Document::presentError(const Error &error)
{
    Alert alert;
    alert.messageText = error.description;
    alert.buttonTitles = {QStringLiteral("OK")};
    AlertPresenter::current().beginSheet(alert, windowForSheet(), {});
}

} // namespace platform
