/*
 * Turns sequence files into an edited sequence or sequence array and back, and answers the
 * document framework's questions about windows and save formats. Those answers are worked out from
 * the edited object each time rather than from a stored flag. Reading resolves the type name to a
 * format, parses through QMSequenceFile, chooses between the array and its first sequence, and
 * hands the result to setEditedObject. Writing goes the other way, choosing the call by the
 * object's class. Both report failure by returning false and filling the caller's error, which may
 * be null.
 */
#include "editors/QMSequenceDocument.h"

#include "app/QMAppController.h"
#include "editors/QMAlignmentWindowController.h"
#include "editors/QMSequenceWindowController.h"
#include "model/QMFileFormat.h"
#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"
#include "platform/DocumentController.h"
#include "tools/QMSequenceFile.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString FastaIdentifier = QStringLiteral("fasta");
const QString SwissProtIdentifier = QStringLiteral("swissprot");
const QString EMBLIdentifier = QStringLiteral("embl");

QString fileNameOf(const QUrl &url)
{
    return url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.toString();
}

void setError(platform::Error *error, const QString &description)
{
    if (error)
        *error = platform::Error::tarmeloError(description);
}

} // namespace

QMSequenceDocument::QMSequenceDocument() = default;

QMSequenceDocument::QMSequenceDocument(const platform::AnyObject &editedObject)
    : QMDocument(editedObject)
{
}

std::shared_ptr<QMSequenceDocument>
QMSequenceDocument::withEditedObject(const platform::AnyObject &object)
{
    // The constructor is private and does not check its argument, so this test is what keeps other
    // classes out.
    if (!object.isKindOf(typeid(QMSequence)) && !object.isKindOf(typeid(QMSequenceArray)))
        return nullptr;
    return std::shared_ptr<QMSequenceDocument>(new QMSequenceDocument(object));
}

std::shared_ptr<QMSequenceDocument> QMSequenceDocument::asMulti(bool multi)
{
    if (multi)
        return withEditedObject(QMSequenceArray::array());
    return withEditedObject(std::make_shared<QMSequence>());
}

void QMSequenceDocument::registerDocumentClass()
{
    // The two registrations serve different needs: this factory makes an empty document that a
    // read will fill, while the one below wraps an object that already exists. Without an
    // application controller the second is skipped.
    platform::DocumentController::sharedDocumentController().registerDocumentClass(
        QMSequenceDocumentClassName, [] { return std::make_shared<QMSequenceDocument>(); });
    if (QMAppController *application = QMAppController::sharedAppController())
        application->registerUntitledDocumentMaker(
            QMSequenceDocumentClassName,
            [](const platform::AnyObject &object) { return withEditedObject(object); });
}

bool QMSequenceDocument::isMulti() const
{
    return editedObject().isKindOf(typeid(QMSequenceArray));
}

QMDocument::WindowControllerClass QMSequenceDocument::windowControllerClass() const
{
    if (isMulti())
        return windowControllerClassOf<QMAlignmentWindowController>();
    return windowControllerClassOf<QMSequenceWindowController>();
}

std::type_index QMSequenceDocument::editedObjectClass() const
{
    // Matters while readFromURL is inside setEditedObject for the first time. The document has no
    // object yet, so isMulti() is false and an incoming array would otherwise be announced as a
    // QMSequence.
    if (m_incomingClass)
        return *m_incomingClass;
    return isMulti() ? typeid(QMSequenceArray) : typeid(QMSequence);
}

void QMSequenceDocument::performSpecialSetup()
{
    // The cast yields null when the main window is missing or of another class, and then only the
    // base setup runs.
    if (isMulti())
        if (auto *window = qobject_cast<QMAlignmentWindowController *>(mainWindowController()))
            window->alignmentAddSequencesAsPartOfDocumentSetup();
    QMDocument::performSpecialSetup();
}

std::optional<QMMoleculeType> QMSequenceDocument::contentMoleculeType() const
{
    if (const QMSequenceArrayPtr sequences = editedObject().as<QMSequenceArray>())
        return sequences->moleculeType();
    if (const QMSequencePtr sequence = editedObject().as<QMSequence>())
        return sequence->moleculeType();
    return std::nullopt;
}

