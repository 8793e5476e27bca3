#pragma once

#include "tools/QMCommandRunnerDelegate.h"
#include "tools/QMJob.h"
#include "update/QMURLConnectionDelegate.h"
#include "update/QMVersion.h"

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

class QMCommandRunner;
class QMURLConnection;

// Downloads a version's archive and unpacks it into the target folder while it arrives: tar
// archives ("tar", "tgz", "tbz") stream into tar's standard input; a "zip" archive, which
// cannot be read as a stream, is spooled to a temporary file and unpacked with
// unzip once complete (both keep the files' modes). The job succeeds when the whole archive
// arrived and the unpacker ended with status 0.
class QMUpdateJob : public QMJob, public QMURLConnectionDelegate, public QMCommandRunnerDelegate
{
public:
    static constexpr int TimeoutSeconds = 60;

    QMUpdateJob();
    QMUpdateJob(QMVersionPtr version, const QString &targetDirectory);
    ~QMUpdateJob() override;
    static std::shared_ptr<QMUpdateJob> jobWithVersion(QMVersionPtr version,
                                                       const QString &targetDirectory);

    const QMVersionPtr &version() const { return m_version; }
    void setVersion(QMVersionPtr version) { m_version = std::move(version); }
    QString targetDirectory() const { return m_targetDirectory; }
    void setTargetDirectory(const QString &directory) { m_targetDirectory = directory; }

    void start() override;
    void stop() override;
    QString jobDescription() const override;
    QString statusDescription() const override;
    bool supportsPause() const override { return false; }

    // Why the last run could not even begin (no such archive format, no unpacker, no target
    // folder); empty for failures of the download or the archive.
    QString failureReason() const { return m_failureReason; }
    // The unpacking program's path for the format; null for a format it does not know.
    static QString unpackerPathForFormat(const QString &format);

    void connectionDidReceiveResponse(QMURLConnection *connection, qint64 expectedLength) override;
    void connectionDidReceiveData(QMURLConnection *connection, const QByteArray &data) override;
    void connectionDidFailWithError(QMURLConnection *connection, const QString &error) override;
    void connectionDidFinishLoading(QMURLConnection *connection) override;
    void commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code) override;

private:
    bool isSpooled() const;
    // Starts tar on its input pipe, or opens the spool file for zip; false with the reason.
    bool prepareUnpacking();
    bool launchUnpacker(const QStringList &arguments);
    void downloadFailed();
    void failAtOnce(const QString &reason);
    void updateFraction();

    QMVersionPtr m_version;
    QString m_targetDirectory;
    std::unique_ptr<QMURLConnection> m_connection;
    qint64 m_expectedDataLength = 0;
    qint64 m_receivedDataLength = 0;
    std::shared_ptr<QMCommandRunner> m_commandRunner;
    QFile m_spool;
    bool m_downloadFailed = false;
    QString m_failureReason;
};
