/*
 * Keeps the object a window edits in step with its document's edited object and picks the undo
 * manager that goes with it. A change made in the window runs through setEditedObject() to
 * editedObjectWasReplacedBy(), which hands it on to the document. A change in the document arrives
 * at documentEditedObjectChanged(), which uses the same setter or closes the window. Equality
 * tests before each hand-over stop the two sides from calling each other endlessly.
 */
#include "app/QMDocumentWindowController.h"

#include "app/QMAppController.h"
#include "app/QMDocument.h"
#include "platform/ReleaseLater.h"
#include "platform/UndoManager.h"

QMDocumentWindowController::QMDocumentWindowController() = default;

QMDocumentWindowController::~QMDocumentWindowController()
{
    // Disconnecting an empty handle does nothing, so this also holds when no QMDocument was ever
    // observed.
    disconnect(m_editedObjectObservation);
}

void QMDocumentWindowController::registerDependentKeys(platform::DependentKeyTable &table)
{
    table.add(QStringLiteral("inspectionName"), {QStringLiteral("document")});
    table.add(QStringLiteral("inspectionModel"), {QStringLiteral("editedObject")});
    table.add(QStringLiteral("inspectionUndoManager"), {QStringLiteral("undoManager")});
    QMWindowController::registerDependentKeys(table);
}

const platform::DependentKeyTable &QMDocumentWindowController::dependentKeys() const
{
    // Built once, at the first call, from this class's static function. A subclass with keys of
    // its own has to override dependentKeys() as well.
    static const platform::DependentKeyTable table = [] {
        platform::DependentKeyTable keys;
        registerDependentKeys(keys);
        return keys;
    }();
    return table;
}

QString QMDocumentWindowController::defaultNibName() const
{
    return {};
}

platform::UndoManager *QMDocumentWindowController::undoManager()
{
    if (m_shouldHandleDocumentEditedObject && document())
        return document()->undoManager();
    // Made at the first request and then kept, so its undo history outlasts a spell of using the
    // document's manager.
    if (!m_undoManager)
        m_undoManager = new platform::UndoManager(this);
    return m_undoManager;
}

QMDocument *QMDocumentWindowController::qmDocument() const
{
    return qobject_cast<QMDocument *>(document());
}

void QMDocumentWindowController::setDocument(platform::Document *newDocument)
{
    // The old document is let go first; otherwise its later changes would still replace this
    // window's object or close it.
    if (m_observingDocumentEditedObject) {
        disconnect(m_editedObjectObservation);
        m_observingDocumentEditedObject = false;
    }
    // The cast gives null for no document and for other document types; nothing is observed then
    // and the flag stays false.
    if (auto *observed = qobject_cast<QMDocument *>(newDocument)) {
        m_editedObjectObservation =
            connect(observed, &QMDocument::editedObjectChanged, this,
                    &QMDocumentWindowController::documentEditedObjectChanged);
        m_observingDocumentEditedObject = true;
    }
    // The base class takes the document before qmDocument() is asked, since that reads document().
    QMWindowController::setDocument(newDocument);
    if (m_shouldHandleDocumentEditedObject)
        if (QMDocument *handled = qmDocument())
            setEditedObject(handled->editedObject());
    // undoManager() depends on document(), so its observers must ask again.
    didChangeValueForKey(QStringLiteral("undoManager"));
}

void QMDocumentWindowController::setShouldHandleDocumentEditedObject(bool handle)
{
    if (handle == m_shouldHandleDocumentEditedObject)
        return;
    QMDocument *handled = qmDocument();
    if (handle && handled && m_editedObject && !(handled->editedObject() == m_editedObject))
        handled->setEditedObject(m_editedObject);
    m_shouldHandleDocumentEditedObject = handle;
    didChangeValueForKey(QStringLiteral("undoManager"));
}

void QMDocumentWindowController::setEditedObject(const platform::AnyObject &object)
{
    if (object == m_editedObject)
        return;
    // The copy keeps the old object at hand for the hook after the member is overwritten.
    const platform::AnyObject oldObject = m_editedObject;
    m_editedObject = object;
    platform::releaseAfterCurrentEvent(oldObject);
    // The hook runs before the announcement, so observers of "editedObject" find the document
    // already supplied.
    editedObjectWasReplacedBy(oldObject, object);
    didChangeValueForKey(QStringLiteral("editedObject"));
}

void QMDocumentWindowController::editedObjectWasReplacedBy(const platform::AnyObject &,
                                                           const platform::AnyObject &newObject)
{
    QMDocument *handled = qmDocument();
    // If the document reports this change back, setEditedObject() finds the object already in
    // place and returns.
    if (m_shouldHandleDocumentEditedObject && handled && newObject &&
        !(handled->editedObject() == newObject))
        handled->setEditedObject(newObject);
}

void QMDocumentWindowController::documentEditedObjectChanged(const platform::AnyObject &oldObject,
                                                             const platform::AnyObject &newObject)
{
    // When the document goes from A to B, a handling window and a window showing A turn to B; a
    // window showing C closes.
    if (m_shouldHandleDocumentEditedObject || m_editedObject == oldObject) {
        setEditedObject(newObject);
        return;
    }
    // A secondary window showing another object has nothing left to show.
    close();
}

QString QMDocumentWindowController::inspectionName()
{
    return document() ? document()->displayName() : QString();
}

void QMDocumentWindowController::windowDidLoad()
{
    QMWindowController::windowDidLoad();
    QMAppController *application = QMAppController::sharedAppController();
    if (!application || !window())
        return;
    // The point returned by cascading is stored as the start for the next window.
    application->setNextDocumentWindowLocation(
        cascadeTopLeftFromPoint(window(), application->nextDocumentWindowLocation()));
}
