/*
 * Writes one byte per UTF-16 unit, so a surrogate pair becomes two question marks.
 */
#include "platform/Latin1.h"

namespace platform::Latin1 {

QByteArray encode(QStringView text)
{
    QByteArray bytes;
    append(bytes, text);
    return bytes;
}

void append(QByteArray &buffer, QStringView text)
{
    const qsizetype start = buffer.size();
    // Growing once up front lets the loop write in place.
    buffer.resize(start + text.size());
    char *out = buffer.data() + start;
    for (QChar c : text)
        *out++ = c.unicode() < 256 ? char(c.unicode()) : '?';
}

} // namespace platform::Latin1
