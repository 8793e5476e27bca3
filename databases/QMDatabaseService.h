#pragma once

#include "databases/QMDatabaseLink.h"
#include "databases/QMSpartanMarkupReader.h"

#include "platform/NotificationCenter.h"
#include "tools/QMCommandRunnerDelegate.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QUrl>
#include <QVariantMap>

#include <map>
#include <memory>

class QMCommandRunner;
class QMExternalDatabase;

// Posted by a service's didChange, with the service (const QMDatabaseService *) as object.
inline const QString QMDatabaseServiceChangedNotification =
    QStringLiteral("QMDatabaseServiceChangedNotification");

// A provider of databases reached through the client script, such as an MRS web service:
// it asks the script for its list of databanks ("list") when older than 300 seconds and
// keeps one external database per databank. Every change of the service or of one of its
// databases is announced as a change of the service. Main thread only.
class QMDatabaseService : public QMCommandRunnerDelegate, public QMSpartanMarkupReaderDelegate
{
public:
    using URLs = QMap<QString, QUrl>;
    using Databases = QList<std::shared_ptr<QMExternalDatabase>>;

    static constexpr double FreshSeconds = 300;

    // Values that are neither URLs nor strings are dropped; the rest is kept absolute and
    // standardised.
    QMDatabaseService(const QString &identifier, const QVariantMap &urls,
                      const QString &displayName, const Databases &databases = {},
                      const QDateTime &lastUpdateDate = QDateTime());
    static std::unique_ptr<QMDatabaseService> withPlist(const QVariantMap &record);
    ~QMDatabaseService() override;
    QMDatabaseService(const QMDatabaseService &) = delete;
    QMDatabaseService &operator=(const QMDatabaseService &) = delete;

    int compareName(const QMDatabaseService &other) const;
    QVariantMap plistRepresentation() const;

    void willChange() {}
    void didChange();

    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier);
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString &displayName);
    const URLs &urls() const { return m_urls; }
    // Drops every database and refreshes the list at once.
    void setURLs(const QVariantMap &urls);
    // The method's own URL, else the "main" one.
    QUrl URLForMethod(const QString &method) const;

    std::shared_ptr<QMExternalDatabase> databaseWithIdentifier(const QString &identifier) const;
    const Databases &databases() const { return m_databases; }
    Databases enabledDatabases() const;

    QMDatabaseLink updateLink() const;
    QMDatabaseLink databaseLinkForIdentifier(const QString &identifier,
                                             const QString &method) const;

    void startUpdateIfNeeded();
    void startUpdate();
    void stopUpdate();
    bool isUpdating() const;
    QDateTime lastUpdate() const { return m_lastUpdateDate; }

    // Rebuilds the list from "database" records: known identifiers keep their database.
    void updateWithInformation(const QList<QVariantMap> &records);

    void markupReaderLeavingContext(QMSpartanMarkupReader *reader, const QString &name) override;
    void commandRunnerGotOutputData(QMCommandRunner *runner, const QByteArray &data) override;
    void commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code) override;

private:
    static URLs convertedURLs(const QVariantMap &urls);
    void observeDatabases();

    QString m_identifier;
    URLs m_urls;
    QString m_displayName;
    Databases m_databases;
    QDateTime m_lastUpdateDate;
    std::shared_ptr<QMCommandRunner> m_updateCommandRunner;
    QMSpartanMarkupReader m_markupReader;
    QList<QVariantMap> m_updateInformation;
    std::map<const void *, platform::ObserverToken> m_observations;
};
