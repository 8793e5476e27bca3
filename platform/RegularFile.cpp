#include "platform/RegularFile.h"

#include "platform/ParallelWork.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

void setError(QString *error, const QString &path, const QString &reason)
{
    if (error)
        *error = QStringLiteral("The file “%1” couldn't be read: %2")
                     .arg(QFileInfo(path).fileName(), reason);
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder.");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe.");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device.");
    return QStringLiteral("it is not a regular file.");
}

// A large file is read in pieces by a few threads: the kernel then makes the buffer's fresh
// pages and copies the file's cached bytes on several cores, which for a file of hundreds of
// megabytes is most of the time of opening it. Answers how many bytes from the start were
// read whole; the caller reads the rest, or meets its error, as for any file.
qint64 readInPieces(int fd, char *into, qint64 size)
{
    constexpr qint64 smallestPiece = qint64(16) << 20;
    const qint64 count = std::min<qint64>(usefulThreadCount(), size / smallestPiece);
    if (count < 2)
        return 0;
    const qint64 step = (size + count - 1) / count;
    const auto lengthOf = [&](qint64 i) { return std::min(size, (i + 1) * step) - i * step; };
    std::vector<qint64> done(size_t(count), 0);
    const auto readPiece = [&](qint64 i) {
        const qint64 begin = i * step, end = begin + lengthOf(i);
        qint64 at = begin;
        while (at < end) {
            const ssize_t got = ::pread(fd, into + at, size_t(end - at), at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            at += got;
        }
        done[size_t(i)] = at - begin;
    };
    runInParallel(count, readPiece);
    qint64 whole = 0;
    for (qint64 i = 0; i < count; ++i) {
        whole += done[size_t(i)];
        if (done[size_t(i)] != lengthOf(i))
            break;
    }
    return whole;
}

// Reads to the end of the file; files that report no size (some kernel files) and files
// that grow while being read are taken in growing steps, up to maximumSize.
std::optional<QByteArray> readAll(int fd, qint64 expected, qint64 maximumSize, int *failure)
{
    QByteArray data(qsizetype(expected), Qt::Uninitialized);
    qint64 filled = readInPieces(fd, data.data(), data.size());
    if (filled > 0 && ::lseek(fd, filled, SEEK_SET) != filled) {
        *failure = errno;
        return std::nullopt;
    }
    for (;;) {
        if (filled == data.size()) {
            if (data.size() >= maximumSize) {
                char probe;
                ssize_t more = ::read(fd, &probe, 1);
                if (more == 0)
                    break;
                *failure = more < 0 ? errno : EFBIG;
                if (*failure == EINTR)
                    continue;
                return std::nullopt;
            }
            data.resize(qsizetype(std::min(maximumSize, std::max<qint64>(data.size() * 2, 65536))));
        }
        ssize_t got = ::read(fd, data.data() + filled, size_t(data.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            *failure = errno;
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += got;
    }
    data.truncate(qsizetype(filled));
    return data;
}

} // namespace

std::optional<QByteArray> RegularFile::read(const QString &path, QString *error, qint64 maximumSize)
{
    Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.fd() < 0) {
        setError(error, path, errnoText(errno));
        return std::nullopt;
    }
    struct stat status;
    if (::fstat(file.fd(), &status) != 0) {
        setError(error, path, errnoText(errno));
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        setError(error, path, kindOf(status.st_mode));
        return std::nullopt;
    }
    if (status.st_size > maximumSize) {
        setError(error, path, QStringLiteral("it is too large."));
        return std::nullopt;
    }
    // Regular files never block; reads are plain from here on.
    ::fcntl(file.fd(), F_SETFL, ::fcntl(file.fd(), F_GETFL) & ~O_NONBLOCK);
    int failure = 0;
    std::optional<QByteArray> data = readAll(file.fd(), status.st_size, maximumSize, &failure);
    if (!data)
        setError(error, path,
                 failure == EFBIG ? QStringLiteral("it is too large.") : errnoText(failure));
    return data;
}

bool RegularFile::namesSpecialFile(const QString &path, QString *error)
{
    struct stat status;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0 ||
        S_ISREG(status.st_mode))
        return false;
    setError(error, path, kindOf(status.st_mode));
    return true;
}

} // namespace platform
