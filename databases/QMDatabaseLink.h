#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

// Operation codes of the databases: which operation a database supports and which link
// serves it.
enum QMDatabaseOperation : int
{
    QMDatabaseOperationAny = 0,
    QMDatabaseOperationInfo = 1,
    QMDatabaseOperationFetch = 2,
    QMDatabaseOperationQuery = 3,
    QMDatabaseOperationBLAST = 4,
};

// Keys of a link record, also stored per link in "databases.plist".
inline const QString QMDatabaseLinkServiceKey = QStringLiteral("Service");
inline const QString QMDatabaseLinkMethodKey = QStringLiteral("Method");
inline const QString QMDatabaseLinkLocationKey = QStringLiteral("Location");
// Spelled so in every stored record.
inline const QString QMDatabaseLinkIdentifierKey = QStringLiteral("Identifer");
inline const QString QMDatabaseLinkDisplayNameKey = QStringLiteral("DisplayName");

// The method of a service's database list, which has no operation code.
inline const QString QMDatabaseListMethod = QStringLiteral("list");

// One operation of one database as the client script "db.rb" runs it: a record of string
// values, every key optional. A setter given no value (a null text, an empty URL) removes
// its key. A plain value: copies are independent.
class QMDatabaseLink
{
public:
    // "info", "fetch", "query" or "blast"; null for any other code.
    static QString defaultMethodForOperation(int operation);

    QMDatabaseLink() = default;
    explicit QMDatabaseLink(const QVariantMap &dictionary) : m_info(dictionary) {}
    QMDatabaseLink(const QString &service, const QString &method, const QUrl &location,
                   const QString &identifier, const QString &displayName);

    QVariantMap dictionary() const { return m_info; }

    QString service() const { return text(QMDatabaseLinkServiceKey); }
    void setService(const QString &service) { setText(QMDatabaseLinkServiceKey, service); }
    QString method() const { return text(QMDatabaseLinkMethodKey); }
    void setMethod(const QString &method) { setText(QMDatabaseLinkMethodKey, method); }
    // Stored as the URL's absolute, percent-encoded text.
    QUrl location() const;
    void setLocation(const QUrl &location);
    QString identifier() const { return text(QMDatabaseLinkIdentifierKey); }
    void setIdentifier(const QString &identifier)
    {
        setText(QMDatabaseLinkIdentifierKey, identifier);
    }
    QString displayName() const { return text(QMDatabaseLinkDisplayNameKey); }
    void setDisplayName(const QString &displayName)
    {
        setText(QMDatabaseLinkDisplayNameKey, displayName);
    }

    // The script's first argument: [service "."] method ["@" location].
    QString actionString() const;

    friend bool operator==(const QMDatabaseLink &a, const QMDatabaseLink &b)
    {
        return a.m_info == b.m_info;
    }

private:
    QString text(const QString &key) const;
    void setText(const QString &key, const QString &value);

    QVariantMap m_info;
};
