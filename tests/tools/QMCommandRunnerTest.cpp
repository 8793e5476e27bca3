/*
 * Runs real child programs through the command runner, either with run, which waits and returns
 * the exit code, or with launch, which returns at once and reports the end to a delegate on the
 * main thread. Most children are this test program itself, started in a mode that childRunner
 * names; a few are small scripts. A recorder stands in as the delegate, and tests that launch wait
 * on it before they look at results. Covered are the streams and their modes, exit codes, failed
 * starts, stopping, and how long runner and delegate live.
 */
#include "tools/QMCommandRunner.h"

#include "TestChild.h"
#include "TestSupport.h"
#include "support/QtPrinters.h"
#include "tools/QMCommandRunnerDelegate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

// Records what a runner tells its delegate, and whether it came on the main thread.
class Recorder : public QMCommandRunnerDelegate
{
public:
    void commandRunnerGotOutputData(QMCommandRunner *, const QByteArray &data) override
    {
        noteThread();
        output.append(data);
    }
    void commandRunnerGotErrorData(QMCommandRunner *, const QByteArray &data) override
    {
        noteThread();
        error.append(data);
    }
    void commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code) override
    {
        noteThread();
        endCode = code;
        // The code is stored first, so a callback that launches the runner again does so with this
        // end already noted.
        if (onEnd)
            onEnd(runner);
    }

    QByteArray joinedOutput() const { return output.join(); }
    QByteArray joinedError() const { return error.join(); }
    // Returns false if no end came in time. A recorder keeps its first end, so a second launch
    // needs a new recorder or a count of its own.
    bool waitForEnd(int milliseconds = 20000)
    {
        return waitUntil([this] { return endCode.has_value(); }, milliseconds);
    }

    QList<QByteArray> output;
    QList<QByteArray> error;
    // Empty until the end arrives, which keeps "no end yet" apart from exit code 0.
    std::optional<int> endCode;
    bool offMainThread = false;
    std::function<void(QMCommandRunner *)> onEnd;

private:
    void noteThread()
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainThread = true;
    }
};

// Repeats the alphabet, so pattern(28) ends in "zab". Since 512 is no multiple of 26, two full
// pieces that changed places would show in a comparison.
QByteArray pattern(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>('a' + i % 26));
    return bytes;
}

void expectPiecesOfAtMost512(const QList<QByteArray> &pieces)
{
    for (const QByteArray &piece : pieces) {
        // An empty piece would mean the delegate was called without data.
        EXPECT_GE(piece.size(), 1);
        EXPECT_LE(piece.size(), 512);
    }
}

} // namespace

TEST(QMCommandRunner, RunCollectsBothStreamsAndSendsNoEnd)
{
    Recorder recorder;
    auto runner = childRunner(QStringLiteral("streams"), {QStringLiteral("x")});
    runner->setDelegate(&recorder);
    EXPECT_EQ(runner->run(), 0);
    EXPECT_EQ(runner->outputData(), QByteArray("out:x"));
    EXPECT_EQ(runner->errorData(), QByteArray("err:x"));
    EXPECT_EQ(recorder.joinedOutput(), "out:x");
    EXPECT_EQ(recorder.joinedError(), "err:x");
    // The caller of run has the exit code from the return value, so the delegate hears of the
    // output but not of the end.
    EXPECT_FALSE(recorder.endCode.has_value());
    EXPECT_FALSE(recorder.offMainThread);
    EXPECT_FALSE(runner->isActive());
}

