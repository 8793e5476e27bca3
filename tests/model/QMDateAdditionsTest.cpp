/*
 * Checks how a span of seconds is worded, then how the wording for a date depends on which side of
 * the current time it lies.
 */
#include "model/QMDateAdditions.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace QMDateAdditions;

namespace {

TEST(QMDateAdditions, TimeIntervalTexts)
{
    // Each pair of rows straddles a change of unit: 100 seconds stay seconds, while 101 are 1.68
    // minutes and round to 2. Only zero and negative spans give "a while"; 0.4 still counts as one
    // second, and 1e30 stops at the largest 32-bit unsigned count.
    constexpr double minute = 60, hour = 3600, day = 86400, week = 7 * day;
    const std::pair<double, const char *> cases[] = {
        {-5, "a while"},
        {0, "a while"},
        {0.4, "one second"},
        {1.4, "one second"},
        {1.6, "2 seconds"},
        {90, "90 seconds"},
        {100, "100 seconds"},
        {101, "2 minutes"},
        {100 * minute, "100 minutes"},
        {101 * minute, "2 hours"},
        {48 * hour, "48 hours"},
        {49 * hour, "2 days"},
        {10 * day, "10 days"},
        {11 * day, "2 weeks"},
        {8 * week, "8 weeks"},
        {9 * week, "2 months"},
        {20 * 30.4375 * day, "20 months"},
        {21 * 30.4375 * day, "2 years"},
        {1e30, "4294967295 years"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(descriptionOfTimeInterval(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(QMDateAdditions, DatesOnEitherSideOfNow)
{
    // The clock moves on slightly before the texts are made, but rounding absorbs it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime past = now.addSecs(-3 * 3600);
    const QDateTime future = now.addDays(3);
    EXPECT_EQ(howLongAgo(past), QStringLiteral("3 hours"));
    EXPECT_EQ(howLongInTheFuture(past), QStringLiteral("a while"));
    EXPECT_EQ(howLongFromNow(past), QStringLiteral("3 hours"));
    EXPECT_EQ(howLongInTheFuture(future), QStringLiteral("3 days"));
    EXPECT_EQ(howLongAgo(future), QStringLiteral("a while"));
    EXPECT_EQ(howLongFromNow(future), QStringLiteral("3 days"));
}

} // namespace
