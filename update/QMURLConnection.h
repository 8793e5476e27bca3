#pragma once

#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>

#include <memory>

class QMURLConnectionDelegate;
class QNetworkReply;
class QTimer;

// One download of what the application installs or reads to decide about installing, so
// only from a server that proved who it is: an https address whose certificate the
// system's certificate authorities vouch for. Any other address, a failed validation, a
// status of 400 or above, or a body shorter than its announced length is a failure.
// Nothing comes from a cache, and the body is asked for without content encoding, so the
// announced length is that of the bytes delivered.
//
// The download starts when the connection is made; its callbacks arrive in later turns of
// the event loop. Main thread only.
class QMURLConnection
{
public:
    QMURLConnection(const QUrl &url, int timeoutSeconds, QMURLConnectionDelegate *delegate);
    // Cancels the download; the delegate hears nothing more.
    ~QMURLConnection();
    QMURLConnection(const QMURLConnection &) = delete;
    QMURLConnection &operator=(const QMURLConnection &) = delete;

    QUrl url() const { return m_url; }

    // Certificate authorities trusted beside the system's, for tests that serve over a
    // loopback server of their own; empty restores the system's alone.
    static void setAdditionalCACertificatesForTesting(const QList<QSslCertificate> &certificates);

private:
    void start(int timeoutSeconds);
    // Answers false after reporting a failure.
    bool deliverResponseOnce();
    // Answers false once the connection is over (ended, failed or let go).
    bool readAvailable();
    void finished();
    void failWith(const QString &error);
    void detachReply();

    QUrl m_url;
    QMURLConnectionDelegate *m_delegate;
    QPointer<QNetworkReply> m_reply;
    // Reports a refused address in a later turn.
    QPointer<QTimer> m_failureTimer;
    // Expires with the connection, which a delegate may let go of from a callback.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    bool m_responseDelivered = false;
    qint64 m_expectedLength = -1;
    qint64 m_receivedLength = 0;
};