TEST(QMCommandRunner, ReadModesDecideDeliveryAndCollection)
{
    struct Case
    {
        QMCommandRunnerReadMode mode;
        bool delivered;
        bool collected;
    };
    const Case cases[] = {{QMCommandRunnerReadNull, false, false},
                          {QMCommandRunnerReadPipe, false, false}, // no pipe without launch
                          {QMCommandRunnerReadDelegate, true, false},
                          {QMCommandRunnerReadDelegateAndCollect, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        Recorder recorder;
        auto runner = childRunner(QStringLiteral("streams"), {QStringLiteral("m")});
        runner->setDelegate(&recorder);
        runner->setStdoutReadMode(c.mode);
        runner->setStderrReadMode(c.mode);
        EXPECT_EQ(runner->run(), 0);
        EXPECT_EQ(recorder.joinedOutput(), c.delivered ? "out:m" : "");
        EXPECT_EQ(recorder.joinedError(), c.delivered ? "err:m" : "");
        // A stream that is not collected has no value at all, which differs from a collected
        // stream that stayed empty.
        EXPECT_EQ(runner->outputData().has_value(), c.collected);
        EXPECT_EQ(runner->errorData().has_value(), c.collected);
        if (c.collected) {
            EXPECT_EQ(*runner->outputData(), "out:m");
            EXPECT_EQ(*runner->errorData(), "err:m");
        }
    }
}

TEST(QMCommandRunner, InputDataReachesTheProgramWholeWithEndOfFile)
{
    // The sizes lie on and around the 512-byte piece limit, at two pieces plus one byte, and far
    // beyond what a pipe usually holds at once.
    for (int size : {1, 511, 512, 513, 1025, 200000}) {
        SCOPED_TRACE(size);
        auto runner = childRunner(QStringLiteral("count-input"));
        runner->setInputData(pattern(size));
        EXPECT_EQ(runner->run(), 0);
        EXPECT_EQ(runner->outputData(), QByteArray::number(size));
    }
}

TEST(QMCommandRunner, WithoutInputDataTheProgramReadsTheNullDevice)
{
    struct Case
    {
        QMCommandRunnerStdinMode mode;
        QByteArray input;
    };
    // Missing and empty input count as the same; in the other two modes the data set on the runner
    // must not reach the program.
    const Case cases[] = {{QMCommandRunnerStdinInputData, QByteArray()},
                          {QMCommandRunnerStdinInputData, QByteArray("")},
                          {QMCommandRunnerStdinNull, QByteArray("ignored")},
                          {QMCommandRunnerStdinPipe, QByteArray("ignored")}}; // run has no pipe
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        auto runner = childRunner(QStringLiteral("count-input"));
        runner->setStdinWriteMode(c.mode);
        runner->setInputData(c.input);
        EXPECT_EQ(runner->run(), 0);
        EXPECT_EQ(runner->outputData(), QByteArray("0"));
    }
}

TEST(QMCommandRunner, ProgramClosingItsInputEarlyEndsTheInputOnly)
{
    auto runner = childRunner(QStringLiteral("close-input"));
    // 4 MiB do not fit into a pipe, so the runner is still writing when the program closes its
    // end. The broken pipe must stop the writing and leave the exit code alone.
    runner->setInputData(pattern(4 << 20));
    EXPECT_EQ(runner->run(), 0);
    EXPECT_EQ(runner->outputData(), QByteArray("closed"));
}

TEST(QMCommandRunner, OutputArrivesInOrderInPiecesOfAtMost512Bytes)
{
    const int size = 100000;
    // run and launch must deliver alike, so both go through the same checks.
    for (bool launched : {false, true}) {
        SCOPED_TRACE(launched);
        Recorder recorder;
        auto runner = childRunner(QStringLiteral("pattern"), {QString::number(size)});
        runner->setDelegate(&recorder);
        if (launched) {
            ASSERT_TRUE(runner->launch());
            ASSERT_TRUE(recorder.waitForEnd());
            EXPECT_EQ(*recorder.endCode, 0);
        } else {
            EXPECT_EQ(runner->run(), 0);
        }
        EXPECT_EQ(recorder.joinedOutput(), pattern(size));
        EXPECT_EQ(runner->outputData(), pattern(size));
        // 100000 bytes need at least 196 pieces, 195 full ones and one of 160 bytes.
        expectPiecesOfAtMost512(recorder.output);
        EXPECT_FALSE(recorder.offMainThread);
    }
}

TEST(QMCommandRunner, RunnersLaunchedTogetherEachDeliverTheirOwnOutput)
{
    // Different lengths, so output that reached the wrong recorder shows.
    const int sizes[] = {70000, 1, 30001};
    Recorder recorders[3];
    for (int i = 0; i < 3; ++i) {
        auto runner = childRunner(QStringLiteral("pattern"), {QString::number(sizes[i])});
        runner->setDelegate(&recorders[i]);
        // The local pointer goes at the end of each round; the launched runner lives on by itself
        // until its end is delivered.
        ASSERT_TRUE(runner->launch());
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(recorders[i].waitForEnd());
        EXPECT_EQ(recorders[i].joinedOutput(), pattern(sizes[i]));
        EXPECT_FALSE(recorders[i].offMainThread);
    }
}

