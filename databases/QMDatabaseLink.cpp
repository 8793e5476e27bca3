/*
 * Keeps a link as a map of texts and joins its method, service and location into the script's
 * action string. The setters end in setText, where a null value means an absent key, and text
 * gives a null string back for such a key.
 */
#include "databases/QMDatabaseLink.h"

QString QMDatabaseLink::defaultMethodForOperation(int operation)
{
    switch (operation) {
    case QMDatabaseOperationInfo:
        return QStringLiteral("info");
    case QMDatabaseOperationFetch:
        return QStringLiteral("fetch");
    case QMDatabaseOperationQuery:
        return QStringLiteral("query");
    case QMDatabaseOperationBLAST:
        return QStringLiteral("blast");
    default:
        return {};
    }
}

QMDatabaseLink::QMDatabaseLink(const QString &service, const QString &method, const QUrl &location,
                               const QString &identifier, const QString &displayName)
{
    setService(service);
    setMethod(method);
    setLocation(location);
    setIdentifier(identifier);
    setDisplayName(displayName);
}

QUrl QMDatabaseLink::location() const
{
    const QString stored = text(QMDatabaseLinkLocationKey);
    // StrictMode turns malformed stored text into an invalid URL instead of a silently corrected
    // one.
    return stored.isNull() ? QUrl() : QUrl(stored, QUrl::StrictMode);
}

void QMDatabaseLink::setLocation(const QUrl &location)
{
    setText(QMDatabaseLinkLocationKey,
            location.isEmpty() ? QString() : location.toString(QUrl::FullyEncoded));
}

QString QMDatabaseLink::actionString() const
{
    QString action = method();
    if (m_info.contains(QMDatabaseLinkServiceKey))
        action = QStringLiteral("%1.%2").arg(service(), action);
    // The two-argument arg fills both places in one pass, so an escape such as %20 in the location
    // is not taken for a place marker.
    if (m_info.contains(QMDatabaseLinkLocationKey))
        action = QStringLiteral("%1@%2").arg(action, text(QMDatabaseLinkLocationKey));
    return action;
}

QString QMDatabaseLink::text(const QString &key) const
{
    const auto found = m_info.constFind(key);
    return found == m_info.constEnd() ? QString() : found->toString();
}

void QMDatabaseLink::setText(const QString &key, const QString &value)
{
    // Null and empty differ here: an empty text is stored as a value.
    if (value.isNull())
        m_info.remove(key);
    else
        m_info.insert(key, value);
}
