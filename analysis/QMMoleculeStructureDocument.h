#pragma once

#include "analysis/QMMoleculeStructure.h"
#include "app/QMDocument.h"

#include <memory>

// The read-only document of a molecular-structure file: its text, shown by the structure
// viewer. It has no writer; Save and Revert stay off.
class QMMoleculeStructureDocument : public QMDocument
{
    Q_OBJECT

public:
    // No edited object yet: the platform reads the file next.
    QMMoleculeStructureDocument();
    // None unless the object is a QMMoleculeStructure.
    static std::shared_ptr<QMMoleculeStructureDocument>
    withEditedObject(const platform::AnyObject &object);

    // Registers the class for opening files of its document types and with the application
    // controller's untitled-document factories.
    static void registerDocumentClass();

    WindowControllerClass windowControllerClass() const override;
    std::type_index editedObjectClass() const override;

    // Fails with a reason naming the file when it cannot be read.
    bool readFromURL(const QUrl &url, const QString &typeName, platform::Error *error) override;

    bool validateMenuItem(QAction *item) override;

private:
    explicit QMMoleculeStructureDocument(const platform::AnyObject &editedObject);
};