TEST(QMCommandRunner, ExitStatusIsReportedUnchanged)
{
    // 255 is the highest status a program can exit with.
    for (int code : {0, 1, 3, 255}) {
        SCOPED_TRACE(code);
        auto runner = childRunner(QStringLiteral("exit"), {QString::number(code)});
        EXPECT_EQ(runner->run(), code);
        EXPECT_EQ(runner->exitStatus(), code);

        Recorder recorder;
        // The same runner goes from run to launch, so results of the first must not linger.
        runner->setDelegate(&recorder);
        ASSERT_TRUE(runner->launch());
        // The end is taken on the main thread, which has not waited yet, so -1 is certain here
        // however fast the program is.
        EXPECT_EQ(runner->exitStatus(), -1);
        ASSERT_TRUE(recorder.waitForEnd());
        EXPECT_EQ(*recorder.endCode, code);
        EXPECT_EQ(runner->exitStatus(), code);
    }
}

TEST(QMCommandRunner, RefusesWhatCannotBeExecuted)
{
    QTemporaryDir dir;
    const QString plain = writeFile(dir.filePath(QStringLiteral("plain")), "#!/bin/sh\n", false);
    // Three kinds of refusal: nothing there, a folder, and a file that may not be executed.
    const QString paths[] = {dir.filePath(QStringLiteral("missing")), dir.path(), plain};
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        Recorder recorder;
        auto runner = QMCommandRunner::create();
        runner->setDelegate(&recorder);
        runner->setCommandPath(path);
        // The largest int cannot be confused with an exit code, which ends at 255, nor with 128
        // plus a signal number.
        EXPECT_EQ(runner->run(), 2147483647);
        EXPECT_EQ(runner->errorData(), (path + QStringLiteral(" command not found")).toUtf8());
        // The message is found in errorData alone; the delegate is not sent it as program output.
        EXPECT_TRUE(recorder.error.isEmpty());

        EXPECT_FALSE(runner->launch());
        EXPECT_FALSE(runner->isActive());
        EXPECT_EQ(runner->errorData(), (path + QStringLiteral(" command not found")).toUtf8());
        // Gives an end that was queued by mistake the chance to arrive before the check.
        QCoreApplication::processEvents();
        EXPECT_FALSE(recorder.endCode.has_value());
    }
}

TEST(QMCommandRunner, ProgramThatFailsToStartAfterLaunchEndsAsNotFound)
{
    QTemporaryDir dir;
    // The script exists and may be executed, so launch accepts it. Only the start itself fails,
    // for want of the interpreter, and by then the failure can be told just through the end.
    const QString script =
        writeFile(dir.filePath(QStringLiteral("broken")), "#!/nonexistent/interpreter\n");
    Recorder recorder;
    auto runner = QMCommandRunner::create();
    runner->setDelegate(&recorder);
    runner->setCommandPath(script);
    EXPECT_EQ(runner->run(), 2147483647);
    EXPECT_EQ(runner->errorData(), (script + QStringLiteral(" command not found")).toUtf8());

    ASSERT_TRUE(runner->launch());
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(*recorder.endCode, 2147483647);
    EXPECT_EQ(runner->errorData(), (script + QStringLiteral(" command not found")).toUtf8());
}

// An executable file that is no program: the system refuses it with its own reason.
TEST(QMCommandRunner, ProgramThatCannotBeStartedReportsTheCause)
{
    QTemporaryDir dir;
    // Neither a script line nor a known binary format, so the system answers ENOEXEC, whose text
    // is expected below.
    const QString garbage = writeFile(dir.filePath(QStringLiteral("garbage")), "\x01\x02\x03\n");
    const QByteArray expected =
        (garbage + QStringLiteral(" could not be started: Exec format error")).toUtf8();
    Recorder recorder;
    auto runner = QMCommandRunner::create();
    runner->setDelegate(&recorder);
    runner->setCommandPath(garbage);
    EXPECT_EQ(runner->run(), 2147483647);
    EXPECT_EQ(runner->errorData(), expected);
    EXPECT_EQ(runner->exitStatus(), 2147483647);

    ASSERT_TRUE(runner->launch());
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(*recorder.endCode, 2147483647);
    EXPECT_EQ(runner->errorData(), expected);
}

