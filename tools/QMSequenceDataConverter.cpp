/*
 * Runs EMBOSS seqret as a child process to turn sequence data from one format into another. The
 * setters only record a source and a destination; prepareRunner turns them into standard input,
 * read modes and arguments just before a start. Output comes back in pieces through
 * commandRunnerGotOutputData. finish then judges the result both for run, which waits, and for
 * begin, whose end arrives in commandRunnerCommandEndedWithCode and goes on to the delegate.
 */
#include "tools/QMSequenceDataConverter.h"

#include "model/QMDataAdditions.h"
#include "model/QMFileFormat.h"
#include "platform/RegularFile.h"
#include "tools/QMCommandRunner.h"
#include "tools/QMQuarrowController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString nullDevice = QStringLiteral("/dev/null");

// The EMBOSSID "fasta" and the name "stdin" give "fasta::stdin"; without a format nothing stands
// before the colons. One arg call takes both values, so a "%1" inside a file name is not replaced.
QString formatArgument(const QMFileFormat *format, const QString &name)
{
    const QString identifier = format ? format->EMBOSSID() : QString();
    return QStringLiteral("%1::%2").arg(identifier, name);
}

// The file a USA reads: what follows its format ("fasta::x.fa"), without the list mark ("@x").
QString fileOfUSA(const QString &usa)
{
    // The last "::" counts, and 2 skips its two characters: "fasta::@x.lst" gives "@x.lst", then
    // "x.lst". Without a "::" the whole text is the file.
    const qsizetype format = usa.lastIndexOf(QLatin1String("::"));
    const QString file = format < 0 ? usa : usa.mid(format + 2);
    return file.startsWith(QLatin1Char('@')) ? file.mid(1) : file;
}

std::optional<QByteArray> contentsOfFile(const QString &path, platform::Error *error)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        *error = platform::Error::tarmeloError(
            QStringLiteral("'%1' is a directory").arg(info.fileName()));
        return std::nullopt;
    }
    QString reason;
    std::optional<QByteArray> data = platform::RegularFile::read(path, &reason);
    if (!data)
        *error = platform::Error::tarmeloError(reason);
    return data;
}

bool writeAtomically(const QString &path, const QByteArray &data, platform::Error *error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that takes the place of path only in commit. A short
    // write fails the comparison, so commit is not reached with part of the data.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    *error =
        platform::Error::tarmeloError(QStringLiteral("Couldn't write '%1': %2")
                                          .arg(QFileInfo(path).fileName(), file.errorString()));
    file.cancelWriting();
    return false;
}

} // namespace

// Ownership is shared from the start because begin calls weak_from_this, which gives an empty
// pointer for an object that no shared_ptr owns.
std::shared_ptr<QMSequenceDataConverter> QMSequenceDataConverter::converter()
{
    return std::make_shared<QMSequenceDataConverter>(Passkey());
}

QMSequenceDataConverter::QMSequenceDataConverter(Passkey) : m_runner(QMCommandRunner::create())
{
    m_runner->setDelegate(this);
    m_runner->setCommandPath(
        QMQuarrowController::sharedInstance().pathToEMBOSSCommand(QStringLiteral("seqret")));
}

QMSequenceDataConverter::~QMSequenceDataConverter()
{
    m_runner->stop();
}

std::optional<QByteArray>
QMSequenceDataConverter::convertData(const QByteArray &data, const QMFileFormat *fromFormat,
                                     const QMFileFormat *toFormat,
                                     std::optional<platform::Error> *error)
{
    if (error)
        error->reset();
    const auto conversion = converter();
    conversion->setSourceFormat(fromFormat);
    conversion->setDestinationFormat(toFormat);
    conversion->setSourceData(data);
    // Picks the bytes endpoint with an empty buffer; left at None, the output would go to the null
    // device and there would be nothing to return.
    conversion->setDestinationData();
    conversion->setFixLineBreaks(true);
    if (conversion->run())
        return conversion->destinationData();
    if (error)
        *error = conversion->conversionError();
    return std::nullopt;
}

// Each call replaces the source as a whole: the field of the other kind is emptied, and a text
// counts as an address until setSourcePath says otherwise.
void QMSequenceDataConverter::setSequenceDataSource(QMSequenceDataEndpoint kind,
                                                    const QVariant &object)
{
    m_source = kind;
    m_sourceData = kind == QMSequenceDataEndpointData ? object.toByteArray() : QByteArray();
    m_sourceText = kind == QMSequenceDataEndpointPath ? object.toString() : QString();
    m_sourceIsFile = false;
}

