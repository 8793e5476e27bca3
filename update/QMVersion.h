#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

class QMVersion;
using QMVersionPtr = std::shared_ptr<const QMVersion>;

// Keys of a version dictionary of the version-information list.
inline const QString QMVersionNumberKey = QStringLiteral("VersionNumber");
inline const QString QMVersionStringKey = QStringLiteral("VersionString");
inline const QString QMVersionFullNameKey = QStringLiteral("FullName");
inline const QString QMVersionMessageKey = QStringLiteral("Message");
inline const QString QMVersionReleaseDateKey = QStringLiteral("ReleaseDate");
inline const QString QMVersionInformationURLKey = QStringLiteral("InformationURL");
inline const QString QMVersionDownloadURLKey = QStringLiteral("DownloadURL");
inline const QString QMVersionDownloadFormatKey = QStringLiteral("DownloadFormat");
inline const QString QMVersionRequirementsKey = QStringLiteral("Requirements");
// Keys of a requirement dictionary.
inline const QString QMRequirementConditionKey = QStringLiteral("Condition");
inline const QString QMRequirementValueKey = QStringLiteral("Value");
inline const QString QMRequirementInvertKey = QStringLiteral("Invert");
inline const QString QMRequirementCriticalKey = QStringLiteral("Critical");
inline const QString QMRequirementDisableUpdateKey = QStringLiteral("DisableUpdate");
inline const QString QMRequirementMessageKey = QStringLiteral("Message");

// One published version of the application, from one entry of the version-information list:
// its names and addresses, and the requirements this computer must meet to run or install it.
// Immutable; shared by pointer.
class QMVersion
{
    struct Passkey
    {
        explicit Passkey() = default;
    };

public:
    // None unless the dictionary has a numeric "VersionNumber".
    static QMVersionPtr versionWithDictionary(const QVariantMap &dictionary);
    // The running application, made once.
    static QMVersionPtr currentVersion();

    QMVersion(Passkey, const QVariantMap &dictionary);

    const QVariantMap &dictionary() const { return m_dictionary; }
    quint32 versionNumber() const;
    QString versionString() const;
    QString fullName() const;
    QString infoMessage() const;
    // Without a date of its own, the moment the entry was read.
    QDateTime releaseDate() const;
    QUrl informationURL() const;
    QUrl downloadURL() const;
    QString downloadArchiveFormat() const;
    QVariantList requirements() const;

    bool requirementSatisfied(const QVariantMap &requirement) const;
    bool criticalRequirementsSatisfied() const;
    bool updateRequirementsSatisfied() const;
    // The messages of the unsatisfied requirements, in their order.
    QStringList failureMessages() const;

    // Negative, 0 or positive: by version number, then by release date.
    int compare(const QMVersion &other) const;
    bool isUpgradeFrom(const QMVersion &other) const;
    bool isDowngradeFrom(const QMVersion &other) const;
    bool isUpgrade() const { return isUpgradeFrom(*currentVersion()); }
    bool isDowngrade() const { return isDowngradeFrom(*currentVersion()); }

    // The running system's version as a binary-coded-decimal word, major, minor and patch
    // as 0x1240 for 12.4.0: from the distribution's version, or the failed query's answer
    // (newer than any) when it has none. "SystemVersion" requirements compare with it.
    static int systemVersion();
    // None restores the real answer.
    static void setSystemVersionForTesting(std::optional<int> version);

private:
    // None when the value does not fit the condition; the test result otherwise.
    std::optional<bool> testCondition(const QString &condition, const QVariant &value) const;
    bool requirementsSatisfied(const QString &flagKey) const;

    QVariantMap m_dictionary;
    QDateTime m_readDate;
};
