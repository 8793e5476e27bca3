/*
 * Checks that a character set covers all 256 byte values, 0 and 0xFF included: three characters
 * plus 0xFF count 4, and the inverted set holds the remaining 252.
 */
#include "platform/CharacterSet.h"

#include <gtest/gtest.h>

using platform::CharacterSet;

TEST(CharacterSet, MembershipCoversAllByteValues)
{
    CharacterSet set = CharacterSet::withCharacters("AC-");
    set.add(0xFF);
    EXPECT_TRUE(set.contains('A'));
    EXPECT_TRUE(set.contains('-'));
    EXPECT_TRUE(set.contains(0xFF));
    EXPECT_FALSE(set.contains('a'));
    EXPECT_EQ(set.count(), 4);

    const CharacterSet others = set.inverted();
    EXPECT_FALSE(others.contains('A'));
    EXPECT_TRUE(others.contains(0));
    EXPECT_EQ(others.count(), 252);
    EXPECT_EQ(set.united(others).count(), 256);
    // Both ends of the range belong to it.
    EXPECT_EQ(CharacterSet::withRange('A', 'Z').count(), 26);
}
