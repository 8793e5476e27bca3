/*
 * Checks where a sequence view puts its residues and what it paints there. The layout tests work
 * from a fixed font size, derive the sizes of cells, blocks, lines and margins, and then check
 * wrapping, positions and hit tests against them. The drawing tests grab the viewport as an image
 * and look at single pixels, at coordinates worked out from the same sizes. With the fixture's
 * settings a cell is 12 by 20 points, a block of ten with its gap is 126 wide, and the text starts
 * at 9, 8.
 */
#include "SequenceViewFixture.h"

#include <QImage>
#include <QPalette>
#include <QScrollBar>

namespace {

using QMSequenceViewLayoutTest = SequenceViewTest;

TEST_F(QMSequenceViewLayoutTest, MetricsFollowTheFontAndTheSpacings)
{
    EXPECT_DOUBLE_EQ(view->fontHeight(), 10);
    EXPECT_DOUBLE_EQ(view->fontWidth(), 6);
    EXPECT_DOUBLE_EQ(view->lineHeight(), 20);
    EXPECT_DOUBLE_EQ(view->lineVerticalWhitespace(), 5);
    EXPECT_DOUBLE_EQ(view->characterWidth(), 12);
    EXPECT_DOUBLE_EQ(view->columnWidth(), 120);
    EXPECT_DOUBLE_EQ(view->columnSpacing(), 6);
    EXPECT_DOUBLE_EQ(view->columnTotalWidth(), 126);
    // Margins are whole points, halves rounded away from zero (7.5 gives 8).
    EXPECT_DOUBLE_EQ(view->leftMargin(), 9);
    EXPECT_DOUBLE_EQ(view->rightMargin(), 8);
    EXPECT_DOUBLE_EQ(view->topMargin(), 8);
    EXPECT_DOUBLE_EQ(view->bottomMargin(), 8);

    view->setLineSpacingMultiplier(0.5);
    view->setColumnSpacingMultiplier(2);
    view->setCharacterSpacingMultiplier(0);
    // The multiplier adds its share of the font height, 10 + 0.5 × 10 = 15. The white space of 2.5
    // is half of what was added.
    EXPECT_DOUBLE_EQ(view->lineHeight(), 15);
    EXPECT_DOUBLE_EQ(view->lineVerticalWhitespace(), 2.5);
    // With a multiplier of zero the cell is as wide as the font, so a block is 10 × 6 = 60 and
    // with its gap 66.
    EXPECT_DOUBLE_EQ(view->characterWidth(), 6);
    EXPECT_DOUBLE_EQ(view->columnSpacing(), 6);
    EXPECT_DOUBLE_EQ(view->columnTotalWidth(), 66);
    EXPECT_DOUBLE_EQ(view->topMargin(), 6);
}

TEST_F(QMSequenceViewLayoutTest, TheLittleFontIsThreeQuartersOfTheResidueFont)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(16);
    view->setFont(font);
    EXPECT_DOUBLE_EQ(view->littleFont().pointSizeF(), 12);
    // A font given to the widget as such, as an interface file does, counts too.
    font.setPointSizeF(20);
    // The cast calls the setter of QWidget, which is not virtual, so the view's own setter is
    // bypassed. The view must still notice the new font and derive the little one from it.
    static_cast<QWidget *>(view)->setFont(font);
    EXPECT_DOUBLE_EQ(view->font().pointSizeF(), 20);
    EXPECT_DOUBLE_EQ(view->littleFont().pointSizeF(), 15);
}

TEST_F(QMSequenceViewLayoutTest, ResiduesPerBlockNeverFallToZero)
{
    // Zero is raised to one. With no residues in a block a line would hold none, and the number of
    // lines could not be worked out.
    view->setCharactersPerColumn(0);
    EXPECT_EQ(view->charactersPerColumn(), 1u);
    EXPECT_EQ(view->charactersPerLine(), 6u);
    EXPECT_DOUBLE_EQ(view->columnWidth(), 12);
}

