/*
 * Turns file names and type names into open documents. An extension leads to a type entry of the
 * information dictionary, the entry names a document class, and the maker registered under that
 * name builds the document, so makers have to be registered before the base methods can make one.
 * Open documents sit in one list of shared pointers, which the lookups, the open methods and
 * quitting all work on. Quitting gathers the edited documents, takes them through their
 * save-changes questions one at a time, and then closes what is left before the application ends.
 */
#include "platform/DocumentController.h"

#include "platform/ActionDispatcher.h"
#include "platform/AlertPresenter.h"
#include "platform/AppResources.h"
#include "platform/Bundle.h"
#include "platform/Document.h"
#include "platform/ReleaseLater.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace platform {

namespace {

// Set by the first constructor to run and cleared by that controller's destructor; it does not own
// a controller made elsewhere.
DocumentController *sharedController = nullptr;

} // namespace

DocumentController &DocumentController::sharedDocumentController()
{
    if (!sharedController)
        sharedController = new DocumentController;
    return *sharedController;
}

DocumentController::DocumentController()
{
    // A subclass instance constructed before the first sharedDocumentController() call becomes the
    // shared one, so its overrides are used everywhere.
    if (!sharedController)
        sharedController = this;
    addAction(QStringLiteral("newDocument:"), [this](QObject *sender) { newDocument(sender); });
    addAction(QStringLiteral("openDocument:"), [this](QObject *sender) { openDocument(sender); });
    addAction(QStringLiteral("terminate:"), [this](QObject *sender) { terminate(sender); });
}

DocumentController::~DocumentController()
{
    // Destroying a second controller must leave the shared one in place.
    if (sharedController == this)
        sharedController = nullptr;
}

void DocumentController::addDocument(std::shared_ptr<Document> document)
{
    // Null and already listed documents are ignored, so removeDocument can stop at its first
    // match.
    if (document && !m_documents.contains(document))
        m_documents.append(std::move(document));
}

void DocumentController::removeDocument(Document *document)
{
    for (qsizetype i = 0; i < m_documents.size(); ++i) {
        if (m_documents.at(i).get() == document) {
            // The document leaves the list at once and only the release of its pointer waits, so
            // lookups no longer find it while its own code may still be running.
            releaseAfterCurrentEvent(m_documents.takeAt(i));
            return;
        }
    }
}

std::shared_ptr<Document> DocumentController::documentForURL(const QUrl &url) const
{
    // Paths are compared as absolute text without resolving symbolic links, so a file reached
    // through a link counts as a different one.
    const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
    for (const std::shared_ptr<Document> &document : m_documents) {
        // Untitled documents have an empty URL and are skipped before any path is built from it.
        if (!document->fileURL().isEmpty() &&
            QFileInfo(document->fileURL().toLocalFile()).absoluteFilePath() == path)
            return document;
    }
    return nullptr;
}

// Compares addresses only, so the pointer passed in is not dereferenced.
std::shared_ptr<Document> DocumentController::documentFor(const Document *document) const
{
    for (const std::shared_ptr<Document> &listed : m_documents) {
        if (listed.get() == document)
            return listed;
    }
    return nullptr;
}

bool DocumentController::hasEditedDocuments() const
{
    for (const std::shared_ptr<Document> &document : m_documents) {
        if (document->isDocumentEdited())
            return true;
    }
    return false;
}

// Read from the bundle on each call; without the key the list is empty and the lookups built on it
// find nothing.
QVariantList DocumentController::documentTypeEntries() const
{
    return Bundle::mainBundle().objectForInfoDictionaryKey(CFBundleDocumentTypes).toList();
}

// The first entry of that name wins. An unknown name gives an empty map, which callers can query
// without a check: its values read as an empty string, an empty list or false.
QVariantMap DocumentController::documentTypeEntry(const QString &typeName) const
{
    for (const QVariant &entry : documentTypeEntries()) {
        const QVariantMap type = entry.toMap();
        if (type.value(CFBundleTypeName).toString() == typeName)
            return type;
    }
    return {};
}

