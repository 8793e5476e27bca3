/*
 * Represents a database package on disk, found through a file alias and described by its
 * "Info.plist". The alias is resolved anew whenever a path is needed, so a path is null while the
 * package cannot be found. update() reads the property list into m_info, from which the name, the
 * format and the BLAST settings are answered. withPlist() and plistRepresentation() carry the
 * registry record in and out, which holds the identity, the alias and the enabled flag but none of
 * the info.
 */
#include "databases/QMNativeDatabase.h"

#include "model/QMFileFormat.h"

#include "platform/PropertyList.h"

#include <QFileInfo>

namespace {

QUrl childURL(const QUrl &packageURL, const QString &name)
{
    // Only the path is composed, and the item need not exist: a package at "/dbs/Mine" gives
    // "/dbs/Mine/data" for "data".
    return QUrl::fromLocalFile(packageURL.toLocalFile() + QLatin1Char('/') + name);
}

} // namespace

QUrl QMNativeDatabase::infoPlistURLForPackageURL(const QUrl &packageURL)
{
    return childURL(packageURL, QStringLiteral("Info.plist"));
}

QUrl QMNativeDatabase::dataDirectoryURLForPackageURL(const QUrl &packageURL)
{
    return childURL(packageURL, QStringLiteral("data"));
}

QUrl QMNativeDatabase::rawDirectoryURLForPackageURL(const QUrl &packageURL)
{
    return childURL(packageURL, QStringLiteral("raw"));
}

std::shared_ptr<QMNativeDatabase>
QMNativeDatabase::databaseWithPackage(const platform::FileAlias &alias)
{
    return std::make_shared<QMNativeDatabase>(std::nullopt, alias);
}

std::shared_ptr<QMNativeDatabase> QMNativeDatabase::withPlist(const QVariantMap &record)
{
    const std::optional<platform::FileAlias> alias =
        platform::FileAlias::withData(record.value(QMNativeDatabaseLocationKey).toByteArray());
    // Without an alias there would be no package to look for, so the record is given up as a
    // whole.
    if (!alias)
        return nullptr;
    auto database = std::make_shared<QMNativeDatabase>(
        QMUUID::UUIDWithStringRepresentation(record.value(QMNativeDatabaseUUIDKey).toString()),
        *alias);
    // A record that lacks the enabled key gives a disabled database, as a missing value reads as
    // false.
    database->setEnabled(record.value(QMNativeDatabaseEnabledKey).toBool());
    return database;
}

QMNativeDatabase::QMNativeDatabase(const std::optional<QMUUID> &uuid,
                                   const platform::FileAlias &package)
    : QMDatabase(uuid), m_packageAlias(package)
{
    // The result is not needed: if the package cannot be read now, the info stays empty and a
    // later update() can fill it.
    update();
}

QVariantMap QMNativeDatabase::plistRepresentation() const
{
    return {{QMNativeDatabaseUUIDKey, UUID().stringRepresentation()},
            {QMNativeDatabaseLocationKey, m_packageAlias.data()},
            {QMNativeDatabaseEnabledKey, isEnabled()}};
}

bool QMNativeDatabase::supportsOperation(int operation) const
{
    switch (operation) {
    case QMDatabaseOperationAny:
    case QMDatabaseOperationFetch:
    case QMDatabaseOperationQuery:
        return true;
    // BLAST depends on the current info, so the answer can change with update() or setInfo().
    case QMDatabaseOperationBLAST:
        return BLASTEnabled();
    default:
        return false;
    }
}

std::optional<QMDatabaseLink> QMNativeDatabase::linkForOperation(int operation) const
{
    const QString package = packagePath();
    if (package.isNull())
        return std::nullopt;
    // BLAST has a service of its own, and any other operation goes to "mrs". Both work on the same
    // data folder and data file name.
    const QString service =
        operation == QMDatabaseOperationBLAST ? QStringLiteral("ncb") : QStringLiteral("mrs");
    return QMDatabaseLink(service, QMDatabaseLink::defaultMethodForOperation(operation),
                          dataDirectoryURLForPackageURL(QUrl::fromLocalFile(package)),
                          defaultDataFileName(), displayName());
}

QString QMNativeDatabase::displayName() const
{
    // The name in the info comes first, then the file name of the package where it is now, and
    // last the file name of the path the alias recorded, so a missing package can still be listed
    // by name.
    const QString name = m_info.value(QMNativeDatabaseNameKey).toString();
    if (!name.isEmpty())
        return name;
    const QString package = packagePath();
    return QFileInfo(package.isNull() ? m_packageAlias.recordedPath() : package).fileName();
}

const QMFileFormat *QMNativeDatabase::entryFormat() const
{
    const QString format = m_info.value(QMNativeDatabaseFormatKey).toString();
    return format.isEmpty() ? nullptr : QMFileFormat::formatWithIdentifier(format);
}

std::optional<QMMoleculeType> QMNativeDatabase::entryMoleculeType() const
{
    // Serves only as the object on which moleculeTypeWithString() is called.
    const QMMoleculeType unknown;
    // With a BLAST index the protein flag decides and the format is not asked.
    if (BLASTEnabled())
        return unknown.moleculeTypeWithString(m_info.value(QMNativeDatabaseBLASTProteinKey).toBool()
                                                  ? QStringLiteral("Protein")
                                                  : QStringLiteral("Nucleic"));
    const QMFileFormat *format = entryFormat();
    // No type at all is given for a missing format or one that holds neither sequences nor
    // alignments. This differs from "Unknown", which stands for a format that supports both
    // nucleic and protein entries, or neither.
    if (!format || !(format->supportsSequence() || format->supportsAlignment()))
        return std::nullopt;
    const bool nucleic = format->supportsNucleic(), protein = format->supportsProtein();
    if (nucleic && !protein)
        return unknown.moleculeTypeWithString(QStringLiteral("Nucleic"));
    if (protein && !nucleic)
        return unknown.moleculeTypeWithString(QStringLiteral("Protein"));
    return unknown.moleculeTypeWithString(QStringLiteral("Unknown"));
}

void QMNativeDatabase::setPackage(const platform::FileAlias &package)
{
    if (package == m_packageAlias)
        return;
    m_packageAlias = package;
    update();
}

QString QMNativeDatabase::itemPath(const QString &name) const
{
    const QString package = packagePath();
    // Passing the null on matters: appending to it would give "/Info.plist", a path at the root of
    // the file system.
    return package.isNull() ? QString() : package + QLatin1Char('/') + name;
}

QString QMNativeDatabase::infoPlistPath() const
{
    return itemPath(QStringLiteral("Info.plist"));
}

QString QMNativeDatabase::rawDirectoryPath() const
{
    return itemPath(QStringLiteral("raw"));
}

QString QMNativeDatabase::dataDirectoryPath() const
{
    return itemPath(QStringLiteral("data"));
}

void QMNativeDatabase::setInfo(const QVariantMap &info)
{
    // The two calls must enclose the assignment, so that the old info is still in place at the
    // first and the new one at the second.
    willChange();
    m_info = info;
    didChange();
}

bool QMNativeDatabase::update()
{
    const QString path = infoPlistPath();
    if (path.isNull())
        return false;
    const std::optional<QVariant> plist = platform::PropertyList::readFile(path);
    // A property list whose root is not a dictionary counts as unreadable, and the info already
    // held is kept.
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        return false;
    setInfo(plist->toMap());
    return true;
}
