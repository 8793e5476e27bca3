/*
 * Fetches an archive over the network and hands it to an external unpacker, then turns the two
 * outcomes into one result. start() readies the unpacking side before it opens the connection, so
 * the first data has somewhere to go. The connection's callbacks then feed tar's pipe or the spool
 * file, and the end of the unpacker normally ends the job. A null m_connection together with a
 * clear m_downloadFailed means that the whole archive arrived; the methods below keep that pair
 * truthful.
 */
#include "update/QMUpdateJob.h"

#include "model/QMDateAdditions.h"
#include "tools/QMCommandRunner.h"
#include "tools/QMTemporaryFileManager.h"
#include "update/QMURLConnection.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

const QString TarPath = QStringLiteral("/usr/bin/tar");
const QString UnzipPath = QStringLiteral("/usr/bin/unzip");
const QString ZipFormat = QStringLiteral("zip");

// tar's options that read an archive of the format from standard input.
QString tarOptionsForFormat(const QString &format)
{
    // Each option ends in f, which takes the next argument as the archive, so "-" must follow it
    // directly: a tgz runs as tar -zxf - -C folder. Matching is case-sensitive, and a null result
    // marks the format as unknown.
    if (format == u"tar")
        return QStringLiteral("-xf");
    if (format == u"tgz")
        return QStringLiteral("-zxf");
    if (format == u"tbz")
        return QStringLiteral("-jxf");
    return {};
}

} // namespace

QMUpdateJob::QMUpdateJob() : m_commandRunner(QMCommandRunner::create())
{
    // The other constructor delegates here, so the runner has its delegate however the job is
    // made.
    m_commandRunner->setDelegate(this);
}

QMUpdateJob::QMUpdateJob(QMVersionPtr version, const QString &targetDirectory) : QMUpdateJob()
{
    m_version = std::move(version);
    m_targetDirectory = targetDirectory;
}

QMUpdateJob::~QMUpdateJob()
{
    // The connection goes first so that no more data arrives, and the delegate is cleared before
    // stop() so that the runner cannot call back into a job being destroyed.
    m_connection.reset();
    m_commandRunner->setDelegate(nullptr);
    m_commandRunner->stop();
    if (!m_spool.fileName().isEmpty())
        QFile::remove(m_spool.fileName());
}

std::shared_ptr<QMUpdateJob> QMUpdateJob::jobWithVersion(QMVersionPtr version,
                                                         const QString &targetDirectory)
{
    return std::make_shared<QMUpdateJob>(std::move(version), targetDirectory);
}

QString QMUpdateJob::unpackerPathForFormat(const QString &format)
{
    if (format == ZipFormat)
        return UnzipPath;
    return tarOptionsForFormat(format).isNull() ? QString() : TarPath;
}

QString QMUpdateJob::jobDescription() const
{
    return QStringLiteral("Updating to %1").arg(m_version ? m_version->fullName() : QString());
}

QString QMUpdateJob::statusDescription() const
{
    const QString host = m_version ? m_version->downloadURL().host() : QString();
    QString text = QStringLiteral("Downloading the new version from %1. ").arg(host);
    const double remaining = remainingTime();
    if (!std::isinf(remaining))
        text += QStringLiteral("About %1 remaining. ")
                    .arg(QMDateAdditions::descriptionOfTimeInterval(remaining));
    return text;
}

void QMUpdateJob::start()
{
    // The check for a version matters further on: isSpooled() and prepareUnpacking() use m_version
    // without testing it.
    if (!canStart() || !m_version)
        return;
    const auto hold = keepAlive();
    m_expectedDataLength = 0;
    m_receivedDataLength = 0;
    m_downloadFailed = false;
    m_failureReason.clear();
    QMJob::start();
    // This comes after QMJob::start(), so a folder that cannot be made is reported as the failure
    // of a started job.
    if (!QDir().mkpath(m_targetDirectory)) {
        failAtOnce(QStringLiteral("The folder %1 could not be made.").arg(m_targetDirectory));
        return;
    }
    if (!prepareUnpacking())
        return;
    m_connection =
        std::make_unique<QMURLConnection>(m_version->downloadURL(), TimeoutSeconds, this);
}

void QMUpdateJob::stop()
{
    if (!canStop())
        return;
    const auto hold = keepAlive();
    // Cutting the connection first ends the flow of data into the unpacker. If the runner reports
    // its end after QMJob::stop(), the isRunning() test there ignores it.
    m_connection.reset();
    m_commandRunner->stop();
    QMJob::stop();
}

bool QMUpdateJob::isSpooled() const
{
    return m_version->downloadArchiveFormat() == ZipFormat;
}

