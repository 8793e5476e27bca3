/*
 * Declares a job that acts as the delegate of its own URL connection and keeps the versions it
 * reads. A caller sets the address, starts the job, and queries the versions once it has
 * succeeded.
 */
#pragma once

#include "tools/QMJob.h"
#include "update/QMURLConnectionDelegate.h"
#include "update/QMVersion.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <memory>

class QMURLConnection;

// Fetches the version-information list and reads its versions, sorted from oldest to newest.
class QMVersionCheckJob : public QMJob, public QMURLConnectionDelegate
{
public:
    static constexpr int TimeoutSeconds = 30;

    QMVersionCheckJob();
    explicit QMVersionCheckJob(const QUrl &url);
    // Defined in the .cpp, where QMURLConnection is a complete type, as the unique_ptr member
    // needs in order to delete it.
    ~QMVersionCheckJob() override;
    static std::shared_ptr<QMVersionCheckJob> jobWithURL(const QUrl &url);

    QUrl versionInfoURL() const { return m_versionInfoURL; }
    // Read only by start(), so a change during a run takes effect at the next start.
    void setVersionInfoURL(const QUrl &url) { m_versionInfoURL = url; }

    void start() override;
    void stop() override;
    QString jobDescription() const override;
    QString statusDescription() const override;
    bool supportsPause() const override { return false; }

    // A reference to the live list, which start() empties and a finished load refills; copy it to
    // keep it across runs.
    const QList<QMVersionPtr> &versions() const { return m_versions; }
    // None without versions.
    QMVersionPtr bestVersion() const;
    // The newest version this computer can run; none when there is no such version.
    QMVersionPtr bestSupportedVersion() const;

    void connectionDidReceiveResponse(QMURLConnection *connection, qint64 expectedLength) override;
    void connectionDidReceiveData(QMURLConnection *connection, const QByteArray &data) override;
    void connectionDidFailWithError(QMURLConnection *connection, const QString &error) override;
    void connectionDidFinishLoading(QMURLConnection *connection) override;

private:
    void updateFraction();
    void endConnection();

    QUrl m_versionInfoURL;
    QList<QMVersionPtr> m_versions;
    // Held from start() until the load finishes, fails or is stopped.
    std::unique_ptr<QMURLConnection> m_connection;
    QByteArray m_currentData;
    // Sum of the announced lengths; while it is 0, no fraction is set. With 1000 expected and 250
    // received, the fraction is 0.25.
    qint64 m_expectedDataLength = 0;
    qint64 m_receivedDataLength = 0;
};
