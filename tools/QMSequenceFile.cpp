/*
 * Loads the bytes of a local file or a URL and turns them into sequence records, and writes
 * records back to local files. Reading goes through readSequencesFirstOnly, which fills m_data,
 * lets readSequences try its readers in turn and drops the bytes again. Writing goes through
 * writeObject, which makes the text natively, or in an intermediate format that
 * QMSequenceDataConverter then converts. A null result or false marks a failure, whether or not an
 * error comes with it.
 */
#include "tools/QMSequenceFile.h"

#include "model/QMFileFormat.h"
#include "model/QMTrace.h"
#include "platform/RegularFile.h"
#include "tools/QMSequenceDataConverter.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace {

// In milliseconds; the transfer is aborted when no bytes move for that long.
constexpr int downloadTimeout = 30000;

void setError(std::optional<platform::Error> *destination, const platform::Error &error)
{
    if (destination)
        *destination = error;
}

std::optional<QByteArray> contentsOfFile(const QString &path, std::optional<platform::Error> *error)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        setError(error, platform::Error::tarmeloError(
                            QStringLiteral("'%1' is a directory").arg(info.fileName())));
        return std::nullopt;
    }
    // One buffer of the file's size, which the records of a FASTA file then take over.
    QString reason;
    std::optional<QByteArray> data = platform::RegularFile::read(path, &reason);
    if (!data)
        setError(error, platform::Error::tarmeloError(reason));
    return data;
}

std::optional<QByteArray> download(const QUrl &url, std::optional<platform::Error> *error)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(downloadTimeout);
    // Declared after the manager, so it is deleted first; the manager is the reply's parent and
    // would otherwise delete it as well.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A quit sent before exec would be lost and the loop would go on waiting, hence the test. User
    // input is held back meanwhile, but timers and other events still run, so other code can be
    // entered from here.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // HTTP failures such as 404 count as errors here too, so an error page isn't taken for
    // sequence data.
    if (reply->error() != QNetworkReply::NoError) {
        setError(error, platform::Error::tarmeloError(reply->errorString()));
        return std::nullopt;
    }
    return reply->readAll();
}

bool writeAtomically(const QString &path, const QByteArray &data,
                     std::optional<platform::Error> *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    setError(error, platform::Error::tarmeloError(
                        QStringLiteral("Couldn't write '%1': %2")
                            .arg(QFileInfo(path).fileName(), file.errorString())));
    file.cancelWriting();
    return false;
}

platform::Error notWrittenError(const QString &format)
{
    return platform::Error::tarmeloError(
        QStringLiteral("The sequences couldn't be written in the format '%1'.").arg(format));
}

} // namespace

QMSequenceFilePtr QMSequenceFile::sequenceFileWithURL(const QUrl &url, const QMFileFormat *format)
{
    return std::make_shared<QMSequenceFile>(url, format);
}

QMSequenceFilePtr QMSequenceFile::sequenceFileWithPath(const QString &path,
                                                       const QMFileFormat *format)
{
    return sequenceFileWithURL(QUrl::fromLocalFile(path), format);
}

QMSequenceFile::QMSequenceFile(const QUrl &url, const QMFileFormat *format)
    : m_URL(url), m_format(format)
{
}

QMSequenceArrayPtr QMSequenceFile::readSequencesWithErrorIn(std::optional<platform::Error> *error)
{
    return readSequencesFirstOnly(false, error);
}

QMSequencePtr QMSequenceFile::readSequenceWithErrorIn(std::optional<platform::Error> *error)
{
    const QMSequenceArrayPtr sequences = readSequencesFirstOnly(true, error);
    return sequences && !sequences->isEmpty() ? sequences->objectAtIndex(0) : nullptr;
}

QMSequenceArrayPtr QMSequenceFile::readSequencesFirstOnly(bool firstOnly,
                                                          std::optional<platform::Error> *error)
{
    if (error)
        error->reset();
    if (!readDataWithErrorIn(error))
        return nullptr;
    const QMSequenceArrayPtr sequences = readSequences(error);
    // The bytes are let go on success and failure alike; the records may already have taken them
    // over.
    removeData();
    if (!sequences)
        return nullptr;
    // A later step may succeed where a conversion failed.
    if (error)
        error->reset();
    // All records are parsed first and the extra ones then dropped from the end: of three, two go
    // and the first stays. An empty array stays empty.
    while (firstOnly && sequences->count() > 1)
        sequences->removeLastObject();
    return sequences;
}

QMSequenceArrayPtr QMSequenceFile::sequencesWithDataInFormat(const QByteArray &data,
                                                             const QMFileFormat *format)
{
    if (!format)
        return nullptr;
    // A temporary object without a URL, there to lend parsedConversion its m_data. No detection or
    // trace step follows, so bytes that don't fit the named format give null.
    QMSequenceFile file(QUrl(), format);
    file.m_data = data;
    if (QMSequence::canReadFormatWithIdentifier(format->identifier()))
        return QMSequenceArray::arrayTakingData(file.m_data, format->identifier());
    // Must be passed although its value isn't used here, since parsedConversion writes through the
    // pointer without a null check.
    bool failed = false;
    return format->EMBOSSReadable() ? file.parsedConversion(format, &failed, nullptr) : nullptr;
}

bool QMSequenceFile::readDataWithErrorIn(std::optional<platform::Error> *error)
{
    // Cleared first, so a failed load leaves no bytes of an earlier one.
    removeData();
    if (error)
        error->reset();
    std::optional<QByteArray> data =
        m_URL.isLocalFile() ? contentsOfFile(m_URL.toLocalFile(), error) : download(m_URL, error);
    if (!data || data->isEmpty())
        return false;
    m_data = std::move(*data);
    return true;
}

