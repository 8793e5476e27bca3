/*
 * Holds an entry's identifier together with shared ownership of its database, and derives the
 * entry's format and a usable file name from them.
 */
#include "databases/QMDatabaseEntry.h"

#include "databases/QMDatabase.h"

std::shared_ptr<QMDatabaseEntry>
QMDatabaseEntry::entryWithIdentifier(const QString &identifier,
                                     std::shared_ptr<QMDatabase> database)
{
    return std::make_shared<QMDatabaseEntry>(identifier, std::move(database));
}

QMDatabaseEntry::QMDatabaseEntry(const QString &identifier, std::shared_ptr<QMDatabase> database)
    : m_database(std::move(database)), m_identifier(identifier)
{
}

const QMFileFormat *QMDatabaseEntry::format() const
{
    return m_database ? m_database->entryFormat() : nullptr;
}

QString QMDatabaseEntry::fileNameBase() const
{
    QString name = m_identifier;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QChar(0), QLatin1Char('_'));
    // Slashes are replaced first: "../x" becomes ".._x", and this step turns it into "_._x".
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name.isEmpty() ? QStringLiteral("entry") : name;
}
