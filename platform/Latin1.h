#pragma once

#include <QByteArray>
#include <QString>

// The native formats' 8-bit text is Latin-1: every byte maps to one character,
// and characters outside it become "?" when written.
namespace platform::Latin1 {

inline QString decode(QByteArrayView bytes) { return QString::fromLatin1(bytes); }
QByteArray encode(QStringView text);
// Appends the encoded text to a buffer without an intermediate copy.
void append(QByteArray &buffer, QStringView text);

} // namespace platform::Latin1
