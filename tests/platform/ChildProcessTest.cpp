/*
 * Runs real system programs through ChildProcess and checks what the child receives and how its
 * end is reported. runCapturing() is the usual path: it gives the child a pipe as standard output,
 * reads to the end of file and then waits, and runShell() builds on it for scripts. Tests that
 * must act before or during the run call start(), waitForExit() and the pipe ends themselves. Some
 * look into /proc, so they depend on Linux.
 */
#include "platform/ChildProcess.h"

#include "support/QtPrinters.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

using platform::ChildProcess;

namespace {

struct Result
{
    int status = -1;
    QByteArray output;
};

// Starts the program with its output on a pipe, reads it all and waits for the end.
Result runCapturing(ChildProcess &child)
{
    ChildProcess::Pipe output;
    EXPECT_TRUE(output.open());
    child.setStandardOutput(output.writeEnd());
    EXPECT_EQ(child.start(), 0);
    // The parent's copy of the write end has to go before the loop. While it is open, read() never
    // reports the end of file, and the loop would hang after the child is gone.
    output.closeWriteEnd();
    Result result;
    char buffer[4096];
    ssize_t count;
    // Reading comes before waiting, because a child with more output than the pipe holds blocks in
    // its write until somebody reads.
    while ((count = ::read(output.readEnd(), buffer, sizeof buffer)) > 0)
        result.output.append(buffer, count);
    result.status = child.waitForExit();
    return result;
}

// The state field of /proc/PID/stat: S while it waits in a read.
bool processIsSleeping(const QString &process)
{
    QFile stat(process + QStringLiteral("stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may contain spaces or parentheses itself, so the
    // search starts from the last one. A space follows it and then the state letter, hence the
    // offset of 2.
    return line.mid(line.lastIndexOf(')') + 2, 1) == "S";
}

Result runShell(const QString &script, const QStringList &arguments = {})
{
    ChildProcess child;
    child.setProgram(QStringLiteral("/bin/sh"));
    // With -c, the first word after the script becomes $0. The extra "sh" fills that place, so
    // that the caller's arguments start at $1.
    child.setArguments(QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + arguments);
    return runCapturing(child);
}

} // namespace

TEST(ChildProcess, PassesArgumentsVerbatimWithoutAShell)
{
    ChildProcess child;
    child.setProgram(QStringLiteral("/usr/bin/printf"));
    // printf repeats its format for each argument, so the bars show where one ends and the next
    // begins. $HOME;* must come through unexpanded, and the accented letter as its UTF-8 bytes c3
    // a9.
    child.setArguments({QStringLiteral("%s|"), QStringLiteral("a b"), QString(),
                        QStringLiteral("$HOME;*"), QStringLiteral("\u00e9")});
    const Result result = runCapturing(child);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, QByteArray("a b||$HOME;*|\xc3\xa9|"));
}

TEST(ChildProcess, ChildGetsExactlyTheGivenEnvironmentAndFolder)
{
    QTemporaryDir dir;
    ChildProcess child;
    child.setProgram(QStringLiteral("/bin/sh"));
    child.setArguments({QStringLiteral("-c"), QStringLiteral("pwd; /usr/bin/env")});
    child.setEnvironment({{QStringLiteral("ONLY"), QStringLiteral("this")}});
    child.setWorkingDirectory(dir.path());
    const Result result = runCapturing(child);
    const QList<QByteArray> lines = result.output.trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    // Compared in canonical form, since the temporary path may run through a symbolic link that
    // the child's pwd resolves.
    EXPECT_EQ(lines.first(), QFile::encodeName(QDir(dir.path()).canonicalPath()));
    // The shell may add variables of its own, such as PWD, so the test looks for ONLY and for the
    // absence of HOME instead of comparing the whole list.
    EXPECT_TRUE(lines.contains("ONLY=this"));
    EXPECT_FALSE(result.output.contains("HOME="));
}

TEST(ChildProcess, ReportsExitCodesAndSignals)
{
    EXPECT_EQ(runShell(QStringLiteral("exit 0")).status, 0);
    EXPECT_EQ(runShell(QStringLiteral("exit 7")).status, 7);
    // Death by a signal is reported as 128 plus its number, as shells do: SIGTERM is 15, so the
    // status is 143.
    EXPECT_EQ(runShell(QStringLiteral("kill -TERM $$")).status, 128 + SIGTERM);
    EXPECT_EQ(runShell(QStringLiteral("kill -KILL $$")).status, 128 + SIGKILL);
}

TEST(ChildProcess, ChildSeesOnlyItsThreeStreamsAndLeadsItsOwnGroup)
{
    // As a library would leave them: inheritable, one of them far above the usual numbers.
    const int inheritable = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(inheritable, 3);
    // dup2 leaves close-on-exec off in the copy, so both descriptors would pass into the child
    // unless start() keeps them out.
    ASSERT_EQ(::dup2(inheritable, 300), 300);
    ChildProcess::Pipe input;
    ASSERT_TRUE(input.open());
    ChildProcess reader;
    reader.setProgram(QStringLiteral("/bin/cat"));
    reader.setStandardInput(input.readEnd());
    ASSERT_EQ(reader.start(), 0);
    // The polling that follows gives up after 500 rounds of 10 ms, about 5 seconds, so the test
    // goes on even if the child is never seen asleep.
    const QString process = QStringLiteral("/proc/%1/").arg(reader.processId());
    // Once it waits for input, the loader's own descriptors are closed again.
    for (int i = 0; i < 500 && !processIsSleeping(process); ++i)
        ::usleep(10000);
    EXPECT_EQ(QDir(process + QStringLiteral("fd"))
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name),
              QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    // cat ends only at the end of its input, so without this close waitForExit() would block.
    input.closeWriteEnd();
    reader.waitForExit();
    ::close(300);
    ::close(inheritable);

    ChildProcess child;
    child.setProgram(QStringLiteral("/bin/cat"));
    child.setArguments({QStringLiteral("/proc/self/stat")});
    const Result result = runCapturing(child);
    // Fields after the command name: state, parent, group.
    const QList<QByteArray> fields =
        result.output.mid(result.output.lastIndexOf(')') + 2).split(' ');
    ASSERT_GE(fields.size(), 3);
    // The leader of a process group has a process number equal to the group's. The number must
    // still be available after the child has been waited for.
    EXPECT_EQ(fields.at(2).toInt(), child.processId());
}

TEST(ChildProcess, NullDeviceStreamsGiveEndOfFileAndSwallowOutput)
{
    ChildProcess child;
    child.setProgram(QStringLiteral("/bin/sh"));
    child.setArguments({QStringLiteral("-c"), QStringLiteral("cat; echo lost; echo lost >&2")});
    // No stream was set, so cat has to find the end of file at once; reading the test's own input,
    // it could wait without end.
    ASSERT_EQ(child.start(), 0);
    EXPECT_EQ(child.waitForExit(), 0);
}

TEST(ChildProcess, ChildDiesOfABrokenPipeWhileTheApplicationIgnoresIt)
{
    // An ignored signal stays ignored across exec, so the child needs the default action back, or
    // yes would see a write error instead of dying of SIGPIPE.
    ChildProcess::ignoreBrokenPipeSignal();
    ChildProcess::Pipe output;
    ASSERT_TRUE(output.open());
    output.closeReadEnd();
    ChildProcess child;
    child.setProgram(QStringLiteral("/usr/bin/yes"));
    child.setStandardOutput(output.writeEnd());
    ASSERT_EQ(child.start(), 0);
    EXPECT_EQ(child.waitForExit(), 128 + SIGPIPE);
    // Our own write to the broken pipe fails instead of ending the process.
    EXPECT_EQ(::write(output.writeEnd(), "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
}

TEST(ChildProcess, TerminateBeforeStartIsAppliedAtStart)
{
    ChildProcess child;
    child.setProgram(QStringLiteral("/bin/sleep"));
    child.setArguments({QStringLiteral("30")});
    // There is no process to signal yet, so the request has to be remembered until start(), which
    // still answers 0.
    child.terminate();
    ASSERT_EQ(child.start(), 0);
    EXPECT_EQ(child.waitForExit(), 128 + SIGTERM);
    EXPECT_TRUE(child.hasBeenReaped());
    child.terminate(); // reaped: nothing left to signal
    // The status is handed out once; a further wait answers -1 instead of blocking.
    EXPECT_EQ(child.waitForExit(), -1);
}

TEST(ChildProcess, StartFailuresAnswerTheError)
{
    QTemporaryDir dir;
    ChildProcess missing;
    missing.setProgram(dir.filePath(QStringLiteral("missing")));
    // The failure to execute comes back from start() itself as an errno value, and the object then
    // counts as never started.
    EXPECT_EQ(missing.start(), ENOENT);
    EXPECT_FALSE(missing.hasStarted());
    EXPECT_EQ(missing.waitForExit(), -1);

    ChildProcess folder;
    folder.setProgram(dir.path());
    EXPECT_NE(folder.start(), 0);
}