QStringList DocumentController::documentTypes() const
{
    QStringList names;
    for (const QVariant &entry : documentTypeEntries())
        names.append(entry.toMap().value(CFBundleTypeName).toString());
    return names;
}

QStringList DocumentController::fileExtensionsFromType(const QString &typeName) const
{
    QStringList extensions;
    for (const QVariant &extension :
         documentTypeEntry(typeName).value(CFBundleTypeExtensions).toList())
        extensions.append(extension.toString());
    return extensions;
}

QString DocumentController::typeForFileExtension(const QString &extension) const
{
    // Keeps a file without a suffix from matching a type that lists an empty extension.
    if (extension.isEmpty())
        return {};
    for (const QVariant &entry : documentTypeEntries()) {
        const QVariantMap type = entry.toMap();
        for (const QVariant &listed : type.value(CFBundleTypeExtensions).toList()) {
            // Matching ignores case and entry order decides: with "txt" listed by two types, "TXT"
            // gives the first one's name.
            if (listed.toString().compare(extension, Qt::CaseInsensitive) == 0)
                return type.value(CFBundleTypeName).toString();
        }
    }
    return {};
}

QString DocumentController::documentClassNameForType(const QString &typeName) const
{
    return documentTypeEntry(typeName).value(NSDocumentClass).toString();
}

QString DocumentController::defaultType() const
{
    for (const QVariant &entry : documentTypeEntries()) {
        const QVariantMap type = entry.toMap();
        if (type.value(CFBundleTypeRole).toString() == u"Editor")
            return type.value(CFBundleTypeName).toString();
    }
    return {};
}

void DocumentController::registerDocumentClass(const QString &className, DocumentClass makeDocument)
{
    // A later maker for the same class name replaces the earlier one.
    m_documentClasses.insert(className, std::move(makeDocument));
}

bool DocumentController::hasDocumentClassForType(const QString &typeName) const
{
    return m_documentClasses.contains(documentClassNameForType(typeName));
}

std::shared_ptr<Document> DocumentController::makeUntitledDocumentOfType(const QString &typeName,
                                                                         Error *)
{
    // A type without an entry or a class without a maker yields an empty function here, hence a
    // null result. The error is left untouched, and the new document is not listed yet; that is
    // the caller's part.
    const DocumentClass makeDocument = m_documentClasses.value(documentClassNameForType(typeName));
    if (!makeDocument)
        return nullptr;
    std::shared_ptr<Document> document = makeDocument();
    if (document)
        document->setFileType(typeName);
    return document;
}

std::shared_ptr<Document> DocumentController::makeDocumentWithContentsOfURL(const QUrl &url,
                                                                            const QString &typeName,
                                                                            Error *error)
{
    const DocumentClass makeDocument = m_documentClasses.value(documentClassNameForType(typeName));
    std::shared_ptr<Document> document = makeDocument ? makeDocument() : nullptr;
    // Reached both when no maker is registered and when the maker returned null.
    if (!document) {
        // Both values go in through one arg call, which substitutes in a single pass, so a file
        // name containing "%2" is shown as it is.
        if (error)
            *error = Error::tarmeloError(
                QStringLiteral("The document “%1” could not be opened. %2 cannot open files of "
                               "this type.")
                    .arg(QFileInfo(url.toLocalFile()).fileName(),
                         AppResources::shared().appName()));
        return nullptr;
    }
    // The URL and type are set only after a successful read, so reading code must use its
    // arguments, not fileURL() or fileType(). On failure the half-read document is dropped here,
    // unlisted.
    if (!document->readFromURL(url, typeName, error))
        return nullptr;
    document->setFileURL(url);
    document->setFileType(typeName);
    return document;
}

