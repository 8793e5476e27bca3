/*
 * Runs one HTTPS GET through a shared network manager and turns the reply's signals into delegate
 * calls. Both the data and the finish path first pass through the one-time response step, which
 * keeps the response ahead of the data. The delegate may destroy the connection inside a callback,
 * so the code either makes that call its last act or asks a weak pointer to m_alive before
 * touching a member again.
 */
#include "update/QMURLConnection.h"

#include "update/QMURLConnectionDelegate.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace {

// Read when a connection starts, so a change does not affect downloads already under way.
QList<QSslCertificate> additionalCACertificates;

QNetworkAccessManager &networkAccessManager()
{
    // The QPointer becomes null when the manager is deleted at quit, so no dangling pointer is
    // left here.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        // Not a child of the application: one that goes while the application is destroyed
        // finds the network services gone already. It goes when the application quits.
        manager = new QNetworkAccessManager;
        if (QCoreApplication *application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                             [] { delete manager.data(); });
    }
    return *manager;
}

constexpr int FirstFailingStatus = 400;

} // namespace

QMURLConnection::QMURLConnection(const QUrl &url, int timeoutSeconds,
                                 QMURLConnectionDelegate *delegate)
    : m_url(url), m_delegate(delegate)
{
    start(timeoutSeconds);
}

QMURLConnection::~QMURLConnection()
{
    detachReply();
}

void QMURLConnection::setAdditionalCACertificatesForTesting(
    const QList<QSslCertificate> &certificates)
{
    additionalCACertificates = certificates;
}

void QMURLConnection::start(int timeoutSeconds)
{
    if (m_url.scheme() != u"https" || m_url.host().isEmpty()) {
        // Later, like every other failure, so that the owner has its connection first.
        m_failureTimer = new QTimer(QCoreApplication::instance());
        m_failureTimer->setSingleShot(true);
        QObject::connect(m_failureTimer, &QTimer::timeout, m_failureTimer, [this] {
            failWith(QStringLiteral("Only secure (https) addresses are loaded: %1")
                         .arg(m_url.toDisplayString()));
        });
        m_failureTimer->start(0);
        return;
    }
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects only to addresses as safe as this one: never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Accept-Encoding", "identity");
    // The limit is on time without progress, not on the whole download: 30 seconds become 30000
    // ms, and a slow but steady transfer may take longer.
    request.setTransferTimeout(timeoutSeconds * 1000);
    if (!additionalCACertificates.isEmpty()) {
        // Starting from the default configuration keeps the system's authorities beside the added
        // ones.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(additionalCACertificates);
        request.setSslConfiguration(configuration);
    }
    m_reply = networkAccessManager().get(request);
    // The reply is both sender and context of these connections, which is what lets detachReply()
    // cut them with one disconnect.
    QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, [this] { readAvailable(); });
    QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [this] { finished(); });
}

bool QMURLConnection::deliverResponseOnce()
{
    if (m_responseDelivered)
        return true;
    // Set before any callback, so that a nested call cannot deliver the response twice.
    m_responseDelivered = true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= FirstFailingStatus) {
        failWith(QStringLiteral("The server answered with status %1.").arg(status));
        return false;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_expectedLength = length.isValid() ? length.toLongLong() : -1;
    const std::weak_ptr<char> alive = m_alive;
    m_delegate->connectionDidReceiveResponse(this, m_expectedLength);
    // The delegate may have let go of the connection.
    return !alive.expired();
}

// On a network error it stays silent, leaving the report to finished().
bool QMURLConnection::readAvailable()
{
    // An error page's body is no data of the download.
    if (m_reply->error() != QNetworkReply::NoError || !deliverResponseOnce())
        return false;
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return true;
    m_receivedLength += data.size();
    const std::weak_ptr<char> alive = m_alive;
    m_delegate->connectionDidReceiveData(this, data);
    // The connection may survive while its reply is gone, if the download ended during the
    // callback.
    return !alive.expired() && m_reply;
}

void QMURLConnection::finished()
{
    if (m_reply->error() != QNetworkReply::NoError) {
        failWith(m_reply->errorString());
        return;
    }
    // A reply with an empty body may finish without readyRead, so the response is delivered here
    // if need be. Bytes still waiting are read before the length is judged.
    if (!deliverResponseOnce() || (m_reply->bytesAvailable() > 0 && !readAvailable()))
        return;
    // With 1000 bytes announced and 600 received this fails; an unknown length of -1 skips the
    // test.
    if (m_expectedLength >= 0 && m_receivedLength != m_expectedLength) {
        failWith(QStringLiteral("The download ended after %1 of %2 bytes.")
                     .arg(m_receivedLength)
                     .arg(m_expectedLength));
        return;
    }
    QMURLConnectionDelegate *delegate = m_delegate;
    detachReply();
    delegate->connectionDidFinishLoading(this);
}

void QMURLConnection::failWith(const QString &error)
{
    QMURLConnectionDelegate *delegate = m_delegate;
    detachReply();
    delegate->connectionDidFailWithError(this, error);
}

void QMURLConnection::detachReply()
{
    if (m_failureTimer) {
        // Later: this may run inside the timer's own signal.
        m_failureTimer->disconnect();
        m_failureTimer->deleteLater();
    }
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Must come before abort(), which emits finished at once and would otherwise lead back into
    // finished() with m_reply already null.
    QObject::disconnect(reply, nullptr, reply, nullptr);
    reply->abort();
    // Deferred because this may run inside one of the reply's own signals.
    reply->deleteLater();
}
