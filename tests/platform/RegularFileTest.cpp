/*
 * Checks what RegularFile::read returns for files of several sizes, for a kernel file, for paths
 * that are no regular file, and for files above a size bound. The tests write their files through
 * writeFile into a temporary folder of their own, or name paths the system provides. They then
 * look at the optional result and, on refusal, at the text left in the error string.
 */
#include "platform/RegularFile.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::RegularFile;

namespace {

// The QFile is closed when the function returns, so the bytes have reached the file before the
// caller reads the path.
QString writeFile(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(RegularFile, ReadsWholeFilesOfAnySize)
{
    QTemporaryDir dir;
    // 3 MiB plus 17 bytes is no round block size, and the differing last byte shows a tail that
    // was lost or read from the wrong place.
    QByteArray large(3 * 1024 * 1024 + 17, 'A');
    large[large.size() - 1] = 'Z';
    // Large enough to be read in pieces by several threads; every byte tells its place.
    QByteArray pieces(100 * 1024 * 1024 + 13, Qt::Uninitialized);
    // The product is formed in 64 bits, so it doesn't wrap for these sizes. For i = 1 it is
    // 2654435761, shifted to 324027, whose low byte 187 is stored.
    for (qsizetype i = 0; i < pieces.size(); ++i)
        pieces[i] = char((quint64(i) * 2654435761u) >> 13);
    for (const QByteArray &bytes : {QByteArray(), QByteArray("ACGT\n"), large, pieces}) {
        QString error;
        std::optional<QByteArray> data = RegularFile::read(writeFile(dir, "f", bytes), &error);
        ASSERT_TRUE(data) << error.toStdString();
        EXPECT_EQ(data->size(), bytes.size());
        EXPECT_TRUE(*data == bytes);
    }
}

TEST(RegularFile, ReadsKernelFilesThatReportNoSize)
{
    // The file system gives a size of 0 here, so the content is found only by reading until the
    // end.
    std::optional<QByteArray> data = RegularFile::read(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->contains("Pid:"));
}

// A FIFO without a writer would block open() for ever; a device would be read without end.
TEST(RegularFile, RefusesEverythingButRegularFilesWithTheirName)
{
    QTemporaryDir dir;
    QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case
    {
        QString path;
        QString reason;
    } cases[] = {
        {fifo, QStringLiteral("“pipe” couldn't be read: it is a named pipe.")},
        {QStringLiteral("/dev/zero"), QStringLiteral("“zero” couldn't be read: it is a device.")},
        {dir.path(), QStringLiteral("it is a folder.")},
        {dir.filePath(QStringLiteral("missing")),
         QStringLiteral("“missing” couldn't be read: No such file")},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(RegularFile::read(c.path, &error)) << c.path.toStdString();
        // Only a part is compared, because the temporary folder's name is random and the system's
        // text for a missing file goes on after these words.
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
}

TEST(RegularFile, RefusesFilesAboveTheBound)
{
    QTemporaryDir dir;
    QString path = writeFile(dir, "f", QByteArray(100, 'x'));
    QString error;
    // The bound is inclusive: 100 bytes are refused at 99 and accepted at 100.
    EXPECT_FALSE(RegularFile::read(path, &error, 99));
    EXPECT_TRUE(error.endsWith(QStringLiteral("it is too large."))) << error.toStdString();
    EXPECT_TRUE(RegularFile::read(path, &error, 100));
    // With a reported size of 0, the bound has to hold for the bytes actually read.
    EXPECT_FALSE(RegularFile::read(QStringLiteral("/proc/self/status"), &error, 10));
}

} // namespace
