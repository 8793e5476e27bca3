// The trace reader program (see QMTraceReader): decodes the trace data on its standard input
// with the trace library and writes it to its standard output as a QMTraceTransfer. It runs
// under the limits it is given, so that the library's faults on damaged data end it alone.

#include "model/QMTraceReader.h"
#include "model/QMTraceTransfer.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

#include <io_lib/Read.h>
#include <io_lib/traceType.h>

namespace {

struct Options
{
    int format = -1;
    rlim_t memoryBytes = 0;
    rlim_t seconds = 0;
};

std::optional<unsigned long long> number(const char *text)
{
    if (!text || !std::isdigit(uchar(*text)))
        return std::nullopt;
    errno = 0;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

std::optional<Options> optionsOf(int argc, char **argv)
{
    Options options;
    bool memory = false;
    bool time = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::optional<unsigned long long> value = number(argv[i + 1]);
        if (!value)
            return std::nullopt;
        if (std::strcmp(argv[i], "--format") == 0 && *value <= 1000) {
            options.format = int(*value);
        } else if (std::strcmp(argv[i], "--memory-limit") == 0 && *value > 0) {
            options.memoryBytes = rlim_t(*value);
            memory = true;
        } else if (std::strcmp(argv[i], "--time-limit") == 0 && *value > 0) {
            options.seconds = rlim_t(*value);
            time = true;
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || options.format < 0 || !memory || !time)
        return std::nullopt;
    return options;
}

bool limitSelf(const Options &options)
{
    const rlimit memory{options.memoryBytes, options.memoryBytes};
    // The soft limit sends SIGXCPU, the hard one a second later SIGKILL.
    const rlimit time{options.seconds, options.seconds + 1};
    // A crash on damaged data leaves no core file behind.
    const rlimit core{0, 0};
    return ::setrlimit(RLIMIT_AS, &memory) == 0 && ::setrlimit(RLIMIT_CPU, &time) == 0 &&
           ::setrlimit(RLIMIT_CORE, &core) == 0;
}

// Everything on the standard input; none when it is more than a transfer may hold.
std::optional<QByteArray> standardInput()
{
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t received = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (received == 0)
            return data;
        if (received < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (data.size() + received > QMTraceTransfer::MaximumSize)
            return std::nullopt;
        data.append(buffer, received);
    }
}

bool writeAll(const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::write(STDOUT_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno != EINTR)
            return false;
        written += std::max<ssize_t>(count, 0);
    }
    return true;
}

// An experiment file's LN line names a trace file that the library would look for through
// its search path (local folders, URLs). Its own bases, qualities and clips are kept.
QByteArray withoutTraceReferences(const QByteArray &data)
{
    QByteArray result;
    result.reserve(data.size());
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        end = end < 0 ? data.size() : end + 1;
        const QByteArrayView line(data.constData() + start, end - start);
        const bool reference = (line.startsWith("LN") || line.startsWith("LT")) &&
                               (line.size() == 2 || std::isspace(uchar(line.at(2))));
        if (!reference)
            result.append(line);
        start = end;
    }
    return result;
}

// A memory file that owns a malloc'ed copy of the bytes, as the library expects.
mFILE *memoryFileWithBytes(const QByteArray &bytes)
{
    char *copy = static_cast<char *>(std::malloc(size_t(std::max<qsizetype>(bytes.size(), 1))));
    if (!copy)
        return nullptr;
    std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
    mFILE *file = mfcreate(copy, int(bytes.size()));
    if (!file)
        std::free(copy);
    return file;
}

quint32 bigEndianAt(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

quint32 littleEndianAt(const QByteArray &bytes, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | uchar(bytes.at(at + i));
    return value;
}

// The library reads a ZTR file up to its first incomplete chunk: its chunks must fill it.
bool ztrIsWhole(const QByteArray &bytes)
{
    constexpr qsizetype headerSize = 10;
    qint64 offset = headerSize;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < 12)
            return false;
        offset += 8 + qint64(bigEndianAt(bytes, offset + 4)); // type, metadata length, metadata
        if (bytes.size() - offset < 4)
            return false;
        offset += 4 + qint64(bigEndianAt(bytes, offset));
    }
    return offset == bytes.size();
}

