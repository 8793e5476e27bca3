/*
 * Checks that a carriage return turns into a line feed only where no line feed follows it, through
 * both the copying and the in-place converter.
 */
#include "model/QMDataAdditions.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace QMDataAdditions;

namespace {

TEST(QMDataAdditions, LoneCarriageReturnsBecomeLineFeeds)
{
    // In the first row the second \r belongs to \r\n and stays, while the last \r has nothing
    // after it.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"\r\r\n\r", "\n\r\n\n"},
        {"a\rb\r\nc\n", "a\nb\r\nc\n"},
        {"", ""},
        {"\r", "\n"},
    };
    for (const auto &[input, expected] : cases) {
        EXPECT_EQ(dataWithMacConvertedToUnixLineEndings(input), expected);
        QByteArray inPlace = input;
        convertMacToUnixLineEndings(inPlace);
        EXPECT_EQ(inPlace, expected);
    }

    const QByteArray shared = "x\ry";
    const QByteArray converted = dataWithMacConvertedToUnixLineEndings(shared);
    EXPECT_EQ(shared, QByteArray("x\ry"));
    EXPECT_EQ(converted, QByteArray("x\ny"));
}

} // namespace
