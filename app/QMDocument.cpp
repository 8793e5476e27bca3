/*
 * Manages a document's edited object, main window, saves, save panel and printing, announcing
 * replacements and saves to observers before and after. Preparing a save panel leaves state
 * behind: whether it exports, whether it offers formats, and the pop-up with its selection. The
 * later questions about the file type are answered from that state, so the order of its updates
 * matters.
 */
#include "app/QMDocument.h"

#include "app/QMAppController.h"
#include "app/QMDocumentWindowController.h"
#include "model/QMFileFormat.h"
#include "platform/DocumentController.h"
#include "platform/NotificationCenter.h"
#include "platform/PrintOperation.h"
#include "platform/ReleaseLater.h"
#include "platform/SavePanel.h"

#include <QComboBox>
#include <QWidget>

namespace {

const QString DocTypeViewNibName = QStringLiteral("DocTypeView");
const QString FallbackExtension = QStringLiteral("seq");

} // namespace

QMDocument::QMDocument()
{
    addAction(QStringLiteral("savePanelChangeDocumentType:"),
              [this](QObject *sender) { savePanelChangeDocumentType(sender); });
}

QMDocument::QMDocument(const platform::AnyObject &editedObject) : QMDocument()
{
    m_editedObject = editedObject;
}

QMDocument::~QMDocument()
{
    // The guarded pointer is null if the view was already destroyed elsewhere, for example by a Qt
    // parent, and deleting null does nothing.
    delete m_savePanelAccessoryView.data();
}

void QMDocument::setEditedObject(const platform::AnyObject &object)
{
    // An empty object skips the class test, so the edited object can be cleared.
    if (object && !object.isKindOf(editedObjectClass()))
        return;
    if (object == m_editedObject)
        return;
    const platform::Document *self = this;
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.post(QMDocumentEditedObjectWillChange, self);
    // This copy holds the old object for the hook and the signal, which both receive it after the
    // member has changed.
    const platform::AnyObject oldObject = m_editedObject;
    m_editedObject = object;
    platform::releaseAfterCurrentEvent(oldObject);
    // The subclass hook runs with the new object already in place but before the did-change
    // notification, so a subclass can bring its own state up to date before observers look.
    editedObjectWasReplacedBy(oldObject, object);
    center.post(QMDocumentEditedObjectDidChange, self);
    emit editedObjectChanged(oldObject, object);
}

void QMDocument::editedObjectWasReplacedBy(const platform::AnyObject &, const platform::AnyObject &)
{
}

void QMDocument::makeWindowControllers()
{
    const WindowControllerClass controllerClass = windowControllerClass();
    if (!controllerClass)
        return;
    platform::DocumentController &documents =
        platform::DocumentController::sharedDocumentController();
    std::unique_ptr<QMDocumentWindowController> controller = controllerClass();
    // A controller that fails here was never added to the document, so the unique_ptr simply
    // destroys it.
    if (!controller || !controller->init()) {
        documents.removeDocument(this);
        return;
    }
    controller->setShouldHandleDocumentEditedObject(true);
    controller->setShouldCloseDocument(true);
    // Ownership moves to the document on the next line; this plain pointer is for use only while
    // the controller stays in its list.
    QMDocumentWindowController *added = controller.get();
    addWindowController(std::move(controller));
    // The window loads once it knows its document; a broken interface file fails like a
    // missing one.
    if (!added->window()) {
        // The controller goes first, so the document has no half-loaded window when it leaves the
        // document controller. No member is used after removeDocument.
        removeWindowController(added);
        documents.removeDocument(this);
    }
}

QMWindowController *QMDocument::mainWindowController() const
{
    const QList<platform::WindowController *> controllers = windowControllers();
    return controllers.isEmpty() ? nullptr
                                 : qobject_cast<QMWindowController *>(controllers.first());
}

bool QMDocument::saveToURL(const QUrl &url, const QString &typeName, SaveOperationType operation,
                           platform::Error *error)
{
    const platform::Document *self = this;
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    QVariantMap info{{QMDocumentURLKey, url},
                     {QMDocumentTypeKey, typeName},
                     {QMDocumentOperationKey, int(operation)}};
    center.post(QMDocumentWillSave, self, info);
    // Collected locally so the did-save notification can carry the error even when the caller
    // passed no pointer. The caller's error is written only on failure.
    platform::Error failure;
    const bool saved = platform::Document::saveToURL(url, typeName, operation, &failure);
    info.insert(QMDocumentSuccessKey, saved);
    if (!saved && !failure.description.isEmpty())
        info.insert(QMDocumentErrorKey, QVariant::fromValue(failure));
    if (!saved && error)
        *error = failure;
    center.post(QMDocumentDidSave, self, info);
    return saved;
}