void QMSequenceDataConverter::setSequenceDataDestination(QMSequenceDataEndpoint kind,
                                                         const QVariant &object)
{
    m_destination = kind;
    // These bytes are the start of the result, and a new run doesn't clear them: with "AB" here
    // and output "CD", destinationData gives "ABCD". Set the destination again to start afresh.
    m_destinationData = kind == QMSequenceDataEndpointData ? object.toByteArray() : QByteArray();
    m_destinationPath = kind == QMSequenceDataEndpointPath ? object.toString() : QString();
}

void QMSequenceDataConverter::setSourceData(const QByteArray &data)
{
    setSequenceDataSource(QMSequenceDataEndpointData, data);
}

void QMSequenceDataConverter::setSourceUSA(const QString &usa)
{
    setSequenceDataSource(QMSequenceDataEndpointPath, usa);
}

void QMSequenceDataConverter::setSourcePath(const QString &path)
{
    setSequenceDataSource(QMSequenceDataEndpointPath, path);
    // Must follow the call above, which resets the flag. It makes prepareRunner read the file
    // itself instead of passing the text to seqret.
    m_sourceIsFile = true;
}

void QMSequenceDataConverter::setDestinationData(const QByteArray &buffer)
{
    setSequenceDataDestination(QMSequenceDataEndpointData, buffer);
}

void QMSequenceDataConverter::setDestinationPath(const QString &path)
{
    setSequenceDataDestination(QMSequenceDataEndpointPath, path);
}

std::optional<QByteArray> QMSequenceDataConverter::sourceData() const
{
    if (m_source != QMSequenceDataEndpointData)
        return std::nullopt;
    return m_sourceData;
}

std::optional<QByteArray> QMSequenceDataConverter::destinationData() const
{
    if (m_destination != QMSequenceDataEndpointData)
        return std::nullopt;
    return m_destinationData;
}

QString QMSequenceDataConverter::sourceUSA() const
{
    return m_source == QMSequenceDataEndpointPath ? m_sourceText : QString();
}

QString QMSequenceDataConverter::destinationPath() const
{
    return m_destination == QMSequenceDataEndpointPath ? m_destinationPath : QString();
}

bool QMSequenceDataConverter::run()
{
    if (m_runningAsynchronously)
        return false;
    m_conversionError.reset();
    if (!prepareRunner(m_fixLineBreaks, false))
        return false;
    // finish needs the output already gathered in m_output. The end callback ignores a synchronous
    // run, as the asynchronous flag is off, so finish is called just once.
    return finish(m_runner->run());
}

void QMSequenceDataConverter::begin()
{
    if (m_runningAsynchronously)
        return;
    // Set before the launch, because the end callback ignores an end that comes while the flag is
    // off.
    m_runningAsynchronously = true;
    m_conversionError.reset();
    m_runner->setWorkingDirectory(QDir::tempPath());
    // An asynchronous conversion makes fixed choices: line breaks stay as they are whatever
    // m_fixLineBreaks holds, and the feature switch is given for every destination format.
    if (prepareRunner(false, true) && m_runner->launch())
        return;
    // Nothing runs: the end is still reported after the current event, as for a run.
    m_runningAsynchronously = false;
    // A source that couldn't be read has already set its own error; only a failed launch gets here
    // without one.
    if (!m_conversionError)
        m_conversionError = errorWithStatus(QMCommandRunner::NotRunStatus);
    const std::weak_ptr<QMSequenceDataConverter> weakSelf = weak_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weakSelf] {
            if (const auto self = weakSelf.lock(); self && self->m_delegate)
                self->m_delegate->sequenceDataConverterConversionEndedSuccessfully(self.get(),
                                                                                   false);
        },
        Qt::QueuedConnection);
}

void QMSequenceDataConverter::stop()
{
    if (m_runningAsynchronously)
        m_runner->stop();
}

void QMSequenceDataConverter::commandRunnerGotOutputData(QMCommandRunner *runner,
                                                         const QByteArray &data)
{
    if (runner != m_runner.get())
        return;
    // Kept for every destination, because finish tests it for emptiness and writes a destination
    // file from it. m_destinationData may hold bytes from before the run, so it can't serve for
    // that test.
    m_output.append(data);
    if (m_destination == QMSequenceDataEndpointData)
        m_destinationData.append(data);
}

