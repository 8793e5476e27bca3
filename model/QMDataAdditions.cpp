/*
 * Turns each lone CR into LF byte for byte, so the length stays the same.
 */
#include "model/QMDataAdditions.h"

namespace QMDataAdditions {

void convertMacToUnixLineEndingsInBytes(char *bytes, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (bytes[i] == '\r' && (i + 1 == length || bytes[i + 1] != '\n'))
            bytes[i] = '\n';
    }
}

QByteArray dataWithMacConvertedToUnixLineEndings(const QByteArray &data)
{
    QByteArray converted = data;
    convertMacToUnixLineEndings(converted);
    return converted;
}

void convertMacToUnixLineEndings(QByteArray &data)
{
    // Calling data() detaches a shared array, so this test spares a deep copy when there is no CR.
    if (data.contains('\r'))
        convertMacToUnixLineEndingsInBytes(data.data(), data.size());
}

} // namespace QMDataAdditions
