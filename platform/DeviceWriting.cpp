/*
 * Turns short writes and failed flushes into a plain false, so callers can detect incomplete
 * output.
 */
#include "platform/DeviceWriting.h"

#include <QFileDevice>

namespace platform {

bool writeAll(QIODevice *device, QByteArrayView bytes)
{
    return bytes.isEmpty() || device->write(bytes.data(), bytes.size()) == bytes.size();
}

bool finishWrite(QIODevice *device)
{
    auto *file = qobject_cast<QFileDevice *>(device);
    return !file || file->flush();
}

} // namespace platform
