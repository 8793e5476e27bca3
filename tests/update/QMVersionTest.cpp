/*
 * Checks how a version record is built from a dictionary, how its requirements are judged, and how
 * records are ordered. Most cases build a record through one helper and then read its getters,
 * pass single requirement maps to it, or compare it with another record. The requirement cases
 * need surroundings they control, so they replace the system version, create temporary folders or
 * redirect an environment variable first. Those replacements are process-wide, so they are put
 * back before the next case runs.
 */
#include "update/QMVersion.h"

#include "app/QMAppController.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QMVersionPtr version(const QVariantMap &dictionary)
{
    return QMVersion::versionWithDictionary(dictionary);
}

// Holds a fixed system version for one scope. The destructor clears the override even when an
// ASSERT leaves the test early; otherwise the case that reads the real system version would get
// 0x1040 instead.
class SystemVersionOf104
{
public:
    SystemVersionOf104() { QMVersion::setSystemVersionForTesting(0x1040); }
    ~SystemVersionOf104() { QMVersion::setSystemVersionForTesting(std::nullopt); }
};

} // namespace

TEST(QMVersion, NeedsANumericVersionNumber)
{
    EXPECT_FALSE(version({}));
    // The type counts, not just the content: text that QVariant could convert to 12 still yields
    // no version.
    EXPECT_FALSE(version({{QMVersionNumberKey, QStringLiteral("12")}}));
    ASSERT_TRUE(version({{QMVersionNumberKey, 12}}));
}

TEST(QMVersion, DefaultsFollowFromTheNumberAndTheApplication)
{
    const QMVersionPtr v =
        version({{QMVersionNumberKey, 12},
                 {QMVersionDownloadURLKey, QStringLiteral("https://example.org/a/Tarmelo.tgz")}});
    const QString app = QMAppController::appName();
    EXPECT_EQ(v->versionNumber(), 12u);
    EXPECT_EQ(v->versionString(), QStringLiteral("12"));
    EXPECT_EQ(v->fullName(), app + QStringLiteral(" 12"));
    // The message starts with the full name, so it uses the number here because no version string
    // was given.
    EXPECT_EQ(v->infoMessage(),
              app + QStringLiteral(" 12 is a new and improved version of ") + app + '.');
    // With no format key, the format comes from the extension of the download URL.
    EXPECT_EQ(v->downloadArchiveFormat(), QStringLiteral("tgz"));
    // A missing release date becomes the current time; two seconds allow for the time between
    // construction and this check.
    EXPECT_LE(qAbs(v->releaseDate().secsTo(QDateTime::currentDateTimeUtc())), 2);
    EXPECT_TRUE(v->requirements().isEmpty());
    EXPECT_TRUE(v->criticalRequirementsSatisfied());

    const QMVersionPtr named =
        version({{QMVersionNumberKey, 13},
                 {QMVersionStringKey, QStringLiteral("2.0")},
                 {QMVersionDownloadFormatKey, QStringLiteral("zip")},
                 {QMVersionDownloadURLKey, QStringLiteral("https://x/y.tgz")}});
    EXPECT_EQ(named->fullName(), app + QStringLiteral(" 2.0"));
    // The explicit format wins over the URL, which ends in tgz.
    EXPECT_EQ(named->downloadArchiveFormat(), QStringLiteral("zip"));
}