TEST_F(QMSequenceViewLayoutTest, DefaultWrapIsSixFixedBlocksOrAtLeastOneUnderAutoWrap)
{
    // A view of its own is needed here, since the fixture changes the defaults of the shared one.
    TestSequenceView fresh;
    EXPECT_EQ(fresh.columns(), 6u);
    EXPECT_EQ(fresh.charactersPerColumn(), 10u);
    EXPECT_TRUE(fresh.autoWrap());
    EXPECT_EQ(fresh.minColumns(), 1u);
    // The largest 32-bit unsigned number, which in practice means no upper limit.
    EXPECT_EQ(fresh.maxColumns(), 4294967295u);
    // The default font is the monospace font Debian ships, at 12 points.
    EXPECT_EQ(fresh.font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_DOUBLE_EQ(fresh.font().pointSizeF(), 12);
    // Three quarters of 12 would be 9, so the initial little font has a size of its own. The ratio
    // comes in when a font is set.
    EXPECT_DOUBLE_EQ(fresh.littleFont().pointSizeF(), 8);
    EXPECT_GT(fresh.fontHeight(), 0);

    show("ACGT");
    EXPECT_EQ(view->wrappedColumns(), 6u);
    EXPECT_EQ(view->charactersPerLine(), 60u);
}

TEST_F(QMSequenceViewLayoutTest, AutoWrapFitsBlocksBetweenTheMargins)
{
    // At 395 points (395 - 17) / 126 is exactly 3, and one point less leaves room for only 2. A
    // view too narrow for a block still gets one, even with a minimum of 0. The minimum applies
    // where fewer blocks fit, as with 4 at 200 points, and the maximum wins when the two
    // contradict each other, as with 5 and 3.
    struct Case
    {
        double width;
        quint32 min, max, columns;
    };
    // 9 + 8 of margins and 126 a block.
    const Case cases[] = {
        {395, 1, 4294967295u, 3}, {394, 1, 4294967295u, 2}, {10, 1, 4294967295u, 1},
        {10, 0, 4294967295u, 1},  {2000, 1, 4, 4},          {2000, 5, 3, 3},
        {200, 4, 9, 4},
    };
    show(QByteArray(1000, 'A'));
    view->setAutoWrap(true);
    for (const Case &c : cases) {
        view->setMinColumns(c.min);
        view->setMaxColumns(c.max);
        view->setFrameSize({c.width, 100});
        // The new width has to be set before rewrap, which works out the blocks from it.
        view->rewrap();
        EXPECT_EQ(view->wrappedColumns(), c.columns) << c.width << " " << c.min << " " << c.max;
        EXPECT_EQ(view->charactersPerLine(), c.columns * 10);
        // Division rounded up: three blocks make 30 residues a line, and 1000 residues then need
        // 34 lines.
        EXPECT_EQ(view->lines(), (1000 + c.columns * 10 - 1) / (c.columns * 10));
    }
}

TEST_F(QMSequenceViewLayoutTest, LinesAndPositionNumbers)
{
    show(QByteArray(60, 'A'));
    EXPECT_EQ(view->lines(), 1u);
    // The number shown for a line is that of its last residue, counted from one. A full line gives
    // 60, and the last line gives the length of the sequence.
    EXPECT_EQ(view->positionNumberForLine(0), 60u);

    show(QByteArray(61, 'A'));
    EXPECT_EQ(view->lines(), 2u);
    EXPECT_EQ(view->positionNumberForLine(0), 60u);
    EXPECT_EQ(view->positionNumberForLine(1), 61u);

    show("");
    EXPECT_EQ(view->lines(), 0u);
    EXPECT_EQ(view->positionNumberForLine(0), 0u);
    view->resizeAndRewrap();
    // With no lines the height is that of the two margins, 8 + 8.
    EXPECT_DOUBLE_EQ(view->frameSize().height(), 16);
    EXPECT_DOUBLE_EQ(view->frameSize().width(), 6 * 126 + 17);
}

TEST_F(QMSequenceViewLayoutTest, PositionsOfResidues)
{
    show(QByteArray(100, 'A'));
    struct Case
    {
        quint32 index;
        QPointF position;
    };
    // Index 10 starts the second block at 9 + 126 = 135. Index 59 lies five blocks and nine cells
    // in, at 9 + 630 + 108 = 747. Index 100 equals the length and is valid: it is the place behind
    // the last residue, where a caret can stand.
    const Case cases[] = {
        {0, {9, 8}},
        {9, {117, 8}},
        {10, {135, 8}},
        {59, {747, 8}},
        {60, {9, 28}},
        {100, {513, 28}},
        // Clamped to the length.
        {1000, {513, 28}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(view->positionOfCharacterAtIndex(c.index), c.position) << c.index;
    EXPECT_EQ(view->rectOfCharacterAtIndex(10), QRectF(135, 8, 12, 20));
}

TEST_F(QMSequenceViewLayoutTest, HitTestMapsPointsToResiduesAndGaps)
{
    show(QByteArray(100, 'A'));
    struct Case
    {
        QPointF point;
        quint32 index;
        bool after;
        quint32 gap;
    };
    // The first cell spans 9 to 21, so its middle is at 15. The gap is the residue's index, plus
    // one if the point is in the right half or beyond the cell. Points outside the text are moved
    // to the nearest line and residue.
    const Case cases[] = {
        {{50, -1}, 0, false, 0},     // above the view
        {{5, 30}, 60, false, 60},    // left of the text on the second line
        {{12, 10}, 0, false, 0},     // left half of the first residue
        {{16, 10}, 0, true, 1},      // right half
        {{132, 10}, 9, true, 10},    // in the gap after the first block
        {{2000, 10}, 59, true, 60},  // beyond the right edge
        {{20, 1000}, 99, true, 100}, // below the last line
        {{516, 30}, 99, true, 100},  // past the last residue on the last line
        {{20, 2}, 0, true, 1},       // in the top margin: the first line
    };
    for (const Case &c : cases) {
        // The start values differ from all the expected ones, so an index that was left unset
        // would show. The same goes for the 7 and the true used for the empty sequence below.
        quint32 index = 12345;
        bool after = false;
        view->getIndexOfCharacterAtPosition(c.point, index, after);
        EXPECT_EQ(index, c.index) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(after, c.after) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(view->indexOfGapCloseToPosition(c.point), c.gap);
    }
    // Every residue's cell centre hits that residue.
    for (quint32 i = 0; i < 100; ++i)
        EXPECT_EQ(view->indexOfCharacterAtPosition(view->rectOfCharacterAtIndex(i).center()), i);

    show("");
    quint32 index = 7;
    bool after = true;
    view->getIndexOfCharacterAtPosition({100, 100}, index, after);
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(after);
}

TEST_F(QMSequenceViewLayoutTest, InAScrollViewTheFrameFillsTheClipAndScrollsByLines)
{
    show(QByteArray(10000, 'A'));
    view->setAutoWrap(true);
    view->setInScrollView(true);
    EXPECT_TRUE(view->autoSize());
    // Tells the view about the size of the clip, from which it works out its wrapping and its
    // frame.
    view->contentSizeChanged();
    const QSizeF clip = view->superviewBoundsSize();
    ASSERT_GT(clip.width(), 400);
    // The conversion drops the fraction, so only whole blocks count.
    EXPECT_EQ(view->wrappedColumns(), quint32((clip.width() - 17) / 126));
    EXPECT_DOUBLE_EQ(view->frameSize().width(), clip.width());
    EXPECT_DOUBLE_EQ(view->frameSize().height(), view->lines() * 20.0 + 16);
    EXPECT_FALSE(view->hasHorizontalScroller());
    EXPECT_DOUBLE_EQ(view->verticalLineScroll(), 20);
    EXPECT_DOUBLE_EQ(view->verticalPageScroll(), 60);
    EXPECT_DOUBLE_EQ(view->horizontalLineScroll(), 12);

    // Fixed blocks wider than the clip want the horizontal scroller.
    view->setAutoWrap(false);
    // Twenty blocks need 20 × 126 + 17 = 2537 points, and without auto wrap the view keeps them in
    // one line.
    view->setColumns(20);
    EXPECT_GT(view->frameSize().width(), clip.width());
    EXPECT_TRUE(view->hasHorizontalScroller());

    // A short sequence still fills the clip's height.
    show("ACGT");
    EXPECT_DOUBLE_EQ(view->frameSize().height(), view->superviewBoundsSize().height());
}

// Drawing, read back from the viewport.

class QMSequenceViewDrawingTest : public SequenceViewTest
{
protected:
    QImage render()
    {
        // Outside a scroll view the frame is whatever its owner gave it.
        if (view->frameSize().isEmpty())
            view->setFrameSize(view->viewport()->size());
        // The tests compare with the highlight colour of the active palette group, so the window
        // must be active and the view focused before the image is taken.
        window.activateWindow();
        view->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(view->isGlobalFirstResponder());
        // The image covers just the visible part, so its coordinates match those of the view only
        // while nothing is scrolled.
        return view->viewport()->grab().toImage();
    }
    QColor highlight() const
    {
        return view->palette().color(QPalette::Active, QPalette::Highlight);
    }
};

TEST_F(QMSequenceViewDrawingTest, SelectionBandsCoverTheBlockGaps)
{
    show(QByteArray(200, 'A'));
    view->setSelectedRange({5, 10});
    const QImage image = render();
    // Above the letters of residue 7, in the gap after residue 9, and not at residue 20.
    EXPECT_EQ(image.pixelColor(9 + 7 * 12 + 6, 9), highlight());
    // The gap behind the first block runs from 129 to 135, and this is its middle. The selection
    // of residues 5 to 14 crosses it.
    EXPECT_EQ(image.pixelColor(9 + 120 + 3, 9), highlight());
    EXPECT_NE(image.pixelColor(9 + 2 * 126 + 6, 9), highlight());
    // The same column one line further down belongs to residue 67, outside the selection.
    EXPECT_NE(image.pixelColor(9 + 7 * 12 + 6, 29), highlight());
}

// Pixels darker than mid grey in the rectangle.
int inkIn(const QImage &image, const QRect &rect)
{
    // The right and bottom of a QRect are its last column and row, so the loops include them.
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

TEST_F(QMSequenceViewDrawingTest, ResiduesAreDrawnInTheirCellsInTheChosenCase)
{
    // W is a wide letter that leaves ink in any cell it is drawn in.
    show(QByteArray(200, 'W'));
    view->setFrameSize({900, 400});
    const QImage image = render();
    // Every cell of the first block holds ink, the gap after it none.
    for (quint32 i = 0; i < 10; ++i)
        EXPECT_GT(inkIn(image, view->rectOfCharacterAtIndex(i).toRect()), 0) << i;
    // The strip from 130 to 133 stays a little clear of both neighbouring blocks, so that softened
    // letter edges don't count.
    EXPECT_EQ(inkIn(image, QRect(9 + 120 + 1, 8, 4, 20)), 0);

    show("acgtacgt");
    const QImage lower = render();
    show("ACGTACGT");
    const QImage upper = render();
    // Capitals are drawn by default whatever the stored case, so both images are equal.
    EXPECT_EQ(lower, upper);
    view->setUppercase(false);
    EXPECT_NE(render(), upper);
}

TEST_F(QMSequenceViewDrawingTest, PositionNumbersSitInsideTheirLinesAtTheRightEdgeInRed)
{
    show(QByteArray(200, 'A'));
    view->setFrameSize({800, 100});
    const QImage image = render();
    // "60", "120", "180" and "200": one red band inside each line's box (top 8 + 20 j).
    const std::vector<std::pair<int, int>> bands = redRowBands(image);
    ASSERT_EQ(bands.size(), 4u);
    for (int line = 0; line < 4; ++line) {
        EXPECT_GE(bands[line].first, 8 + 20 * line) << line;
        EXPECT_LT(bands[line].second, 8 + 20 * (line + 1)) << line;
    }
    // Right-aligned 3 points from the frame's right edge (two digits of 4 points).
    bool red = false;
    // Searches columns 789 to 799: the inset of 3 points and two digits of 4 points each.
    for (int x = 800 - 3 - 8; x < 800; ++x)
        for (int y = bands[0].first; y <= bands[0].second; ++y)
            red = red || image.pixelColor(x, y).red() > 150;
    EXPECT_TRUE(red);
}

// Sixty million residues at 60 a line would make a million lines, or 20 million points. Single
// precision holds whole numbers exactly only up to 16,777,216, so offsets down there have to be
// kept in double precision.
TEST_F(QMSequenceViewDrawingTest, DrawsExactlyAtTheEndOfAChromosome)
{
    // Twenty million points down, single precision would be off by pixels.
    auto chromosome = std::make_shared<QMSequence>();
    chromosome->setLength(60'000'000);
    view->setInScrollView(true);
    view->setSequence(chromosome);
    // Close to the end but not the last residue, so there are cells on the far side to compare
    // with.
    const quint32 residue = 60'000'000 - 35;
    view->setSelectedRange({residue, 1});
    view->scrollRangeToVisible({residue, 1});
    QImage image = render();
    // The cell is given in the coordinates of the whole sequence. Taking off the corner of the
    // visible part turns them into those of the image.
    const QRectF cell =
        view->rectOfCharacterAtIndex(residue).translated(-view->visibleRect().topLeft());
    // The check below looks one pixel above the cell, so the cell must not touch the top of the
    // image.
    ASSERT_GT(cell.top(), 2);
    EXPECT_EQ(image.pixelColor(int(cell.left()) + 2, int(cell.top())), highlight());
    // The right and bottom of a QRectF are its left and top plus its size, so the last pixel
    // inside is one less. The four samples pin the band's edges to the pixel.
    EXPECT_EQ(image.pixelColor(int(cell.right()) - 1, int(cell.bottom()) - 1), highlight());
    EXPECT_NE(image.pixelColor(int(cell.left()) + 2, int(cell.top()) - 1), highlight());
    EXPECT_NE(image.pixelColor(int(cell.right()) + 1, int(cell.top()) + 2), highlight());
    // Makes sure that the view really was scrolled, or the test would say nothing about large
    // offsets.
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
}

} // namespace
