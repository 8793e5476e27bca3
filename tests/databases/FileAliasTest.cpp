#include "platform/FileAlias.h"

#include "PackageFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(FileAliasTest, ResolvesByPathThenHomeRelativeThenByInodeThenByName)
{
    PackageFixture files;
    const QString file = files.writeFile("a/data.embl", "x");
    const auto alias = platform::FileAlias::withPath(file);
    ASSERT_TRUE(alias);
    const auto stored = platform::FileAlias::withData(alias->data());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->path(), file);
    EXPECT_EQ(stored->URL(), QUrl::fromLocalFile(file));

    // Renamed in place of another folder: the inode finds it.
    QDir().mkpath(files.path("b"));
    ASSERT_TRUE(QFile::rename(file, files.path("b/renamed.embl")));
    EXPECT_EQ(stored->path(), files.path("b/renamed.embl"));

    // Copied near the old place and the original removed: the name finds it.
    QDir().mkpath(files.path("a/sub"));
    QFile::copy(files.path("b/renamed.embl"), files.path("a/sub/data.embl"));
    files.removeAfterATick(files.path("b/renamed.embl"));
    EXPECT_EQ(stored->path(), files.path("a/sub/data.embl"));

    files.removeAfterATick(files.path("a/sub/data.embl"));
    EXPECT_TRUE(stored->path().isNull());
    EXPECT_TRUE(stored->URL().isEmpty());
}

TEST(FileAliasTest, HomeRelativePathFollowsANewHome)
{
    const QByteArray savedHome = qgetenv("HOME");
    PackageFixture homes;
    qputenv("HOME", QFile::encodeName(homes.path("old")));
    const auto alias = platform::FileAlias::withPath(homes.writeFile("old/db/x.tdb", "x"));
    ASSERT_TRUE(alias);
    QDir().mkpath(homes.path("new/db"));
    QFile::copy(homes.path("old/db/x.tdb"), homes.path("new/db/x.tdb"));
    homes.removeAfterATick(homes.path("old/db/x.tdb"));
    qputenv("HOME", QFile::encodeName(homes.path("new")));
    EXPECT_EQ(alias->path(), homes.path("new/db/x.tdb"));
    qputenv("HOME", savedHome);
}

TEST(FileAliasTest, RejectsWhatIsNoRecord)
{
    EXPECT_FALSE(platform::FileAlias::withPath("/no/such/file"));
    EXPECT_FALSE(platform::FileAlias::withURL(QUrl("https://example.org/x")));
    EXPECT_FALSE(platform::FileAlias::withData(QByteArray("garbage")));
    EXPECT_FALSE(platform::FileAlias::withData(
        *platform::PropertyList::toXMLData(QVariantMap{{"Path", "/x"}})));
}

// A folder crowded beyond the search's bound one level up (a shared temporary or download
// folder) must not use the search up before the old place's own subfolders are searched.
TEST(FileAliasTest, MovedBesideItsOldPlaceIsFoundBeforeACrowdedFolderAbove)
{
    PackageFixture files;
    const auto alias = platform::FileAlias::withPath(files.writeFile("a/data.embl", "x"));
    ASSERT_TRUE(alias);
    for (int i = 0; i <= platform::FileAlias::SearchLimit; ++i)
        QFile(files.path(QStringLiteral("crowd-%1").arg(i))).open(QIODevice::WriteOnly);
    QDir().mkpath(files.path("a/sub"));
    ASSERT_TRUE(QFile::rename(files.path("a/data.embl"), files.path("a/sub/renamed.embl")));
    EXPECT_EQ(alias->path(), files.path("a/sub/renamed.embl"));
}