TEST(QMVersion, RequirementsByCondition)
{
    const SystemVersionOf104 system;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("file"));
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    const int app = QMAppController::projectVersion();
    struct Case
    {
        const char *condition;
        QVariant value;
        bool satisfied;
        // Kept apart from satisfied because inversion is not plain negation: a value of the wrong
        // type gives false in both columns.
        bool satisfiedInverted;
    };
    // 4160 is 0x1040, the fixed system version, so it just passes, while 4176 (0x1050) is too
    // high. Version conditions thus mean "at least". An unrecognized name ending in Version passes
    // for 0 and fails for 1, whereas other unrecognized names fail outright and pass when
    // inverted.
    const Case cases[] = {
        {"SystemVersion", 4160, true, false},
        {"SystemVersion", 4176, false, true},
        {"ApplicationVersion", app, true, false},
        {"ApplicationVersion", app + 1, false, true},
        {"OtherVersion", 0, true, false},
        {"OtherVersion", 1, false, true},
        // A value of the wrong type fails, inverted or not.
        {"SystemVersion", QStringLiteral("4160"), false, false},
        {"PathExists", folder.path(), true, false},
        {"PathExists", file, true, false},
        {"FileExists", file, true, false},
        {"FileExists", folder.path(), false, true},
        {"DirectoryExists", folder.path(), true, false},
        {"DirectoryExists", file, false, true},
        {"DirectoryExists", 5, false, false},
        {"SomethingExists", folder.path(), false, true},
        {"PackageInstalled", QVariant(), false, true},
        {"ApplicationInstalled", QStringLiteral("org.example.NoSuchApplication"), false, true},
        {"ApplicationInstalled", QStringLiteral("../../bin/sh"), false, true},
        {"ApplicationRunning", QStringLiteral("org.example.NoSuchApplication"), false, true},
        {"ApplicationRunning", 3, false, false},
        {"Unknown", 3, false, true},
    };
    // Carries no requirements of its own; the maps passed in below are judged independently of the
    // record's list.
    const QMVersionPtr v = version({{QMVersionNumberKey, 1}});
    for (const Case &c : cases) {
        QVariantMap requirement{{QMRequirementConditionKey, QString::fromLatin1(c.condition)}};
        // An invalid QVariant stands for a requirement without a value key, as in the
        // PackageInstalled row.
        if (c.value.isValid())
            requirement.insert(QMRequirementValueKey, c.value);
        EXPECT_EQ(v->requirementSatisfied(requirement), c.satisfied)
            << c.condition << " " << c.value.toString().toStdString();
        requirement.insert(QMRequirementInvertKey, true);
        EXPECT_EQ(v->requirementSatisfied(requirement), c.satisfiedInverted)
            << "inverted " << c.condition << " " << c.value.toString().toStdString();
    }
    // A requirement that names no condition is not satisfied.
    EXPECT_FALSE(v->requirementSatisfied({{QMRequirementValueKey, 1}}));
}

TEST(QMVersion, ApplicationInstalledFindsADesktopEntry)
{
    QTemporaryDir data;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // Must be set before the requirement is evaluated, since the lookup has to find the entry in
    // this folder. The desktop file is empty: its name alone, the identifier plus .desktop, is
    // enough.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QDir().mkpath(data.filePath(QStringLiteral("applications")));
    QFile(data.filePath(QStringLiteral("applications/org.example.Tool.desktop")))
        .open(QIODevice::WriteOnly);
    const QMVersionPtr v = version({{QMVersionNumberKey, 1}});
    EXPECT_TRUE(v->requirementSatisfied(
        {{QMRequirementConditionKey, QStringLiteral("ApplicationInstalled")},
         {QMRequirementValueKey, QStringLiteral("org.example.Tool")}}));
    qputenv("XDG_DATA_HOME", saved);
}

