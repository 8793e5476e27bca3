/*
 * Checks recursive size totals and the writable-or-creatable query against real files and links in
 * a temporary directory. The fixture gives each test a fresh directory, and the tests fill it
 * through the fixture's helpers before asking about paths inside it. The directory and its
 * contents are removed when the fixture is destroyed.
 */
#include "model/QMFileManagerAdditions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace QMFileManagerAdditions;

namespace {

class QMFileManagerAdditionsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    void write(const QString &relative, qsizetype size) const
    {
        // Opening a QFile creates no parent directories, so they must exist beforehand. Leaving
        // the scope closes the file and flushes its bytes before a test measures them.
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }
    void link(const QString &target, const QString &relative) const
    {
        ASSERT_TRUE(QFile::link(target, path(relative)));
    }

    QTemporaryDir m_dir;
};

TEST_F(QMFileManagerAdditionsTest, FolderSizesCountEachFileOnceAndSurviveLinkCycles)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("tree/sub")));
    write(QStringLiteral("tree/a"), 10);
    write(QStringLiteral("tree/sub/b"), 20);
    write(QStringLiteral("tree/sub/.DS_Store"), 100);
    write(QStringLiteral("outside"), 40);
    // On Unix a relative target is resolved from the link's own directory, so ".." leads back to
    // tree and forms a cycle.
    link(QStringLiteral(".."), QStringLiteral("tree/sub/loop"));
    link(path(QStringLiteral("tree")), QStringLiteral("tree/sub/root"));
    link(QStringLiteral("sub"), QStringLiteral("tree/twin"));
    link(QStringLiteral("../outside"), QStringLiteral("tree/external"));
    link(QStringLiteral("missing"), QStringLiteral("tree/broken"));

    // 10 + 20 + 40 = 70: a, sub/b and the linked outside count once each, while .DS_Store and the
    // broken link add nothing.
    EXPECT_EQ(recursiveFileSizeAtPath(path(QStringLiteral("tree"))), 70u);
    // Starting lower still gives 70, because loop leads up to tree and from there to a and
    // external.
    EXPECT_EQ(recursiveFileSizeAtPath(path(QStringLiteral("tree/sub"))), 70u);
    EXPECT_EQ(recursiveFileSizeAtPath(path(QStringLiteral("tree/a"))), 10u);
    EXPECT_EQ(recursiveFileSizeAtPath(path(QStringLiteral("tree/sub/.DS_Store"))), 0u);
    EXPECT_EQ(recursiveFileSizeAtPath(path(QStringLiteral("tree/broken"))), 0u);
    EXPECT_EQ(recursiveFileSizeAtPath(path(QStringLiteral("nothing"))), 0u);
}

TEST_F(QMFileManagerAdditionsTest, WritableOrCreatable)
{
    write(QStringLiteral("file"), 1);
    // An existing directory is refused. A name that does not exist yet passes only when its parent
    // is an existing directory, so a missing parent or a plain file as parent fails.
    EXPECT_FALSE(isWritableOrCreatableFileAtPath(m_dir.path()));
    EXPECT_TRUE(isWritableOrCreatableFileAtPath(path(QStringLiteral("file"))));
    EXPECT_TRUE(isWritableOrCreatableFileAtPath(path(QStringLiteral("new"))));
    EXPECT_FALSE(isWritableOrCreatableFileAtPath(path(QStringLiteral("missing/new"))));
    EXPECT_FALSE(isWritableOrCreatableFileAtPath(path(QStringLiteral("file/new"))));
}

} // namespace
