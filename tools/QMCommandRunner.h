#pragma once

#include "platform/ChildProcess.h"
#include "platform/DelegatePointer.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class QFile;
class QMCommandRunnerDelegate;
namespace platform {
class MainThreadHandOver;
}

enum QMCommandRunnerStdinMode
{
    QMCommandRunnerStdinNull = 0,
    QMCommandRunnerStdinPipe = 1,
    QMCommandRunnerStdinInputData = 2,
};

enum QMCommandRunnerReadMode
{
    QMCommandRunnerReadNull = 0,
    QMCommandRunnerReadPipe = 1,
    QMCommandRunnerReadDelegate = 2,
    QMCommandRunnerReadDelegateAndCollect = 3,
};

// Runs one external program, synchronously on the caller's thread (run) or on a worker
// thread of its own (launch). Output reaches the delegate in pieces of at most 512 bytes,
// always on the main thread, and the worker waits until each piece has been taken. Every
// child gets the tools package's environment, rebuilt from the current user defaults.
//
// Runners live in shared pointers: a launched runner holds itself until its end has been
// delivered, so its owner may let go of it at once. A delegate destroyed meanwhile is told
// nothing more; owners that give up a runner early stop it.
class QMCommandRunner : public std::enable_shared_from_this<QMCommandRunner>
{
    struct Passkey
    {
        explicit Passkey() = default;
    };

public:
    using Environment = QMap<QString, QString>;

    // The answer of run (and the end code) when nothing could be run.
    static constexpr int NotRunStatus = 2147483647;
    // How long the stream loop waits for any stream before it gives up serving them.
    static constexpr int DefaultStreamTimeout = 3600000;

    static std::shared_ptr<QMCommandRunner> create();
    explicit QMCommandRunner(Passkey);
    ~QMCommandRunner();
    QMCommandRunner(const QMCommandRunner &) = delete;
    QMCommandRunner &operator=(const QMCommandRunner &) = delete;

    // Not owned; may be changed at any time, also while active. None once destroyed.
    void setDelegate(QMCommandRunnerDelegate *delegate);
    QMCommandRunnerDelegate *delegate() const;

    // The setters below are ignored while the runner is active.
    void setWorkingDirectory(const QString &workingDirectory);
    QString workingDirectory() const { return m_workingDirectory; }
    void setCommandPath(const QString &commandPath);
    QString commandPath() const { return m_commandPath; }
    void setArguments(const QStringList &arguments);
    QStringList arguments() const { return m_arguments; }
    void setEnvironmentAdditions(const Environment &environmentAdditions);
    Environment environmentAdditions() const { return m_environmentAdditions; }
    void setInputData(const QByteArray &inputData);
    QByteArray inputData() const { return m_inputData; }
    void setStdinWriteMode(QMCommandRunnerStdinMode mode);
    QMCommandRunnerStdinMode stdinWriteMode() const { return m_stdinMode; }
    void setStdoutReadMode(QMCommandRunnerReadMode mode);
    QMCommandRunnerReadMode stdoutReadMode() const { return m_stdoutMode; }
    void setStderrReadMode(QMCommandRunnerReadMode mode);
    QMCommandRunnerReadMode stderrReadMode() const { return m_stderrMode; }
    // Milliseconds without any ready stream after which the stream loop ends.
    void setStreamTimeout(int milliseconds);
    int streamTimeout() const { return m_streamTimeout; }

    // The caller's ends of the mode-1 pipes, only while active, else none. The caller
    // writes and closes the input end on the main thread; the runner closes whatever is
    // still open when the end has been delivered.
    QFile *stdinFileHandle() const;
    QFile *stdoutFileHandle() const;
    QFile *stderrFileHandle() const;

    // -1 while active.
    int exitStatus() const;
    // None unless the stream is collected (mode 3) and the runner is idle.
    std::optional<QByteArray> outputData() const;
    std::optional<QByteArray> errorData() const;
    // Empties the collected output and sets the exit status to 0; refused while active.
    bool clearResults();

