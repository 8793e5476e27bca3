/*
 * Has trace data read by a separate program and returns the bytes that program answers with.
 * transferOfData() opens two pipes, starts the child with its limits as arguments, lets
 * Conversation move data both ways and then waits for the child to exit. One deadline covers the
 * exchange and the wait after it. The bytes are returned only when the output was closed in time,
 * the child was not stopped and its status is success; decoding them is left to the caller.
 */
#include "model/QMTraceReader.h"

#include "model/QMTraceTransfer.h"
#include "platform/Bundle.h"
#include "platform/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using platform::ChildProcess;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// A blocking write to a full pipe could hang here while the program waits for its own output to be
// taken.
bool setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// How the exchange ended. Finished says only that the output was closed; whether the program
// succeeded is told by its exit status.
enum class Exchange
{
    Finished,
    TimedOut,
    OutputTooLarge,
    Failed
};

// Feeds the program its input and collects its output until it closes the output.
// Both at once: a program may write before it has read everything.
class Conversation
{
public:
    // Keeps references to the pipes and the data, so all three must outlive the conversation.
    Conversation(ChildProcess::Pipe &input, ChildProcess::Pipe &output, const QByteArray &data,
                 Clock::time_point deadline)
        : m_input(input), m_output(output), m_data(data), m_deadline(deadline)
    {
    }

    Exchange run()
    {
        if (m_data.isEmpty())
            m_input.closeWriteEnd();
        for (;;) {
            pollfd polls[2];
            nfds_t count = 0;
            // The output always comes first, so polls[0] is the output and polls[1] exists only
            // while the input is open.
            polls[count++] = {m_output.readEnd(), POLLIN, 0};
            if (m_input.writeEnd() >= 0)
                polls[count++] = {m_input.writeEnd(), POLLOUT, 0};
            // Rounded up: with 0.3 ms left poll() waits 1 ms, where rounding down would report a
            // timeout too early.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now());
            if (left.count() <= 0)
                return Exchange::TimedOut;
            // The cap of one minute keeps the value within poll()'s int. A longer wait goes round
            // the loop again, as does an interrupted one, with the remaining time worked out
            // afresh.
            const int ready = ::poll(polls, count, int(std::min<qint64>(left.count(), 60000)));
            if (ready < 0 && errno != EINTR) {
                m_errno = errno;
                return Exchange::Failed;
            }
            if (ready <= 0)
                continue;
            if (count > 1 && polls[1].revents != 0)
                writeSome();
            // Any event leads to a read, because a hang-up without data shows itself there as the
            // end of the output.
            if (polls[0].revents != 0) {
                const std::optional<Exchange> end = readSome();
                if (end)
                    return *end;
            }
        }
    }

    QByteArray output() const { return m_received; }
    int systemErrorNumber() const { return m_errno; }

private:
    // Writes at most 64 KiB a round. The pipe may take less, so m_written marks where the next
    // round goes on.
    void writeSome()
    {
        const qsizetype chunk = std::min<qsizetype>(m_data.size() - m_written, 65536);
        const ssize_t written =
            ::write(m_input.writeEnd(), m_data.constData() + m_written, size_t(chunk));
        if (written > 0)
            m_written += written;
        // A program that stops reading has said what it will say on its output.
        const bool refused = written < 0 && errno != EAGAIN && errno != EINTR;
        // Closing tells the program that its input is complete, and run() stops polling that end.
        if (refused || m_written == m_data.size())
            m_input.closeWriteEnd();
    }

    // Null means that the exchange goes on; a value ends run().
    std::optional<Exchange> readSome()
    {
        char buffer[65536];
        const ssize_t received = ::read(m_output.readEnd(), buffer, sizeof buffer);
        if (received == 0)
            return Exchange::Finished;
        if (received < 0) {
            if (errno == EAGAIN || errno == EINTR)
                return std::nullopt;
            m_errno = errno;
            return Exchange::Failed;
        }
        // Checked before appending, so the bytes held never exceed MaximumSize.
        if (m_received.size() + received > QMTraceTransfer::MaximumSize)
            return Exchange::OutputTooLarge;
        m_received.append(buffer, received);
        return std::nullopt;
    }

    ChildProcess::Pipe &m_input;
    ChildProcess::Pipe &m_output;
    const QByteArray &m_data;
    Clock::time_point m_deadline;
    qsizetype m_written = 0;
    QByteArray m_received;
    int m_errno = 0;
};

