#pragma once

#include <QByteArray>
#include <QString>

#include <limits>
#include <optional>

namespace platform {

// Whole-file reading for every path a user or a setting names. The file is opened without
// blocking, because open() on a FIFO without a writer never returns, and anything but a
// regular file (a folder, a device, a socket, a FIFO) is refused: /dev/zero would otherwise
// be read until memory runs out. The bytes land in one buffer of the file's size, so a large
// file is never held twice.
class RegularFile
{
public:
    static constexpr qint64 unlimited = std::numeric_limits<qint64>::max();

    // None when the file cannot be opened, is not a regular file, is larger than maximumSize
    // or fails to read; error then holds a sentence that names the file.
    static std::optional<QByteArray> read(const QString &path, QString *error = nullptr,
                                          qint64 maximumSize = unlimited);

    // True when the path names something that is there but is no regular file, error then
    // holding the sentence read() would give; for paths handed to programs, which would block
    // on a FIFO or read a device without end as well. Never blocks.
    static bool namesSpecialFile(const QString &path, QString *error = nullptr);
};

} // namespace platform
