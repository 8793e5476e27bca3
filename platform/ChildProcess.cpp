/*
 * Runs one external program, waits for its end and can ask it to stop from another thread. start()
 * turns the stored settings into spawn actions, attributes and vectors, then records the pid and
 * the running state under the mutex. waitForExit() blocks without the mutex and takes it again to
 * reap, which lets terminate() signal in between. The state moves one way, from NotStarted through
 * Running to Reaped, and decides what these calls may do. The setters take no lock, so the
 * program, its arguments and its streams must be set before start().
 */
#include "platform/ChildProcess.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

void closeDescriptor(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    // With the number forgotten, a second call does nothing; closing it again could hit an
    // unrelated descriptor that has since been given the same number.
    fd = -1;
}

// Owns the C strings of an argument or environment vector.
class CStringVector
{
public:
    void append(QByteArray bytes) { m_bytes.push_back(std::move(bytes)); }
    char *const *data()
    {
        // Rebuilt on each call, since appending may move the byte arrays. The result holds until
        // the next append() or data(), and this object must outlive the spawn call that reads it.
        m_pointers.clear();
        for (QByteArray &bytes : m_bytes)
            m_pointers.push_back(bytes.data());
        // The spawn call finds the end of the vector by this null entry.
        m_pointers.push_back(nullptr);
        return m_pointers.data();
    }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<char *> m_pointers;
};

// Ties the spawn structures and the temporary descriptors to the scope of start(), so its early
// error returns release them too. Copying is barred because two owners would destroy and close the
// same things.
class SpawnSettings
{
public:
    SpawnSettings()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        for (int &fd : temporaryFds)
            closeDescriptor(fd);
    }
    SpawnSettings(const SpawnSettings &) = delete;
    SpawnSettings &operator=(const SpawnSettings &) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    std::vector<int> temporaryFds;
};

