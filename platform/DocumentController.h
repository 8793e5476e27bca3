#pragma once

#include "platform/Error.h"
#include "platform/Responder.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace platform {

class Document;

// Key of a document type of the information dictionary: the class of its documents.
inline const QString NSDocumentClass = QStringLiteral("NSDocumentClass");
// Key of a document type: its documents are folders shown as one file.
inline const QString LSTypeIsPackage = QStringLiteral("LSTypeIsPackage");

// The list of open documents and what makes them: the document types of the information
// dictionary (names, extensions, roles, document classes), a maker for each document class
// name, opening files and untitled documents, and quitting after the user reviewed the
// unsaved documents. The first controller made is the shared one. Main thread only.
//
// Actions: "newDocument:", "openDocument:", "terminate:".
class DocumentController : public QObject, public Responder
{
    Q_OBJECT

public:
    using DocumentClass = std::function<std::shared_ptr<Document>()>;

    // The first controller made; a plain one when none was made before.
    static DocumentController &sharedDocumentController();

    DocumentController();
    ~DocumentController() override;

    QList<std::shared_ptr<Document>> documents() const { return m_documents; }
    void addDocument(std::shared_ptr<Document> document);
    // The list lets go after the current event, so code running for the document can end.
    void removeDocument(Document *document);
    std::shared_ptr<Document> documentForURL(const QUrl &url) const;
    // The shared pointer of a listed document; none when it is not listed.
    std::shared_ptr<Document> documentFor(const Document *document) const;
    bool hasEditedDocuments() const;

    // From the information dictionary's document types, in its order.
    QStringList documentTypes() const;
    QStringList fileExtensionsFromType(const QString &typeName) const;
    // The first type listing the extension (any case); null when none does.
    QString typeForFileExtension(const QString &extension) const;
    QString documentClassNameForType(const QString &typeName) const;
    // The first type whose role is "Editor".
    virtual QString defaultType() const;

    // Documents of a class (the "NSDocumentClass" of their types) are made by its maker; an
    // empty maker forgets the class.
    void registerDocumentClass(const QString &className, DocumentClass makeDocument);
    bool hasDocumentClassForType(const QString &typeName) const;

    // Whether opening documents makes their windows.
    bool shouldCreateUI() const { return m_shouldCreateUI; }
    void setShouldCreateUI(bool create) { m_shouldCreateUI = create; }

    // None (and, where it is known, the reason) when no document can be made.
    virtual std::shared_ptr<Document> makeUntitledDocumentOfType(const QString &typeName,
                                                                 Error *error);
    virtual std::shared_ptr<Document>
    makeDocumentWithContentsOfURL(const QUrl &url, const QString &typeName, Error *error);
    // Lists the document and, when asked and UI is made, makes and shows its windows.
    virtual std::shared_ptr<Document> openUntitledDocumentAndDisplay(bool display, Error *error);
    // An open document of that file comes to the front instead of opening twice.
    virtual std::shared_ptr<Document> openDocumentWithContentsOfURL(const QUrl &url, bool display,
                                                                    Error *error);
    // The same for a file whose type the caller knows, whatever its name ends with.
    std::shared_ptr<Document> openDocumentWithContentsOfURLOfType(const QUrl &url,
                                                                  const QString &typeName,
                                                                  bool display, Error *error);

    // A folder with the extension of a document type that is a package ("LSTypeIsPackage").
    bool isPackageAtPath(const QString &path) const;

    virtual void newDocument(QObject *sender);
    // The open panel, application-modal; each chosen file opens, and so does a package as
    // soon as it is chosen.
    virtual void openDocument(QObject *sender);
    // Quits once the user has reviewed the unsaved documents (or chose to discard them).
    virtual void terminate(QObject *sender);
    bool validateMenuItem(QAction *item) override;

    // Untitled documents number their names from 1 in this order.
    int nextUntitledNumber() { return ++m_untitledCount; }

    // Application-modal.
    void presentError(const Error &error);

    // Called once the user agreed to quit, before the event loop ends; the base quits the
    // application.
    void setTerminationHandler(std::function<void()> handler);

private:
    QVariantList documentTypeEntries() const;
    QVariantMap documentTypeEntry(const QString &typeName) const;
    void reviewNextUnsavedDocument(QList<std::shared_ptr<Document>> documents);
    void finishTermination();

    QList<std::shared_ptr<Document>> m_documents;
    QHash<QString, DocumentClass> m_documentClasses;
    bool m_shouldCreateUI = true;
    int m_untitledCount = 0;
    std::function<void()> m_terminationHandler;
};

} // namespace platform
