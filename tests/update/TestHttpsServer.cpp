/*
 * Makes short-lived certificates by running openssl in a temporary folder, then serves canned
 * HTTPS replies on the loopback interface. make() has to succeed before its certificates and keys
 * are passed to listen(), and listen() has to succeed before url() can give a usable port. Each
 * connection goes from the pending queue to serve(), which gathers bytes up to the blank line that
 * ends the headers, and then to answer(), which records the request, looks its path up in the
 * route table and closes.
 */
#include "TestHttpsServer.h"

#include "tools/QMCommandRunner.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>

#include <gtest/gtest.h>

namespace {

const QString OpenSSL = QStringLiteral("/usr/bin/openssl");

// Standard output is discarded because no buffer is passed for it. ADD_FAILURE marks the test
// failed without leaving the function, so callers still get false and can stop their own chain.
bool runOpenSSL(const QStringList &arguments)
{
    QByteArray error;
    const int status = QMCommandRunner::runCommandAtPath(OpenSSL, arguments, {}, nullptr, &error);
    if (status != 0)
        ADD_FAILURE() << "openssl " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                      << error.toStdString();
    return status == 0;
}

// An unreadable file gives empty bytes, which parse to a null certificate or key; the null checks
// in make() rely on that.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool TestCertificates::make()
{
    // The order matters: makeServer() signs with the authority's .pem and .key files, so both
    // authorities come first. The first step that fails skips the rest.
    if (!m_folder.isValid() ||
        !makeAuthority(QStringLiteral("ca"), QStringLiteral("/CN=Test CA")) ||
        !makeAuthority(QStringLiteral("stranger-ca"), QStringLiteral("/CN=Stranger CA")) ||
        !makeServer(QStringLiteral("server"), QStringLiteral("ca")) ||
        !makeServer(QStringLiteral("stranger"), QStringLiteral("stranger-ca")))
        return false;
    authority = QSslCertificate(readAll(path(QStringLiteral("ca.pem"))));
    serverCertificate = QSslCertificate(readAll(path(QStringLiteral("server.pem"))));
    // The algorithm must match the "-newkey ec" used to make the key, or the parsed key is null.
    serverKey = QSslKey(readAll(path(QStringLiteral("server.key"))), QSsl::Ec);
    strangerCertificate = QSslCertificate(readAll(path(QStringLiteral("stranger.pem"))));
    strangerKey = QSslKey(readAll(path(QStringLiteral("stranger.key"))), QSsl::Ec);
    return !authority.isNull() && !serverKey.isNull() && !strangerKey.isNull();
}

bool TestCertificates::makeAuthority(const QString &name, const QString &subject)
{
    // A self-signed root, valid for two days. "-nodes" leaves the key unencrypted, so signing with
    // it later asks for no passphrase. CA:TRUE and keyCertSign are what let a verifier accept
    // certificates issued by it.
    return runOpenSSL(
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
         QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-keyout"), path(name + QStringLiteral(".key")), QStringLiteral("-out"),
         path(name + QStringLiteral(".pem")), QStringLiteral("-days"), QStringLiteral("2"),
         QStringLiteral("-subj"), subject, QStringLiteral("-addext"),
         QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
         QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

bool TestCertificates::makeServer(const QString &name, const QString &authorityName)
{
    QFile extensions(path(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    extensions.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                     "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    // Closing flushes the text to disk before openssl reads it by name. Each call rewrites the
    // same file.
    extensions.close();
    // Two steps: a new key with a signing request, then a certificate issued by the named
    // authority. The second is skipped when the first fails.
    return runOpenSSL({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                       path(name + QStringLiteral(".key")), QStringLiteral("-out"),
                       path(name + QStringLiteral(".csr")), QStringLiteral("-subj"),
                       QStringLiteral("/CN=localhost")}) &&
           runOpenSSL({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                       path(name + QStringLiteral(".csr")), QStringLiteral("-CA"),
                       path(authorityName + QStringLiteral(".pem")), QStringLiteral("-CAkey"),
                       path(authorityName + QStringLiteral(".key")),
                       QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                       path(name + QStringLiteral(".pem")), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-extfile"), extensions.fileName()});
}

bool TestHttpsServer::listen(const QSslCertificate &certificate, const QSslKey &key)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // The server asks clients for no certificate; clients still check the server's.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    // One signal can stand for several waiting connections, so the queue is drained until it
    // returns null.
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
    // With no port given the system picks a free one, which url() reads back.
    return m_server.listen(QHostAddress::LocalHost);
}

QUrl TestHttpsServer::url(const QString &path) const
{
    // The path is filled in last, so percent escapes in it, as in "/a%20b", are not taken for
    // placeholders.
    return QUrl(QStringLiteral("https://localhost:%1%2").arg(m_server.serverPort()).arg(path));
}

void TestHttpsServer::serve(QTcpSocket *socket)
{
    // Shared by the copies of the lambda, so the buffer lasts as long as the socket's connection
    // to it.
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto readRequest = [this, socket, request] {
        // A request already answered is not answered again when more bytes arrive.
        if (request->endsWith("\r\n\r\n"))
            return;
        request->append(socket->readAll());
        if (request->endsWith("\r\n\r\n"))
            answer(socket, *request);
    };
    connect(socket, &QTcpSocket::readyRead, socket, readRequest);
    // Bytes that came before readyRead was connected raise no new signal, so they are read here.
    readRequest();
}

void TestHttpsServer::answer(QTcpSocket *socket, const QByteArray &request)
{
    // "GET /a HTTP/1.1" splits into three words, and word 1 is "/a"; a malformed line gives an
    // empty path.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = QString::fromLatin1(words.value(1));
    m_requestedPaths.append(path);
    m_requestHeaders.append(request);
    const Route route = m_routes.value(path, Route{404, "Not found", -1});
    // A negative length means the true one. With a 10-byte body and 100 announced, the client is
    // still waiting for 90 bytes when the connection closes.
    const qint64 length = route.announcedLength >= 0 ? route.announcedLength : route.body.size();
    QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n" +
                          "Content-Length: " + QByteArray::number(length) + "\r\n" +
                          "Connection: close\r\n\r\n" + route.body;
    socket->write(response);
    // Closing after the writes went out ends a short body early, as a broken line does.
    socket->disconnectFromHost();
}