std::shared_ptr<Document> DocumentController::openUntitledDocumentAndDisplay(bool display,
                                                                             Error *error)
{
    std::shared_ptr<Document> document = makeUntitledDocumentOfType(defaultType(), error);
    if (!document)
        return nullptr;
    // Listed before its windows are made, so code run while they are built can already find the
    // document through the controller.
    addDocument(document);
    if (display && m_shouldCreateUI) {
        document->makeWindowControllers();
        document->showWindows();
    }
    return document;
}

std::shared_ptr<Document>
DocumentController::openDocumentWithContentsOfURL(const QUrl &url, bool display, Error *error)
{
    // suffix() is the text after the last dot: "notes.old.txt" is looked up as "txt". An unlisted
    // extension passes a null type on, which does not matter if the file is already open.
    return openDocumentWithContentsOfURLOfType(
        url, typeForFileExtension(QFileInfo(url.toLocalFile()).suffix()), display, error);
}

std::shared_ptr<Document>
DocumentController::openDocumentWithContentsOfURLOfType(const QUrl &url, const QString &typeName,
                                                        bool display, Error *error)
{
    // For a file already open, the type name is ignored and nothing is read again.
    std::shared_ptr<Document> document = documentForURL(url);
    if (!document) {
        document = makeDocumentWithContentsOfURL(url, typeName, error);
        if (!document)
            return nullptr;
        addDocument(document);
        // Only a newly read document makes its window controllers; doing so for one already open
        // would add a second set.
        if (display && m_shouldCreateUI)
            document->makeWindowControllers();
    }
    if (display && m_shouldCreateUI)
        document->showWindows();
    return document;
}

void DocumentController::newDocument(QObject *)
{
    Error error;
    // A missing maker leaves the description empty, and then nothing is shown.
    if (!openUntitledDocumentAndDisplay(true, &error) && !error.description.isEmpty())
        presentError(error);
}

namespace {

// The open panel, for which a package is a folder the user sees as one document: choosing it
// (by name, with Open or by double-click) opens it instead of browsing into it.
class OpenPanel : public QFileDialog
{
public:
    explicit OpenPanel(const DocumentController &documents)
        : QFileDialog(QApplication::activeWindow(), QStringLiteral("Open"), QDir::homePath()),
          m_documents(documents)
    {
        setFileMode(QFileDialog::ExistingFiles);
        // Choosing packages relies on directoryEntered and on the accept() override, which a
        // platform's native panel need not go through.
        setOption(QFileDialog::DontUseNativeDialog);
        // Covers double-clicking a package. An ordinary folder is refused by choosePackage, and
        // browsing goes on inside it.
        connect(this, &QFileDialog::directoryEntered, this,
                [this](const QString &folder) { choosePackage(folder); });
    }

    // The package chosen; null when files were.
    QString package() const { return m_package; }

    void accept() override
    {
        // The package test comes first because QFileDialog::accept() would browse into a chosen
        // folder. With several items chosen the base class decides.
        const QStringList chosen = selectedFiles();
        if (chosen.size() != 1 || !choosePackage(chosen.first()))
            QFileDialog::accept();
    }

private:
    bool choosePackage(const QString &path)
    {
        if (!m_documents.isPackageAtPath(path))
            return false;
        m_package = QFileInfo(path).absoluteFilePath();
        // Calls QDialog's version directly: the override above would come back here, and
        // QFileDialog's would enter the folder instead of closing the panel.
        QDialog::accept();
        return true;
    }

    const DocumentController &m_documents;
    QString m_package;
};

} // namespace

bool DocumentController::isPackageAtPath(const QString &path) const
{
    // A folder whose suffix no type lists ends at the empty type entry, where the package flag
    // reads as false.
    const QFileInfo info(path);
    return info.isDir() &&
           documentTypeEntry(typeForFileExtension(info.suffix())).value(LSTypeIsPackage).toBool();
}

