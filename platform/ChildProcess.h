#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <mutex>

#include <sys/types.h>

namespace platform {

// One external program started with posix_spawn from an argument vector (never a
// shell). The child leads its own process group, so terminate() also reaches the
// programs it starts. Every descriptor the parent makes is close-on-exec; the child
// sees only the three standard streams it is given.
//
// terminate() may be called from any thread while another thread waits for the exit:
// it never signals a process that was already reaped, and a request made before
// start() is applied as soon as the program starts.
class ChildProcess
{
public:
    // A pipe whose two ends are close-on-exec; each end is closed at most once.
    class Pipe
    {
    public:
        Pipe() = default;
        Pipe(Pipe &&other) noexcept;
        Pipe &operator=(Pipe &&other) noexcept;
        Pipe(const Pipe &) = delete;
        Pipe &operator=(const Pipe &) = delete;
        ~Pipe();

        // Answers false (and leaves both ends closed) when the system refuses a pipe.
        bool open();
        int readEnd() const { return m_fds[0]; }
        int writeEnd() const { return m_fds[1]; }
        void closeReadEnd();
        void closeWriteEnd();
        // Hands the end over to the caller, who closes it.
        int takeReadEnd();
        int takeWriteEnd();

    private:
        int m_fds[2] = {-1, -1};
    };

    // A standard stream of the child: the null device, or a descriptor of the parent
    // that becomes the stream (the parent keeps its own copy and closes it itself).
    static constexpr int NullDevice = -1;

    // The termination status reported for a program ended by a signal: 128 plus the
    // signal number, as shells report it, so it never reads as success.
    static constexpr int SignalStatusBase = 128;

    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    void setProgram(const QString &path) { m_program = path; }
    void setArguments(const QStringList &arguments) { m_arguments = arguments; }
    void setEnvironment(const QMap<QString, QString> &environment) { m_environment = environment; }
    // A null path keeps the parent's working directory.
    void setWorkingDirectory(const QString &path) { m_workingDirectory = path; }
    void setStandardInput(int fd) { m_streams[0] = fd; }
    void setStandardOutput(int fd) { m_streams[1] = fd; }
    void setStandardError(int fd) { m_streams[2] = fd; }

    // Starts the program; answers 0, or the errno of the failure (ENOENT for a
    // program that cannot be executed). A start is made at most once.
    int start();
    // Blocks until the program ends, reaps it and answers its exit status (or
    // SignalStatusBase plus the signal number). Answers -1 when it never started.
    // One thread waits; others may call terminate() meanwhile.
    int waitForExit();
    // Sends SIGTERM to the program's process group (see the class comment).
    void terminate();

    pid_t processId() const;
    bool hasStarted() const;
    bool hasBeenReaped() const;

    // The application ignores SIGPIPE, so that a program closing its input early
    // shows as a failed write instead of ending us; children get the default back.
    static void ignoreBrokenPipeSignal();

private:
    enum class State
    {
        NotStarted,
        Running,
        Reaped
    };

    // Called with the mutex held, while the program has not been reaped.
    void signalProgram();

    QString m_program;
    QStringList m_arguments;
    QMap<QString, QString> m_environment;
    QString m_workingDirectory;
    int m_streams[3] = {NullDevice, NullDevice, NullDevice};

    mutable std::mutex m_mutex;
    State m_state = State::NotStarted;
    pid_t m_pid = -1;
    bool m_terminateRequested = false;
};

} // namespace platform
