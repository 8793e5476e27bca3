#pragma once

#include <QByteArray>
#include <QString>

class QMURLConnection;

// What a connection tells its owner, on the main thread, in this order: one response, data
// pieces in order of arrival, then either the end of the data or one failure. The owner may
// let go of the connection from any of these.
class QMURLConnectionDelegate
{
public:
    virtual ~QMURLConnectionDelegate() = default;

    // The announced length of the body; -1 when the server gave none.
    virtual void connectionDidReceiveResponse(QMURLConnection *connection, qint64 expectedLength)
    {
        Q_UNUSED(connection);
        Q_UNUSED(expectedLength);
    }
    virtual void connectionDidReceiveData(QMURLConnection *connection, const QByteArray &data)
    {
        Q_UNUSED(connection);
        Q_UNUSED(data);
    }
    virtual void connectionDidFailWithError(QMURLConnection *connection, const QString &error)
    {
        Q_UNUSED(connection);
        Q_UNUSED(error);
    }
    virtual void connectionDidFinishLoading(QMURLConnection *connection) { Q_UNUSED(connection); }
};
