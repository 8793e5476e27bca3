/*
 * Writes tick values with a printf format put together from limited numbers and a checked
 * conversion letter.
 */
#include "analysis/QMTickSettings.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

char checkedConversion(char conversion)
{
    switch (conversion) {
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
        return conversion;
    default:
        return 'g';
    }
}

} // namespace

QByteArray QMTickSettings::labelFormat() const
{
    // Width 6, precision 2 and 'f' give "%6.2f", which writes 3.14159 as 3.14 after two blanks.
    return '%' + QByteArray::number(std::min(valueFieldWidth, MaxFieldWidth)) + '.' +
           QByteArray::number(std::min(valuePrecision, MaxPrecision)) +
           checkedConversion(valueFormat);
}

QString QMTickSettings::labelForValue(double value) const
{
    const QByteArray format = labelFormat();
    // This call only measures; the buffer adds one for the terminating null, which the result
    // leaves out.
    const int length = std::snprintf(nullptr, 0, format.constData(), value);
    if (length <= 0)
        return {};
    std::vector<char> text(size_t(length) + 1);
    std::snprintf(text.data(), text.size(), format.constData(), value);
    return QString::fromLatin1(text.data(), length);
}
