/*
 * Reads a chromatogram file into a trace, lists the formats it can be written in and writes it in
 * one of them. The trace is the document's edited object: readFromURL() sets it or
 * withEditedObject() passes it in, and writeToURL() fetches it back. Both file operations look up
 * the format by the document type's name and report failures through an optional error.
 */
#include "analysis/QMTraceDocument.h"

#include "analysis/QMTraceWindowController.h"
#include "app/QMAppController.h"
#include "model/QMFileFormat.h"
#include "platform/ActionDispatcher.h"
#include "platform/DocumentController.h"
#include "platform/RegularFile.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Callers may pass no error object; the description is then dropped.
void setError(platform::Error *error, const QString &description)
{
    if (error)
        *error = platform::Error::tarmeloError(description);
}

} // namespace

QMTraceDocument::QMTraceDocument() = default;

QMTraceDocument::QMTraceDocument(const platform::AnyObject &editedObject) : QMDocument(editedObject)
{
}

std::shared_ptr<QMTraceDocument>
QMTraceDocument::withEditedObject(const platform::AnyObject &object)
{
    if (!object.isKindOf(typeid(QMTrace)))
        return nullptr;
    // make_shared can't reach the private constructor.
    return std::shared_ptr<QMTraceDocument>(new QMTraceDocument(object));
}

void QMTraceDocument::registerDocumentClass()
{
    platform::DocumentController::sharedDocumentController().registerDocumentClass(
        QMTraceDocumentClassName, [] { return std::make_shared<QMTraceDocument>(); });
    // Without an application controller only the document class itself is registered.
    if (QMAppController *application = QMAppController::sharedAppController())
        application->registerUntitledDocumentMaker(
            QMTraceDocumentClassName,
            [](const platform::AnyObject &object) { return withEditedObject(object); });
}

QMDocument::WindowControllerClass QMTraceDocument::windowControllerClass() const
{
    return windowControllerClassOf<QMTraceWindowController>();
}

std::type_index QMTraceDocument::editedObjectClass() const
{
    return typeid(QMTrace);
}

std::optional<QList<const QMFileFormat *>>
QMTraceDocument::formatsForSaveOperation(int operation) const
{
    const bool exporting = operation == QMDocumentSaveOperationExport;
    QList<const QMFileFormat *> formats;
    for (const QMFileFormat *format : QMFileFormat::allFormats()) {
        if (!format->stadenWritable() || !QMTrace::canWriteStadenFormat(format->stadenID()))
            continue;
        // A saved file has to open again with its trace, so saving also asks for trace content and
        // a readable format; an export may use formats that lack either.
        if (!exporting && (!format->supportsTrace() || !format->stadenReadable()))
            continue;
        formats.append(format);
    }
    // Formats whose names compare equal keep their order from allFormats().
    std::stable_sort(formats.begin(), formats.end(),
                     [](const QMFileFormat *a, const QMFileFormat *b) {
                         return a->nameCaseInsensitiveCompare(*b) < 0;
                     });
    return formats;
}

const QMFileFormat *QMTraceDocument::defaultFormatForSaveOperation(int) const
{
    return QMFileFormat::formatWithIdentifier(QMTraceDocumentFormatIdentifier);
}

bool QMTraceDocument::readFromURL(const QUrl &url, const QString &typeName, platform::Error *error)
{
    if (error)
        *error = {};
    QString reason;
    const std::optional<QByteArray> data = platform::RegularFile::read(url.toLocalFile(), &reason);
    if (!data) {
        setError(error, reason);
        return false;
    }
    QMTracePtr trace;
    // A type without a format skips this attempt and leaves the trace null, so detection runs
    // straight away.
    if (const QMFileFormat *format = QMFileFormat::formatForDocumentType(typeName))
        trace = QMTrace::traceWithData(*data, format, &reason);
    // A file named for one format may hold another.
    if (!trace)
        trace = QMTrace::traceWithData(*data, nullptr, &reason);
    if (!trace) {
        // arg() with several strings replaces them in one pass, so a "%2" inside a file name stays
        // as it is. trimmed() drops the blank left at the end by an empty reason.
        setError(error, QStringLiteral("The file “%1” is no chromatogram that %2 can read. %3")
                            .arg(QFileInfo(url.toLocalFile()).fileName(),
                                 QMAppController::appName(), reason)
                            .trimmed());
        return false;
    }
    // Reached only after a successful read, so a failed one leaves the edited object as it was.
    setEditedObject(trace);
    return true;
}

bool QMTraceDocument::writeToURL(const QUrl &url, const QString &typeName, SaveOperationType,
                                 platform::Error *error)
{
    if (error)
        *error = {};
    const QMTracePtr trace = editedObject().as<QMTrace>();
    const QMFileFormat *format = QMFileFormat::formatForDocumentType(typeName);
    // Checked before any writing, so a missing trace or an unknown type leaves the file untouched.
    if (!trace || !format) {
        setError(error, QStringLiteral("The document type “%1” names no chromatogram format. "
                                       "Choose a format with Save As.")
                            .arg(typeName));
        return false;
    }
    QString reason;
    if (trace->writeToFile(url.toLocalFile(), format, &reason))
        return true;
    setError(error,
             reason.isEmpty()
                 ? QStringLiteral("The chromatogram couldn't be written as %1.").arg(format->name())
                 : reason);
    return false;
}

bool QMTraceDocument::validateMenuItem(QAction *item)
{
    const QString action = platform::ActionDispatcher::actionName(item);
    // Both commands act on the document's own file; all other items are left to the base class.
    if (action == u"saveDocument:" || action == u"revertDocumentToSaved:")
        return false;
    return QMDocument::validateMenuItem(item);
}