TEST(QMCommandRunner, ADelegateDestroyedWhileTheProgramRunsIsToldNothing)
{
    // Output and the end come after the delegate went; calling it would crash the test.
    auto runner = childRunner(QStringLiteral("late-writer"), {QStringLiteral("200")});
    // Held by pointer so that it can be destroyed while the runner still has it as its delegate.
    auto recorder = std::make_unique<Recorder>();
    runner->setDelegate(recorder.get());
    ASSERT_TRUE(runner->launch());
    recorder.reset();
    // The runner notices that its delegate has gone, without being told by the test.
    EXPECT_EQ(runner->delegate(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !runner->isActive(); }));
    EXPECT_EQ(runner->exitStatus(), 0);
    // All of the 1 MiB is still collected, so a lost delegate does not stop the reading.
    EXPECT_EQ(runner->outputData()->size(), 1 << 20);
}

TEST(QMCommandRunner, BusyRunnerRefusesAndKeepsItsState)
{
    Recorder recorder;
    auto runner = childRunner(QStringLiteral("sleep"), {QStringLiteral("30000")});
    runner->setDelegate(&recorder);
    ASSERT_TRUE(runner->launch());
    EXPECT_TRUE(runner->isActive());
    // A refused run gives the same code as a failed start, and the running program is not
    // disturbed.
    EXPECT_EQ(runner->run(), 2147483647);
    EXPECT_FALSE(runner->launch());
    EXPECT_FALSE(runner->clearResults());
    EXPECT_EQ(runner->exitStatus(), -1);
    // Results are withheld until the end, even as output may already be coming in.
    EXPECT_FALSE(runner->outputData().has_value());
    EXPECT_FALSE(runner->errorData().has_value());
    runner->setCommandPath(QStringLiteral("/bin/true"));
    runner->setArguments({});
    // The setters above are ignored while a program runs, so path and arguments still describe the
    // running one.
    EXPECT_EQ(runner->commandPath(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(runner->arguments(), QStringList{QStringLiteral("30000")});

    runner->stop();
    ASSERT_TRUE(recorder.waitForEnd());
    // An end by signal is reported as a shell does it: 128 + 15 = 143 for SIGTERM.
    EXPECT_EQ(*recorder.endCode, 128 + SIGTERM);
    EXPECT_FALSE(runner->isActive());
    // Collected but empty, so there is a value now, unlike during the run.
    EXPECT_EQ(runner->errorData(), QByteArray(""));
    EXPECT_TRUE(runner->clearResults());
}

TEST(QMCommandRunner, StopOnAnIdleOrFinishedRunnerSignalsNothing)
{
    Recorder recorder;
    auto runner = childRunner(QStringLiteral("exit"), {QStringLiteral("0")});
    runner->setDelegate(&recorder);
    // Nothing has run yet, so this stop must not carry over to the run below.
    runner->stop();
    EXPECT_EQ(runner->run(), 0);
    runner->stop();

    ASSERT_TRUE(runner->launch());
    // The program ends while the main thread does not take the end yet.
    QThread::msleep(300);
    // The program is over but the runner has not taken its end, so the stop must leave the exit
    // code 0 as it is.
    runner->stop();
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(*recorder.endCode, 0);
}

TEST(QMCommandRunner, StopRightAfterLaunchEndsTheProgram)
{
    // The stop may come before the program has properly begun. Several rounds make it likelier
    // that such a moment is met.
    for (int i = 0; i < 5; ++i) {
        Recorder recorder;
        auto runner = childRunner(QStringLiteral("sleep"), {QStringLiteral("30000")});
        runner->setDelegate(&recorder);
        ASSERT_TRUE(runner->launch());
        runner->stop();
        ASSERT_TRUE(recorder.waitForEnd(10000));
        // A program that the stop missed would sleep on and let the wait run out.
        EXPECT_EQ(*recorder.endCode, 128 + SIGTERM);
    }
}

TEST(QMCommandRunner, StopReachesTheProgramsChildren)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("grandchild"));
    Recorder recorder;
    auto runner = childRunner(QStringLiteral("grandchild"), {pidFile});
    runner->setDelegate(&recorder);
    ASSERT_TRUE(runner->launch());
    // Stopping before the grandchild has written its process id could come too early for it to
    // exist, and would leave nothing to look for.
    ASSERT_TRUE(waitUntil([&] { return QFile(pidFile).size() > 0; }));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t grandchild = file.readAll().toInt();

    runner->stop();
    // The grandchild holds the output pipe: the end comes only when it is gone too.
    ASSERT_TRUE(recorder.waitForEnd(10000));
    EXPECT_EQ(*recorder.endCode, 128 + SIGTERM);
    // Dead means that the process has no entry in /proc or is a zombie, state Z right after the
    // bracketed name, which still waits to be reaped.
    const auto gone = [grandchild] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(grandchild));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    EXPECT_TRUE(waitUntil(gone, 5000));
}

