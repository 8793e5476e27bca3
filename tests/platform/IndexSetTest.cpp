/*
 * Checks that a set of indexes is kept as ordered runs of start and length that neither touch nor
 * overlap. The tests add and remove indexes, then read back the runs, the count and the end
 * points, without looking at how the set stores them.
 */
#include "platform/IndexSet.h"

#include <gtest/gtest.h>

using platform::IndexSet;

namespace {

QList<QMRange> runs(std::initializer_list<QMRange> list) { return QList<QMRange>(list); }

TEST(IndexSet, AddingMergesTouchingAndOverlappingRuns)
{
    IndexSet set;
    set.addIndexesInRange({10, 5});  // 10..14
    set.addIndexesInRange({20, 5});  // 20..24
    EXPECT_EQ(set.ranges(), runs({{10, 5}, {20, 5}}));
    set.addIndex(15);                // touches the first run
    EXPECT_EQ(set.ranges(), runs({{10, 6}, {20, 5}}));
    // The range covers 12..21, so it overlaps 10..15 and reaches into 20..24; the union 10..24 is
    // one run of 15.
    set.addIndexesInRange({12, 10}); // bridges both
    EXPECT_EQ(set.ranges(), runs({{10, 15}}));
    set.addIndex(0);
    EXPECT_EQ(set.ranges(), runs({{0, 1}, {10, 15}}));
    EXPECT_EQ(set.count(), 16u);
    EXPECT_EQ(set.firstIndex(), 0u);
    EXPECT_EQ(set.lastIndex(), 24u);
}

TEST(IndexSet, RemovingSplitsRuns)
{
    IndexSet set(QMRange{0, 100});
    set.removeIndexesInRange({10, 10});
    // 0..99 without 10..19 and 50 leaves 0..9, 20..49 and 51..99, which are 10, 30 and 49 indexes
    // long.
    set.removeIndex(50);
    EXPECT_EQ(set.ranges(), runs({{0, 10}, {20, 30}, {51, 49}}));
    EXPECT_TRUE(set.containsIndex(9));
    EXPECT_FALSE(set.containsIndex(10));
    EXPECT_TRUE(set.containsIndexesInRange({20, 30}));
    EXPECT_FALSE(set.containsIndexesInRange({20, 31}));
}

TEST(IndexSet, EmptySetAnswersNotFound)
{
    IndexSet set;
    EXPECT_TRUE(set.isEmpty());
    EXPECT_EQ(set.firstIndex(), QMNotFound);
    EXPECT_EQ(set.lastIndex(), QMNotFound);
    EXPECT_FALSE(set.containsIndex(0));
    set.addIndexesInRange({5, 0});
    EXPECT_TRUE(set.isEmpty());
}

TEST(IndexSet, HugeRunStaysOneRun)
{
    IndexSet set(QMRange{0, 250'000'000});
    set.addIndexesInRange({1000, 5});
    EXPECT_EQ(set.ranges().size(), 1);
    EXPECT_EQ(set.count(), 250'000'000u);
}

} // namespace
