/*
 * Turns a molecular-structure file into the edited object that the structure window shows. A
 * document comes about in two ways: created empty and then filled by readFromURL, or wrapped by
 * withEditedObject around a structure that exists already. registerDocumentClass announces the
 * first way to the document controller and the second to the application controller.
 */
#include "analysis/QMMoleculeStructureDocument.h"

#include "analysis/QMMoleculeStructureWindowController.h"
#include "app/QMAppController.h"
#include "platform/ActionDispatcher.h"
#include "platform/DocumentController.h"
#include "platform/RegularFile.h"

QMMoleculeStructureDocument::QMMoleculeStructureDocument() = default;

QMMoleculeStructureDocument::QMMoleculeStructureDocument(const platform::AnyObject &editedObject)
    : QMDocument(editedObject)
{
}

std::shared_ptr<QMMoleculeStructureDocument>
QMMoleculeStructureDocument::withEditedObject(const platform::AnyObject &object)
{
    if (!object.isKindOf(typeid(QMMoleculeStructure)))
        return nullptr;
    return std::shared_ptr<QMMoleculeStructureDocument>(new QMMoleculeStructureDocument(object));
}

void QMMoleculeStructureDocument::registerDocumentClass()
{
    platform::DocumentController::sharedDocumentController().registerDocumentClass(
        QMMoleculeStructureDocumentClassName,
        [] { return std::make_shared<QMMoleculeStructureDocument>(); });
    // Without an application controller, only the document controller learns of the class.
    if (QMAppController *application = QMAppController::sharedAppController())
        application->registerUntitledDocumentMaker(
            QMMoleculeStructureDocumentClassName,
            [](const platform::AnyObject &object) { return withEditedObject(object); });
}

QMDocument::WindowControllerClass QMMoleculeStructureDocument::windowControllerClass() const
{
    return windowControllerClassOf<QMMoleculeStructureWindowController>();
}

std::type_index QMMoleculeStructureDocument::editedObjectClass() const
{
    return typeid(QMMoleculeStructure);
}

bool QMMoleculeStructureDocument::readFromURL(const QUrl &url, const QString &,
                                              platform::Error *error)
{
    // Clears what an earlier call may have left, so that a successful read reports no error.
    if (error)
        *error = {};
    QString reason;
    const std::optional<QByteArray> data = platform::RegularFile::read(url.toLocalFile(), &reason);
    // An empty structure would show nothing and say nothing.
    if (!data) {
        if (error)
            *error = platform::Error::tarmeloError(reason);
        return false;
    }
    // Reached only with the bytes in hand; a failed read leaves the previous edited object in
    // place.
    setEditedObject(QMMoleculeStructure::moleculeStructureWithData(*data));
    return true;
}

bool QMMoleculeStructureDocument::validateMenuItem(QAction *item)
{
    // Save and Revert are refused before the base class is asked, so its answer cannot turn them
    // on.
    const QString action = platform::ActionDispatcher::actionName(item);
    if (action == u"saveDocument:" || action == u"revertDocumentToSaved:")
        return false;
    return QMDocument::validateMenuItem(item);
}
