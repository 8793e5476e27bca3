#pragma once

#include "app/QMWindowController.h"
#include "platform/AnyObject.h"

#include <QPointer>

class QMDocument;

namespace platform {
class UndoManager;
}

// The base of every document window. It holds the object the window shows and edits and,
// while it handles its document's edited object, keeps the two the same in both
// directions: a replacement on either side reaches the other once. A secondary window
// showing another object closes when the document's object is replaced. It uses the
// document's undo manager while handling the document's object, else one of its own, and
// cascades new document windows from the application controller's next location.
class QMDocumentWindowController : public QMWindowController
{
    Q_OBJECT

public:
    QMDocumentWindowController();
    ~QMDocumentWindowController() override;

    // "inspectionName" depends on "document", "inspectionModel" on "editedObject",
    // "inspectionUndoManager" on "undoManager"; then the base class's.
    static void registerDependentKeys(platform::DependentKeyTable &table);
    const platform::DependentKeyTable &dependentKeys() const override;

    QString defaultNibName() const override;

    platform::UndoManager *undoManager() override;

    // The owning document, when it is a QMDocument.
    QMDocument *qmDocument() const;
    void setDocument(platform::Document *document) override;

    bool shouldHandleDocumentEditedObject() const { return m_shouldHandleDocumentEditedObject; }
    // Turning it on first gives the controller's object to the document when they differ
    // (never none).
    void setShouldHandleDocumentEditedObject(bool handle);

    platform::AnyObject editedObject() const { return m_editedObject; }
    // Nothing for the same object.
    void setEditedObject(const platform::AnyObject &object);
    // After a replacement: while handling the document's object, gives the new object to the
    // document unless it has it already or it is none. Subclasses adapt their views first,
    // then call this.
    virtual void editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                           const platform::AnyObject &newObject);

    QString inspectionName() override;
    platform::AnyObject inspectionModel() override { return m_editedObject; }
    platform::UndoManager *inspectionUndoManager() override { return undoManager(); }

protected:
    // Cascading.
    void windowDidLoad() override;

private:
    // Key-value observation of the document's "editedObject".
    void documentEditedObjectChanged(const platform::AnyObject &oldObject,
                                     const platform::AnyObject &newObject);

    platform::AnyObject m_editedObject;
    bool m_shouldHandleDocumentEditedObject = false;
    bool m_observingDocumentEditedObject = false;
    QMetaObject::Connection m_editedObjectObservation;
    platform::UndoManager *m_undoManager = nullptr;
};
