/*
 * Checks, through a table of texts, which integer TextValue::intValue takes from the start of
 * each.
 */
#include "platform/TextValue.h"

#include <QString>

#include <gtest/gtest.h>

#include <limits>

TEST(TextValue, IntValueReadsTheLeadingNumber)
{
    // White space and a sign may lead, and reading stops at the first character that is no digit.
    // A sign parted from its digits gives 0, and numbers beyond int end at its limits.
    const struct
    {
        const char16_t *text;
        int expected;
    } cases[] = {
        {u"42", 42},
        {u"  -7 apples", -7},
        {u"\n+3", 3},
        {u"12abc", 12},
        {u"1.9", 1},
        {u"abc", 0},
        {u"", 0},
        {u"- 5", 0},
        {u"99999999999", std::numeric_limits<int>::max()},
        {u"-99999999999999999999", std::numeric_limits<int>::min()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::TextValue::intValue(c.text), c.expected)
            << QString::fromUtf16(c.text).toStdString();
}
