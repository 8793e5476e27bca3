#pragma once

#include "app/QMDocument.h"

#include <memory>

class QMNativeDatabaseEditor;

// The document of a native database package; its edited object is a QMNativeDatabaseEditor.
// A save writes the whole package beside the old one and swaps it in, keeping the old index
// files, then indexes the package in the background under a status sheet on the window and
// lets the database registry know of it. Saving a copy is never offered.
class QMDatabaseDocument : public QMDocument
{
    Q_OBJECT

public:
    // A new editor for a new document.
    QMDatabaseDocument();
    // None unless the object is a QMNativeDatabaseEditor; none makes a new one.
    static std::shared_ptr<QMDatabaseDocument> withEditedObject(const platform::AnyObject &object);
    ~QMDatabaseDocument() override;

    // Registers the class for opening packages and with the application controller's
    // untitled-document factories.
    static void registerDocumentClass();

    WindowControllerClass windowControllerClass() const override;
    std::type_index editedObjectClass() const override;
    std::shared_ptr<QMNativeDatabaseEditor> editor() const;

    void editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                   const platform::AnyObject &newObject) override;

    bool readFromURL(const QUrl &url, const QString &typeName, platform::Error *error) override;
    // Takes the window's unfinished edits first; after a successful save indexes the package
    // when it has raw files.
    bool saveToURL(const QUrl &url, const QString &typeName, SaveOperationType operation,
                   platform::Error *error) override;
    // Builds the package in a fresh folder beside the URL, gives it the index files of the
    // package it replaces (hard links where possible) and only then puts it in place: a
    // failure leaves whatever was at the URL as it was.
    bool writeToURL(const QUrl &url, const QString &typeName, SaveOperationType operation,
                    platform::Error *error) override;

    bool validateMenuItem(QAction *item) override;

private:
    explicit QMDatabaseDocument(const platform::AnyObject &editedObject);
    void startIndexing(const QUrl &url);
};
