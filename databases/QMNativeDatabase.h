#pragma once

#include "databases/QMDatabase.h"

#include "platform/FileAlias.h"

#include <QVariantMap>

// Keys of a package's "Info.plist".
inline const QString QMNativeDatabaseNameKey = QStringLiteral("Name");
inline const QString QMNativeDatabaseNotesKey = QStringLiteral("Notes");
inline const QString QMNativeDatabaseFilesKey = QStringLiteral("Files");
inline const QString QMNativeDatabaseFormatKey = QStringLiteral("Format");
inline const QString QMNativeDatabaseBLASTEnabledKey = QStringLiteral("BLASTEnabled");
inline const QString QMNativeDatabaseBLASTProteinKey = QStringLiteral("BLASTProtein");
inline const QString QMNativeDatabaseFormatVersionKey = QStringLiteral("FormatVersion");
inline const QString QMNativeDatabaseProgramVersionKey = QStringLiteral("ProgramVersion");
// Keys of a native database's record in "databases.plist".
inline const QString QMNativeDatabaseUUIDKey = QStringLiteral("UUID");
inline const QString QMNativeDatabaseLocationKey = QStringLiteral("Location");
inline const QString QMNativeDatabaseEnabledKey = QStringLiteral("Enabled");

// A database package of the user's own flat files: "Info.plist", the index folder "data"
// and the folder "raw" of links to the raw files. Indexed locally, it answers fetches,
// text queries and (with a BLAST index) BLAST searches through the client script.
class QMNativeDatabase : public QMDatabase
{
public:
    static QUrl infoPlistURLForPackageURL(const QUrl &packageURL);
    static QUrl dataDirectoryURLForPackageURL(const QUrl &packageURL);
    static QUrl rawDirectoryURLForPackageURL(const QUrl &packageURL);
    static QString defaultDataFileName() { return QStringLiteral("database"); }
    static std::shared_ptr<QMNativeDatabase> databaseWithPackage(const platform::FileAlias &alias);
    // From a registry record; a missing or unreadable "UUID" gives a fresh one. None
    // without a readable "Location".
    static std::shared_ptr<QMNativeDatabase> withPlist(const QVariantMap &record);

    QMNativeDatabase(const std::optional<QMUUID> &uuid, const platform::FileAlias &package);

    QVariantMap plistRepresentation() const;

    bool supportsOperation(int operation) const override;
    std::optional<QMDatabaseLink> linkForOperation(int operation) const override;
    bool isAvailable() const override { return true; }
    QString displayName() const override;
    const QMFileFormat *entryFormat() const override;
    std::optional<QMMoleculeType> entryMoleculeType() const override;
    void startUpdateIfNeeded() override { update(); }
    bool isUpdating() const override { return false; }

    const platform::FileAlias &package() const { return m_packageAlias; }
    // A different alias rereads the info.
    void setPackage(const platform::FileAlias &package);

    // Null when the package cannot be found.
    QString packagePath() const { return m_packageAlias.path(); }
    QString infoPlistPath() const;
    QString rawDirectoryPath() const;
    QString dataDirectoryPath() const;
    QString mainIndexFileName() const { return defaultDataFileName(); }

    QString notes() const { return m_info.value(QMNativeDatabaseNotesKey).toString(); }
    bool BLASTEnabled() const { return m_info.value(QMNativeDatabaseBLASTEnabledKey).toBool(); }

    const QVariantMap &info() const { return m_info; }
    void setInfo(const QVariantMap &info);
    // Rereads "Info.plist"; false (and nothing changed) when it cannot be read.
    bool update();

private:
    QString itemPath(const QString &name) const;

    platform::FileAlias m_packageAlias;
    QVariantMap m_info;
};