void DocumentController::openDocument(QObject *)
{
    OpenPanel panel(*this);
    if (panel.exec() != QDialog::Accepted)
        return;
    const QStringList paths =
        panel.package().isNull() ? panel.selectedFiles() : QStringList{panel.package()};
    // Each path has its own error, so one that fails is reported and the rest still open.
    for (const QString &path : paths) {
        Error error;
        if (!openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), true, &error))
            presentError(error);
    }
}

void DocumentController::terminate(QObject *)
{
    // Shared pointers keep these documents alive for the whole review, even after closing takes
    // them off the controller's list.
    QList<std::shared_ptr<Document>> edited;
    for (const std::shared_ptr<Document> &document : std::as_const(m_documents)) {
        if (document->isDocumentEdited())
            edited.append(document);
    }
    // A single edited document skips this question, since its own save-changes sheet asks enough;
    // with none, quitting goes straight on.
    if (edited.size() > 1) {
        Alert alert;
        alert.messageText = QStringLiteral("You have %1 documents with unsaved changes. Do you "
                                           "want to review these changes before quitting?")
                                .arg(edited.size());
        alert.informativeText =
            QStringLiteral("If you don't review your documents, all your changes will be lost.");
        // The order matters: the second title answers with AlertSecondButtonReturn and the third
        // with AlertThirdButtonReturn below.
        alert.buttonTitles = {QStringLiteral("Review Changes…"), QStringLiteral("Cancel"),
                              QStringLiteral("Discard Changes")};
        const int code = AlertPresenter::current().runModal(alert);
        if (code == AlertSecondButtonReturn)
            return;
        // An empty list makes the review finish at once, and finishTermination closes the edited
        // documents without asking.
        if (code == AlertThirdButtonReturn)
            edited.clear();
    }
    reviewNextUnsavedDocument(edited);
}

// Handles the first document and passes the rest on from its completion, which may run at once or
// after a sheet is answered. With A, B and C edited, cancelling at B leaves A closed, B and C open
// and the application running. The controller must outlive a pending completion.
void DocumentController::reviewNextUnsavedDocument(QList<std::shared_ptr<Document>> documents)
{
    if (documents.isEmpty()) {
        finishTermination();
        return;
    }
    const std::shared_ptr<Document> document = documents.takeFirst();
    // Brings the windows up first, so the user sees which document the question is about.
    document->showWindows();
    document->canCloseDocument([this, document, documents](bool shouldClose) {
        if (!shouldClose)
            return;
        document->close();
        reviewNextUnsavedDocument(documents);
    });
}

void DocumentController::finishTermination()
{
    // The user is done with the unsaved ones: when quitting closes every window, no window
    // may ask again and so refuse to close.
    const QList<std::shared_ptr<Document>> documents = m_documents;
    // Walks a copy because close() takes the document off m_documents, which would upset a loop
    // over the list itself.
    for (const std::shared_ptr<Document> &document : documents)
        document->close();
    // A handler replaces the quit call, so ending the application is then up to it.
    if (m_terminationHandler)
        m_terminationHandler();
    else
        QCoreApplication::quit();
}

void DocumentController::setTerminationHandler(std::function<void()> handler)
{
    // Setting an empty function brings back the plain quit.
    m_terminationHandler = std::move(handler);
}

bool DocumentController::validateMenuItem(QAction *item)
{
    const QString action = ActionDispatcher::actionName(item);
    // New needs a maker for the default type's class; actions not named here, such as
    // "terminate:", stay enabled.
    if (action == u"newDocument:")
        return hasDocumentClassForType(defaultType());
    if (action == u"openDocument:")
        return !m_documentClasses.isEmpty();
    return true;
}

void DocumentController::presentError(const Error &error)
{
    Alert alert;
    // Only the description reaches the user; the domain and code are not shown.
    alert.messageText = error.description;
    alert.buttonTitles = {QStringLiteral("OK")};
    AlertPresenter::current().runModal(alert);
}

} // namespace platform
