#pragma once

#include "databases/QMDatabase.h"
#include "databases/QMSpartanMarkupReader.h"

#include "tools/QMCommandRunnerDelegate.h"

#include <QDateTime>
#include <QList>
#include <QVariantMap>

class QMCommandRunner;

// A databank of a database service. It answers from an information dictionary that it
// refreshes through the client script ("info") when older than 300 seconds, and serves its
// operations through the links the service gave it. Main thread only.
class QMExternalDatabase : public QMDatabase,
                           public QMCommandRunnerDelegate,
                           public QMSpartanMarkupReaderDelegate
{
public:
    using Links = QList<QMDatabaseLink>;

    // How long an information refresh stays fresh.
    static constexpr double FreshSeconds = 300;
    // What "Updated" holds before the first refresh.
    static QDateTime distantPast();

    QMExternalDatabase(const std::optional<QMUUID> &uuid, const Links &links,
                       const QString &identifier, const QVariantMap &info,
                       const QDateTime &infoUpdateDate);
    QMExternalDatabase(const Links &links, const QString &identifier);
    // None without "Identifier".
    static std::shared_ptr<QMExternalDatabase> withPlist(const QVariantMap &record);
    ~QMExternalDatabase() override;

    QVariantMap plistRepresentation() const;

    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier);
    Links links() const { return m_links; }
    void setLinks(const Links &links);
    QVariantMap infoDictionary() const { return m_infoDictionary; }
    void setInfoDictionary(const QVariantMap &info);
    // Stores the values over the information; a change only when one of them is new.
    void addInfoFromDictionary(const QVariantMap &info);

    bool supportsOperation(int operation) const override;
    std::optional<QMDatabaseLink> linkForOperation(int operation) const override;
    bool isAvailable() const override { return true; }
    QString displayName() const override;
    QString version() const override;
    // Only http and https addresses: a service must not make the application open files
    // or other programs' schemes.
    QUrl homepageURL() const override;
    const QMFileFormat *entryFormat() const override;
    std::optional<QMMoleculeType> entryMoleculeType() const override;
    bool supportsFetch() const { return flag(QStringLiteral("fetch")); }
    bool supportsMetadata() const { return flag(QStringLiteral("metadata")); }
    bool supportsHomology() const { return flag(QStringLiteral("homology")); }
    quint32 entries() const override;
    qint64 flatfileSize() const override { return size(QStringLiteral("raw_size")); }
    qint64 totalSize() const override { return size(QStringLiteral("file_size")); }

    void startUpdateIfNeeded() override;
    void startUpdate();
    void stopUpdate();
    bool isUpdating() const override;
    QDateTime lastUpdate() const { return m_infoUpdateDate; }

    void commandRunnerGotOutputData(QMCommandRunner *runner, const QByteArray &data) override;
    void commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code) override;

private:
    QString info(const QString &key) const { return m_infoDictionary.value(key).toString(); }
    bool flag(const QString &key) const;
    qint64 size(const QString &key) const;

    Links m_links;
    QString m_identifier;
    QVariantMap m_infoDictionary;
    QDateTime m_infoUpdateDate;
    QMSpartanMarkupReader m_updateMarkupReader;
    std::shared_ptr<QMCommandRunner> m_updateCommandRunner;
};