// Folds both ways of ending into one number: exit code 3 gives 3, while an end by SIGTERM (15)
// gives 128 + 15 = 143.
int exitStatusFromWaitStatus(int status)
{
    if (WIFSIGNALED(status))
        return ChildProcess::SignalStatusBase + WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace

ChildProcess::Pipe::Pipe(Pipe &&other) noexcept
{
    // Both ends start at -1 here, so the swap leaves the source with nothing to close.
    std::swap(m_fds, other.m_fds);
}

ChildProcess::Pipe &ChildProcess::Pipe::operator=(Pipe &&other) noexcept
{
    if (this != &other) {
        closeReadEnd();
        closeWriteEnd();
        std::swap(m_fds, other.m_fds);
    }
    return *this;
}

ChildProcess::Pipe::~Pipe()
{
    closeReadEnd();
    closeWriteEnd();
}

bool ChildProcess::Pipe::open()
{
    closeReadEnd();
    closeWriteEnd();
    // The flag is set as the pipe is made; setting it afterwards would leave a moment in which
    // another thread's spawn could inherit the ends.
    if (::pipe2(m_fds, O_CLOEXEC) == 0)
        return true;
    m_fds[0] = m_fds[1] = -1;
    return false;
}

void ChildProcess::Pipe::closeReadEnd()
{
    closeDescriptor(m_fds[0]);
}

void ChildProcess::Pipe::closeWriteEnd()
{
    closeDescriptor(m_fds[1]);
}

int ChildProcess::Pipe::takeReadEnd()
{
    return std::exchange(m_fds[0], -1);
}

int ChildProcess::Pipe::takeWriteEnd()
{
    return std::exchange(m_fds[1], -1);
}

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess()
{
    // Leave neither a zombie nor an orphan behind an owner that did not wait.
    if (hasStarted() && !hasBeenReaped()) {
        terminate();
        waitForExit();
    }
}

void ChildProcess::ignoreBrokenPipeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

int ChildProcess::start()
{
    ignoreBrokenPipeSignal();
    std::lock_guard lock(m_mutex);
    // The state changes only after a successful spawn, so a failed attempt does not make the next
    // call answer EALREADY.
    if (m_state != State::NotStarted)
        return EALREADY;

    SpawnSettings settings;
    for (int stream = 0; stream < 3; ++stream) {
        int fd = m_streams[stream];
        if (fd == NullDevice) {
            const int flags = stream == 0 ? O_RDONLY : O_WRONLY;
            posix_spawn_file_actions_addopen(&settings.actions, stream, "/dev/null", flags, 0);
            continue;
        }
        // A source among 0..2 could be overwritten by an earlier dup2: move it up first.
        if (fd < 3 && fd != stream) {
            // With output set to 2 and error to 1, plain dup2 calls would overwrite 1 before it is
            // read for stream 2. Copies numbered 3 or higher keep both sources intact.
            fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
            if (fd < 0)
                return errno;
            settings.temporaryFds.push_back(fd);
        }
        posix_spawn_file_actions_adddup2(&settings.actions, fd, stream);
    }
    // Libraries open descriptors without close-on-exec; a child gets none of them.
    posix_spawn_file_actions_addclosefrom_np(&settings.actions, 3);
    if (!m_workingDirectory.isNull()) {
        posix_spawn_file_actions_addchdir_np(&settings.actions,
                                             QFile::encodeName(m_workingDirectory).constData());
    }

    // Ignored signals and the signal mask survive exec, so without this the child would inherit
    // the ignored SIGPIPE.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD})
        sigaddset(&defaults, signal);
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigdefault(&settings.attributes, &defaults);
    posix_spawnattr_setsigmask(&settings.attributes, &noMask);
    // Group 0 means a new group numbered like the child's pid, which is what signalProgram()
    // addresses with -m_pid.
    posix_spawnattr_setpgroup(&settings.attributes, 0);
    posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                                       POSIX_SPAWN_SETSIGMASK);

    const QByteArray program = QFile::encodeName(m_program);
    CStringVector argv;
    argv.append(program);
    for (const QString &argument : std::as_const(m_arguments))
        argv.append(argument.toLocal8Bit());
    // The child gets just these entries; nothing is merged in from the parent's environment.
    CStringVector envp;
    for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it)
        envp.append((it.key() + QLatin1Char('=') + it.value()).toLocal8Bit());

    pid_t pid = -1;
    // The error comes back as the return value, not through errno.
    const int error = ::posix_spawn(&pid, program.constData(), &settings.actions,
                                    &settings.attributes, argv.data(), envp.data());
    if (error != 0)
        return error;
    m_pid = pid;
    m_state = State::Running;
    // Applies a request that came before the start. The mutex is held throughout, so no
    // terminate() can fall between the spawn and the new state.
    if (m_terminateRequested)
        signalProgram();
    return 0;
}

int ChildProcess::waitForExit()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::NotStarted)
            return -1;
    }
    // Wait without reaping: until the reap below, the process (a zombie at worst) keeps
    // its identifier and group, so a concurrent terminate() cannot hit a stranger.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR)
            break;
    }
    // Reaping and the change to Reaped happen under one lock, so terminate() sees either a pid
    // that is still reserved or the final state.
    std::lock_guard lock(m_mutex);
    if (m_state == State::Reaped)
        return -1;
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(m_pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    m_state = State::Reaped;
    return reaped == m_pid ? exitStatusFromWaitStatus(status) : -1;
}

void ChildProcess::terminate()
{
    std::lock_guard lock(m_mutex);
    switch (m_state) {
    case State::NotStarted:
        m_terminateRequested = true;
        break;
    case State::Running:
        signalProgram();
        break;
    case State::Reaped:
        break;
    }
}

void ChildProcess::signalProgram()
{
    // A program that moved to a group of its own is still reached directly.
    if (::kill(-m_pid, SIGTERM) != 0)
        ::kill(m_pid, SIGTERM);
}

pid_t ChildProcess::processId() const
{
    std::lock_guard lock(m_mutex);
    return m_pid;
}

bool ChildProcess::hasStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_state != State::NotStarted;
}

bool ChildProcess::hasBeenReaped() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Reaped;
}

} // namespace platform