// The library takes an ALF file's sections from the first index entry of their label,
// reading up to its limit of bases past the end: those sections must lie inside the file.
bool alfIsWhole(const QByteArray &bytes)
{
    constexpr qsizetype entrySize = 128;
    for (const QByteArrayView label : {"Sequ", "Proc", "Raw "}) {
        for (qsizetype entry = 522; entry + entrySize <= bytes.size(); entry += entrySize) {
            if (QByteArrayView(bytes.constData() + entry, 4) != label)
                continue;
            const quint64 size = littleEndianAt(bytes, entry + 36, label == "Sequ" ? 2 : 4);
            const quint64 offset = littleEndianAt(bytes, entry + 44, 4);
            if (offset + size > quint64(bytes.size()))
                return false;
            break;
        }
    }
    return true;
}

// Plain traces are text.
bool plainIsText(const QByteArray &bytes)
{
    return std::none_of(bytes.cbegin(), bytes.cend(), [](char c) {
        return (uchar(c) < 0x20 && !std::isspace(uchar(c))) || uchar(c) == 0x7f;
    });
}

// An experiment file's sequence ends with a "//" line; without it the file was cut short.
bool experimentIsWhole(const QByteArray &bytes)
{
    const qsizetype sequence = bytes.startsWith("SQ") ? 0 : bytes.indexOf("\nSQ");
    return sequence >= 0 && bytes.indexOf("\n//", sequence) >= 0;
}

// Damage of the kinds the library does not notice.
bool isWhole(const QByteArray &bytes, int format)
{
    switch (format) {
    case TT_ZTR:
    case TT_ZTR1:
    case TT_ZTR2:
    case TT_ZTR3:
        return ztrIsWhole(bytes);
    case TT_ALF:
        return alfIsWhole(bytes);
    case TT_PLN:
        return plainIsText(bytes);
    case TT_EXP:
        return experimentIsWhole(bytes);
    default:
        return true;
    }
}

int readTrace(const QByteArray &bytes, int format, Read **read)
{
    mFILE *file = memoryFileWithBytes(bytes);
    if (!file)
        return QMTraceReaderOutOfMemory;
    if (format == TT_ANY || format == TT_ANYTR) {
        format = fdetermine_trace_type(file);
        mrewind(file);
        if (format == TT_UNK || format == TT_ERR) {
            mfdestroy(file);
            return QMTraceReaderUnknownFormat;
        }
    }
    if (!isWhole(bytes, format)) {
        mfdestroy(file);
        return QMTraceReaderDamaged;
    }
    if (format == TT_EXP) {
        mfdestroy(file);
        file = memoryFileWithBytes(withoutTraceReferences(bytes));
        if (!file)
            return QMTraceReaderOutOfMemory;
    }
    char name[] = "(memory)";
    *read = mfread_reading(file, name, format);
    mfdestroy(file);
    return *read ? QMTraceReaderSucceeded : QMTraceReaderUnreadable;
}

int run(const Options &options)
{
    const std::optional<QByteArray> input = standardInput();
    if (!input)
        return QMTraceReaderUnreadable;
    Read *read = nullptr;
    const int status = readTrace(*input, options.format, &read);
    if (status != QMTraceReaderSucceeded)
        return status;
    const std::optional<QByteArray> transfer = QMTraceTransfer::encode(*read);
    read_deallocate(read);
    if (!transfer)
        return QMTraceReaderInconsistent;
    return writeAll(*transfer) ? QMTraceReaderSucceeded : QMTraceReaderUnreadable;
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<Options> options = optionsOf(argc, argv);
    if (!options || !limitSelf(*options))
        return QMTraceReaderUsageError;
    try {
        return run(*options);
    } catch (const std::bad_alloc &) {
        return QMTraceReaderOutOfMemory;
    }
}
