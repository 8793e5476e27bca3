/*
 * Checks how QMAlignmentEditor slides, clears, deletes and copies blocks of an alignment, and how
 * it turns pasted text into a sequence. Rows of text go in through makeAlignment, the editor
 * changes that array in place, and rowsOf reads it back for comparison. One parameterised test
 * runs the slide table and compares both the answered Move and the rows left behind. The plain
 * tests after it check the trimming and room functions, whose rules explain the distances in the
 * table. Blocks are given as start and length, counted from zero.
 */
#include "AlignmentViewFixture.h"

#include "editors/QMAlignmentEditor.h"

namespace {

using Rows = QList<QByteArray>;

// The arguments of one moveCharacters call, then what must come of it. Cases that move nothing
// leave out the last two ranges, which the test does not compare when the distance is 0.
struct SlideCase
{
    // Becomes the gtest parameter name, so it must be unique in the table and made of letters and
    // digits.
    const char *name;
    Rows rows;
    QMRange columns;
    QMRange members;
    bool forward;
    quint32 steps;
    bool indefinitely;
    // The steps really taken, which can be fewer than asked for.
    quint32 moved;
    Rows after;
    QMRange movedColumns;
    QMRange movedMembers;
};

class QMAlignmentEditorSlideTest : public ::testing::TestWithParam<SlideCase>
{
};

TEST_P(QMAlignmentEditorSlideTest, SlidesTheRunsAndAnswersTheDistance)
{
    const SlideCase &c = GetParam();
    const QMSequenceArrayPtr array = makeAlignment(c.rows);
    // The editor is a temporary working on the array itself, so the moved rows are read from the
    // array after the editor has gone.
    const QMAlignmentEditor::Move move = QMAlignmentEditor(*array).moveCharacters(
        c.columns, c.members, c.forward, c.steps, c.indefinitely);
    EXPECT_EQ(move.steps, c.moved);
    EXPECT_EQ(rowsOf(*array), c.after);
    if (c.moved) {
        EXPECT_EQ(move.columns, c.movedColumns);
        EXPECT_EQ(move.members, c.movedMembers);
    }
}

// Columns 10 to 14 of members 2 and 3; member 2 has 4 gaps before them, member 3 has 2.
const Rows Block = {
    "AAAAAAAAAAAAAAAAAAAA",
    "AAAAAAAAAAAAAAAAAAAA",
    "AAAAAA----CCCCCAAAAA",
    "AAAAAAAA--GGGGGAAAAA",
};

// The member with the least room limits all: Block has 4 and 2 gaps before its runs, so 7 asked
// steps become 2. Edge gaps do not count as part of a run: in A--CC-A and A-GGG-A the columns 1 to
// 5 come down to 3 to 4 and 2 to 4, and one step back gives 2 to 3 and 1 to 3, whose union is {1,
// 3}. A run that ends its member has unlimited room forwards, so a counted step lengthens the
// member, while asking for as far as possible moves nothing.
INSTANTIATE_TEST_SUITE_P(
    Slides, QMAlignmentEditorSlideTest,
    ::testing::Values(
        SlideCase{"OneLeftMovesBoth",
                  Block,
                  {10, 5},
                  {2, 2},
                  false,
                  1,
                  false,
                  1,
                  {Block[0], Block[1], "AAAAAA---CCCCC-AAAAA", "AAAAAAAA-GGGGG-AAAAA"},
                  {9, 5},
                  {2, 2}},
        SlideCase{"AsFarAsPossibleLeftIsTheLeastRoom",
                  Block,
                  {10, 5},
                  {2, 2},
                  false,
                  0,
                  true,
                  2,
                  {Block[0], Block[1], "AAAAAA--CCCCC--AAAAA", "AAAAAAAAGGGGG--AAAAA"},
                  {8, 5},
                  {2, 2}},
        SlideCase{"MoreStepsThanRoomMoveByTheRoom",
                  Block,
                  {10, 5},
                  {2, 2},
                  false,
                  7,
                  false,
                  2,
                  {Block[0], Block[1], "AAAAAA--CCCCC--AAAAA", "AAAAAAAAGGGGG--AAAAA"},
                  {8, 5},
                  {2, 2}},
        SlideCase{"AResidueNextToTheRunStopsAll", Block, {10, 5}, {2, 2}, true, 1, false, 0, Block},
        SlideCase{"AtTheEndForwardLengthensEachMember",
                  {"AAACC", "AAAGG"},
                  {3, 2},
                  {0, 2},
                  true,
                  1,
                  false,
                  1,
                  {"AAA-CC", "AAA-GG"},
                  {4, 2},
                  {0, 2}},
        SlideCase{"AsFarAsPossibleForwardAtTheEndIsUnlimited",
                  {"AAACC", "AAAGG"},
                  {3, 2},
                  {0, 2},
                  true,
                  0,
                  true,
                  0,
                  {"AAACC", "AAAGG"}},
        SlideCase{"IntoTrailingGapsKeepsTheLength",
                  {"AACC--"},
                  {2, 2},
                  {0, 1},
                  true,
                  1,
                  false,
                  1,
                  {"AA-CC-"},
                  {3, 2},
                  {0, 1}},
        SlideCase{"AtTheEndBackwardCutsTrailingGaps",
                  {"AA--CC"},
                  {4, 2},
                  {0, 1},
                  false,
                  2,
                  false,
                  2,
                  {"AACC"},
                  {2, 2},
                  {0, 1}},
        SlideCase{"EdgeGapsDropOutOfTheMovedColumns",
                  {"A--CC-A", "A-GGG-A"},
                  {1, 5},
                  {0, 2},
                  false,
                  1,
                  false,
                  1,
                  {"A-CC--A", "AGGG--A"},
                  {1, 3},
                  {0, 2}},
        SlideCase{"TheUnionOfTheMovedRuns",
                  {"A---CC---A", "A--GG----A"},
                  {3, 4},
                  {0, 2},
                  false,
                  1,
                  false,
                  1,
                  {"A--CC----A", "A-GG-----A"},
                  {2, 3},
                  {0, 2}},
        SlideCase{"ARunAtColumnZeroCannotGoBack",
                  {"CC--A", "--GGA"},
                  {0, 4},
                  {0, 2},
                  false,
                  1,
                  false,
                  0,
                  {"CC--A", "--GGA"}},
        SlideCase{"AllGapPartsKeepTheirGapsButCountTheirRoom",
                  {"AC----A", "A---CCA"},
                  {2, 2},
                  {0, 2},
                  false,
                  1,
                  false,
                  0,
                  {"AC----A", "A---CCA"}},
        SlideCase{"AllGapPartsAreNotMoved",
                  {"A-----A", "A--CC-A"},
                  {3, 2},
                  {0, 2},
                  false,
                  1,
                  false,
                  1,
                  {"A-----A", "A-CC--A"},
                  {2, 2},
                  {1, 1}},
        SlideCase{"NoStepsAskedMovesNothing", Block, {10, 5}, {2, 2}, false, 0, false, 0, Block},
        SlideCase{"NoColumnsMoveNothing", Block, {10, 0}, {2, 2}, false, 1, false, 0, Block}),
    [](const ::testing::TestParamInfo<SlideCase> &info) { return info.param.name; });

// Member 0 has residues at columns 0, 3, 4 and 7 of its 10, so columns 1 to 6 trim to {3, 2}. A
// part of gaps only becomes empty at its own start, and a part past the end becomes empty at the
// length.
TEST(QMAlignmentEditorTest, RoomAndEdgeGapsOfAMembersPart)
{
    const QMSequenceArrayPtr array = makeAlignment({"A--CC--A--", "A-----"});
    const QMAlignmentEditor editor(*array);
    EXPECT_EQ(editor.rangeWithoutEdgeGaps({1, 6}, 0), QMRange(3, 2));
    EXPECT_EQ(editor.rangeWithoutEdgeGaps({1, 2}, 0), QMRange(1, 0));
    EXPECT_EQ(editor.rangeWithoutEdgeGaps({20, 2}, 0), QMRange(10, 0));
    // Gaps 1 and 2 lie before the run and gaps 5 and 6 after it; the residues at 0 and 7 stop the
    // count at two each way.
    EXPECT_EQ(editor.maxBackwardMoveSteps({3, 2}, 0), 2u);
    EXPECT_EQ(editor.maxForwardMoveSteps({3, 2}, 0), 2u);
    // After column 8 only gaps follow up to the end, so no residue limits the move.
    EXPECT_EQ(editor.maxForwardMoveSteps({8, 1}, 0), QMAlignmentEditor::Unlimited);
    EXPECT_EQ(editor.maxBackwardMoveSteps({0, 3}, 0), 0u);
    // Only gaps: backwards from before the last column, forwards after the first.
    EXPECT_EQ(editor.maxBackwardMoveSteps({2, 3}, 1), 3u);
    EXPECT_EQ(editor.maxForwardMoveSteps({2, 3}, 1), QMAlignmentEditor::Unlimited);
    // Member 1 has 6 columns. A part starting at column 8 lies wholly past its end and gets no
    // room, not unlimited room.
    EXPECT_EQ(editor.maxForwardMoveSteps({8, 2}, 1), 0u);
}

// The steps build on each other: the delete works on the rows the clear left. Members differ in
// length, so a block takes from each only what it holds, and the third member lies outside {0, 2}
// and must stay as it was.
TEST(QMAlignmentEditorTest, ClearDeleteAndText)
{
    const QMSequenceArrayPtr array = makeAlignment({"ACGTACGT", "AC-TA", "GGGGGGGG"});
    QMAlignmentEditor editor(*array);
    // Columns 2 to 6: the second member ends at column 4 and gives three characters where the
    // first gives five. Gaps are copied too, and each member's line ends with a newline.
    EXPECT_EQ(editor.textOfRange({2, 5}, {0, 2}), QByteArray("GTACG\n-TA\n"));
    editor.clearRange({1, 3}, {0, 2});
    EXPECT_EQ(rowsOf(*array), Rows({"A---ACGT", "A---A", "GGGGGGGG"}));
    // Deleting closes the row up: A---ACGT loses columns 3 to 5 and becomes A--GT, while A---A has
    // only columns 3 and 4 to lose and keeps its trailing gaps.
    editor.deleteRange({3, 3}, {0, 2});
    EXPECT_EQ(rowsOf(*array), Rows({"A--GT", "A--", "GGGGGGGG"}));
}

TEST(QMAlignmentEditorTest, PastedTextKeepsTheResidueLettersUpperCased)
{
    const QMSequencePtr pasted = QMAlignmentEditor::pastedSequence(QStringLiteral("ac gt\nx1"));
    EXPECT_EQ(pasted->dataWithCharactersInRange({0, pasted->length()}), QByteArray("ACGTX"));
    EXPECT_EQ(pasted->name(), QStringLiteral("pasted"));
    // Text without a single letter still gives a sequence object, of length 0.
    EXPECT_EQ(QMAlignmentEditor::pastedSequence(QStringLiteral("12 3"))->length(), 0u);
}

} // namespace