std::optional<QList<const QMFileFormat *>> QMDocument::formatsForSaveOperation(int) const
{
    return std::nullopt;
}

const QMFileFormat *QMDocument::defaultFormatForSaveOperation(int) const
{
    return nullptr;
}

bool QMDocument::prepareSavePanel(platform::SavePanel &panel)
{
    // A save from the save-changes question is no export, whatever command came last.
    m_exporting = savePanelOperation() == SaveToOperation;
    const int operation = m_exporting ? QMDocumentSaveOperationExport : QMDocumentSaveOperationSave;
    const std::optional<QList<const QMFileFormat *>> formats = formatsForSaveOperation(operation);
    // Cleared before the early returns, so a plain or refused panel does not inherit the answer of
    // an earlier one and the file type comes from the base class.
    m_savePanelOffersFormats = false;
    if (formats) {
        // No list and an empty list differ: without a list the panel stays plain, while an empty
        // one refuses the panel.
        if (formats->isEmpty())
            return false;
        QStringList names;
        for (const QMFileFormat *format : *formats) {
            // The selection is later turned back into a document type by its name, so a format
            // without a type is left out.
            if (!QMFileFormat::documentTypeForFormat(format).isNull())
                names.append(format->name());
        }
        // The view is loaded once and reused by later panels; if it has been destroyed, the
        // guarded pointer is null and it is loaded again. Loading must come before the pop-up is
        // filled, since that is when connectOutlets binds it.
        if (!m_savePanelAccessoryView) {
            QList<QObject *> objects;
            if (!QMAppController::loadNibNamed(DocTypeViewNibName, this, &objects))
                return false;
            m_savePanelAccessoryView = qobject_cast<QWidget *>(objects.value(0));
        }
        panel.setAccessoryView(m_savePanelAccessoryView);
        m_savePanelDocTypePopUp->clear();
        m_savePanelDocTypePopUp->addItems(names);
        if (const QMFileFormat *preselected = defaultFormatForSaveOperation(operation)) {
            // Searched in the names, not in the formats, because the two can be out of step: if
            // the first of three formats has no type, the third sits at index 1. When the name is
            // not found, the first entry stays selected.
            const int index = names.indexOf(preselected->name());
            if (index >= 0)
                m_savePanelDocTypePopUp->setCurrentIndex(index);
        }
        m_savePanelOffersFormats = true;
        // Called directly so the allowed extensions match the preselected format even if the user
        // never touches the pop-up. The flag above must already be set, or the type would come
        // from the base class instead.
        savePanelChangeDocumentType(m_savePanelDocTypePopUp);
    }
    if (m_exporting)
        panel.setNameFieldLabel(QStringLiteral("Export As:"));
    return true;
}

void QMDocument::savePanelChangeDocumentType(QObject *)
{
    if (!savePanel())
        return;
    const QStringList extensions =
        platform::DocumentController::sharedDocumentController().fileExtensionsFromType(
            fileTypeFromLastRunSavePanel());
    savePanel()->setAllowedFileTypes(extensions.isEmpty() ? QStringList{FallbackExtension}
                                                          : extensions);
}

QString QMDocument::fileTypeFromLastRunSavePanel() const
{
    // Without offered formats the pop-up may be unbound or still show an earlier panel's choice,
    // so it is not consulted.
    if (!m_savePanelOffersFormats || !m_savePanelDocTypePopUp)
        return platform::Document::fileTypeFromLastRunSavePanel();
    return QMFileFormat::documentTypeForFormat(
        QMFileFormat::formatWithName(m_savePanelDocTypePopUp->currentText()));
}

std::unique_ptr<platform::PrintOperation>
QMDocument::printOperationWithSettings(const QVariantMap &, platform::Error *)
{
    QMWindowController *controller = mainWindowController();
    if (!controller)
        return nullptr;
    // The same print info sizes the view and drives the operation, so the view is laid out for the
    // area it will be printed on.
    const platform::PrintInfo &info = printInfo();
    QWidget *view = controller->printableViewWithPrintSize(info.imageablePageBounds().size());
    if (!view)
        return nullptr;
    return std::make_unique<platform::PrintOperation>(view, info);
}

void QMDocument::connectOutlets(platform::OutletBinder &outlets)
{
    outlets.bind(m_savePanelDocTypePopUp, QStringLiteral("savePanelDocTypePopUp"));
}
