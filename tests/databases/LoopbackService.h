/*
 * Starts a Ruby process that serves the given database records over HTTP and learns from its
 * output which port it took. It also builds both ends of a test: served makes an entry for the
 * array handed to the constructor, and externalDatabase makes a client database whose links all
 * lead to the URL it is given. The process lives exactly as long as the LoopbackService object.
 */
#pragma once

#include "PackageFixture.h"
#include "app/QMAppController.h"
#include "databases/QMExternalDatabase.h"
#include "databases/QMNativeDatabase.h"
#include "support/WaitFor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <memory>

// The loopback service: tests/databases/database_service.rb on 127.0.0.1.
class LoopbackService
{
public:
    LoopbackService(const PackageFixture &files, const QJsonArray &databases, double delay = 0)
    {
        const QString config = files.writeFile(
            "service.json",
            QJsonDocument(QJsonObject{{"databases", databases}, {"delay", delay}}).toJson());
        m_process.start("ruby", {DATABASE_SERVICE_SCRIPT,
                                 QMAppController::pathForResource("dbclient", QString()) + "/db.rb",
                                 config});
        m_process.waitForStarted();
        // Output can arrive in pieces, so it is gathered until a newline shows that the first line
        // is complete. Ten seconds without output end the wait as well.
        QByteArray line;
        while (!line.contains('\n') && m_process.waitForReadyRead(10000))
            line += m_process.readAllStandardOutput();
        // The port is the second word: "x 4567" gives 4567. Without a second word the port is 0.
        m_port = line.trimmed().split(' ').value(1).toInt();
    }
    ~LoopbackService()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    QString url() const { return QString("http://127.0.0.1:%1/mrs").arg(m_port); }

private:
    QProcess m_process;
    int m_port = 0;
};

inline QJsonObject served(const QString &id, const QString &package, const QJsonObject &info)
{
    return {
        {"id", id},
        {"location", QMNativeDatabase::dataDirectoryURLForPackageURL(QUrl::fromLocalFile(package))
                         .toString(QUrl::FullyEncoded)},
        {"databank", "database"},
        {"info", info}};
}

inline std::shared_ptr<QMExternalDatabase> externalDatabase(const QString &url, const QString &id)
{
    QMExternalDatabase::Links links;
    for (const char *method : {"info", "query", "blast", "fetch"})
        links << QMDatabaseLink("mrs", method, QUrl(url), id, id);
    return std::make_shared<QMExternalDatabase>(
        std::nullopt, links, id,
        QVariantMap{{"name", "EMBL"}, {"metadata", "true"}, {"homology", "true"}}, QDateTime());
}
