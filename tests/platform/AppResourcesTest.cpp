/*
 * Exercises the process-wide AppResources object against throwaway bundles and a redirected data
 * folder. The shared object keeps names and versions once it has read them, so the bundle tests
 * point the main bundle at a fixture and reset the shared object before expecting new values. The
 * support folder tests instead set XDG_DATA_HOME to a path in a temporary folder and let
 * supportDirectory() create, replace or keep the folder there. The shared object and the
 * environment both outlive a test, so TearDown resets the one or restores the other.
 */
#include "platform/AppResources.h"
#include "support/BundleFixture.h"
#include "platform/Bundle.h"
#include "platform/SystemInfo.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using platform::AppResources;
using platform::Bundle;

namespace {

class AppResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override { useFixture(); }
    void TearDown() override { AppResources::shared().resetForTesting(); }

    // Moves the main bundle to the fixture, then drops what the shared object has read. Tests call
    // it again after each writeInfo(), since a value already read is kept even when the bundle
    // behind it changes.
    void useFixture()
    {
        Bundle::setMainBundleRoot(fixture.root());
        AppResources::shared().resetForTesting();
    }

    BundleFixture fixture;
};

} // namespace

TEST_F(AppResourcesTest, NameFallsBackFromDisplayNameToNameToProcessName)
{
    // The process name is the last resort, so this expectation holds only while the test
    // executable has this name.
    const QString process = QStringLiteral("test_platform");
    const struct
    {
        QVariantMap info;
        QString expected;
    } cases[] = {
        {{{platform::CFBundleDisplayName, QStringLiteral("Shown")},
          {platform::CFBundleName, QStringLiteral("Short")}},
         QStringLiteral("Shown")},
        {{{platform::CFBundleName, QStringLiteral("Short")}}, QStringLiteral("Short")},
        {{{platform::CFBundleDisplayName, QString()},
          {platform::CFBundleName, QStringLiteral("Short")}},
         QStringLiteral("Short")},
        {{{platform::CFBundleDisplayName, 5}}, process},
        {{}, process},
    };
    // A display name of the wrong type, such as the number 5, is passed over like an absent one;
    // with no CFBundleName beside it, that case ends at the process name.
    for (const auto &c : cases) {
        ASSERT_TRUE(fixture.writeInfo(c.info));
        useFixture();
        EXPECT_EQ(AppResources::shared().appName(), c.expected);
    }
}

TEST_F(AppResourcesTest, VersionsComeFromTheInformationDictionary)
{
    const struct
    {
        // Text is read as a leading number: " 7" gives 7, "12abc" stops at the letter and gives
        // 12, and text that does not start with a number gives 0. A stored integer is taken as it
        // is.
        QVariant buildNumber;
        int expected;
    } cases[] = {
        {QStringLiteral("42"), 42},
        {QStringLiteral(" 7"), 7},
        {QStringLiteral("12abc"), 12},
        {QStringLiteral("not a number"), 0},
        {qint64(9), 9},
        {QVariant(), 0},
    };
    for (const auto &c : cases) {
        QVariantMap info{{platform::CFBundleShortVersionString, QStringLiteral("1.2")}};
        // An invalid QVariant marks the case without the key, so the key is left out of the
        // dictionary; the expected build number is then 0.
        if (c.buildNumber.isValid())
            info.insert(platform::CFBundleVersion, c.buildNumber);
        ASSERT_TRUE(fixture.writeInfo(info));
        useFixture();
        EXPECT_EQ(AppResources::shared().projectVersion(), c.expected)
            << c.buildNumber.toString().toStdString();
        EXPECT_EQ(AppResources::shared().appVersion(), QStringLiteral("1.2"));
    }
    ASSERT_TRUE(fixture.writeInfo(QVariantMap{}));
    useFixture();
    // A missing version is a null string, which callers can tell from a version that is present
    // but empty.
    EXPECT_TRUE(AppResources::shared().appVersion().isNull());
}

