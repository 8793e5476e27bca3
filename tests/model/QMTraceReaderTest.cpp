// The trace reader process: its failures, forced by stand-in programs or by limits on the
// real one, come back as clear errors, never as a fault of the caller.
#include "model/QMTraceReader.h"

#include "support/BuildTreeBundle.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int plainFormat = 4;
const QMTraceReader::Limits shortLimits{quint64(1) << 30, 1};

class QMTraceReaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        useBuildTreeBundle();
        ASSERT_TRUE(m_folder.isValid());
    }

    // A stand-in for the reader: a shell script with the given body.
    QString standIn(const char *name, const QByteArray &body)
    {
        const QString path = m_folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // The destructor flushes and closes the file on return, so the script is complete before
        // its path is used. If it cannot be opened, the path is empty.
        file.write("#!/bin/sh\n" + body + "\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private:
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(QMTraceReaderTest, TheBundledReaderDecodesTraces)
{
    ASSERT_TRUE(QFile::exists(QMTraceReader::programPath())) << "build tarmelo-trace-reader";
    QString error;
    const std::optional<QByteArray> transfer =
        QMTraceReader::transferOfData("ACGTACGT\n", plainFormat, &error);
    ASSERT_TRUE(transfer) << error.toStdString();
    // Only the leading mark of the output is looked at.
    EXPECT_TRUE(transfer->startsWith("TMTR"));
}

TEST_F(QMTraceReaderTest, AReaderThatFailsReportsWhy)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        const char *expected;
    };
    // "kill ... $$" makes the shell signal itself, so the caller sees a death by signal and not an
    // exit status; XCPU, sent when processor time runs out, counts as a timeout. "exec" puts sleep
    // in the shell's place, so no child outlives the kill. "hangs-after-output" closes its output
    // first: the end of the output must not be taken for the end of the process. Statuses 64 to 69
    // have their own messages, and 3 is reported by number.
    const Case cases[] = {
        {"crashes", "kill -SEGV $$", "failed on this data (Segmentation fault)"},
        {"aborts", "kill -ABRT $$", "failed on this data (Aborted)"},
        {"spins", "kill -XCPU $$", "took longer than 1 seconds"},
        {"hangs", "exec /bin/sleep 30", "took longer than 1 seconds"},
        {"hangs-after-output", "exec 1>&-; exec /bin/sleep 30", "took longer than 1 seconds"},
        {"unknown", "exit 65", "format could not be recognised"},
        {"unreadable", "exit 66", "could not read the data"},
        {"out-of-memory", "exit 67", "more memory than allowed"},
        {"inconsistent", "exit 68", "read the data inconsistently"},
        {"damaged", "exit 69", "truncated or damaged"},
        {"strange", "exit 3", "failed (status 3)"},
        {"usage", "exit 64", "arguments it does not take"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(QMTraceReader::transferOfData(standIn(c.name, c.body), "ACGT\n", plainFormat,
                                                   shortLimits, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << error.toStdString();
    }
}

TEST_F(QMTraceReaderTest, AMissingReaderIsNamedAndNegativeFormatsRefused)
{
    QString error;
    EXPECT_FALSE(QMTraceReader::transferOfData("ACGT\n", -1, &error));
    EXPECT_EQ(error, "No trace format has the number -1.");
    EXPECT_FALSE(QMTraceReader::transferOfData("/nonexistent/tarmelo-trace-reader", "ACGT\n",
                                               plainFormat, shortLimits, &error));
    EXPECT_TRUE(error.contains("/nonexistent/tarmelo-trace-reader")) << error.toStdString();
    EXPECT_TRUE(error.contains("could not be started")) << error.toStdString();
}

TEST_F(QMTraceReaderTest, TheRealReaderKeepsToItsMemoryLimit)
{
    // Eight million bytes against a limit of 1 MiB, which cannot hold even the input. Just some
    // error is asked for, not a particular text.
    const QByteArray large = QByteArray("ACGT").repeated(2'000'000) + '\n';
    QString error;
    EXPECT_FALSE(QMTraceReader::transferOfData(QMTraceReader::programPath(), large, plainFormat,
                                               {quint64(1) << 20, 10}, &error));
    EXPECT_FALSE(error.isEmpty());
    // The limits it is normally given leave room for the same data.
    EXPECT_TRUE(QMTraceReader::transferOfData(large, plainFormat, &error)) << error.toStdString();
}

TEST_F(QMTraceReaderTest, TheReaderReadsTheDataWhileItWritesItsOutput)
{
    // Far more than a pipe holds in either direction: neither side may wait for the other.
    const QByteArray large = QByteArray("ACGT").repeated(500'000) + '\n';
    QString error;
    // cat writes back while it is still reading. A caller that sent all two million bytes before
    // reading would fill both pipes, block together with cat and run into the one-second limit.
    const QString echo = standIn("echo", "exec /bin/cat");
    const std::optional<QByteArray> output =
        QMTraceReader::transferOfData(echo, large, plainFormat, shortLimits, &error);
    ASSERT_TRUE(output) << error.toStdString();
    EXPECT_EQ(*output, large);
}