std::optional<QList<const QMFileFormat *>>
QMSequenceDocument::formatsForSaveOperation(int operation) const
{
    const bool multi = isMulti();
    const std::optional<QMMoleculeType> type = contentMoleculeType();
    // With an unknown molecule type both flags stay false, so the molecule test below drops no
    // format.
    const bool nucleic = type && type->isNucleicAcid();
    const bool protein = type && type->isProtein();
    const bool exporting = operation == QMDocumentSaveOperationExport;
    QList<const QMFileFormat *> formats;
    for (const QMFileFormat *format : QMFileFormat::allFormats()) {
        // An export may use a format that cannot be read back; other saves need both directions.
        if (!format->EMBOSSWritable() || (!exporting && !format->EMBOSSReadable()))
            continue;
        if (multi ? !format->supportsAlignment() : !format->supportsSequence())
            continue;
        if ((nucleic && !format->supportsNucleic()) || (protein && !format->supportsProtein()))
            continue;
        formats.append(format);
    }
    // Being stable, the sort keeps table order for names that differ only in case.
    std::stable_sort(formats.begin(), formats.end(),
                     [](const QMFileFormat *a, const QMFileFormat *b) {
                         return a->nameCaseInsensitiveCompare(*b) < 0;
                     });
    return formats;
}

const QMFileFormat *QMSequenceDocument::defaultFormatForSaveOperation(int) const
{
    if (isMulti())
        return QMFileFormat::formatWithIdentifier(FastaIdentifier);
    // A sequence without a known molecule type falls through to EMBL, as a nucleic acid does.
    const std::optional<QMMoleculeType> type = contentMoleculeType();
    return QMFileFormat::formatWithIdentifier(type && type->isProtein() ? SwissProtIdentifier
                                                                        : EMBLIdentifier);
}

bool QMSequenceDocument::readFromURL(const QUrl &url, const QString &typeName,
                                     platform::Error *error)
{
    if (error)
        *error = {};
    const QMFileFormat *format = QMFileFormat::formatForDocumentType(typeName);
    // A format that holds only alignments makes even a one-sequence file open as an array. An
    // unknown type name gives a null format, which counts as not alignment-only.
    const bool alignmentOnly = format && format->supportsAlignment() && !format->supportsSequence();
    std::optional<platform::Error> readError;
    const QMSequenceArrayPtr sequences =
        QMSequenceFile(url, format).readSequencesWithErrorIn(&readError);
    if (!sequences || sequences->isEmpty()) {
        if (readError && error)
            *error = *readError;
        else
            setError(error, QStringLiteral("The file “%1” holds no sequence that %2 can read.")
                                .arg(fileNameOf(url), QMAppController::appName()));
        return false;
    }
    // An existing document keeps its kind, while a new one takes it from the file. Three sequences
    // give an array; one sequence gives a single document unless the format is alignment-only.
    const bool takesArray = editedObject() ? isMulti() : sequences->count() > 1 || alignmentOnly;
    // Reached only with a single-sequence document that already has content. Returning before
    // setEditedObject is what leaves that content in place.
    if (!takesArray && sequences->count() > 1) {
        setError(error, QStringLiteral("The file “%1” now holds %2 sequences, which a "
                                       "single-sequence document cannot show, so the document "
                                       "was left as it was. Close it and open the file again "
                                       "to see all of them.")
                            .arg(fileNameOf(url))
                            .arg(sequences->count()));
        return false;
    }
    const platform::AnyObject object = takesArray
                                           ? platform::AnyObject(sequences)
                                           : platform::AnyObject(sequences->objectAtIndex(0));
    // Set only for the first read and cleared right after the hand-over, so that
    // editedObjectClass() afterwards follows the object itself.
    if (!editedObject())
        m_incomingClass = object.objectClass();
    setEditedObject(object);
    m_incomingClass.reset();
    return true;
}

bool QMSequenceDocument::writeToURL(const QUrl &url, const QString &typeName, SaveOperationType,
                                    platform::Error *error)
{
    if (error)
        *error = {};
    const QMFileFormat *format = QMFileFormat::formatForDocumentType(typeName);
    // Unlike reading, writing cannot go on without a format.
    if (!format) {
        setError(error, QStringLiteral("The document type “%1” names no sequence format. Choose "
                                       "a format with Save As.")
                            .arg(typeName));
        return false;
    }
    QMSequenceFile file(url, format);
    std::optional<platform::Error> writeError;
    bool written = false;
    // If the document holds neither class, nothing is written, writeError stays empty and the
    // general message below is used.
    if (const QMSequenceArrayPtr sequences = editedObject().as<QMSequenceArray>())
        written = file.writeSequences(*sequences, &writeError);
    else if (const QMSequencePtr sequence = editedObject().as<QMSequence>())
        written = file.writeSequence(*sequence, &writeError);
    if (!written) {
        if (writeError && error)
            *error = *writeError;
        else
            setError(error,
                     QStringLiteral("The document couldn't be written as %1.").arg(format->name()));
    }
    return written;
}
