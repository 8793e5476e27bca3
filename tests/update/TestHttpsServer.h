#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// Certificates made with openssl for one test run: a test authority with a server
// certificate for localhost and 127.0.0.1, and a stranger's authority with another.
class TestCertificates
{
public:
    // Fails the current test (and answers false) when openssl cannot make them.
    bool make();

    QSslCertificate authority;
    QSslCertificate serverCertificate;
    QSslKey serverKey;
    QSslCertificate strangerCertificate;
    QSslKey strangerKey;

private:
    bool makeAuthority(const QString &name, const QString &subject);
    bool makeServer(const QString &name, const QString &authorityName);
    QString path(const QString &name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
};

// A loopback HTTPS server answering GET requests from a table of paths; a path can announce
// a longer body than it sends and then close, as a broken download does.
class TestHttpsServer : public QObject
{
public:
    struct Route
    {
        int status = 200;
        QByteArray body;
        // Above the body's size: the connection closes after the body.
        qint64 announcedLength = -1;
    };

    // Listens on 127.0.0.1 with the certificate; false when it cannot.
    bool listen(const QSslCertificate &certificate, const QSslKey &key);
    void setRoute(const QString &path, const Route &route) { m_routes.insert(path, route); }
    // https://localhost:<port><path>
    QUrl url(const QString &path) const;
    QStringList requestedPaths() const { return m_requestedPaths; }
    QList<QByteArray> requestHeaders() const { return m_requestHeaders; }

private:
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &request);

    QSslServer m_server;
    QHash<QString, Route> m_routes;
    QStringList m_requestedPaths;
    QList<QByteArray> m_requestHeaders;
};
