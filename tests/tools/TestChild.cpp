/*
 * Lets the test program act as the child process that command runner tests start. childRunner
 * prepares a runner that starts this same executable, with the mode in an environment variable and
 * the arguments on the command line. runTestChild then performs that one mode, and what it returns
 * is meant as the exit status. Output goes straight to the file descriptors, so no buffered text
 * is lost or reordered.
 */
#include "TestChild.h"

#include "platform/DeviceWriting.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

extern char **environ;

namespace {

void sleepMilliseconds(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void writeAll(int fd, const char *data, size_t length)
{
    // The descriptor is borrowed, so it stays open for later writes. A failed write ends the child
    // with 99, distinct from the 98 of an unknown mode.
    QFile stream;
    if (!stream.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::DontCloseHandle) ||
        !platform::writeAll(&stream, QByteArrayView(data, qsizetype(length))))
        std::exit(99);
}

void writeText(int fd, const std::string &text)
{
    writeAll(fd, text.data(), text.size());
}

// Writes `count` bytes of a pattern that shows order: byte i is 'a' + i % 26.
void writePattern(int fd, long count)
{
    // Byte 25 is 'z' and byte 26 is 'a' again, so lost or swapped output shows as a break in the
    // sequence.
    std::string block;
    for (long i = 0; i < count; ++i)
        block.push_back(static_cast<char>('a' + i % 26));
    writeAll(fd, block.data(), block.size());
}

long countInput()
{
    char buffer[4096];
    long total = 0;
    ssize_t count;
    while ((count = ::read(0, buffer, sizeof buffer)) > 0)
        total += count;
    return total;
}

} // namespace

int runTestChild(const char *mode, int argc, char **argv)
{
    const std::string m = mode;
    // Argument 0 is argv[1]. A missing one reads as empty, which the numeric modes take as 0.
    const auto arg = [&](int i) { return i + 1 < argc ? std::string(argv[i + 1]) : std::string(); };
    if (m == "echo-args") {
        for (int i = 1; i < argc; ++i)
            writeText(1, std::string(argv[i]) + "\n");
    } else if (m == "env") {
        // The named variables, "NAME=value" or "NAME unset", one a line.
        for (int i = 1; i < argc; ++i) {
            const char *value = std::getenv(argv[i]);
            writeText(1,
                      std::string(argv[i]) + (value ? std::string("=") + value : " unset") + "\n");
        }
    } else if (m == "pwd") {
        char buffer[4096];
        writeText(1, std::string(::getcwd(buffer, sizeof buffer)) + "\n");
    } else if (m == "cat") {
        char buffer[65536];
        ssize_t count;
        while ((count = ::read(0, buffer, sizeof buffer)) > 0)
            writeAll(1, buffer, static_cast<size_t>(count));
    } else if (m == "count-input") {
        writeText(1, std::to_string(countInput()));
    } else if (m == "close-input") {
        ::close(0);
        // Stays alive for a moment with its input closed, so the parent can meet the broken pipe
        // while the child still runs.
        sleepMilliseconds(100);
        writeText(1, "closed");
    } else if (m == "exit") {
        return std::atoi(arg(0).c_str());
    } else if (m == "streams") {
        // Output and error apart, so that each stream's collection can be told apart.
        writeText(1, "out:" + arg(0));
        writeText(2, "err:" + arg(0));
    } else if (m == "pattern") {
        writePattern(1, std::atol(arg(0).c_str()));
    } else if (m == "sleep") {
        sleepMilliseconds(std::atoi(arg(0).c_str()));
    } else if (m == "late-writer") {
        sleepMilliseconds(std::atoi(arg(0).c_str()));
        // 1 << 20 is 1048576 bytes, more than a pipe usually holds, so the child blocks until the
        // parent reads.
        writePattern(1, 1 << 20);
    } else if (m == "grandchild") {
        // A grandchild that keeps the output pipe open and names itself in a file.
        const pid_t pid = ::fork();
        if (pid == 0) {
            FILE *file = std::fopen(arg(0).c_str(), "w");
            std::fprintf(file, "%d", static_cast<int>(::getpid()));
            std::fclose(file);
            sleepMilliseconds(60000);
            return 0;
        }
        // The parent process waits too, so ending it leaves the grandchild holding the pipe.
        sleepMilliseconds(60000);
    } else {
        writeText(2, "unknown child mode " + m + "\n");
        return 98;
    }
    return 0;
}

// The runner is returned unstarted, so a test can still set input or other options.
std::shared_ptr<QMCommandRunner> childRunner(const QString &mode, const QStringList &arguments)
{
    auto runner = QMCommandRunner::create();
    runner->setCommandPath(QCoreApplication::applicationFilePath());
    runner->setArguments(arguments);
    runner->setEnvironmentAdditions({{QString::fromLatin1(TestChildVariable), mode}});
    return runner;
}
