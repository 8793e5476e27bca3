#pragma once

#include <QByteArray>

// Old Mac line ends (a CR not followed by LF) become LF; CR LF pairs stay.
namespace QMDataAdditions {

void convertMacToUnixLineEndingsInBytes(char *bytes, qsizetype length);
QByteArray dataWithMacConvertedToUnixLineEndings(const QByteArray &data);
// In place.
void convertMacToUnixLineEndings(QByteArray &data);

} // namespace QMDataAdditions
