#pragma once

#include <QString>

#include <memory>

class QMDatabase;
class QMFileFormat;

// One entry of one database; the base of the query hits.
class QMDatabaseEntry
{
public:
    static std::shared_ptr<QMDatabaseEntry>
    entryWithIdentifier(const QString &identifier, std::shared_ptr<QMDatabase> database);
    QMDatabaseEntry() = default;
    QMDatabaseEntry(const QString &identifier, std::shared_ptr<QMDatabase> database);
    virtual ~QMDatabaseEntry() = default;

    const std::shared_ptr<QMDatabase> &database() const { return m_database; }
    void setDatabase(std::shared_ptr<QMDatabase> database) { m_database = std::move(database); }
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    // One line; also the entry's description text.
    QString description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    // Another database of the same service to fetch the entry from; null when none.
    QString databaseIdentifierOverride() const { return m_databaseIdentifierOverride; }
    void setDatabaseIdentifierOverride(const QString &identifier)
    {
        m_databaseIdentifierOverride = identifier;
    }

    // The database's entry format; none without a database.
    const QMFileFormat *format() const;

    // The identifier made safe as a file name: identifiers come from outside, so "/" and
    // NUL become "_", a leading "." becomes "_" (no "..", no hidden file), and an empty one
    // becomes "entry".
    QString fileNameBase() const;

private:
    std::shared_ptr<QMDatabase> m_database;
    QString m_identifier;
    QString m_description;
    QString m_databaseIdentifierOverride;
};
