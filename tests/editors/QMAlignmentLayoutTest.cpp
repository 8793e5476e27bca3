/*
 * Checks the geometry of a wrapped alignment: sizes derived from the font, wrapping into line
 * groups, the mapping between points and cells, the areas to redraw, cursor areas and print pages.
 * The tests build a QMAlignmentLayout from fixed metrics and compare its answers with numbers
 * worked out by hand. Most go through laidOut or fiftyPerGroup, which give a view layout, and the
 * printing tests through printLayout. Within a group the number row comes first, then the member
 * rows, then the consensus band if there is one, then the spacing. A change to the metrics
 * therefore shifts expected values in nearly every test.
 */
#include "editors/QMAlignmentLayout.h"

#include "GeometryPrinters.h"

#include <gtest/gtest.h>

namespace {

// Cap height 10, mean width 8, number cap height 6: line height 20, cell width 16, number
// row 12, group spacing 8, name inset 11.2, margins left 6, right 10, top 2, bottom 5.
constexpr QMResidueFontMetrics Metrics{10, 8, 6, 5};
// With the insets the name column is 64 wide, so the residue cells start at x = 70.
constexpr double NameWidth = 41.6;
// The left margin of 6, the name width of 41.6 and two insets of 11.2 add up to 70. It must change
// along with Metrics and NameWidth, or the expected rectangles no longer fit the layout.
constexpr double ResidueLeft = 70;

// Initialisers may stop early: a content of {3, 0} keeps the consensus off.
struct Content
{
    quint32 members = 3;
    quint32 length = 120;
    bool consensus = false;
};

// The order matters. The name column and the consensus band both depend on the member count, so
// the content is set before them, and rewrapping comes last because an automatic column count is
// what the width leaves beside the name column.
QMAlignmentLayout laidOut(Content content, QMAlignmentLayout::WrapSettings wrap, double width)
{
    QMAlignmentLayout layout;
    layout.updateFontMetrics(Metrics);
    layout.setContent(content.members, content.length);
    layout.updateNameDisplayWidth(NameWidth);
    layout.updateConsensusDisplayHeight(content.consensus);
    layout.rewrap(width, wrap);
    return layout;
}

// 50 columns a group: 120 columns make groups of 50, 50 and 20.
QMAlignmentLayout fiftyPerGroup(Content content = {})
{
    // The wrap settings are automatic or not, the minimum, the maximum and the manual count of
    // columns. With automatic wrapping off the width plays no part, so 0 will do.
    return laidOut(content, {false, 1, QMAlignmentLayout::Unlimited, 50}, 0);
}

// Line height, cell width and number row are twice the cap height, mean width and number cap
// height, and the spacing is the line height less the number row, 20 - 12 = 8. A group of three
// members is 3 * 20 = 60 high, and 12 + 60 + 8 = 80 with numbers and spacing.
TEST(QMAlignmentLayoutTest, MetricsFollowTheFont)
{
    const QMAlignmentLayout layout = fiftyPerGroup();
    EXPECT_DOUBLE_EQ(layout.lineHeight(), 20);
    EXPECT_DOUBLE_EQ(layout.characterWidth(), 16);
    EXPECT_DOUBLE_EQ(layout.indexDisplayHeight(), 12);
    EXPECT_DOUBLE_EQ(layout.lineGroupSpacing(), 8);
    EXPECT_DOUBLE_EQ(layout.nameDisplayInternalMargin(), 11.2);
    EXPECT_DOUBLE_EQ(layout.leftMargin(), 6);
    EXPECT_DOUBLE_EQ(layout.rightMargin(), 10);
    EXPECT_DOUBLE_EQ(layout.topMargin(), 2);
    EXPECT_DOUBLE_EQ(layout.bottomMargin(), 5);
    EXPECT_DOUBLE_EQ(layout.nameDisplayWidth(), 64);
    EXPECT_DOUBLE_EQ(layout.residueLeft(), ResidueLeft);
    EXPECT_DOUBLE_EQ(layout.lineGroupHeight(), 60);
    EXPECT_DOUBLE_EQ(layout.lineGroupTotalHeight(), 80);
    // A full group of 50 cells, 800 wide, sets the width. The last group has only 20 columns but
    // takes the full height of 80 like the others.
    EXPECT_EQ(layout.contentSize(), QSizeF(6 + 64 + 800 + 10, 3 * 80 + 2 + 5));
}

// Line height less number row would be 20 - 24 = -4 here, so the spacing is held at its least
// value, 1.
TEST(QMAlignmentLayoutTest, NumberRowTallerThanAMemberRowLeavesOnePointBetweenGroups)
{
    QMAlignmentLayout layout;
    layout.updateFontMetrics({10, 8, 12, 5});
    EXPECT_DOUBLE_EQ(layout.indexDisplayHeight(), 24);
    EXPECT_DOUBLE_EQ(layout.lineGroupSpacing(), 1);
}

// However long the names, the column gets at most eleven cells, 176, plus the two insets. Without
// members no room is kept for names and only the insets remain.
TEST(QMAlignmentLayoutTest, NameColumnIsCutAtElevenCells)
{
    QMAlignmentLayout layout = fiftyPerGroup();
    layout.updateNameDisplayWidth(1000);
    EXPECT_DOUBLE_EQ(layout.nameDisplayWidth(), 11 * 16 + 2 * 11.2);
    layout.setContent(0, 0);
    layout.updateNameDisplayWidth(1000);
    EXPECT_DOUBLE_EQ(layout.nameDisplayWidth(), 2 * 11.2);
}

// Wrap settings, view width and alignment length, followed by the expected columns per group and
// number of groups.
struct WrapCase
{
    const char *name;
    QMAlignmentLayout::WrapSettings wrap;
    double width;
    quint32 length;
    quint32 characters;
    quint32 lineGroups;
};

class QMAlignmentLayoutWrapTest : public ::testing::TestWithParam<WrapCase>
{
};

// An automatic count is the free width divided by the cell and rounded down, then held to the
// minimum and maximum: (895 - 80) / 16 gives 50, while 400 gives 20 and is raised to 50. A line
// never has fewer than one column, even with a minimum of 0 and a width of 10. The groups round
// up, so 1000 columns at 30 a line make 34. Without columns there are no groups, though
// charactersPerLine still answers 1.
TEST_P(QMAlignmentLayoutWrapTest, LineGroups)
{
    const WrapCase &c = GetParam();
    const QMAlignmentLayout layout = laidOut({3, c.length}, c.wrap, c.width);
    EXPECT_EQ(layout.charactersPerLine(), c.characters);
    EXPECT_EQ(layout.lineGroups(), c.lineGroups);
}

// As a maximum this sets no bound; as a manual count it puts the whole alignment in one group, and
// charactersPerLine then answers the length, 1000, and not this marker.
constexpr quint32 Unlimited = QMAlignmentLayout::Unlimited;
// 6 + 64 + 10 around the cells: 880 holds exactly 50 cells of 16.
INSTANTIATE_TEST_SUITE_P(
    Settings, QMAlignmentLayoutWrapTest,
    ::testing::Values(
        WrapCase{"AutoExact", {true, 1, Unlimited, Unlimited}, 880, 1000, 50, 20},
        WrapCase{"AutoRoundsDown", {true, 1, Unlimited, Unlimited}, 895, 1000, 50, 20},
        WrapCase{"AutoRaisedToMinimum", {true, 50, Unlimited, Unlimited}, 400, 1000, 50, 20},
        WrapCase{"AutoLoweredToMaximum", {true, 1, 30, Unlimited}, 880, 1000, 30, 34},
        WrapCase{"AutoNarrowWithoutMinimum", {true, 0, Unlimited, Unlimited}, 10, 1000, 1, 1000},
        WrapCase{"ManualDefaultIsOneGroup", {false, 1, Unlimited, Unlimited}, 880, 1000, 1000, 1},
        WrapCase{"ManualSixty", {false, 1, Unlimited, 60}, 880, 1000, 60, 17},
        WrapCase{"ManualZero", {false, 1, Unlimited, 0}, 880, 1000, 1, 1000},
        WrapCase{"ManualBeyondLength", {false, 1, Unlimited, 2000}, 880, 1000, 1000, 1},
        WrapCase{"NoColumns", {false, 1, Unlimited, 60}, 880, 0, 1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Keeps apart the height a group sets aside for the consensus and the height of what is drawn,
// which differ for two members.
struct ConsensusCase
{
    quint32 members;
    bool consensus;
    double reserved;
    double real;
};

class QMAlignmentLayoutConsensusTest : public ::testing::TestWithParam<ConsensusCase>
{
};

TEST_P(QMAlignmentLayoutConsensusTest, BandByMemberCount)
{
    const ConsensusCase &c = GetParam();
    const QMAlignmentLayout layout = fiftyPerGroup({c.members, 120, c.consensus});
    EXPECT_DOUBLE_EQ(layout.consensusDisplayHeight(), c.reserved);
    EXPECT_DOUBLE_EQ(layout.consensusDisplayRealHeight(), c.real);
    // Only the reserved height pushes the groups apart. Two members give 40 + 12 + 0 + 8 = 60
    // although their marks are 9 high; ten give 200 + 12 + 12 + 8 = 232.
    EXPECT_DOUBLE_EQ(layout.lineGroupTotalHeight(), c.members * 20 + 12 + c.reserved + 8);
}

// Two members get identity marks straddling their rows, in no band of their own; three or
// more a band of line height less group spacing.
INSTANTIATE_TEST_SUITE_P(Members, QMAlignmentLayoutConsensusTest,
                         ::testing::Values(ConsensusCase{1, true, 0, 0},
                                           ConsensusCase{2, true, 0, 9},
                                           ConsensusCase{3, true, 12, 12},
                                           ConsensusCase{3, false, 0, 0},
                                           ConsensusCase{10, true, 12, 12}));

// The expected values stand in the order line group, member, column, after, inside horizontally,
// inside vertically.
struct HitCase
{
    const char *name;
    QPointF point;
    QMAlignmentLayout::CharacterInfo expected;
};

class QMAlignmentLayoutHitTest : public ::testing::TestWithParam<HitCase>
{
};

// Groups at y 2, 82 and 162; their member rows from 14, 94 and 174, 60 high.
TEST_P(QMAlignmentLayoutHitTest, PointToMemberAndColumn)
{
    const HitCase &c = GetParam();
    const QMAlignmentLayout::CharacterInfo info = fiftyPerGroup().characterInfoAtPoint(c.point);
    EXPECT_EQ(info.lineGroup, c.expected.lineGroup);
    EXPECT_EQ(info.sequence, c.expected.sequence);
    EXPECT_EQ(info.index, c.expected.index);
    EXPECT_EQ(info.after, c.expected.after);
    EXPECT_EQ(info.inSequenceX, c.expected.inSequenceX);
    EXPECT_EQ(info.inSequenceY, c.expected.inSequenceY);
}

// Points outside the cells go to the nearest cell, and the two inside flags tell that this
// happened. Between the rows of group 0, which end at 74, and those of group 1, which begin at 94,
// the middle at 84 decides: 83 goes up to the last member, 85 down to the first. To the right of a
// line the answer is its last column with after set, so 480 points into the 20 columns of the last
// group gives column 119.
INSTANTIATE_TEST_SUITE_P(
    Points, QMAlignmentLayoutHitTest,
    ::testing::Values(
        HitCase{"LeftHalfOfACell", {ResidueLeft + 48 + 2, 39}, {0, 1, 3, false, true, true}},
        HitCase{"RightHalfOfACell", {ResidueLeft + 48 + 12, 39}, {0, 1, 3, true, true, true}},
        HitCase{"SecondGroup", {ResidueLeft + 5, 94 + 45}, {1, 2, 50, false, true, true}},
        HitCase{"NumberRowOfTheFirstGroup", {ResidueLeft + 5, 5}, {0, 0, 0, false, true, false}},
        HitCase{"AboveTheView", {ResidueLeft + 5, -10}, {0, 0, 0, false, true, false}},
        HitCase{"SpacingNearerTheUpperGroup", {ResidueLeft + 5, 83}, {0, 2, 0, false, true, false}},
        HitCase{
            "SpacingNearerTheLowerGroup", {ResidueLeft + 5, 85}, {1, 0, 50, false, true, false}},
        HitCase{"BelowTheLastGroup", {ResidueLeft + 5, 300}, {2, 2, 100, false, true, false}},
        HitCase{"NameColumn", {30, 100}, {1, 0, 50, false, false, true}},
        HitCase{"RightOfAFullGroup", {ResidueLeft + 805, 39}, {0, 1, 49, true, false, true}},
        HitCase{
            "PastTheEndOfTheLastGroup", {ResidueLeft + 480, 180}, {2, 0, 119, true, false, true}},
        HitCase{"RightOfTheLastGroup", {ResidueLeft + 805, 180}, {2, 0, 119, true, false, true}}),
    [](const auto &info) { return std::string(info.param.name); });

// Covers both ways to have no cells: no members at all, and members without columns.
TEST(QMAlignmentLayoutTest, NothingToHitWithoutColumns)
{
    for (const Content content : {Content{0, 0}, Content{3, 0}}) {
        const QMAlignmentLayout layout = fiftyPerGroup(content);
        const auto info = layout.characterInfoAtPoint({200, 200});
        EXPECT_EQ(info.lineGroup, 0u);
        EXPECT_EQ(info.sequence, 0u);
        EXPECT_EQ(info.index, 0u);
        EXPECT_FALSE(info.after || info.inSequenceX || info.inSequenceY);
        EXPECT_EQ(layout.firstLineGroupInRect({0, 100, 10, 100}), 0u);
        EXPECT_EQ(layout.lastLineGroupInRect({0, 100, 10, 100}), 0u);
        // With three members, member 5 is held to the last one, at 2 + 12 + 2 * 20 = 54. Without
        // members there is no row to hold to, and the point is the origin.
        EXPECT_EQ(layout.positionOfCharacterAtIndex(5, 5),
                  content.members ? QPointF(70, 54) : QPointF());
    }
}

TEST(QMAlignmentLayoutTest, CellRectanglesAndHitsAgree)
{
    const QMAlignmentLayout layout = fiftyPerGroup();
    EXPECT_EQ(layout.rectOfCharacterAtIndex(53, 2), QRectF(ResidueLeft + 48, 134, 16, 20));
    // Out of the alignment: the last member, the column just past the end.
    EXPECT_EQ(layout.positionOfCharacterAtIndex(500, 9), QPointF(ResidueLeft + 320, 214));
    // The first and last columns of each group are included, since a wrong wrap shows there first.
    for (quint32 column : {0u, 1u, 49u, 50u, 99u, 100u, 119u}) {
        for (quint32 member : {0u, 1u, 2u}) {
            const QRectF cell = layout.rectOfCharacterAtIndex(column, member);
            // One point left of the centre is still the left half of the cell, so after is false;
            // one point right of it the nearest gap is the one behind the column.
            const auto info = layout.characterInfoAtPoint(cell.center() - QPointF(1, 0));
            EXPECT_EQ(info.index, column);
            EXPECT_EQ(info.sequence, member);
            EXPECT_TRUE(info.inSequenceX && info.inSequenceY && !info.after);
            EXPECT_EQ(layout.indexOfGapCloseToPosition(cell.center() + QPointF(1, 0)), column + 1);
        }
    }
}

// A band of 12 makes each group 12 + 60 + 12 + 8 = 92 high. With two members no band is reserved
// and a group is 60 high, so the marks of group 1 sit around y = 94.
TEST(QMAlignmentLayoutTest, ConsensusCellsAndLineGroupRects)
{
    const QMAlignmentLayout three = fiftyPerGroup({3, 120, true});
    // Groups 92 apart; the band under the member rows.
    EXPECT_EQ(three.positionOfConsensusAtIndex(53), QPointF(ResidueLeft + 48, 2 + 92 + 12 + 60));
    const QMAlignmentLayout two = fiftyPerGroup({2, 120, true});
    // Marks 9 high centred on the boundary of the two rows.
    EXPECT_EQ(two.positionOfConsensusAtIndex(53),
              QPointF(ResidueLeft + 48, 2 + 60 + 12 + 20 - 4.5));

    const QMAlignmentLayout layout = fiftyPerGroup();
    // The flags add the name column and the number row: with both the rectangle starts at the left
    // margin and the top of the group, without them it covers the residue cells alone.
    EXPECT_EQ(layout.rectOfLineGroup(1, true, true), QRectF(6, 82, 64 + 800, 72));
    EXPECT_EQ(layout.rectOfLineGroup(1, false, false), QRectF(ResidueLeft, 94, 800, 60));
    EXPECT_EQ(layout.nameDisplayRect(247), QRectF(6, 2, 64, 240));
    EXPECT_EQ(layout.firstLineGroupInRect({0, 100, 10, 70}), 1u);
    EXPECT_EQ(layout.lastLineGroupInRect({0, 100, 10, 70}), 2u);
    // A rectangle ending exactly where group 2 begins does not reach into it.
    EXPECT_EQ(layout.lastLineGroupInRect({0, 100, 10, 62}), 1u);
    EXPECT_EQ(layout.lastLineGroupInRect({0, 0, 10, 1e6}), 2u);
}

// As high as the content, 3 * 80 + 7, but 20 wider than its 880, so redraws that run to the
// frame's edge can be told from those that stop at the content's.
const QSizeF Frame(900, 247);

// A block crossing a group boundary is split: columns 45 to 54 become 45 to 49 at the end of group
// 0 and 50 to 54 at the start of group 1. An empty column or member range redraws nothing.
TEST(QMAlignmentLayoutTest, ChangedBlockRedrawsItsCellsPerLineGroup)
{
    const QMAlignmentLayout layout = fiftyPerGroup();
    EXPECT_EQ(layout.redisplayRects({10, 5}, {1, 1}, false, Frame),
              QList<QRectF>{QRectF(ResidueLeft + 160, 34, 80, 20)});
    EXPECT_EQ(
        layout.redisplayRects({45, 10}, {0, 3}, false, Frame),
        (QList<QRectF>{QRectF(ResidueLeft + 720, 14, 80, 60), QRectF(ResidueLeft, 94, 80, 60)}));
    EXPECT_TRUE(layout.redisplayRects({10, 0}, {0, 3}, false, Frame).isEmpty());
    EXPECT_TRUE(layout.redisplayRects({10, 5}, {0, 0}, false, Frame).isEmpty());

    // With the consensus on, its cells under each part too.
    const QMAlignmentLayout withConsensus = fiftyPerGroup({3, 120, true});
    const QList<QRectF> rects = withConsensus.redisplayRects({45, 10}, {1, 1}, true, Frame);
    // Two groups with two rectangles each, the changed cells followed by the consensus cells of
    // the same columns.
    ASSERT_EQ(rects.size(), 4);
    EXPECT_EQ(rects.at(1), QRectF(ResidueLeft + 720, 2 + 12 + 60, 80, 12));
}

// Besides the changed cells, a change that reaches column 119 redraws from the last column's cell
// to the right edge of the frame, the number row of the group, and everything below its member
// rows, from 234 to 247.
TEST(QMAlignmentLayoutTest, ChangeReachingTheEndRedrawsTheRestOfItsGroupAndBelow)
{
    const QMAlignmentLayout layout = fiftyPerGroup();
    const QList<QRectF> rects = layout.redisplayRects({115, 5}, {0, 2}, false, Frame);
    const double last = ResidueLeft + 19 * 16;
    EXPECT_EQ(rects, (QList<QRectF>{QRectF(ResidueLeft + 15 * 16, 174, 80, 40),
                                    QRectF(last, 162, 900 - last, 80), QRectF(0, 162, 900, 12),
                                    QRectF(0, 234, 900, 13)}));
}

// Up to some count between 500 and 599 groups the areas stay separate; beyond it they are merged
// into one. The block stops at column 598, since reaching the last column would add the areas for
// the alignment's end.
TEST(QMAlignmentLayoutTest, ChangeOverManyLineGroupsRedrawsOneRectangle)
{
    // One column a group: 600 groups.
    const QMAlignmentLayout layout = laidOut({3, 600}, {false, 1, Unlimited, 1}, 0);
    const QSizeF frame = layout.contentSize();
    EXPECT_EQ(layout.redisplayRects({0, 500}, {0, 3}, false, frame).size(), 500);
    const QList<QRectF> wide = layout.redisplayRects({0, 599}, {0, 3}, false, frame);
    EXPECT_EQ(wide, QList<QRectF>{QRectF(ResidueLeft, 2, 16, 599 * 80)});
    // Drawn at once, a change is always drawn per group.
    EXPECT_EQ(layout.redisplayRects({0, 599}, {0, 3}, false, frame, true).size(), 599);
}

// Each visible group gives three areas in a fixed order: the names, the part of the selected
// block, then all residue cells. The block comes before the cells, which cover it as well. Areas
// are cut at the visible bottom, so the names of group 1 get 150 - 94 = 56 of their 60.
TEST(QMAlignmentLayoutTest, CursorRectsPerVisibleLineGroup)
{
    using CursorRect = QMAlignmentLayout::CursorRect;
    const QMAlignmentLayout layout = fiftyPerGroup();
    // Groups 0 and 1 in sight, the block over columns 45 to 54 of members 1 and 2.
    const QRectF visible(0, 0, 900, 150);
    // The selection's end column is exclusive and its last member inclusive: 45, 55, 1, 2 covers
    // ten columns of two members.
    const QList<CursorRect> rects =
        layout.cursorRects(visible, QMMakeAlignmentBlockSelection(45, 55, 1, 2));
    const QList<CursorRect> expected{
        {QRectF(6 + 11.2, 14, 64 - 22.4, 60), Qt::PointingHandCursor},
        {QRectF(ResidueLeft + 45 * 16, 34, 80, 40), Qt::OpenHandCursor},
        {QRectF(ResidueLeft, 14, 800, 60), Qt::CrossCursor},
        {QRectF(6 + 11.2, 94, 64 - 22.4, 56), Qt::PointingHandCursor},
        {QRectF(ResidueLeft, 114, 80, 36), Qt::OpenHandCursor},
        {QRectF(ResidueLeft, 94, 800, 56), Qt::CrossCursor}};
    EXPECT_EQ(rects, expected);
    // The last group is shorter; without members there are none.
    EXPECT_EQ(layout.cursorRects({0, 162, 900, 100}, {}).last().rect,
              QRectF(ResidueLeft, 174, 20 * 16, 60));
    EXPECT_TRUE(fiftyPerGroup({0, 0}).cursorRects(visible, {}).isEmpty());
}

// Printing metrics: no margins and, from the names, a name column of 64; a page 400 wide
// holds (400 - 64) / 16 - 1 = 20 columns.
QMAlignmentLayout printLayout(Content content)
{
    QMAlignmentLayout layout;
    layout.updateFontMetrics(Metrics);
    layout.updateFontMetricsForPrinting(Metrics);
    // Before the names are measured, the printing metrics give a name column of ten cells;
    // updateNameDisplayWidth below brings it to 64, and it must run before the rewrap that relies
    // on it.
    EXPECT_DOUBLE_EQ(layout.nameDisplayWidth(), 160);
    layout.setContent(content.members, content.length);
    layout.updateNameDisplayWidth(NameWidth);
    layout.updateConsensusDisplayHeight(content.consensus);
    layout.rewrapForPrinting(400);
    return layout;
}

// The width must match the 400 that printLayout wraps for.
const QSizeF Page(400, 600);

// 600 / 80 = 7.5, so seven whole groups go on a page and 50 groups need eight pages. Pages are
// numbered from 1, and page 2 starts at 7 * 80 = 560.
TEST(QMAlignmentLayoutTest, PrintedGroupsThatFitGoWholeOnPages)
{
    const QMAlignmentLayout layout = printLayout({3, 1000});
    EXPECT_DOUBLE_EQ(layout.topMargin(), 0);
    EXPECT_EQ(layout.charactersPerLine(), 20u);
    EXPECT_EQ(layout.lineGroups(), 50u);
    // Seven groups of 80 a page.
    EXPECT_EQ(layout.pageCount(Page), 8u);
    EXPECT_EQ(layout.rectForPage(2, Page), QRectF(0, 560, 400, 560));
    EXPECT_EQ(printLayout({3, 0}).pageCount(Page), 0u);
}

// A group is 12 + 2000 + 8 = 2020 high here. The numbers leave 588 on the first page, enough for
// 29 rows, hence 12 + 580 = 592. Each group starts on a new page, and the spacing below it is not
// printed.
TEST(QMAlignmentLayoutTest, PrintedGroupTallerThanAPageIsCutBetweenRows)
{
    // 100 rows: 29 under the numbers on the first page, then 30, 30 and 11.
    const QMAlignmentLayout layout = printLayout({100, 1000});
    const double T = layout.lineGroupTotalHeight();
    EXPECT_EQ(layout.pageCount(Page), 50u * 4);
    EXPECT_EQ(layout.rectForPage(1, Page), QRectF(0, 0, 400, 592));
    EXPECT_EQ(layout.rectForPage(2, Page), QRectF(0, 592, 400, 600));
    EXPECT_EQ(layout.rectForPage(4, Page), QRectF(0, 12 + 89 * 20, 400, 220));
    EXPECT_EQ(layout.rectForPage(5, Page), QRectF(0, T, 400, 592));
    // Every row of the second group on one of its pages.
    for (quint32 row = 0; row < 100; ++row) {
        const QRectF cell(0, T + 12 + row * 20, 400, 20);
        bool printed = false;
        // Pages 5 to 8 are those of the second group. A row must lie wholly on one page, so a cut
        // through a row would fail here.
        for (quint32 page = 5; page <= 8; ++page)
            printed = printed || layout.rectForPage(page, Page).contains(cell);
        EXPECT_TRUE(printed) << "row " << row;
    }
}

TEST(QMAlignmentLayoutTest, PrintedConsensusFollowsTheLastRows)
{
    // Eleven rows on the last page leave room for the band.
    const QMAlignmentLayout roomy = printLayout({100, 1000, true});
    EXPECT_EQ(roomy.pageCount(Page), 50u * 4);
    EXPECT_EQ(roomy.rectForPage(4, Page), QRectF(0, 12 + 89 * 20, 400, 220 + 12));
    // 59 rows fill two pages: the band takes a third.
    const QMAlignmentLayout full = printLayout({59, 1000, true});
    // 29 rows and then 30 use up all 59, and the second page is full to its 600, so the 12 high
    // band moves to a page of its own.
    EXPECT_EQ(full.pageCount(Page), 50u * 3);
    EXPECT_EQ(full.rectForPage(3, Page), QRectF(0, 12 + 59 * 20, 400, 12));
}

// The numbers and the rows are higher than this page, yet each page takes at least one of them
// whole. That makes 1 + 3 pages a group and keeps the paging moving forward.
TEST(QMAlignmentLayoutTest, PageShorterThanARowStillPrintsEveryRow)
{
    const QMAlignmentLayout layout = printLayout({3, 1000});
    const QSizeF tiny(400, 10);
    // The numbers alone, then a row a page.
    EXPECT_EQ(layout.pageCount(tiny), 50u * 4);
    EXPECT_EQ(layout.rectForPage(1, tiny), QRectF(0, 0, 400, 12));
    EXPECT_EQ(layout.rectForPage(2, tiny), QRectF(0, 12, 400, 20));
}

} // namespace