QMSequenceArrayPtr QMSequenceFile::readSequences(std::optional<platform::Error> *error)
{
    if (m_format && QMSequence::canReadFormatWithIdentifier(m_format->identifier())) {
        // The records may take the bytes over; a failed read leaves them for the next steps.
        if (QMSequenceArrayPtr sequences =
                QMSequenceArray::arrayTakingData(m_data, m_format->identifier()))
            return sequences;
    }
    bool byFormatFailed = false;
    if (m_format && m_format->EMBOSSReadable()) {
        if (QMSequenceArrayPtr sequences = parsedConversion(m_format, &byFormatFailed, error))
            return sequences;
    }
    if (m_format && m_format->stadenReadable()) {
        if (QMSequenceArrayPtr sequences = calledSequenceOfTrace(m_format))
            return sequences;
    }
    // The first seqret error met stays with the caller.
    std::optional<platform::Error> detectionError;
    bool detectionFailed = false;
    if (QMSequenceArrayPtr sequences = parsedConversion(nullptr, &detectionFailed, &detectionError))
        return sequences;
    // An error from the conversion by the named format stays in place; the one from detection is
    // passed on only if that conversion didn't fail or wasn't tried. With no format named, the
    // detection error is therefore the one reported.
    if (detectionFailed && !byFormatFailed && error)
        *error = detectionError;
    // The last try, with no format given to the trace reader. An error set above stays set even if
    // this succeeds; readSequencesFirstOnly then clears it.
    return calledSequenceOfTrace(nullptr);
}

// Converts m_data to each recommended format in turn and returns the first result that parses. It
// sets failed only to true, so the caller must start it at false.
QMSequenceArrayPtr QMSequenceFile::parsedConversion(const QMFileFormat *fromFormat, bool *failed,
                                                    std::optional<platform::Error> *error) const
{
    // seqret writes EMBL for nucleic acids only, so proteins come as Swiss-Prot.
    std::optional<platform::Error> firstError;
    bool converted = false;
    for (const QString &identifier : {QMSequence::recommendedFormatIdentifier(),
                                      QMSequence::recommendedProteinFormatIdentifier()}) {
        const QMFileFormat *toFormat = QMFileFormat::formatWithIdentifier(identifier);
        if (!toFormat)
            continue;
        std::optional<platform::Error> conversionError;
        std::optional<QByteArray> data =
            QMSequenceDataConverter::convertData(m_data, fromFormat, toFormat, &conversionError);
        if (!data) {
            if (!firstError)
                firstError = conversionError;
            continue;
        }
        converted = true;
        if (QMSequenceArrayPtr sequences = QMSequenceArray::arrayTakingData(*data, identifier))
            return sequences;
    }
    // Output that was converted but couldn't be parsed is not a failed conversion: if the first
    // target fails and the second converts without parsing, the result is null with neither failed
    // nor error set.
    if (!converted && firstError) {
        *failed = true;
        if (error)
            *error = firstError;
    }
    return nullptr;
}

QMSequenceArrayPtr QMSequenceFile::calledSequenceOfTrace(const QMFileFormat *format) const
{
    const QMTracePtr trace = QMTrace::traceWithData(m_data, format);
    // A trace without base calls has no sequence to offer and counts as unread.
    if (!trace || trace->numberOfBaseCalls() == 0)
        return nullptr;
    return QMSequenceArray::arrayWithObject(trace->sequence());
}

bool QMSequenceFile::writeSequences(const QMSequenceArray &sequences,
                                    std::optional<platform::Error> *error)
{
    const std::optional<QMMoleculeType> type = sequences.moleculeType();
    // The lambda holds sequences by reference, which works because writeObject calls it before
    // returning. Without a molecule type the sequences count as not protein.
    return writeObject(
        [&sequences](QIODevice *target, const QString &format) {
            return sequences.writeTo(target, format);
        },
        type && type->isProtein(), error);
}

bool QMSequenceFile::writeSequence(const QMSequence &sequence,
                                   std::optional<platform::Error> *error)
{
    return writeObject(
        [&sequence](QIODevice *target, const QString &format) {
            return sequence.writeTo(target, format);
        },
        sequence.moleculeType().isProtein(), error);
}

bool QMSequenceFile::writeObject(const Writer &writer, bool isProtein,
                                 std::optional<platform::Error> *error)
{
    if (error)
        error->reset();
    if (!m_URL.isLocalFile() || !m_format)
        return false;
    const QString path = m_URL.toLocalFile();
    const QString identifier = m_format->identifier();
    if (QMSequence::canWriteToFormatWithIdentifier(identifier)) {
        QBuffer text;
        text.open(QIODevice::WriteOnly);
        // The text is built in memory first, so a writer that fails midway never reaches the file.
        if (!writer(&text, identifier)) {
            setError(error, notWrittenError(identifier));
            return false;
        }
        return writeAtomically(path, text.data(), error);
    }
    // A format the record can't write itself is reached by a detour: protein records, for example,
    // are written in the recommended protein format and seqret converts that to m_format.
    // isProtein matters only on this path.
    const QString intermediate = isProtein ? QMSequence::recommendedProteinFormatIdentifier()
                                           : QMSequence::recommendedNucleicFormatIdentifier();
    const QMFileFormat *intermediateFormat = QMFileFormat::formatWithIdentifier(intermediate);
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    if (!intermediateFormat || !writer(&text, intermediate)) {
        setError(error, notWrittenError(intermediate));
        return false;
    }
    const std::optional<QByteArray> converted =
        QMSequenceDataConverter::convertData(text.data(), intermediateFormat, m_format, error);
    // The file is touched only after a successful conversion; after a failed one, convertData has
    // already filled the error.
    return converted && writeAtomically(path, *converted, error);
}
