/*
 * Checks the conversion between byte strings and QString: all 256 byte values survive a round
 * trip, and a character beyond U+00FF, such as the euro sign, is encoded as a question mark.
 */
#include "platform/Latin1.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(Latin1, EveryByteRoundTripsAndOthersBecomeQuestionMarks)
{
    QByteArray all;
    for (int c = 0; c < 256; ++c)
        all.append(char(c));
    EXPECT_EQ(platform::Latin1::encode(platform::Latin1::decode(all)), all);
    EXPECT_EQ(platform::Latin1::encode(QString::fromUtf8("ü€x")), QByteArray("\xfc?x"));

    QByteArray buffer("> ");
    platform::Latin1::append(buffer, u"name");
    EXPECT_EQ(buffer, QByteArray("> name"));
}
