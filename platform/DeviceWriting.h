#pragma once

#include <QByteArrayView>

class QIODevice;

namespace platform {

// Writes the bytes whole; false when the device takes fewer. Nothing to write succeeds.
bool writeAll(QIODevice *device, QByteArrayView bytes);
// Hands a file's buffered bytes to the system; other devices have nothing to finish.
bool finishWrite(QIODevice *device);

} // namespace platform
