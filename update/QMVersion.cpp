/*
 * Reads one entry of the version list on demand from its stored dictionary and judges it against
 * this computer and the running application. The accessors check the type of a value before using
 * it, so a missing or mistyped value gives a fallback or an empty result. Requirements pass
 * through testCondition(), whose three-way answer requirementSatisfied() reduces to yes or no; the
 * critical and update checks differ just in the flag that selects which requirements count.
 * Ordering rests on the version number, and currentVersion() supplies the running application in
 * the same form.
 */
#include "update/QMVersion.h"

#include "app/QMAppController.h"
#include "platform/PropertyList.h"
#include "platform/SystemInfo.h"
#include "tools/QMQuarrowController.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>

namespace {

// While set, this replaces the real system version for the whole process.
std::optional<int> systemVersionForTesting;

bool isString(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

bool boolOf(const QVariantMap &dictionary, const QString &key)
{
    // A missing key reads as false, so the flags of a requirement are off unless given as a
    // nonzero number.
    const QVariant value = dictionary.value(key);
    return platform::PropertyList::isNumber(value) && value.toDouble() != 0;
}

QString stringOf(const QVariantMap &dictionary, const QString &key)
{
    // Null stands for missing or not a string; callers test isNull() to choose their fallback.
    const QVariant value = dictionary.value(key);
    return isString(value) ? value.toString() : QString();
}

QUrl urlOf(const QVariantMap &dictionary, const QString &key)
{
    const QString text = stringOf(dictionary, key);
    return text.isNull() ? QUrl() : QUrl(text);
}

// A desktop entry of that name in the applications folders; the name never leaves them.
bool applicationInstalled(const QString &identifier)
{
    // Refusing a slash keeps a name from the version list from pointing into another folder.
    if (identifier.isEmpty() || identifier.contains(QLatin1Char('/')))
        return false;
    return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation,
                                   identifier + QStringLiteral(".desktop"))
                .isEmpty();
}

// Running desktop applications own their identifier on the session bus.
bool applicationRunning(const QString &identifier)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (identifier.isEmpty() || !bus.isConnected() || !bus.interface())
        return false;
    // A failed bus call yields a default value here, which is false, so an unanswered query counts
    // as not running.
    return bus.interface()->isServiceRegistered(identifier).value();
}

int digit(qsizetype part, const QList<int> &parts, int limit)
{
    // Missing parts count as 0 and large ones are capped, so each part fits its place: with a
    // limit of 9, a minor version of 15 becomes 9.
    return part < parts.size() ? std::clamp(parts[part], 0, limit) : 0;
}

} // namespace

QMVersionPtr QMVersion::versionWithDictionary(const QVariantMap &dictionary)
{
    // Refusing the entry here is why versionNumber() can rely on a number being present in objects
    // made by this factory.
    if (!platform::PropertyList::isNumber(dictionary.value(QMVersionNumberKey)))
        return nullptr;
    return std::make_shared<const QMVersion>(Passkey(), dictionary);
}

QMVersionPtr QMVersion::currentVersion()
{
    // Built on the first call and shared afterwards. It has no release date, so its releaseDate()
    // is the moment of that first call.
    static const QMVersionPtr current =
        versionWithDictionary({{QMVersionNumberKey, QMAppController::projectVersion()},
                               {QMVersionStringKey, QMAppController::appVersion()}});
    return current;
}

QMVersion::QMVersion(Passkey, const QVariantMap &dictionary)
    : m_dictionary(dictionary), m_readDate(QDateTime::currentDateTimeUtc())
{
}

quint32 QMVersion::versionNumber() const
{
    const QVariant value = m_dictionary.value(QMVersionNumberKey);
    return platform::PropertyList::isNumber(value) ? quint32(value.toLongLong()) : 0;
}

QString QMVersion::versionString() const
{
    const QString text = stringOf(m_dictionary, QMVersionStringKey);
    return text.isNull() ? QString::number(qint32(versionNumber())) : text;
}

QString QMVersion::fullName() const
{
    const QString text = stringOf(m_dictionary, QMVersionFullNameKey);
    return text.isNull() ? QMAppController::appName() + QLatin1Char(' ') + versionString() : text;
}

QString QMVersion::infoMessage() const
{
    const QString text = stringOf(m_dictionary, QMVersionMessageKey);
    if (!text.isNull())
        return text;
    // Both texts are filled in by one arg() call, so a percent sign followed by a digit in a name
    // from the list is not taken for a placeholder.
    return QStringLiteral("%1 is a new and improved version of %2.")
        .arg(fullName(), QMAppController::appName());
}

QDateTime QMVersion::releaseDate() const
{
    const QVariant value = m_dictionary.value(QMVersionReleaseDateKey);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : m_readDate;
}

QUrl QMVersion::informationURL() const
{
    return urlOf(m_dictionary, QMVersionInformationURLKey);
}

QUrl QMVersion::downloadURL() const
{
    return urlOf(m_dictionary, QMVersionDownloadURLKey);
}

QString QMVersion::downloadArchiveFormat() const
{
    const QString format = stringOf(m_dictionary, QMVersionDownloadFormatKey);
    // The suffix is what follows the last dot: a path ending in .tgz gives "tgz", but one ending
    // in .tar.gz gives "gz", which QMUpdateJob does not know. Such an entry has to name its format
    // itself.
    return format.isNull() ? QFileInfo(downloadURL().path()).suffix() : format;
}

