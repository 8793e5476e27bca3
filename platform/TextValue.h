#pragma once

#include <QStringView>

// Numbers read from texts the way the property lists and files of the system expect:
// leading white space, an optional sign and the digits up to the first other character.
namespace platform::TextValue {

// 0 when the text does not begin with a number; out-of-range values clamp to the int range.
int intValue(QStringView text);

} // namespace platform::TextValue