void QMSequenceDataConverter::commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code)
{
    if (runner != m_runner.get() || !m_runningAsynchronously)
        return;
    // Cleared before the delegate hears of the end, so that it can call begin again from its
    // callback.
    m_runningAsynchronously = false;
    const bool success = finish(code);
    // The delegate may let go of the converter: nothing may follow the call.
    if (QMSequenceDataConverterDelegate *delegate = m_delegate.get())
        delegate->sequenceDataConverterConversionEndedSuccessfully(this, success);
}

// Sets up the runner without starting it. On false, m_conversionError holds the reason and the
// caller must not start seqret.
bool QMSequenceDataConverter::prepareRunner(bool fixLineBreaks, bool featuresAlways)
{
    // Output left from an earlier run would otherwise make an empty result look like a success.
    m_output.clear();
    QString sourceName = nullDevice;
    QByteArray input;
    if (m_source == QMSequenceDataEndpointData) {
        sourceName = QStringLiteral("stdin");
        input = m_sourceData;
    } else if (m_source == QMSequenceDataEndpointPath && m_sourceIsFile) {
        platform::Error error;
        const std::optional<QByteArray> contents = contentsOfFile(m_sourceText, &error);
        if (!contents) {
            m_conversionError = error;
            return false;
        }
        sourceName = QStringLiteral("stdin");
        input = *contents;
    } else if (m_source == QMSequenceDataEndpointPath) {
        // seqret would block on a FIFO or read a device without end, as we would.
        QString reason;
        if (platform::RegularFile::namesSpecialFile(fileOfUSA(m_sourceText), &reason)) {
            m_conversionError = platform::Error::tarmeloError(reason);
            return false;
        }
        sourceName = m_sourceText;
    }
    // Changes only the local copy, so m_sourceData keeps its bytes. For an address input is empty,
    // and seqret meets the line breaks as they are.
    if (fixLineBreaks)
        QMDataAdditions::convertMacToUnixLineEndings(input);
    m_runner->setInputData(input);
    m_runner->setStdinWriteMode(input.isEmpty() ? QMCommandRunnerStdinNull
                                                : QMCommandRunnerStdinInputData);

    // A destination file is written here after success, from standard output.
    const bool collecting = m_destination != QMSequenceDataEndpointNone;
    m_runner->setStdoutReadMode(collecting ? QMCommandRunnerReadDelegate : QMCommandRunnerReadNull);
    m_runner->setStderrReadMode(QMCommandRunnerReadDelegateAndCollect);

    // Source first, then destination, then the switches. Bytes going from "fasta" to "embl" give
    // "fasta::stdin" and "embl::stdout".
    QStringList arguments{
        formatArgument(m_sourceFormat, sourceName),
        formatArgument(m_destinationFormat, collecting ? QStringLiteral("stdout") : nullDevice)};
    const QString features = QStringLiteral("-feature");
    const QString firstOnly = QStringLiteral("-firstonly");
    if (featuresAlways) {
        arguments << features;
        if (m_oneSequenceOnly)
            arguments << firstOnly;
    } else {
        if (m_oneSequenceOnly)
            arguments << firstOnly;
        if (m_destinationFormat && m_destinationFormat->supportsFeatureTable())
            arguments << features;
    }
    m_runner->setArguments(arguments);
    return true;
}

bool QMSequenceDataConverter::finish(int status)
{
    if (status != 0) {
        m_conversionError = errorWithStatus(status);
        return false;
    }
    // Status 0 without output still fails when output was wanted. The error then carries status 0,
    // so callers must go by the return value and not by the status.
    if (m_destination != QMSequenceDataEndpointNone && m_output.isEmpty()) {
        m_conversionError = errorWithStatus(status);
        if (m_conversionError->description.trimmed().isEmpty())
            m_conversionError->description = QStringLiteral("seqret wrote no sequences.");
        return false;
    }
    if (m_destination == QMSequenceDataEndpointPath) {
        platform::Error error;
        if (!writeAtomically(m_destinationPath, m_output, &error)) {
            m_conversionError = error;
            return false;
        }
    }
    return true;
}

platform::Error QMSequenceDataConverter::errorWithStatus(int status) const
{
    return {m_runner->commandPath(), status,
            QString::fromUtf8(m_runner->errorData().value_or(QByteArray()))};
}
