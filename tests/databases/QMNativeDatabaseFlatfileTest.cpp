/*
 * Checks how a flatfile record follows a file on disk, and how the flatfiles of a database package
 * are linked into it. Single records come first: one is made from a path, takes over the file's
 * attributes through recordCurrentAttributes(), goes through a plist and back, and modified() then
 * compares the stored attributes with the file. The last test sends a list through
 * withoutDuplicates() and linkRawFiles(), which sets the index status of its records and fills the
 * link directory that clearRawFiles() empties again.
 */
#include "databases/QMNativeDatabaseFlatfile.h"

#include "PackageFixture.h"
#include "databases/QMNativeDatabaseRawFiles.h"
#include "support/QtPrinters.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Changes the modification time and leaves the contents alone: ReadWrite does not truncate, and
// setFileTime() works only on an open file.
void touch(const QString &path, const QDateTime &when)
{
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    file.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace

TEST(QMNativeDatabaseFlatfileTest, RecordRoundTripKeepsOnlyValuesOfTheirKind)
{
    PackageFixture files;
    const auto flatfile = QMNativeDatabaseFlatfile::flatfileAtPath(files.writeFile("a.embl", "ID"));
    ASSERT_TRUE(flatfile);
    EXPECT_EQ(flatfile->indexStatus(), QMFlatfileStatusPending);
    // The attributes must be recorded before the plist is taken. Without them the record read back
    // would count as modified, as a flatfile that never recorded any does.
    flatfile->recordCurrentAttributes();
    const QVariantMap record = flatfile->plistRepresentation();
    EXPECT_EQ(record.value(QMFlatfileURLKey), QUrl::fromLocalFile(files.path("a.embl")).toString());

    // Stored and read back, the attributes still match the unchanged file.
    const auto read = QMNativeDatabaseFlatfile::withPlist(
        platform::PropertyList::fromData(*platform::PropertyList::toXMLData(record))->toMap());
    EXPECT_EQ(read->path(), files.path("a.embl"));
    EXPECT_FALSE(read->modified());

    // Both wrong values are of kinds that QVariant would readily turn into text, 42 into "42" and
    // a list of one string into that string. The reader must therefore check the stored kind
    // instead of converting. A bad value costs just its own field, so the alias and the attributes
    // survive.
    QVariantMap damaged = record;
    damaged.insert(QMFlatfileURLKey, 42);
    damaged.insert(QMFlatfileIndexStatusKey, QStringList{"x"});
    const auto partial = QMNativeDatabaseFlatfile::withPlist(damaged);
    EXPECT_TRUE(partial->recordedURL().isEmpty());
    EXPECT_TRUE(partial->indexStatus().isNull());
    EXPECT_TRUE(partial->alias().has_value());
    EXPECT_TRUE(partial->recordedAttributes().has_value());
}

TEST(QMNativeDatabaseFlatfileTest, FilesOfAnInfoAreRecordsOrPlainAliasData)
{
    PackageFixture files;
    const QString a = files.writeFile("a.embl", "A"), b = files.writeFile("b.embl", "B");
    auto saved = QMNativeDatabaseFlatfile::flatfileAtPath(a);
    saved->setIndexStatus(QMFlatfileStatusSuccess);
    // Of the four items the record and the alias bytes give flatfiles, in list order. The number
    // and the bytes that are no alias are dropped without failing the rest, which leaves two.
    const QVariantList list{saved->plistRepresentation(), platform::FileAlias::withPath(b)->data(),
                            42, QByteArray("junk")};
    const auto flatfiles = QMNativeDatabaseFlatfile::flatfilesWithPlist(list);
    ASSERT_EQ(flatfiles.size(), 2);
    EXPECT_EQ(flatfiles[0]->indexStatus(), QMFlatfileStatusSuccess);
    // Alias data carries no index status, so this flatfile starts as pending, just like one made
    // from a path.
    EXPECT_EQ(flatfiles[1]->indexStatus(), QMFlatfileStatusPending);
    EXPECT_EQ(flatfiles[1]->path(), b);
}

TEST(QMNativeDatabaseFlatfileTest, ChangesAfterTheLastSaveShow)
{
    PackageFixture files;
    const QString path = files.writeFile("b.embl", "ID   B");
    const auto flatfile = QMNativeDatabaseFlatfile::flatfileAtPath(path);
    EXPECT_TRUE(flatfile->modified()) << "never saved with attributes, while the file exists";
    flatfile->recordCurrentAttributes();
    EXPECT_FALSE(flatfile->modified());
    // The new time lies an hour in the past, so an older file counts as changed too, not just a
    // newer one.
    touch(path, QDateTime::currentDateTimeUtc().addSecs(-3600));
    EXPECT_TRUE(flatfile->modified());

    // Gone for good: the recorded place is answered, and tested.
    files.removeAfterATick(path);
    EXPECT_EQ(flatfile->path(), path);
    EXPECT_FALSE(flatfile->exists());
    EXPECT_FALSE(flatfile->readable());
    // A file that has vanished since its attributes were recorded also counts as modified.
    EXPECT_TRUE(flatfile->modified());
}

TEST(QMNativeDatabaseFlatfileTest, RenamedFileIsFoundAgainAndItsURLRecorded)
{
    PackageFixture files;
    const auto flatfile = QMNativeDatabaseFlatfile::flatfileAtPath(files.writeFile("c.embl", "x"));
    // QFile::rename() does not create directories, so the target folder has to exist first.
    QDir().mkpath(files.path("moved"));
    ASSERT_TRUE(QFile::rename(files.path("c.embl"), files.path("moved/renamed.embl")));
    EXPECT_EQ(flatfile->path(), files.path("moved/renamed.embl"));
    // Read after path() has found the moved file, so this shows the URL as it stands once the
    // look-up is done.
    EXPECT_EQ(flatfile->recordedURL(), QUrl::fromLocalFile(files.path("moved/renamed.embl")));
    EXPECT_EQ(flatfile->displayName(), "renamed.embl");
}

TEST(QMNativeDatabaseRawFilesTest, LinksEachFileOnceAndClearsOnlyTheLinks)
{
    PackageFixture files;
    const QString package = files.makePackage("p.tdb", {});
    const QString a = files.writeFile("in/a.embl", "A"), b = files.writeFile("in/b.embl", "B");
    QFile::link(a, files.path("in/link-to-a.embl"));
    // The first three paths lead to one file: directly, by way of ".." and through a symbolic
    // link. They collapse into one entry, so the list becomes a, b and gone, and the indexes used
    // below rely on that order.
    QMNativeDatabaseRawFiles::Flatfiles list{
        QMNativeDatabaseFlatfile::flatfileAtPath(a),
        QMNativeDatabaseFlatfile::flatfileAtPath(files.path("in/../in/a.embl")),
        QMNativeDatabaseFlatfile::flatfileAtPath(files.path("in/link-to-a.embl")),
        QMNativeDatabaseFlatfile::flatfileAtPath(b),
        QMNativeDatabaseFlatfile::flatfileAtPath(files.writeFile("in/gone.embl", "G")),
    };
    list = QMNativeDatabaseRawFiles::withoutDuplicates(list);
    ASSERT_EQ(list.size(), 3);
    // The file goes after the duplicates are removed but before linking. linkRawFiles() still
    // returns true then, and the failure shows in the status of that one flatfile.
    files.removeAfterATick(files.path("in/gone.embl"));

    ASSERT_TRUE(QMNativeDatabaseRawFiles::linkRawFiles(package, list, "embl"));
    const QString links = QMNativeDatabaseRawFiles::linkDirectoryPath(package);
    // QDir::System is needed to list links whose target does not exist, so a dangling link would
    // show up here as well.
    EXPECT_EQ(QDir(links).entryList(QDir::Files | QDir::System),
              QStringList({"file1.embl", "file2.embl"}));
    EXPECT_EQ(QFileInfo(links + "/file2.embl").symLinkTarget(), b);
    EXPECT_EQ(list[0]->indexStatus(), QMFlatfileStatusSuccess);
    EXPECT_EQ(list[2]->indexStatus(), QMFlatfileStatusFailure);

    // Saving again with fewer files leaves no stale link, and the user's files stay.
    ASSERT_TRUE(QMNativeDatabaseRawFiles::linkRawFiles(package, {list[1]}, QString()));
    // Numbering starts again at 1 with each save, so b moves from file2.embl to file1.dat. A null
    // extension gives "dat".
    EXPECT_EQ(QDir(links).entryList(QDir::Files | QDir::System), QStringList({"file1.dat"}));
    EXPECT_TRUE(QMNativeDatabaseRawFiles::clearRawFiles(package));
    EXPECT_TRUE(QDir(links).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
}