bool QMUpdateJob::prepareUnpacking()
{
    const QString format = m_version->downloadArchiveFormat();
    const QString unpacker = unpackerPathForFormat(format);
    if (unpacker.isNull()) {
        failAtOnce(QStringLiteral("The new version comes as an archive of an unknown format "
                                  "(\"%1\").")
                       .arg(format));
        return false;
    }
    // Checked before the download, since a missing unzip would otherwise show only after the whole
    // archive had been fetched.
    if (!QFileInfo(unpacker).isExecutable()) {
        failAtOnce(QStringLiteral("The unpacking program %1 could not be started.").arg(unpacker));
        return false;
    }
    if (!isSpooled())
        return launchUnpacker({tarOptionsForFormat(format), QStringLiteral("-"),
                               QStringLiteral("-C"), m_targetDirectory});
    // A run that ended before unzip was started leaves its spool file behind; it is removed before
    // the name is replaced.
    if (!m_spool.fileName().isEmpty())
        QFile::remove(m_spool.fileName());
    m_spool.setFileName(QMTemporaryFileManager::sharedInstance().createTemporaryFile());
    if (m_spool.fileName().isEmpty() || !m_spool.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failAtOnce(QStringLiteral("No temporary file could be made for the download."));
        return false;
    }
    return true;
}

bool QMUpdateJob::launchUnpacker(const QStringList &arguments)
{
    m_commandRunner->setWorkingDirectory(m_targetDirectory);
    m_commandRunner->setCommandPath(isSpooled() ? UnzipPath : TarPath);
    m_commandRunner->setArguments(arguments);
    // unzip opens the archive by its name and needs no input, while tar reads the downloaded bytes
    // from the pipe.
    m_commandRunner->setStdinWriteMode(isSpooled() ? QMCommandRunnerStdinNull
                                                   : QMCommandRunnerStdinPipe);
    // Nobody reads the unpacker's output: the main thread may block writing its input,
    // so output handed to the main thread could wait on it for ever.
    m_commandRunner->setStdoutReadMode(QMCommandRunnerReadNull);
    m_commandRunner->setStderrReadMode(QMCommandRunnerReadNull);
    if (m_commandRunner->launch())
        return true;
    failAtOnce(QStringLiteral("The unpacking program %1 could not be started.")
                   .arg(m_commandRunner->commandPath()));
    return false;
}

void QMUpdateJob::failAtOnce(const QString &reason)
{
    // The reason is stored before fail(), so whoever is told of the failure can already read it.
    m_failureReason = reason;
    m_connection.reset();
    fail();
}

void QMUpdateJob::connectionDidReceiveResponse(QMURLConnection *, qint64 expectedLength)
{
    // An unknown length leaves the total at 0, and updateFraction() then reports no progress
    // instead of dividing by zero.
    if (expectedLength > 0)
        m_expectedDataLength += expectedLength;
    updateFraction();
}

void QMUpdateJob::connectionDidReceiveData(QMURLConnection *, const QByteArray &data)
{
    // A short write means the unpacker closed its input: it has given up on the archive.
    bool written = false;
    if (isSpooled()) {
        written = m_spool.write(data) == data.size();
    } else if (QFile *input = m_commandRunner->stdinFileHandle()) {
        written = input->isOpen() && input->write(data) == data.size();
    }
    if (!written) {
        downloadFailed();
        return;
    }
    m_receivedDataLength += data.size();
    updateFraction();
}

void QMUpdateJob::updateFraction()
{
    if (m_expectedDataLength > 0)
        setFractionCompleted(float(m_receivedDataLength) / float(m_expectedDataLength));
}

void QMUpdateJob::connectionDidFinishLoading(QMURLConnection *)
{
    const auto hold = keepAlive();
    // Dropping the connection before the pipe is closed marks the download as complete. Closing
    // the pipe gives tar its end of input, and tar's exit status then decides the result.
    m_connection.reset();
    if (!isSpooled()) {
        if (QFile *input = m_commandRunner->stdinFileHandle())
            input->close();
        return;
    }
    m_spool.close();
    launchUnpacker(
        {QStringLiteral("-q"), m_spool.fileName(), QStringLiteral("-d"), m_targetDirectory});
}

void QMUpdateJob::connectionDidFailWithError(QMURLConnection *, const QString &)
{
    downloadFailed();
}

void QMUpdateJob::downloadFailed()
{
    const auto hold = keepAlive();
    // Without this flag the null connection would look like a finished download, and an unpacker
    // ending with 0 would count as success.
    m_downloadFailed = true;
    m_connection.reset();
    // The unpacker's end finishes the job; a spooled archive has none running yet.
    if (m_commandRunner->isActive()) {
        m_commandRunner->stop();
    } else {
        m_spool.close();
        fail();
    }
}

void QMUpdateJob::commandRunnerCommandEndedWithCode(QMCommandRunner *, int code)
{
    const auto hold = keepAlive();
    // Taken before the reset below, which would make a download still under way look complete. An
    // unpacker that ends while the connection exists fails the job, even with code 0.
    const bool complete = !m_connection && !m_downloadFailed;
    m_connection.reset();
    if (!m_spool.fileName().isEmpty()) {
        m_spool.close();
        QFile::remove(m_spool.fileName());
        // Clearing the name keeps the destructor and the next run from removing the file a second
        // time.
        m_spool.setFileName(QString());
    }
    if (!isRunning())
        return; // stopped meanwhile
    if (code == 0 && complete)
        succeed();
    else
        fail();
}
