/*
 * Checks that a manager makes temporary files and folders below a given folder, remembers their
 * paths in order of creation and later removes them with all they contain. Each test makes its own
 * manager and looks at the disk directly, so the answers are compared with what really exists.
 * Removal is expected to take links away without following them and to be repeatable. A folder
 * that cannot be written in yields null paths and leaves the list empty.
 */
#include "tools/QMTemporaryFileManager.h"

#include "TestSupport.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(QMTemporaryFileManager, MakesUniqueFilesAndFoldersNamedAfterTheExecutable)
{
    QTemporaryDir dir;
    QMTemporaryFileManager manager(dir.path());
    const QString file = manager.createTemporaryFile();
    const QString folder = manager.createTemporaryDirectory();
    const QString second = manager.createTemporaryFile();
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(QFileInfo(file).size(), 0);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_NE(file, second);
    const QString prefix =
        dir.path() + "/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName() + "-";
    for (const QString &path : {file, folder, second}) {
        EXPECT_TRUE(path.startsWith(prefix)) << path.toStdString();
        // The name is the prefix and four more characters, nothing else.
        EXPECT_EQ(path.size(), prefix.size() + 4); // the line feed is gone, the name whole
    }
    EXPECT_EQ(manager.createdPaths(), (QStringList{file, folder, second}));
}

TEST(QMTemporaryFileManager, RemovesEverythingItMadeButNotWhatLinksPointTo)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString target = writeFile(outside.filePath("kept"), "keep me", false);
    QMTemporaryFileManager manager(dir.path());
    const QString file = manager.createTemporaryFile();
    const QString folder = manager.createTemporaryDirectory();
    QDir(folder).mkpath("results/deeper");
    writeFile(folder + "/results/deeper/out.txt", "data", false);
    // One link leads to a file and one to a folder outside. Following either during removal would
    // delete data the manager did not make.
    QFile::link(target, folder + "/results/link");
    QFile::link(outside.path(), folder + "/folder-link");

    manager.removeAllCreatedFilesAndDirectories();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(target));
    // Removal does not empty the list, so the second call meets both paths again and has to accept
    // that they are gone.
    EXPECT_EQ(manager.createdPaths().size(), 2);
    manager.removeAllCreatedFilesAndDirectories(); // nothing left: nothing happens
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST(QMTemporaryFileManager, WithoutAFolderNamesAreMadeInTmp)
{
    // Braces are needed: with parentheses this line would declare a function.
    QMTemporaryFileManager manager{QString()};
    EXPECT_EQ(manager.directory(), QStringLiteral("/tmp"));
    const QString file = manager.createTemporaryFile();
    EXPECT_TRUE(file.startsWith(QStringLiteral("/tmp/")));
    manager.removeAllCreatedFilesAndDirectories();
    EXPECT_FALSE(QFileInfo::exists(file));

    // Giving no argument differs from giving a null folder: the first uses Qt's temporary folder,
    // the second the fixed /tmp.
    EXPECT_EQ(QMTemporaryFileManager().directory(), QDir::tempPath());
}

TEST(QMTemporaryFileManager, AFolderMktempCannotWriteInGivesNone)
{
    QMTemporaryFileManager manager(QStringLiteral("/nonexistent/folder"));
    EXPECT_TRUE(manager.createTemporaryFile().isNull());
    EXPECT_TRUE(manager.createTemporaryDirectory().isNull());
    EXPECT_TRUE(manager.createdPaths().isEmpty());
}