TEST(QMCommandRunner, LaunchedRunnerKeepsItselfAliveUntilItsEndReturns)
{
    Recorder recorder;
    std::weak_ptr<QMCommandRunner> weak;
    bool aliveInCallback = false;
    // By the time the end is told, the runner must be idle with all its results in place, so that
    // the callback can read them.
    recorder.onEnd = [&](QMCommandRunner *runner) {
        aliveInCallback = !weak.expired();
        EXPECT_FALSE(runner->isActive());
        EXPECT_EQ(runner->outputData(), QByteArray("out:k"));
        EXPECT_EQ(runner->errorData(), QByteArray("err:k"));
        EXPECT_EQ(runner->exitStatus(), 0);
    };
    {
        auto runner = childRunner(QStringLiteral("streams"), {QStringLiteral("k")});
        runner->setDelegate(&recorder);
        // Only a weak pointer outlasts this block, so from then on the test does not keep the
        // runner alive.
        weak = runner;
        ASSERT_TRUE(runner->launch());
    }
    EXPECT_FALSE(weak.expired());
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_TRUE(aliveInCallback);
    // The runner lets go of itself only after the callback has returned, hence a wait instead of a
    // direct check.
    EXPECT_TRUE(waitUntil([&] { return weak.expired(); }, 2000));
}

TEST(QMCommandRunner, RunnerCanBeLaunchedAgainFromItsEnd)
{
    Recorder recorder;
    int ends = 0;
    recorder.onEnd = [&](QMCommandRunner *runner) {
        // Only the first end launches again, otherwise the runs would never stop.
        if (++ends == 1) {
            runner->setArguments({QStringLiteral("second")});
            EXPECT_TRUE(runner->launch());
        }
    };
    auto runner = childRunner(QStringLiteral("streams"), {QStringLiteral("first")});
    runner->setDelegate(&recorder);
    ASSERT_TRUE(runner->launch());
    // Counts the ends, because the recorder holds a code from the first one already and waitForEnd
    // would return too soon.
    ASSERT_TRUE(waitUntil([&] { return ends == 2; }));
    // The second run replaces the collected output and does not add to it.
    EXPECT_EQ(runner->outputData(), QByteArray("out:second"));
}

TEST(QMCommandRunner, PipeModesHandTheStreamsToTheCaller)
{
    Recorder recorder;
    auto runner = childRunner(QStringLiteral("cat"));
    runner->setDelegate(&recorder);
    runner->setStdinWriteMode(QMCommandRunnerStdinPipe);
    runner->setStdoutReadMode(QMCommandRunnerReadPipe);
    // Handles exist only after a launch in pipe mode.
    EXPECT_EQ(runner->stdinFileHandle(), nullptr);
    ASSERT_TRUE(runner->launch());
    QFile *input = runner->stdinFileHandle();
    QFile *output = runner->stdoutFileHandle();
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    // Standard error kept its default mode, so there is no handle for it.
    EXPECT_EQ(runner->stderrFileHandle(), nullptr);
    EXPECT_EQ(input->write("through the pipe"), 16);
    // Closing gives the child its end of file; without it the child would go on reading and never
    // end.
    input->close();
    QByteArray echoed;
    // A pipe may hand over the 16 bytes in several parts. An empty read means the end or an error,
    // and leaving then keeps the loop from spinning.
    while (echoed.size() < 16) {
        const QByteArray piece = output->read(64);
        if (piece.isEmpty())
            break;
        echoed += piece;
    }
    EXPECT_EQ(echoed, "through the pipe");
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(*recorder.endCode, 0);
    // Output in pipe mode belongs to the caller alone, so the delegate sees none of it.
    EXPECT_TRUE(recorder.output.isEmpty());
    EXPECT_EQ(runner->stdinFileHandle(), nullptr);
    EXPECT_EQ(runner->stdoutFileHandle(), nullptr);
}

