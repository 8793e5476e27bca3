/*
 * Ties a native database editor to a document: opening, saving, indexing and replacing the edited
 * object. The document makes itself the editor's delegate and withdraws when the editor is
 * replaced or the document goes. A save first commits window edits, then the base class's save
 * leads to writeToURL, which builds a staged package and swaps it in. Only after that succeeds
 * does indexing start at the final URL and the database manager hear of the package.
 */
#include "databases/QMDatabaseDocument.h"

#include "app/QMAppController.h"
#include "databases/QMDatabaseIndexJobController.h"
#include "databases/QMDatabaseManager.h"
#include "databases/QMDatabaseWindowController.h"
#include "databases/QMNativeDatabaseEditor.h"
#include "databases/QMNativeDatabaseIndexJob.h"
#include "platform/ActionDispatcher.h"
#include "platform/DocumentController.h"
#include "platform/UndoManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>

namespace {

// A new empty folder beside the path, named after it; null when none can be made.
QString makeStagingFolder(const QString &path)
{
    // For "/data/x.db" the pattern is "/data/.x.db.saving-XXXXXX". Staying in the target's own
    // folder keeps both on one file system, which the later rename needs, and the leading dot
    // hides the folder while it is being filled.
    const QFileInfo target(path);
    QByteArray pattern = QFile::encodeName(
        QDir(target.absolutePath())
            .filePath(QStringLiteral(".%1.saving-XXXXXX").arg(target.fileName())));
    // mkdtemp replaces the six X characters in the buffer itself, so the pattern holds the real
    // folder name afterwards.
    if (!::mkdtemp(pattern.data()))
        return {};
    return QFile::decodeName(pattern);
}

void removeStaged(const QString &staged)
{
    const QFileInfo info(staged);
    // A link to a folder is removed as a link; its target's contents are left alone.
    if (info.isDir() && !info.isSymLink())
        QDir(staged).removeRecursively();
    else
        QFile::remove(staged);
}

// Puts the staged package at the path; what was there ends at the staged path.
bool swapIntoPlace(const QString &staged, const QString &path)
{
    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(path);
    const QFileInfo target(path);
    // QFileInfo::exists follows links, so a dangling link reports false. It still occupies the
    // path, hence the second test; only a truly vacant path takes the plain rename.
    if (!target.exists() && !target.isSymLink())
        return ::rename(from.constData(), to.constData()) == 0;
    // The exchange is one step, so the path holds either the old package or the new one at every
    // moment.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    // These codes mean that the exchange is not supported here. Any other error, such as a missing
    // permission, is a real failure, and nothing has moved yet.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // A file system without exchanges: the old package steps aside for a moment.
    const QByteArray aside = from + ".old";
    if (::rename(to.constData(), aside.constData()) != 0)
        return false;
    // The old package is already aside at this point, so a failed second rename has to move it
    // back before reporting failure.
    if (::rename(from.constData(), to.constData()) != 0) {
        ::rename(aside.constData(), to.constData());
        return false;
    }
    // Moving the old package to the staged path lets the caller clean up in one place. If that
    // fails it is removed here, and the result is still true because the new package is in
    // position.
    if (::rename(aside.constData(), from.constData()) != 0)
        removeStaged(QFile::decodeName(aside));
    return true;
}

bool failToCreate(platform::Error *error)
{
    if (error)
        *error = platform::Error::tarmeloError(
            QStringLiteral("Couldn't create the directory structure of the database package."));
    return false;
}

} // namespace

QMDatabaseDocument::QMDatabaseDocument()
    : QMDatabaseDocument(platform::AnyObject(std::make_shared<QMNativeDatabaseEditor>()))
{
}

QMDatabaseDocument::QMDatabaseDocument(const platform::AnyObject &editedObject)
    : QMDocument(editedObject)
{
    // The editor holds a plain pointer to its delegate, which is why the destructor has to
    // withdraw it.
    if (const auto editor = editedObject.as<QMNativeDatabaseEditor>())
        editor->setDelegate(this);
}

std::shared_ptr<QMDatabaseDocument>
QMDatabaseDocument::withEditedObject(const platform::AnyObject &object)
{
    if (object.isNone())
        return std::make_shared<QMDatabaseDocument>();
    if (!object.isKindOf(typeid(QMNativeDatabaseEditor)))
        return nullptr;
    // The constructor is private, so std::make_shared cannot reach it.
    return std::shared_ptr<QMDatabaseDocument>(new QMDatabaseDocument(object));
}

QMDatabaseDocument::~QMDatabaseDocument()
{
    // Another document may have become the delegate in the meantime; only this document's own
    // registration is cleared.
    if (const auto editor = this->editor(); editor && editor->delegate() == this)
        editor->setDelegate(nullptr);
}

void QMDatabaseDocument::registerDocumentClass()
{
    platform::DocumentController::sharedDocumentController().registerDocumentClass(
        QMDatabaseDocumentClassName, [] { return std::make_shared<QMDatabaseDocument>(); });
    if (QMAppController *application = QMAppController::sharedAppController())
        application->registerUntitledDocumentMaker(
            QMDatabaseDocumentClassName,
            [](const platform::AnyObject &object) { return withEditedObject(object); });
}