QVariantList QMVersion::requirements() const
{
    const QVariant value = m_dictionary.value(QMVersionRequirementsKey);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

bool QMVersion::requirementSatisfied(const QVariantMap &requirement) const
{
    const QVariant condition = requirement.value(QMRequirementConditionKey);
    if (!isString(condition))
        return false;
    const std::optional<bool> result =
        testCondition(condition.toString(), requirement.value(QMRequirementValueKey));
    // A value of the wrong type fails the requirement before Invert is looked at; otherwise
    // inverting would turn a malformed requirement into a satisfied one.
    if (!result)
        return false;
    // Unequal means satisfied: a true test with Invert set gives false, and a false test with
    // Invert set gives true.
    return *result != boolOf(requirement, QMRequirementInvertKey);
}

std::optional<bool> QMVersion::testCondition(const QString &condition, const QVariant &value) const
{
    if (condition.endsWith(QLatin1String("Version"))) {
        if (!platform::PropertyList::isNumber(value))
            return std::nullopt;
        // An unrecognised name ending in "Version" keeps 0 here, so it holds just for values of 0
        // or less.
        qint64 current = 0;
        if (condition == u"SystemVersion")
            current = systemVersion();
        else if (condition == u"ApplicationVersion")
            current = QMAppController::projectVersion();
        else if (condition == u"ToolsVersion")
            current = QMQuarrowController::sharedInstance().QuarrowVersionNumber();
        return current >= value.toLongLong();
    }
    if (condition.endsWith(QLatin1String("Exists"))) {
        if (!isString(value))
            return std::nullopt;
        const QFileInfo file(value.toString());
        // QFileInfo follows symbolic links, so a link whose target is gone does not exist for
        // these tests.
        if (condition == u"PathExists")
            return file.exists();
        if (condition == u"FileExists")
            return file.exists() && !file.isDir();
        if (condition == u"DirectoryExists")
            return file.isDir();
        return false;
    }
    if (condition == u"ApplicationInstalled")
        return isString(value) ? std::optional(applicationInstalled(value.toString()))
                               : std::nullopt;
    if (condition == u"ApplicationRunning")
        return isString(value) ? std::optional(applicationRunning(value.toString())) : std::nullopt;
    // An unknown condition is a plain false, not a missing result, so Invert makes it satisfied.
    return false;
}

bool QMVersion::requirementsSatisfied(const QString &flagKey) const
{
    const QVariantList list = requirements();
    // Items that are not dictionaries and requirements without the flag do not block, and an empty
    // list is satisfied.
    return std::all_of(list.cbegin(), list.cend(), [&](const QVariant &item) {
        if (item.typeId() != QMetaType::QVariantMap)
            return true;
        const QVariantMap requirement = item.toMap();
        return !boolOf(requirement, flagKey) || requirementSatisfied(requirement);
    });
}

bool QMVersion::criticalRequirementsSatisfied() const
{
    return requirementsSatisfied(QMRequirementCriticalKey);
}

bool QMVersion::updateRequirementsSatisfied() const
{
    return requirementsSatisfied(QMRequirementDisableUpdateKey);
}

QStringList QMVersion::failureMessages() const
{
    QStringList messages;
    for (const QVariant &item : requirements()) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap requirement = item.toMap();
        const QString message = stringOf(requirement, QMRequirementMessageKey);
        // Flags play no part here: an unmet requirement adds its message even if it is neither
        // critical nor blocks the update.
        if (!message.isNull() && !requirementSatisfied(requirement))
            messages.append(message);
    }
    return messages;
}

int QMVersion::compare(const QMVersion &other) const
{
    const qint32 mine = qint32(versionNumber());
    const qint32 theirs = qint32(other.versionNumber());
    // The dates matter only for equal numbers. An entry without a date takes part with the time it
    // was read.
    if (mine != theirs)
        return mine < theirs ? -1 : 1;
    const QDateTime date = releaseDate();
    const QDateTime otherDate = other.releaseDate();
    return date < otherDate ? -1 : (otherDate < date ? 1 : 0);
}

bool QMVersion::isUpgradeFrom(const QMVersion &other) const
{
    return versionNumber() > other.versionNumber();
}

bool QMVersion::isDowngradeFrom(const QMVersion &other) const
{
    return versionNumber() < other.versionNumber();
}

int QMVersion::systemVersion()
{
    if (systemVersionForTesting)
        return *systemVersionForTesting;
    QList<int> parts;
    for (const QString &part : QSysInfo::productVersion().split(QLatin1Char('.'))) {
        bool ok = false;
        parts.append(part.toInt(&ok));
        // One part that is not a whole number, including the single empty part of an empty
        // version, makes the whole answer the failed query's.
        if (!ok)
            return platform::SystemInfo::FailedQueryVersion;
    }
    // Decimal digits in hexadecimal places, as 10.4.0 reads 0x1040.
    const int major = digit(0, parts, 99);
    // The major version fills two places and the others one each: 22.04 gives 2, 2, 4 and 0, thus
    // 0x2240. Keeping each digit below 10 makes the words compare in version order.
    return (major / 10) << 12 | (major % 10) << 8 | digit(1, parts, 9) << 4 | digit(2, parts, 9);
}

void QMVersion::setSystemVersionForTesting(std::optional<int> version)
{
    systemVersionForTesting = version;
}
