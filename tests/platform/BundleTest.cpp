/*
 * Tests resource lookup, the information dictionary and the choice of the main bundle against
 * fixture trees on disk. The tests fill a BundleFixture where they need contents and then ask a
 * Bundle on its root. The main bundle is state of the whole process, so its default location is
 * tested in a child process where no root has been set.
 */
#include "platform/Bundle.h"
#include "support/BundleFixture.h"
#include "support/QtPrinters.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

using platform::Bundle;

TEST(Bundle, FindsResourcesInTheResourceFolderAndTheTypesFolders)
{
    BundleFixture fixture;
    ASSERT_TRUE(fixture.addResource(QStringLiteral("Formats.plist")));
    ASSERT_TRUE(fixture.addResource(QStringLiteral("interfaces/Sequence.ui")));
    ASSERT_TRUE(fixture.addResource(QStringLiteral("Direct.ui")));
    ASSERT_TRUE(fixture.addResource(QStringLiteral("interfaces/Direct.ui")));
    ASSERT_TRUE(fixture.addResource(QStringLiteral("help/Read Me.rtf")));
    ASSERT_TRUE(fixture.addResourceFolder(QStringLiteral("dbclient")));
    const Bundle bundle(fixture.root());

    // Some types have a folder of their own: ui and nib both lead to the ui file in interfaces,
    // and rtf leads to help. The resource folder itself comes first, so the Direct.ui at its top
    // hides interfaces/Direct.ui. A name found under one type must not answer for another, and a
    // folder can be found as a resource too.
    const struct
    {
        const char *name;
        const char *type;
        const char *expected; // relative to the resource folder; null for none
    } cases[] = {
        {"Formats", "plist", "Formats.plist"},
        {"Sequence", "ui", "interfaces/Sequence.ui"},
        {"Sequence", "nib", "interfaces/Sequence.ui"},
        {"Direct", "ui", "Direct.ui"},
        {"Read Me", "rtf", "help/Read Me.rtf"},
        {"dbclient", "", "dbclient"},
        {"Formats", "xml", nullptr},
        {"Missing", "plist", nullptr},
        {"Read Me", "plist", nullptr},
        {"Sequence", "plist", nullptr},
        {"", "plist", nullptr},
    };
    for (const auto &c : cases) {
        const QString path =
            bundle.pathForResource(QString::fromUtf8(c.name), QString::fromUtf8(c.type));
        if (c.expected)
            EXPECT_EQ(path, fixture.resourcePath(QString::fromUtf8(c.expected)))
                << c.name << "." << c.type;
        else
            EXPECT_TRUE(path.isNull()) << c.name << "." << c.type << " gave " << path.toStdString();
    }
}

TEST(Bundle, ReadsTheInformationDictionaryBesideTheResources)
{
    BundleFixture fixture;
    ASSERT_TRUE(
        fixture.writeInfo(QVariantMap{{platform::CFBundleName, QStringLiteral("Tarmelo")}}));
    const Bundle bundle(fixture.root());
    EXPECT_EQ(bundle.bundlePath(), QDir(fixture.root()).absolutePath());
    EXPECT_EQ(bundle.resourcePath(), fixture.root() + QStringLiteral("/share/tarmelo/resources"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey(platform::CFBundleName),
              QVariant(QStringLiteral("Tarmelo")));
    EXPECT_EQ(bundle.executablePath(), fixture.root() + QStringLiteral("/bin/test_platform"));

    // A property list with an array at its top, and a bundle for which none was written, both read
    // as an empty dictionary.
    BundleFixture notADictionary;
    ASSERT_TRUE(notADictionary.writeInfo(QVariantList{QStringLiteral("Tarmelo")}));
    EXPECT_TRUE(Bundle(notADictionary.root()).infoDictionary().isEmpty());
    BundleFixture empty;
    EXPECT_TRUE(Bundle(empty.root()).infoDictionary().isEmpty());
}

TEST(Bundle, MainBundleCanBePointedAtAnotherRoot)
{
    BundleFixture first;
    BundleFixture second;
    ASSERT_TRUE(second.writeInfo(QVariantMap{{platform::CFBundleVersion, QStringLiteral("7")}}));
    Bundle::setMainBundleRoot(first.root());
    // This reference is held across the next setMainBundleRoot() call. The earlier bundle must
    // stay alive and unchanged, so the setter may neither overwrite nor destroy it.
    const Bundle &earlier = Bundle::mainBundle();
    Bundle::setMainBundleRoot(second.root());
    EXPECT_EQ(Bundle::mainBundle().bundlePath(), second.root());
    EXPECT_EQ(Bundle::mainBundle().objectForInfoDictionaryKey(platform::CFBundleVersion),
              QVariant(QStringLiteral("7")));
    EXPECT_EQ(earlier.bundlePath(), first.root());
}

// Run in a fresh process, so that no other test has pointed the main bundle elsewhere.
TEST(BundleDeathTest, MainBundleIsTheParentOfTheExecutablesFolder)
{
    // The threadsafe style runs the test executable again for the child instead of only forking,
    // so a root set by earlier tests is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The test executable lives in <build>/tests/platform, so its bundle root is <build>/tests.
    const QString expectedRoot =
        QFileInfo(QStringLiteral(TARMELO_BUILD_BUNDLE_ROOT "/tests")).canonicalFilePath();
    // Both paths are made canonical, so that a symbolic link in the build path cannot make the
    // same folder look different. The child passes its finding back as exit status 0 or 1.
    EXPECT_EXIT(
        {
            const Bundle &bundle = Bundle::mainBundle();
            const bool found =
                QFileInfo(bundle.bundlePath()).canonicalFilePath() == expectedRoot &&
                QFileInfo(bundle.executablePath()).fileName() == QStringLiteral("test_platform");
            std::exit(found ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