QMDocument::WindowControllerClass QMDatabaseDocument::windowControllerClass() const
{
    return windowControllerClassOf<QMDatabaseWindowController>();
}

std::type_index QMDatabaseDocument::editedObjectClass() const
{
    return typeid(QMNativeDatabaseEditor);
}

std::shared_ptr<QMNativeDatabaseEditor> QMDatabaseDocument::editor() const
{
    return editedObject().as<QMNativeDatabaseEditor>();
}

void QMDatabaseDocument::editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                                   const platform::AnyObject &newObject)
{
    // The old editor is released before the new one is attached, so when both are the same object
    // it still ends with this document as its delegate.
    if (const auto old = oldObject.as<QMNativeDatabaseEditor>(); old && old->delegate() == this)
        old->setDelegate(nullptr);
    if (const auto editor = newObject.as<QMNativeDatabaseEditor>())
        editor->setDelegate(this);
    QMDocument::editedObjectWasReplacedBy(oldObject, newObject);
}

bool QMDatabaseDocument::readFromURL(const QUrl &url, const QString &, platform::Error *error)
{
    const auto editor = QMNativeDatabaseEditor::databaseEditorWithContentsOfURL(url, error);
    // A failed read returns before setEditedObject, so the document keeps the editor it had.
    if (!editor)
        return false;
    setEditedObject(editor);
    return true;
}

bool QMDatabaseDocument::saveToURL(const QUrl &url, const QString &typeName,
                                   SaveOperationType operation, platform::Error *error)
{
    if (auto *window = dynamic_cast<QMDatabaseWindowController *>(mainWindowController())) {
        // The edits taken over belong to what is saved: their undo group closes before the
        // save clears the change count, not after it, which would mark the document edited.
        platform::UndoManager *undo = window->undoManager();
        // A group is opened only at level 0. Inside a group someone else opened, the edits join
        // that one, and closing it is left to its opener.
        const bool ownGroup = undo && undo->groupingLevel() == 0;
        if (ownGroup)
            undo->beginUndoGrouping();
        window->commitEditing();
        if (ownGroup)
            undo->endUndoGrouping();
    }
    if (!QMDocument::saveToURL(url, typeName, operation, error))
        return false;
    const auto editor = this->editor();
    if (editor && !editor->flatfiles().isEmpty())
        startIndexing(url);
    if (QMDatabaseManager *manager = QMDatabaseManager::sharedInstance())
        manager->noteNativeDatabaseSavedAtURL(url);
    return true;
}

void QMDatabaseDocument::startIndexing(const QUrl &url)
{
    const auto controller =
        QMDatabaseIndexJobController::withJob(editor()->jobForIndexingInPackageWithURL(url));
    // Having no controller does not undo the save: the package is already written and merely stays
    // without a new index run.
    if (!controller)
        return;
    controller->setParentWindow(windowForSheet());
    controller->start();
    // Only the local pointer holds the controller here, so one whose job is active is handed to
    // releaseWhenDone before the function returns. One whose job is not active goes with the
    // pointer.
    if (controller->job()->isActive())
        controller->releaseWhenDone();
}

bool QMDatabaseDocument::writeToURL(const QUrl &url, const QString &, SaveOperationType,
                                    platform::Error *error)
{
    if (error)
        *error = {};
    const auto editor = this->editor();
    if (!url.isLocalFile() || !editor)
        return failToCreate(error);
    const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
    const QString staged = makeStagingFolder(path);
    if (staged.isNull())
        return failToCreate(error);
    const QUrl stagedURL = QUrl::fromLocalFile(staged);
    // The index of the package being replaced serves until the new one is built.
    const QString previous = QFileInfo(path).isDir()   ? path
                             : fileURL().isLocalFile() ? fileURL().toLocalFile()
                                                       : QString();
    bool written = editor->writeToPackageWithURL(stagedURL, error);
    // Saving over a package takes the index data from that package; saving to a new place takes it
    // from the document's current file. A document never saved has an empty previous path, which
    // is no directory, so the step is skipped.
    if (written && QFileInfo(previous).isDir())
        written = editor->takeDataFromPackageWithURL(QUrl::fromLocalFile(previous), stagedURL, true,
                                                     error);
    // The swap comes last and only when both earlier steps succeeded. The cleanup after it runs on
    // every outcome: it removes either the unfinished new package or the replaced old one.
    if (written && !swapIntoPlace(staged, path))
        written = failToCreate(error);
    // After a swap the staged folder holds what was replaced.
    removeStaged(staged);
    return written;
}

bool QMDatabaseDocument::validateMenuItem(QAction *item)
{
    const QString action = platform::ActionDispatcher::actionName(item);
    // These two answers bypass the base class, so saving stays enabled whatever state the base
    // class would consider.
    if (action == u"saveDocumentTo:")
        return false;
    if (action == u"saveDocument:")
        return true;
    return QMDocument::validateMenuItem(item);
}
