/*
 * Reads an int from the start of a text in one pass, without failing on odd input.
 */
#include "platform/TextValue.h"

#include <algorithm>
#include <limits>

namespace platform::TextValue {

int intValue(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // One past the int maximum, the size of the minimum. Capping at each digit prevents overflow:
    // "-99999999999" stops at 2147483648 and gives -2147483648.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(value * 10 + (text[i].unicode() - u'0'), limit);
    if (negative)
        return int(std::max(-value, qint64(std::numeric_limits<int>::min())));
    return int(std::min(value, qint64(std::numeric_limits<int>::max())));
}

} // namespace platform::TextValue