TEST_F(AppResourcesTest, NamesAndVersionsAreReadOnce)
{
    ASSERT_TRUE(fixture.writeInfo(QVariantMap{{platform::CFBundleName, QStringLiteral("First")},
                                              {platform::CFBundleVersion, QStringLiteral("3")}}));
    useFixture();
    EXPECT_EQ(AppResources::shared().appName(), QStringLiteral("First"));
    EXPECT_EQ(AppResources::shared().projectVersion(), 3);

    BundleFixture other;
    ASSERT_TRUE(other.writeInfo(QVariantMap{{platform::CFBundleName, QStringLiteral("Second")},
                                            {platform::CFBundleVersion, QStringLiteral("4")}}));
    // The root moves without resetForTesting(), so the answers must still be First and 3 although
    // the new bundle says Second and 4.
    Bundle::setMainBundleRoot(other.root());
    EXPECT_EQ(AppResources::shared().appName(), QStringLiteral("First"));
    EXPECT_EQ(AppResources::shared().projectVersion(), 3);
}

TEST_F(AppResourcesTest, SystemVersionReadsAsAFailedQueryUnlessSet)
{
    // The failed answer 0xFFFF is kept like a good one, which is why setting 0x1040 shows only
    // after the reset.
    EXPECT_EQ(AppResources::shared().osVersion(), 0xFFFF);
    platform::SystemInfo::setOSVersionForTesting(0x1040);
    EXPECT_EQ(AppResources::shared().osVersion(), 0xFFFF) << "read once";
    AppResources::shared().resetForTesting();
    EXPECT_EQ(AppResources::shared().osVersion(), 0x1040);
    // The override is held outside the shared object and survives its reset, as the check above
    // shows, so it has to be cleared here or it would reach later tests.
    platform::SystemInfo::setOSVersionForTesting(std::nullopt);
}

TEST_F(AppResourcesTest, MissingResourceShowsTheAlertAndGivesNone)
{
    ASSERT_TRUE(
        fixture.writeInfo(QVariantMap{{platform::CFBundleName, QStringLiteral("Tarmelo")}}));
    ASSERT_TRUE(fixture.addResource(QStringLiteral("Formats.plist")));
    useFixture();
    RecordingAlertPresenter presenter;

    const QString path =
        AppResources::shared().pathForResource(QStringLiteral("Formats"), QStringLiteral("plist"));
    EXPECT_EQ(path, fixture.resourcePath(QStringLiteral("Formats.plist")));
    EXPECT_TRUE(presenter.records.isEmpty());

    // Deleted while the application runs.
    ASSERT_TRUE(QFile::remove(path));
    // A path found a moment ago must not be repeated from memory: once the file is gone, the
    // lookup gives a null string and raises the alert.
    EXPECT_TRUE(AppResources::shared()
                    .pathForResource(QStringLiteral("Formats"), QStringLiteral("plist"))
                    .isNull());
    ASSERT_EQ(presenter.records.size(), 1);
    const RecordingAlertPresenter::Record &record = presenter.records[0];
    // The alert is not tied to a window, since a lookup has no window to attach it to.
    EXPECT_FALSE(record.windowModal);
    EXPECT_EQ(record.alert.messageText, QStringLiteral("Couldn't load application resource."));
    // The file name is joined from the name and type asked for, and the application name comes
    // from the bundle, which is why the fixture sets CFBundleName.
    EXPECT_EQ(record.alert.informativeText,
              QStringLiteral("The resource Formats.plist couldn't be found in the application "
                             "bundle. Has Tarmelo been moved on disk while it was running? In "
                             "that case, either relaunch the application or restore it to the "
                             "original location and try again."));
    EXPECT_EQ(record.alert.buttonTitles, QStringList{QStringLiteral("OK")});
}