TEST(QMCommandRunner, ErrorPipeModeHandsStandardErrorToTheCaller)
{
    Recorder recorder;
    auto runner = childRunner(QStringLiteral("streams"), {QStringLiteral("p")});
    runner->setDelegate(&recorder);
    runner->setStderrReadMode(QMCommandRunnerReadPipe);
    ASSERT_TRUE(runner->launch());
    QFile *error = runner->stderrFileHandle();
    ASSERT_NE(error, nullptr);
    // Reads to the end of file, so it returns once the child has closed its standard error.
    EXPECT_EQ(error->readAll(), "err:p");
    ASSERT_TRUE(recorder.waitForEnd());
    // The mode is set for each stream separately: standard output still goes to the delegate.
    EXPECT_EQ(recorder.joinedOutput(), "out:p");
}

TEST(QMCommandRunner, StreamLoopGivesUpAfterItsTimeOutAndTheWaitEnds)
{
    auto runner = childRunner(QStringLiteral("late-writer"), {QStringLiteral("500")});
    runner->setStreamTimeout(100);
    QElapsedTimer timer;
    timer.start();
    // The program writes after the loop gave up; with the pipe closed its write fails.
    EXPECT_EQ(runner->run(), 128 + SIGPIPE);
    // A generous limit that only shows that the wait did end.
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST(QMCommandRunner, ConveniencesDiscardOrHandOverTheStreams)
{
    const QString self = QCoreApplication::applicationFilePath();
    // The static functions take no additions, so the child's mode has to go through this process's
    // own environment. It is removed again below, so that later tests do not inherit it.
    qputenv(TestChildVariable, "streams");
    // Not empty, to show that output is appended to what the caller's array holds.
    QByteArray output("kept:");
    QByteArray error;
    EXPECT_EQ(QMCommandRunner::runCommandAtPath(self, {QStringLiteral("c")}, QByteArray(), &output,
                                                &error),
              0);
    // Null pointers mean that the streams are thrown away, and the exit code is still returned.
    EXPECT_EQ(QMCommandRunner::runCommandAtPath(self, {QStringLiteral("d")}, QByteArray(), nullptr,
                                                nullptr),
              0);
    qunsetenv(TestChildVariable);
    EXPECT_EQ(output, "kept:out:c");
    EXPECT_EQ(error, "err:c");

    QByteArray missing;
    EXPECT_EQ(QMCommandRunner::runCommandAtPath(QStringLiteral("/nonexistent"), {}, QByteArray(),
                                                nullptr, &missing),
              2147483647);
    EXPECT_EQ(missing, "/nonexistent command not found");
}

TEST(QMCommandRunner, LaunchedToolsWorkInTheDesktopOrElseTheHomeFolder)
{
    QTemporaryDir home;
    // HOME is changed for the whole process and put back in the last line. An ASSERT in between
    // would return early and leave later tests with a folder that is gone.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // The script writes to a second name and then renames, so the record appears only when
    // complete and its existence is enough to wait for.
    const QString script = writeFile(home.filePath(QStringLiteral("where")),
                                     "#!/bin/sh\npwd > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n");
    const QString record = home.filePath(QStringLiteral("record"));
    const auto launchedIn = [&] {
        // Without this the second call would find the record of the first and not wait.
        QFile::remove(record);
        EXPECT_TRUE(QMCommandRunner::launchCommandAtPath(script, {record}, QByteArray()));
        waitUntil([&] { return QFile::exists(record); });
        QFile file(record);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll().trimmed());
    };
    // Compared in canonical form, since the temporary folder may be reached through a symbolic
    // link. There is no Desktop folder yet, so the home folder is used.
    EXPECT_EQ(launchedIn(), QDir(home.path()).canonicalPath());
    QDir(home.path()).mkdir(QStringLiteral("Desktop"));
    EXPECT_EQ(launchedIn(), QDir(home.filePath(QStringLiteral("Desktop"))).canonicalPath());
    qputenv("HOME", savedHome);
}
