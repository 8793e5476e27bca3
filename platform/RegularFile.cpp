#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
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

// A large buffer's pages are made in one call instead of one fault each while read() fills
// them; kernels before 5.14 refuse the advice, and the faults happen as before.
void populate(QByteArray &data)
{
    constexpr int populateWrite = 23; // MADV_POPULATE_WRITE, newer than the C library headers
    constexpr qsizetype worthwhile = qsizetype(4) << 20;
    if (data.size() < worthwhile)
        return;
    const quintptr page = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr start = quintptr(data.data());
    const quintptr begin = (start + page - 1) & ~(page - 1);
    const quintptr end = (start + quintptr(data.size())) & ~(page - 1);
    ::madvise(reinterpret_cast<void *>(begin), end - begin, populateWrite);
}

// Reads to the end of the file; files that report no size (some kernel files) and files
// that grow while being read are taken in growing steps, up to maximumSize.
std::optional<QByteArray> readAll(int fd, qint64 expected, qint64 maximumSize, int *failure)
{
    QByteArray data(qsizetype(expected), Qt::Uninitialized);
    populate(data);
    qint64 filled = 0;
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

} // namespace platform