namespace {

// The support folder lives in the data folder that XDG_DATA_HOME names.
class SupportDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = qgetenv("XDG_DATA_HOME");
        // Kept beside the value because an empty value and an unset variable are hard to tell
        // apart from the bytes alone, and TearDown has to restore the right one of the two.
        m_hadValue = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        // The data folder is only named here, not created, so the first request has to make it as
        // well as the support folder inside it.
        setDataHome(m_dir.filePath(QStringLiteral("data")));
    }
    void TearDown() override
    {
        if (m_hadValue)
            qputenv("XDG_DATA_HOME", m_saved);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    void setDataHome(const QString &path)
    {
        m_dataHome = path;
        qputenv("XDG_DATA_HOME", QFile::encodeName(path));
    }
    QString expected() const { return m_dataHome + QStringLiteral("/Orlendo"); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
    QString m_dataHome;

private:
    QByteArray m_saved;
    bool m_hadValue = false;
};

// Creates missing parent folders first, so that a test can put a plain file where the support
// folder belongs before the data folder exists. The result is true only if every byte was
// accepted.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// True for a real folder with nothing in it, hidden entries included. A link to a folder is
// refused, so that a link left in place cannot pass for a newly made folder.
bool isEmptyFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() &&
           QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

} // namespace

TEST_F(SupportDirectoryTest, IsCreatedWhenMissing)
{
    EXPECT_FALSE(QFileInfo::exists(m_dataHome));
    EXPECT_EQ(AppResources::shared().supportDirectory(), expected());
    EXPECT_TRUE(isEmptyFolder(expected()));
}

TEST_F(SupportDirectoryTest, PlainFileOrDanglingLinkInTheWayIsReplacedByAFolder)
{
    ASSERT_TRUE(writeFile(expected(), "in the way"));
    EXPECT_EQ(AppResources::shared().supportDirectory(), expected());
    EXPECT_TRUE(isEmptyFolder(expected()));

    ASSERT_TRUE(QDir(expected()).removeRecursively());
    // QFileInfo::exists() follows links and reports a dangling one as missing, while the link
    // still occupies the name and keeps a folder from being made there.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), expected()));
    EXPECT_EQ(AppResources::shared().supportDirectory(), expected());
    EXPECT_TRUE(isEmptyFolder(expected()));

    // The third obstacle is a link that does lead somewhere, but to a plain file.
    ASSERT_TRUE(QDir(expected()).removeRecursively());
    ASSERT_TRUE(writeFile(path(QStringLiteral("target")), "kept"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("target")), expected()));
    EXPECT_EQ(AppResources::shared().supportDirectory(), expected());
    EXPECT_TRUE(isEmptyFolder(expected()));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("target"))).isFile()) << "only the link goes";
}

TEST_F(SupportDirectoryTest, ExistingFolderKeepsItsContents)
{
    ASSERT_TRUE(writeFile(expected() + QStringLiteral("/databases.plist"), "<plist/>"));
    EXPECT_EQ(AppResources::shared().supportDirectory(), expected());
    EXPECT_TRUE(QFileInfo::exists(expected() + QStringLiteral("/databases.plist")));

    // A link to a folder is a folder.
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir(expected()).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, expected()));
    EXPECT_EQ(AppResources::shared().supportDirectory(), expected());
    // The link itself must survive, in contrast to links that lead to a plain file or to nothing.
    EXPECT_TRUE(QFileInfo(expected()).isSymLink());
}

TEST_F(SupportDirectoryTest, NoneWhenNoFolderCanBeMade)
{
    ASSERT_TRUE(writeFile(path(QStringLiteral("file")), "plain"));
    // This data folder would lie below a plain file, so creating it must fail on the way down.
    setDataHome(path(QStringLiteral("file/data")));
    EXPECT_TRUE(AppResources::shared().supportDirectory().isNull());
}

TEST_F(SupportDirectoryTest, ThreadsAskingAtOnceAllGetTheFolder)
{
    std::vector<QString> answers(8);
    std::vector<std::thread> threads;
    // Each thread writes to its own element and the vector keeps its size while they run, so the
    // shared object is the only thing they contend for.
    for (QString &answer : answers)
        threads.emplace_back([&answer] { answer = AppResources::shared().supportDirectory(); });
    // Joining first makes the answers complete and visible to this thread before they are
    // compared.
    for (std::thread &thread : threads)
        thread.join();
    for (const QString &answer : answers)
        EXPECT_EQ(answer, expected());
}