// Stops the program when it has not ended by the deadline; answers whether it was stopped.
bool stopAfterDeadline(ChildProcess &child, Clock::time_point deadline)
{
    for (;;) {
        // Zeroed because with WNOHANG a child that still runs also gives result 0, and only si_pid
        // tells the two cases apart.
        siginfo_t info{};
        // Not reaped here: waitForExit() does that, and until then the identifier stays ours.
        const int result =
            ::waitid(P_PID, id_t(child.processId()), &info, WEXITED | WNOHANG | WNOWAIT);
        // A failure other than an interruption ends the wait as well, since asking again would not
        // help; waitForExit() then deals with the child.
        if (result != 0 ? errno != EINTR : info.si_pid != 0)
            return false;
        // Tested after the exit, so a child that has already ended is not reported as stopped even
        // when the deadline has passed.
        if (Clock::now() >= deadline) {
            child.terminate();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

QString tookTooLong(int seconds)
{
    return QStringLiteral("Reading the trace took longer than %1 seconds; the trace reader was "
                          "stopped.")
        .arg(seconds);
}

// The seconds serve only the message about time, which reads the same whether the program's own
// limit or our deadline ended it.
QString statusMessage(int status, int seconds)
{
    if (status >= ChildProcess::SignalStatusBase) {
        // The processor-time limit ends the program with SIGXCPU, its hard limit with SIGKILL.
        const int signal = status - ChildProcess::SignalStatusBase;
        if (signal == SIGXCPU || signal == SIGKILL)
            return tookTooLong(seconds);
        return QStringLiteral("The trace reader failed on this data (%1); the data is probably "
                              "damaged.")
            .arg(QString::fromLocal8Bit(strsignal(signal)));
    }
    switch (status) {
    case QMTraceReaderUsageError:
        return QStringLiteral("The trace reader was given arguments it does not take.");
    case QMTraceReaderUnknownFormat:
        return QStringLiteral("The trace format could not be recognised.");
    case QMTraceReaderUnreadable:
        return QStringLiteral("The trace library could not read the data.");
    case QMTraceReaderOutOfMemory:
        return QStringLiteral("Reading the trace needs more memory than allowed.");
    case QMTraceReaderDamaged:
        return QStringLiteral("The trace data is truncated or damaged.");
    case QMTraceReaderInconsistent:
        return QStringLiteral("The trace library read the data inconsistently; the data is "
                              "probably damaged.");
    default:
        return QStringLiteral("The trace reader failed (status %1).").arg(status);
    }
}

} // namespace

// For 16 MiB of data this gives 512 + 128 = 640 MiB and 21 seconds: one second more for each full
// 16 MiB.
QMTraceReader::Limits QMTraceReader::limitsForDataSize(qsizetype size)
{
    // The library holds the data and its decoded form at once; curves are 8 bytes a point.
    return {(quint64(512) << 20) + 8 * quint64(size), 20 + int(size >> 24)};
}

QString QMTraceReader::programPath()
{
    return platform::Bundle::mainBundle().bundlePath() +
           QStringLiteral("/libexec/tarmelo/tarmelo-trace-reader");
}

std::optional<QByteArray> QMTraceReader::transferOfData(const QByteArray &data, int stadenID,
                                                        QString *error)
{
    return transferOfData(programPath(), data, stadenID, limitsForDataSize(data.size()), error);
}

std::optional<QByteArray> QMTraceReader::transferOfData(const QString &program,
                                                        const QByteArray &data, int stadenID,
                                                        const Limits &limits, QString *error)
{
    if (stadenID < 0) {
        setError(error, QStringLiteral("No trace format has the number %1.").arg(stadenID));
        return std::nullopt;
    }
    ChildProcess::Pipe input;
    ChildProcess::Pipe output;
    // Only our two ends are switched; the ends given to the program stay as open() made them.
    if (!input.open() || !output.open() || !setNonBlocking(input.writeEnd()) ||
        !setNonBlocking(output.readEnd())) {
        setError(error, QStringLiteral("Reading the trace failed: %1").arg(systemError(errno)));
        return std::nullopt;
    }
    ChildProcess child;
    child.setProgram(program);
    child.setArguments({QStringLiteral("--format"), QString::number(stadenID),
                        QStringLiteral("--memory-limit"), QString::number(limits.memoryBytes),
                        QStringLiteral("--time-limit"), QString::number(limits.seconds)});
    // Nothing of ours to look at: no environment, and a working folder holding no traces.
    child.setEnvironment({});
    child.setWorkingDirectory(QStringLiteral("/"));
    child.setStandardInput(input.readEnd());
    child.setStandardOutput(output.writeEnd());
    // Set before the start, so the time taken to start the program counts too.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.seconds);
    if (const int failure = child.start()) {
        setError(error, QStringLiteral("The trace reader %1 could not be started: %2")
                            .arg(program, systemError(failure)));
        return std::nullopt;
    }
    // The child has its own copies of these ends. If our write end of the output stayed open, its
    // end would never be seen and each exchange would run into the deadline.
    input.closeReadEnd();
    output.closeWriteEnd();

    Conversation conversation(input, output, data, deadline);
    const Exchange exchange = conversation.run();
    // The input can still be open here, when the program closed its output early or the exchange
    // broke off.
    input.closeWriteEnd();
    output.closeReadEnd();
    // A broken exchange stops the child at once. A finished one leaves it the rest of the time to
    // exit, since closing the output does not mean that it has ended.
    const bool stopped = exchange != Exchange::Finished ? (child.terminate(), true)
                                                        : stopAfterDeadline(child, deadline);
    // Comes before the checks below, so that none of their returns leaves the child unreaped.
    const int status = child.waitForExit();
    // The order matters: an oversized or failed exchange sets stopped as well, so these two are
    // reported first and what remains for stopped is the deadline. The exit status is looked at
    // last, because for a stopped child it reflects our own terminate().
    if (exchange == Exchange::OutputTooLarge) {
        setError(error, QStringLiteral("The trace reader's output is too large."));
        return std::nullopt;
    }
    if (exchange == Exchange::Failed) {
        setError(error, QStringLiteral("Reading the trace failed: %1")
                            .arg(systemError(conversation.systemErrorNumber())));
        return std::nullopt;
    }
    if (stopped) {
        setError(error, tookTooLong(limits.seconds));
        return std::nullopt;
    }
    if (status != QMTraceReaderSucceeded) {
        setError(error, statusMessage(status, limits.seconds));
        return std::nullopt;
    }
    return conversation.output();
}