    // Runs the program on the calling thread and answers its exit status, or
    // NotRunStatus when the runner is busy or the program cannot be executed.
    int run();
    // Starts the program on a worker thread; the end arrives through the delegate.
    bool launch();
    bool isActive() const { return m_active.load(); }
    // Sends SIGTERM to a launched program (and the programs it started) that has not yet
    // been collected; a stop before the program is started is applied when it starts.
    void stop();

    // The environment built for the next child.
    Environment environment() const;
    // The tools folders that come first on the child's PATH.
    static QStringList extraCommandPaths();
    // A copy of `to`, then every element of `paths` that the result does not yet hold.
    static QStringList pathsByAdding(const QStringList &paths, const QStringList &to);

    // Conveniences: run synchronously and let go. A missing destination discards that
    // stream; a given one receives the collected bytes appended to it.
    static int runCommandAtPath(const QString &path, const QStringList &withArguments,
                                const QByteArray &inputFrom, QByteArray *outputTo,
                                QByteArray *errorTo);
    static int runEMBOSSCommand(const QString &name, const QStringList &withArguments,
                                const QByteArray &inputFrom, QByteArray *outputTo,
                                QByteArray *errorTo);
    static int runBLASTCommand(const QString &name, const QStringList &withArguments,
                               const QByteArray &inputFrom, QByteArray *outputTo,
                               QByteArray *errorTo);
    static int runStadenCommand(const QString &name, const QStringList &withArguments,
                                const QByteArray &inputFrom, QByteArray *outputTo,
                                QByteArray *errorTo);
    // Conveniences: launch with the user's Desktop (else home) folder as working
    // directory, nobody waiting for the end.
    static bool launchCommandAtPath(const QString &path, const QStringList &withArguments,
                                    const QByteArray &inputFrom);
    static bool launchEMBOSSCommand(const QString &name, const QStringList &withArguments,
                                    const QByteArray &inputFrom);
    static bool launchBLASTCommand(const QString &name, const QStringList &withArguments,
                                   const QByteArray &inputFrom);
    static bool launchStadenCommand(const QString &name, const QStringList &withArguments,
                                    const QByteArray &inputFrom);

private:
    enum class Stream
    {
        Output,
        Error
    };
    struct LaunchPipes;

    bool isExecutableCommand() const;
    void appendNotFoundText();
    // Why a program that passed the checks did not start, or "command not found".
    void appendStartFailureText();
    void makeLaunchPipes();
    // Configures, starts and serves one child; answers its exit status, or nullopt
    // when it could not be started, leaving the cause in m_startError.
    std::optional<int> execute();
    void serveStreams(platform::ChildProcess::Pipe &input, platform::ChildProcess::Pipe &output,
                      platform::ChildProcess::Pipe &error);
    void deliver(Stream stream, const QByteArray &piece);
    void endLaunch(std::optional<int> status);

    platform::DelegatePointer<QMCommandRunnerDelegate> m_delegate;
    QString m_workingDirectory;
    QString m_commandPath;
    QStringList m_arguments;
    Environment m_environmentAdditions;
    QByteArray m_inputData;
    QByteArray m_outputData;
    QByteArray m_errorData;
    QMCommandRunnerStdinMode m_stdinMode = QMCommandRunnerStdinInputData;
    QMCommandRunnerReadMode m_stdoutMode = QMCommandRunnerReadDelegateAndCollect;
    QMCommandRunnerReadMode m_stderrMode = QMCommandRunnerReadDelegateAndCollect;
    int m_streamTimeout = DefaultStreamTimeout;
    std::atomic<bool> m_active = false;
    int m_exitStatus = 0;
    // The errno of the failed start and the step that failed; read after the hand-over.
    int m_startError = 0;
    const char *m_startStep = nullptr;

    // Shared between the thread that runs the child and stop() on the main thread.
    mutable std::mutex m_taskMutex;
    std::shared_ptr<platform::ChildProcess> m_task;

    std::unique_ptr<LaunchPipes> m_launchPipes;
    // Every piece and the end reach the main thread through it.
    const std::shared_ptr<platform::MainThreadHandOver> m_handOver;
    std::shared_ptr<QMCommandRunner> m_self;
};