TEST(QMVersion, CriticalAndUpdateRequirementsAndTheirMessages)
{
    const SystemVersionOf104 system;
    const QVariantMap tooOld{{QMRequirementConditionKey, QStringLiteral("SystemVersion")},
                             {QMRequirementValueKey, 4176},
                             {QMRequirementCriticalKey, true},
                             {QMRequirementMessageKey, QStringLiteral("Needs 10.4.16.")}};
    const QVariantMap noInstall{{QMRequirementConditionKey, QStringLiteral("PackageInstalled")},
                                {QMRequirementDisableUpdateKey, true},
                                {QMRequirementMessageKey, QStringLiteral("Download only.")}};
    // Fails too, but has no critical flag, update flag or message, so it adds nothing to the
    // messages below.
    const QVariantMap quietFailure{{QMRequirementConditionKey, QStringLiteral("Unknown")}};
    // The string among the requirements is passed over and does not spoil the entries after it.
    const QMVersionPtr v =
        version({{QMVersionNumberKey, 5},
                 {QMVersionRequirementsKey, QVariantList{tooOld, QStringLiteral("not a dictionary"),
                                                         noInstall, quietFailure}}});
    EXPECT_FALSE(v->criticalRequirementsSatisfied());
    EXPECT_FALSE(v->updateRequirementsSatisfied());
    // Messages of failed requirements come in list order.
    EXPECT_EQ(v->failureMessages(),
              (QStringList{QStringLiteral("Needs 10.4.16."), QStringLiteral("Download only.")}));

    const QMVersionPtr onlyUpdate =
        version({{QMVersionNumberKey, 5}, {QMVersionRequirementsKey, QVariantList{noInstall}}});
    // A failed requirement that only disables updating leaves the critical check satisfied.
    EXPECT_TRUE(onlyUpdate->criticalRequirementsSatisfied());
    EXPECT_FALSE(onlyUpdate->updateRequirementsSatisfied());
}

TEST(QMVersion, OrderByNumberThenReleaseDate)
{
    const QDateTime early = QDateTime::fromSecsSinceEpoch(1000000000, Qt::UTC);
    const QMVersionPtr a = version({{QMVersionNumberKey, 7}, {QMVersionReleaseDateKey, early}});
    const QMVersionPtr b =
        version({{QMVersionNumberKey, 7}, {QMVersionReleaseDateKey, early.addDays(1)}});
    const QMVersionPtr c = version({{QMVersionNumberKey, 8}});
    // Signed for the order, unsigned for upgrades.
    const QMVersionPtr huge = version({{QMVersionNumberKey, qint64(0x80000000u)}});
    EXPECT_LT(a->compare(*b), 0);
    EXPECT_GT(b->compare(*a), 0);
    EXPECT_EQ(a->compare(*a), 0);
    EXPECT_LT(b->compare(*c), 0);
    // The missing date of huge defaults to now, later than that of a, so the negative result comes
    // from the number: 0x80000000 read as signed is -2147483648, below 7. Read as unsigned it is
    // 2147483648, hence the upgrade on the next line.
    EXPECT_LT(huge->compare(*a), 0);
    EXPECT_TRUE(huge->isUpgradeFrom(*a));
    EXPECT_TRUE(c->isUpgradeFrom(*a));
    // A later date with the same number affects the order but does not make an upgrade.
    EXPECT_FALSE(b->isUpgradeFrom(*a));
    EXPECT_TRUE(a->isDowngradeFrom(*c));
}

TEST(QMVersion, CurrentVersionIsTheRunningBuild)
{
    const QMVersionPtr current = QMVersion::currentVersion();
    // Both calls answer the same object, not merely equal ones.
    EXPECT_EQ(current, QMVersion::currentVersion());
    EXPECT_EQ(current->versionNumber(), quint32(QMAppController::projectVersion()));
    EXPECT_EQ(current->versionString(), QMAppController::appVersion());
    EXPECT_TRUE(
        version({{QMVersionNumberKey, QMAppController::projectVersion() + 1}})->isUpgrade());
}

TEST(QMVersion, SystemVersionReadsTheRunningSystemInDecimalPlaces)
{
    const int answer = QMVersion::systemVersion();
    const QString product = QSysInfo::productVersion();
    bool numeric = false;
    const int major = product.section(QLatin1Char('.'), 0, 0).toInt(&numeric);
    // The high byte holds the major version with one decimal digit per hex digit: 10 gives 1 * 16
    // + 0 = 0x10, and 24 gives 2 * 16 + 4 = 0x24. A product version that does not start with a
    // number is reported as 0xFFFF.
    if (!numeric)
        EXPECT_EQ(answer, 0xFFFF);
    else
        EXPECT_EQ(answer >> 8, (major / 10) * 16 + major % 10) << product.toStdString();
}
