/*
 * Runs an external program, either blocking in run() or on a detached worker thread after
 * launch(), and both go through execute(). That sets up the environment and the pipes, starts the
 * child, serves its streams in one poll loop and then waits for it to exit. Output pieces and the
 * end of a launch reach the delegate through the hand-over object. Settings are fixed while a
 * launch is active, and results can be read once it has ended. The task pointer is shared between
 * stop() and the running thread, and a mutex guards it.
 */
#include "tools/QMCommandRunner.h"

#include "platform/MainThreadHandOver.h"
#include "tools/QMCommandRunnerDelegate.h"
#include "tools/QMQuarrowController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include <poll.h>
#include <unistd.h>

using platform::ChildProcess;

namespace {

// The most that one read or write moves. POSIX sets PIPE_BUF to at least 512, so a pipe that polls
// as writable can take a whole piece without blocking.
constexpr qsizetype PieceSize = 512;
const char *const kNoPipe = "no pipe for its standard streams";

// Splitting an empty string would give one empty entry, which in PATH means the current folder; an
// empty value therefore gives an empty list.
QStringList splitSearchList(const QString &value)
{
    return value.isEmpty() ? QStringList() : value.split(QLatin1Char(':'));
}

// The inherited list (none when unset) with the entry added at its end, unless present.
void addToSearchList(QMCommandRunner::Environment &environment, const QString &variable,
                     const QString &entry)
{
    const QStringList merged =
        QMCommandRunner::pathsByAdding({entry}, splitSearchList(environment.value(variable)));
    environment.insert(variable, merged.join(QLatin1Char(':')));
}

// Falls back to the home folder when there is no Desktop folder or the name belongs to something
// else.
QString desktopOrHomeFolder()
{
    const QString desktop = QDir::homePath() + QStringLiteral("/Desktop");
    return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

// Takes over the descriptor: the returned file closes it, or it is closed here when the file
// cannot be opened. Unbuffered, so what the caller writes goes straight into the pipe without a
// flush.
std::unique_ptr<QFile> fileOnDescriptor(int fd, QIODevice::OpenMode mode)
{
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, mode | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        ::close(fd);
    return file;
}

} // namespace

// The pipes of mode 1, made by launch so that the caller can use its ends at once.
struct QMCommandRunner::LaunchPipes
{
    // The handles own the caller's ends; the child's ends stay in the pipes until execute() closes
    // them.
    ChildProcess::Pipe input, output, error;
    std::unique_ptr<QFile> inputHandle, outputHandle, errorHandle;
    // The errno of a pipe that could not be made; the program is then not started.
    int failure = 0;
};

// Instances live in a shared pointer, which launch() depends on when it calls shared_from_this().
std::shared_ptr<QMCommandRunner> QMCommandRunner::create()
{
    return std::make_shared<QMCommandRunner>(Passkey());
}

QMCommandRunner::QMCommandRunner(Passkey) : m_handOver(platform::MainThreadHandOver::create()) {}

QMCommandRunner::~QMCommandRunner() = default;

void QMCommandRunner::setDelegate(QMCommandRunnerDelegate *delegate)
{
    m_delegate = delegate;
}

QMCommandRunnerDelegate *QMCommandRunner::delegate() const
{
    return m_delegate.get();
}

void QMCommandRunner::setWorkingDirectory(const QString &workingDirectory)
{
    // The worker reads the settings without a lock, so this setter and those below ignore changes
    // while a launch is active.
    if (!isActive())
        m_workingDirectory = workingDirectory;
}

void QMCommandRunner::setCommandPath(const QString &commandPath)
{
    if (!isActive())
        m_commandPath = commandPath;
}

void QMCommandRunner::setArguments(const QStringList &arguments)
{
    if (!isActive())
        m_arguments = arguments;
}

void QMCommandRunner::setEnvironmentAdditions(const Environment &environmentAdditions)
{
    if (!isActive())
        m_environmentAdditions = environmentAdditions;
}

void QMCommandRunner::setInputData(const QByteArray &inputData)
{
    if (!isActive())
        m_inputData = inputData;
}

void QMCommandRunner::setStdinWriteMode(QMCommandRunnerStdinMode mode)
{
    if (!isActive())
        m_stdinMode = mode;
}

void QMCommandRunner::setStdoutReadMode(QMCommandRunnerReadMode mode)
{
    if (!isActive())
        m_stdoutMode = mode;
}

void QMCommandRunner::setStderrReadMode(QMCommandRunnerReadMode mode)
{
    if (!isActive())
        m_stderrMode = mode;
}

void QMCommandRunner::setStreamTimeout(int milliseconds)
{
    if (!isActive())
        m_streamTimeout = milliseconds;
}

// Null unless a launch is active and the stream is in pipe mode. The runner owns the file and
// deletes it when the launch ends, so callers must not keep the pointer; the same holds for the
// two handles below.
QFile *QMCommandRunner::stdinFileHandle() const
{
    return isActive() && m_launchPipes ? m_launchPipes->inputHandle.get() : nullptr;
}

QFile *QMCommandRunner::stdoutFileHandle() const
{
    return isActive() && m_launchPipes ? m_launchPipes->outputHandle.get() : nullptr;
}

QFile *QMCommandRunner::stderrFileHandle() const
{
    return isActive() && m_launchPipes ? m_launchPipes->errorHandle.get() : nullptr;
}

// The value -1 stands for "not known yet" while a launch is active.
int QMCommandRunner::exitStatus() const
{
    return isActive() ? -1 : m_exitStatus;
}

// Has a value only in the collecting mode and after the end, so a missing value differs from a
// program that printed nothing.
std::optional<QByteArray> QMCommandRunner::outputData() const
{
    if (isActive() || m_stdoutMode != QMCommandRunnerReadDelegateAndCollect)
        return std::nullopt;
    return m_outputData;
}

std::optional<QByteArray> QMCommandRunner::errorData() const
{
    if (isActive() || m_stderrMode != QMCommandRunnerReadDelegateAndCollect)
        return std::nullopt;
    return m_errorData;
}

// Also the gate for run() and launch(): a false answer means a launch is active, and nothing has
// been touched.
bool QMCommandRunner::clearResults()
{
    if (isActive())
        return false;
    m_outputData.clear();
    m_errorData.clear();
    m_exitStatus = 0;
    return true;
}

bool QMCommandRunner::isExecutableCommand() const
{
    const QFileInfo info(m_commandPath);
    // The isFile() test keeps out folders, which also carry the executable bit.
    return !m_commandPath.isEmpty() && info.isFile() && info.isExecutable();
}

void QMCommandRunner::appendNotFoundText()
{
    m_errorData.append(QStringLiteral("%1 command not found").arg(m_commandPath).toUtf8());
}

// m_startStep is set only when a pipe could not be made, and so tells that case from a failed
// start of the program. Running out of descriptors gives the path, "could not be started", the
// missing pipe and then the system's text for the error.
void QMCommandRunner::appendStartFailureText()
{
    // A missing program (or interpreter of a script) is the not-found case.
    if (m_startError == ENOENT && !m_startStep) {
        appendNotFoundText();
        return;
    }
    const QString cause = QString::fromStdString(std::generic_category().message(m_startError));
    const QString text =
        m_startStep ? QStringLiteral("%1 could not be started: %2: %3")
                          .arg(m_commandPath, QLatin1String(m_startStep), cause)
                    : QStringLiteral("%1 could not be started: %2").arg(m_commandPath, cause);
    m_errorData.append(text.toUtf8());
}

// Blocks until the program has ended. NotRunStatus means that it never started, and the reason is
// then in the error data.
int QMCommandRunner::run()
{
    if (!clearResults())
        return NotRunStatus;
    if (!isExecutableCommand()) {
        appendNotFoundText();
        return NotRunStatus;
    }
    const std::optional<int> status = execute();
    if (!status) {
        appendStartFailureText();
        m_exitStatus = NotRunStatus;
        return NotRunStatus;
    }
    m_exitStatus = *status;
    return *status;
}

bool QMCommandRunner::launch()
{
    if (!clearResults())
        return false;
    if (!isExecutableCommand()) {
        appendNotFoundText();
        return false;
    }
    // Set before the worker exists, since endLaunch() clears it and a short program could
    // otherwise end first. The handle getters need it as well.
    m_active = true;
    // Made on the calling thread, so the caller's handles are ready when launch() returns. A
    // failure here does not change the return value: execute() finds it and the launch ends with
    // NotRunStatus.
    makeLaunchPipes();
    {
        // Made here, so that a stop before the worker starts the program is kept.
        std::lock_guard lock(m_taskMutex);
        m_task = std::make_shared<ChildProcess>();
    }
    // The worker holds only a plain pointer, so the runner owns itself until endLaunch() lets go,
    // even if the caller drops its reference.
    m_self = shared_from_this();
    std::thread([this] { endLaunch(execute()); }).detach();
    return true;
}

void QMCommandRunner::stop()
{
    // Reaches launched programs only; during a synchronous run isActive() is false. The end is
    // still reported through endLaunch().
    if (!isActive())
        return;
    // The lock keeps execute() from dropping the task between the test and the call.
    std::lock_guard lock(m_taskMutex);
    if (m_task)
        m_task->terminate();
}

void QMCommandRunner::makeLaunchPipes()
{
    m_launchPipes = std::make_unique<LaunchPipes>();
    LaunchPipes &pipes = *m_launchPipes;
    const auto open = [&pipes](ChildProcess::Pipe &pipe) {
        if (pipe.open())
            return true;
        // Saved at once, before another call can overwrite errno.
        pipes.failure = errno;
        return false;
    };
    // A pipe is opened only for a stream in pipe mode. The caller's end is taken out of it,
    // leaving the child's end for execute().
    if (m_stdinMode == QMCommandRunnerStdinPipe && open(pipes.input))
        pipes.inputHandle = fileOnDescriptor(pipes.input.takeWriteEnd(), QIODevice::WriteOnly);
    if (m_stdoutMode == QMCommandRunnerReadPipe && open(pipes.output))
        pipes.outputHandle = fileOnDescriptor(pipes.output.takeReadEnd(), QIODevice::ReadOnly);
    if (m_stderrMode == QMCommandRunnerReadPipe && open(pipes.error))
        pipes.errorHandle = fileOnDescriptor(pipes.error.takeReadEnd(), QIODevice::ReadOnly);
}

// Runs on the caller's thread for run() and on the worker for launch(). Gives no value when the
// program did not start, with the cause left in m_startError and m_startStep.
std::optional<int> QMCommandRunner::execute()
{
    auto child = std::make_shared<ChildProcess>();
    {
        std::lock_guard lock(m_taskMutex);
        if (m_task)
            child = m_task; // made by launch
        else
            m_task = child;
    }
    child->setEnvironment(environment());
    child->setWorkingDirectory(m_workingDirectory);
    child->setProgram(m_commandPath);
    child->setArguments(m_arguments);

    // Mode 1 uses the pipes launch made; a synchronous run has none, and such a stream
    // goes to the null device, since nobody could serve it.
    LaunchPipes *launched = m_launchPipes.get();
    // These stay closed for streams that are not served here, and serveStreams() skips them.
    ChildProcess::Pipe input, output, error;
    m_startError = 0;
    m_startStep = nullptr;
    const auto openPipe = [this](ChildProcess::Pipe &pipe) {
        // The first failure is kept and later pipes are not opened, so the reported cause is the
        // original one.
        if (m_startError == 0 && !pipe.open()) {
            m_startError = errno;
            m_startStep = kNoPipe;
        }
    };
    if (launched && launched->failure != 0) {
        m_startError = launched->failure;
        m_startStep = kNoPipe;
    }
    // Input data gets a pipe only when there is some; with none, nobody would have to write to it.
    if (m_stdinMode == QMCommandRunnerStdinPipe && launched) {
        child->setStandardInput(launched->input.readEnd());
    } else if (m_stdinMode == QMCommandRunnerStdinInputData && !m_inputData.isEmpty()) {
        openPipe(input);
        child->setStandardInput(input.readEnd());
    }
    // The comparison relies on the order of the enum: the modes whose output is read here come
    // from ReadDelegate upwards. A new mode has to be placed with that in mind.
    if (m_stdoutMode == QMCommandRunnerReadPipe && launched) {
        child->setStandardOutput(launched->output.writeEnd());
    } else if (m_stdoutMode >= QMCommandRunnerReadDelegate) {
        openPipe(output);
        child->setStandardOutput(output.writeEnd());
    }
    if (m_stderrMode == QMCommandRunnerReadPipe && launched) {
        child->setStandardError(launched->error.writeEnd());
    } else if (m_stderrMode >= QMCommandRunnerReadDelegate) {
        openPipe(error);
        child->setStandardError(error.writeEnd());
    }

    // start() answers 0 or an error number. After a failed pipe it is not called at all.
    if (m_startError == 0)
        m_startError = child->start();
    const bool started = m_startError == 0;
    // The child's ends now belong to the child alone: end of file depends on it.
    input.closeReadEnd();
    output.closeWriteEnd();
    error.closeWriteEnd();
    if (launched) {
        launched->input.closeReadEnd();
        launched->output.closeWriteEnd();
        launched->error.closeWriteEnd();
    }
    std::optional<int> status;
    if (started) {
        // Must come before the wait: a program that fills an unread pipe blocks and would never
        // exit.
        serveStreams(input, output, error);
        // After an early end of the loop nobody reads or writes these any more; closing
        // them lets a program still writing fail instead of blocking the wait forever.
        input.closeWriteEnd();
        output.closeReadEnd();
        error.closeReadEnd();
        status = child->waitForExit();
    }
    // Dropped under the lock, so that a later stop() finds no finished child and the next run
    // makes a new one.
    std::lock_guard lock(m_taskMutex);
    m_task.reset();
    return status;
}

// Serves all three streams from one loop, so that neither side gets stuck: feeding the whole input
// first could block while the program waits for its output to be read. Returns when every stream
// is closed, or early on a timeout or a poll error.
void QMCommandRunner::serveStreams(ChildProcess::Pipe &input, ChildProcess::Pipe &output,
                                   ChildProcess::Pipe &error)
{
    const int inputFd = input.writeEnd();
    const int outputFd = output.readEnd();
    const int errorFd = error.readEnd();
    bool inputOpen = inputFd >= 0;
    bool outputOpen = outputFd >= 0;
    bool errorOpen = errorFd >= 0;
    qsizetype inputOffset = 0;
    char buffer[PieceSize];
    pollfd polls[3];
    const short failures = POLLERR | POLLHUP | POLLNVAL;

    // Closing the write end is what gives the program end of file on its input.
    auto finishInput = [&] {
        input.closeWriteEnd();
        inputOpen = false;
    };
    auto readPiece = [&](int fd, bool &open, Stream stream) {
        // A count of 0 is end of file. An interrupted read leaves the stream open and is tried
        // again after the next poll; other errors close it.
        const ssize_t count = ::read(fd, buffer, PieceSize);
        if (count > 0)
            deliver(stream, QByteArray(buffer, count));
        else if (count == 0 || errno != EINTR)
            open = false;
    };

    while (inputOpen || outputOpen || errorOpen) {
        // Only open streams are listed, without gaps, and the pointers remember which slot each
        // one got. With the input finished, output is in slot 0, error in slot 1 and the count is
        // 2.
        nfds_t count = 0;
        pollfd *inputPoll = nullptr, *outputPoll = nullptr, *errorPoll = nullptr;
        if (inputOpen)
            polls[count] = {inputFd, POLLOUT, 0}, inputPoll = &polls[count++];
        if (outputOpen)
            polls[count] = {outputFd, POLLIN, 0}, outputPoll = &polls[count++];
        if (errorOpen)
            polls[count] = {errorFd, POLLIN, 0}, errorPoll = &polls[count++];

        // The timeout starts anew with each poll, so it limits the silence between events and not
        // the whole run. A negative value waits without limit.
        const int ready = ::poll(polls, count, m_streamTimeout);
        if (ready < 0 && errno == EINTR)
            continue;
        // Zero means the timeout passed with nothing ready. The caller then closes the pipes and
        // waits for the exit.
        if (ready <= 0)
            break;

        bool inputReady = inputPoll && (inputPoll->revents & POLLOUT);
        // The program has closed its input, so the rest of the data is dropped; a write would meet
        // a broken pipe.
        if (inputPoll && (inputPoll->revents & failures)) {
            finishInput();
            inputReady = false;
        }
        // A hang-up can be reported together with unread data. The stream is closed only when
        // there is nothing to read, so the last output is not lost.
        const bool outputReady = outputPoll && (outputPoll->revents & POLLIN);
        if (outputPoll && !outputReady && (outputPoll->revents & failures))
            outputOpen = false;
        const bool errorReady = errorPoll && (errorPoll->revents & POLLIN);
        if (errorPoll && !errorReady && (errorPoll->revents & failures))
            errorOpen = false;

        if (outputReady)
            readPiece(outputFd, outputOpen, Stream::Output);
        if (errorReady)
            readPiece(errorFd, errorOpen, Stream::Error);
        if (inputReady) {
            // With 1200 bytes of input the pieces are 512, 512 and 176.
            const qsizetype length = std::min(m_inputData.size() - inputOffset, PieceSize);
            const ssize_t written = ::write(inputFd, m_inputData.constData() + inputOffset,
                                            static_cast<size_t>(length));
            // A short write moves the offset only by what was taken. After EINTR or EAGAIN the
            // same bytes are offered again in the next round.
            if (written > 0)
                inputOffset += written;
            else if (written < 0 && errno != EINTR && errno != EAGAIN)
                finishInput();
            // Closed right after the last byte, since a program that reads to end of file would
            // otherwise wait on.
            if (inputOpen && inputOffset == m_inputData.size())
                finishInput();
        }
    }
}

void QMCommandRunner::deliver(Stream stream, const QByteArray &piece)
{
    // The piece is captured by reference, so this relies on perform() having run the block before
    // it returns.
    m_handOver->perform([this, stream, &piece] {
        const QMCommandRunnerReadMode mode = stream == Stream::Output ? m_stdoutMode : m_stderrMode;
        // The delegate is looked up for each piece and may be null. It gets the piece before it is
        // added to the collected data.
        if (QMCommandRunnerDelegate *delegate = m_delegate.get()) {
            if (stream == Stream::Output)
                delegate->commandRunnerGotOutputData(this, piece);
            else
                delegate->commandRunnerGotErrorData(this, piece);
        }
        if (mode == QMCommandRunnerReadDelegateAndCollect)
            (stream == Stream::Output ? m_outputData : m_errorData).append(piece);
    });
}

void QMCommandRunner::endLaunch(std::optional<int> status)
{
    // The last touch of the worker: once this returns the runner may be gone or reused,
    // so the hand-over is held here.
    const std::shared_ptr<platform::MainThreadHandOver> handOver = m_handOver;
    handOver->perform([this, status] {
        // Moved out of the member, so the runner lives until this block ends and is then released.
        // If the delegate launches again, the new m_self is not disturbed.
        std::shared_ptr<QMCommandRunner> hold = std::move(m_self);
        if (!status)
            appendStartFailureText();
        m_exitStatus = status.value_or(NotRunStatus);
        m_launchPipes.reset(); // closes what the caller left open
        // Cleared before the delegate is called, so that it can read the status and the collected
        // data or start the runner again. Nothing touches the state after that call.
        m_active = false;
        if (QMCommandRunnerDelegate *delegate = m_delegate.get())
            delegate->commandRunnerCommandEndedWithCode(this, m_exitStatus);
    });
}

// Keeps the order of the second list and appends what it lacks: adding /b and /c to /a and /b
// gives /a, /b, /c. Duplicates already in the second list stay.
QStringList QMCommandRunner::pathsByAdding(const QStringList &paths, const QStringList &to)
{
    QStringList result = to;
    for (const QString &path : paths) {
        if (!result.contains(path))
            result.append(path);
    }
    return result;
}

QStringList QMCommandRunner::extraCommandPaths()
{
    const QMQuarrowController &quarrow = QMQuarrowController::sharedInstance();
    const QString folders[] = {quarrow.pathToEMBOSSCommands(), quarrow.pathToBLASTCommands(),
                               quarrow.pathToStadenCommands(), quarrow.pathToMRSCommands(),
                               quarrow.pathToEMBOSSKaptainScripts()};
    QStringList paths;
    for (const QString &folder : folders) {
        // The first null folder ends the list, so the order of the array matters: folders after it
        // are not added.
        if (folder.isNull())
            break;
        paths.append(folder);
    }
    return paths;
}

// Built in layers, later ones replacing earlier ones: the inherited variables, then those for the
// tool packages, then the caller's additions.
QMCommandRunner::Environment QMCommandRunner::environment() const
{
    Environment environment;
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    for (const QString &name : inherited.keys())
        environment.insert(name, inherited.value(name));

    // The extra folders are the list added to, so they come first and their programs win over
    // others of the same name. With /q/bin as extra, "/usr/bin:/bin" becomes
    // "/q/bin:/usr/bin:/bin".
    const QStringList path = pathsByAdding(
        splitSearchList(environment.value(QStringLiteral("PATH"))), extraCommandPaths());
    // An unset PATH stays unset when there is nothing to put in it, rather than becoming an empty
    // one.
    if (!path.isEmpty() || environment.contains(QStringLiteral("PATH")))
        environment.insert(QStringLiteral("PATH"), path.join(QLatin1Char(':')));

    const QMQuarrowController &quarrow = QMQuarrowController::sharedInstance();
    if (quarrow.pathToEMBOSSIsValid())
        environment.insert(QStringLiteral("EMBOSS_ROOT"), quarrow.pathToEMBOSS());
    if (quarrow.pathToEMBOSSACDIsValid())
        environment.insert(QStringLiteral("EMBOSS_ACDROOT"), quarrow.pathToEMBOSSACD());
    if (quarrow.pathToEMBOSSDataIsValid())
        environment.insert(QStringLiteral("EMBOSS_DATA"), quarrow.pathToEMBOSSData());
    const QString embossrc = quarrow.embossrcPath();
    // The variable gets the folder that holds the file, not the file's own path.
    if (!embossrc.isNull())
        environment.insert(QStringLiteral("EMBOSSRC"), QFileInfo(embossrc).path());

    // Without a package root there is nothing to add, not a "/lib/perl" of the root.
    const QString root = quarrow.pathToQuarrow();
    if (!root.isNull()) {
        addToSearchList(environment, QStringLiteral("PERLLIB"), root + QStringLiteral("/lib/perl"));
        addToSearchList(environment, QStringLiteral("RUBYLIB"), root + QStringLiteral("/lib/ruby"));
    }

    // Last, so that the caller's values win, even over PATH.
    for (auto it = m_environmentAdditions.cbegin(); it != m_environmentAdditions.cend(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

// Blocks until the end and appends to the given buffers, keeping what they already hold. A null
// buffer sends that stream to the null mode; without errorTo the text about a failed start is lost
// and only NotRunStatus tells of it.
int QMCommandRunner::runCommandAtPath(const QString &path, const QStringList &withArguments,
                                      const QByteArray &inputFrom, QByteArray *outputTo,
                                      QByteArray *errorTo)
{
    const std::shared_ptr<QMCommandRunner> runner = create();
    runner->setCommandPath(path);
    runner->setArguments(withArguments);
    runner->setInputData(inputFrom);
    if (!outputTo)
        runner->setStdoutReadMode(QMCommandRunnerReadNull);
    if (!errorTo)
        runner->setStderrReadMode(QMCommandRunnerReadNull);
    const int status = runner->run();
    if (outputTo)
        outputTo->append(runner->m_outputData);
    if (errorTo)
        errorTo->append(runner->m_errorData);
    return status;
}

// Like the BLAST and Staden versions below, only turns the name into a path and leaves the rest to
// runCommandAtPath().
int QMCommandRunner::runEMBOSSCommand(const QString &name, const QStringList &withArguments,
                                      const QByteArray &inputFrom, QByteArray *outputTo,
                                      QByteArray *errorTo)
{
    return runCommandAtPath(QMQuarrowController::sharedInstance().pathToEMBOSSCommand(name),
                            withArguments, inputFrom, outputTo, errorTo);
}

int QMCommandRunner::runBLASTCommand(const QString &name, const QStringList &withArguments,
                                     const QByteArray &inputFrom, QByteArray *outputTo,
                                     QByteArray *errorTo)
{
    return runCommandAtPath(QMQuarrowController::sharedInstance().pathToBLASTCommand(name),
                            withArguments, inputFrom, outputTo, errorTo);
}

int QMCommandRunner::runStadenCommand(const QString &name, const QStringList &withArguments,
                                      const QByteArray &inputFrom, QByteArray *outputTo,
                                      QByteArray *errorTo)
{
    return runCommandAtPath(QMQuarrowController::sharedInstance().pathToStadenCommand(name),
                            withArguments, inputFrom, outputTo, errorTo);
}

// Starts a program and forgets it: no delegate is set, so the exit status and output reach nobody.
// True means that the worker was started, not that the program ran.
bool QMCommandRunner::launchCommandAtPath(const QString &path, const QStringList &withArguments,
                                          const QByteArray &inputFrom)
{
    const std::shared_ptr<QMCommandRunner> runner = create();
    runner->setCommandPath(path);
    runner->setArguments(withArguments);
    runner->setInputData(inputFrom);
    // Files that the program writes under relative names land here, where the user can find them.
    runner->setWorkingDirectory(desktopOrHomeFolder());
    // The local pointer goes away on return; the runner's reference to itself keeps it alive until
    // the program ends.
    return runner->launch();
}

bool QMCommandRunner::launchEMBOSSCommand(const QString &name, const QStringList &withArguments,
                                          const QByteArray &inputFrom)
{
    return launchCommandAtPath(QMQuarrowController::sharedInstance().pathToEMBOSSCommand(name),
                               withArguments, inputFrom);
}

bool QMCommandRunner::launchBLASTCommand(const QString &name, const QStringList &withArguments,
                                         const QByteArray &inputFrom)
{
    return launchCommandAtPath(QMQuarrowController::sharedInstance().pathToBLASTCommand(name),
                               withArguments, inputFrom);
}

// The path is looked up at each call, so a changed package location takes effect with the next
// launch.
bool QMCommandRunner::launchStadenCommand(const QString &name, const QStringList &withArguments,
                                          const QByteArray &inputFrom)
{
    return launchCommandAtPath(QMQuarrowController::sharedInstance().pathToStadenCommand(name),
                               withArguments, inputFrom);
}
