/*
 * Gives every database its identity, its enabled flag and cautious default answers for subclasses
 * to override. A change of stored state is bracketed by willChange and didChange, and didChange
 * posts the notification observers listen for. Entries and queries made here receive a shared
 * pointer to the database, so it must already be owned by a std::shared_ptr when they are
 * requested; otherwise shared_from_this throws.
 */
#include "databases/QMDatabase.h"

#include "databases/QMBLASTQuery.h"
#include "databases/QMDatabaseEntry.h"
#include "databases/QMMRSQuery.h"

#include "platform/NotificationCenter.h"

QMDatabase::QMDatabase(const std::optional<QMUUID> &uuid) : m_uuid(uuid.value_or(QMUUID())) {}

int QMDatabase::compareName(const QMDatabase &other) const
{
    return displayName().compare(other.displayName(), Qt::CaseInsensitive);
}

void QMDatabase::didChange()
{
    platform::NotificationCenter::defaultCenter().post(QMDatabaseChangedNotification, this);
}

void QMDatabase::setEnabled(bool enabled)
{
    // The pair runs even when the value stays the same, so observers are notified on each call.
    willChange();
    m_enabled = enabled;
    didChange();
}

bool QMDatabase::supportsOperation(int operation) const
{
    Q_UNUSED(operation);
    return false;
}

std::optional<QMDatabaseLink> QMDatabase::linkForOperation(int operation) const
{
    Q_UNUSED(operation);
    return std::nullopt;
}

QString QMDatabase::simpleName() const
{
    const QString name = displayName();
    // A null string also counts as empty, so null must be tested first to keep the two results
    // apart.
    if (name.isNull())
        return {};
    if (name.isEmpty())
        return QStringLiteral("Untitled");
    QString plain;
    for (const QChar c : name)
        if (c.isLetterOrNumber() || c.isMark() || c == QLatin1Char(' '))
            plain.append(c);
    plain = plain.trimmed();
    // A name of 19 characters passes whole; one of 20 loses its last.
    return plain.size() >= 20 ? plain.left(19) : plain;
}

std::shared_ptr<QMDatabaseEntry> QMDatabase::entryWithIdentifier(const QString &identifier)
{
    return QMDatabaseEntry::entryWithIdentifier(identifier, shared_from_this());
}

std::unique_ptr<QMMRSQuery> QMDatabase::metadataQueryWithString(const QString &queryString)
{
    return std::make_unique<QMMRSQuery>(queryString, shared_from_this());
}

std::unique_ptr<QMBLASTQuery>
QMDatabase::homologyQueryWithSequence(std::shared_ptr<QMSequence> sequence, const QString &program)
{
    return std::make_unique<QMBLASTQuery>(std::move(sequence), shared_from_this(), program);
}
