/*
 * Paints alignments into an image and compares pixels with the colours expected for residues,
 * selection, names, grid lines, the consensus row and identity marks. A test loads rows with
 * show(), sets options or a selection on the view, gets a QImage from render() and samples chosen
 * pixels. The image is a snapshot, so after an option changes render() has to run again before
 * anything is sampled.
 */
#include "AlignmentViewFixture.h"

#include "app/QMColorAdditions.h"

namespace {

using QMAlignmentViewDrawingTest = AlignmentViewTest;

// Dereferences the lookup directly, so pass only residues that have a colour. A gap has none; its
// cell is compared with white instead.
QColor nucleotideColor(char residue)
{
    return *QMColorAdditions::colorForNucleicAcid(residue);
}

// Mixes each channel from otherFraction of other and the rest of color: blended(selection,
// residue, 0.2) is 80 % selection and 20 % residue, so the order of the two colours matters. Keep
// otherFraction between 0 and 1, or a channel can leave the range that fromRgbF() accepts.
QColor blended(const QColor &color, const QColor &other, double otherFraction)
{
    const double f = 1 - otherFraction;
    return QColor::fromRgbF(float(color.redF() * f + other.redF() * otherFraction),
                            float(color.greenF() * f + other.greenF() * otherFraction),
                            float(color.blueF() * f + other.blueF() * otherFraction));
}

// The grey expected of the grid lines, held here by value. If the view draws them in another grey,
// the threshold in the grid test has to follow.
const QColor GridColor = QColor::fromRgbF(0.3f, 0.3f, 0.3f);

TEST_F(QMAlignmentViewDrawingTest, ResidueColoursLandInTheirCells)
{
    // Member 1 has 4 residues and the others 8, so column 5 exists in the alignment but not in
    // that member.
    show({"ACGTACGT", "TTTT", "GGGGGGGG"});
    const QImage image = render();
    EXPECT_PRED2(sameColor, cellColor(image, 0, 0), nucleotideColor('A'));
    EXPECT_PRED2(sameColor, cellColor(image, 1, 0), nucleotideColor('C'));
    EXPECT_PRED2(sameColor, cellColor(image, 3, 1), nucleotideColor('T'));
    EXPECT_PRED2(sameColor, cellColor(image, 7, 2), nucleotideColor('G'));
    // Past a shorter member's end a gap, which has no colour.
    EXPECT_PRED2(sameColor, cellColor(image, 5, 1), QColor(Qt::white));

    view->setDrawBackgroundColors(false);
    EXPECT_PRED2(sameColor, cellColor(render(), 0, 0), QColor(Qt::white));
}

TEST_F(QMAlignmentViewDrawingTest, ProteinsTakeTheAminoAcidColours)
{
    show({"WWWW", "KKKK", "WWWW"}, QMMoleculeType().proteinMoleculeType());
    const QImage image = render();
    EXPECT_PRED2(sameColor, cellColor(image, 1, 0), *QMColorAdditions::colorForAminoAcid('W'));
    EXPECT_PRED2(sameColor, cellColor(image, 1, 1), *QMColorAdditions::colorForAminoAcid('K'));
}

TEST_F(QMAlignmentViewDrawingTest, SelectedCellsBlendTheSelectionColour)
{
    show({"AAAAAAAA", "AAAAAAAA", "AAAAAAAA"});
    // The first two numbers are gaps between columns, the last two are members with both ends
    // included: columns 2 to 4 of members 1 and 2. Column 5 and member 0 are the nearest cells
    // outside and keep their residue colour.
    view->setSelection(QMMakeAlignmentBlockSelection(2, 5, 1, 2));
    const QImage image = render();
    const QColor selection = view->selectionColor();
    EXPECT_PRED2(sameColor, cellColor(image, 2, 1), blended(selection, nucleotideColor('A'), 0.2));
    EXPECT_PRED2(sameColor, cellColor(image, 4, 2), blended(selection, nucleotideColor('A'), 0.2));
    EXPECT_PRED2(sameColor, cellColor(image, 5, 1), nucleotideColor('A'));
    EXPECT_PRED2(sameColor, cellColor(image, 2, 0), nucleotideColor('A'));

    // Without residue colours the plain selection colour.
    view->setDrawBackgroundColors(false);
    EXPECT_PRED2(sameColor, cellColor(render(), 3, 1), selection);
}

TEST_F(QMAlignmentViewDrawingTest, NamesSelectedInTheNameColumnAreFilled)
{
    show({"AAAA", "AAAA", "AAAA"});
    platform::IndexSet names;
    names.addIndex(1);
    view->setNameDisplaySelectedSequences(names);
    const QImage image = render();
    const QMAlignmentLayout &layout = view->layout();
    // Left of the name's first letter, inside the strip.
    const auto namePixel = [&](quint32 member) {
        // Rows are 20 high, so + 10 is the middle of a row; for member 1 the sample lies 30 below
        // the top of the rows.
        return image.pixelColor(13, int(layout.rowsTop(0) + member * 20 + 10));
    };
    EXPECT_PRED2(sameColor, namePixel(1), view->selectionColor());
    EXPECT_PRED2(sameColor, namePixel(0), QColor(Qt::white));
}

// The darkest pixel of the few around a point.
int darkest(const QImage &image, QPointF point, bool alongX)
{
    // Starts at the lightest grey and takes the minimum over the offsets -1, 0 and 1, because a
    // line on a fractional coordinate can land on either neighbouring pixel. alongX has to step
    // across the line: true for vertical lines, false for horizontal ones.
    int value = 255;
    for (int d = -1; d <= 1; ++d) {
        const QPoint p = point.toPoint() + (alongX ? QPoint(d, 0) : QPoint(0, d));
        value = std::min(value, qGray(image.pixel(p)));
    }
    return value;
}

TEST_F(QMAlignmentViewDrawingTest, GridLinesLieOnTheCellEdges)
{
    // Yellow cells: the grey lines stand out.
    show({"AAAAAAAA", "AAAAAAAA", "AAAAAAAA"});
    const QMAlignmentLayout &layout = view->layout();
    // An inner cell, so the edges tested are shared with neighbours and are not the border of the
    // alignment.
    const QRectF cell = layout.rectOfCharacterAtIndex(3, 1);
    // Lines thinner than a pixel, so lighter than their grey.
    const int line = (qGray(GridColor.rgb()) + qGray(nucleotideColor('A').rgb())) / 2;
    // Brightness of the bare fill. A sample darker than the halfway value counts as a grid line,
    // one within 3 of this value as no line.
    const int yellow = qGray(nucleotideColor('A').rgb());
    QImage image = render();
    // Left edge and top edge of the cell, away from its corners.
    EXPECT_LT(darkest(image, {cell.left(), cell.center().y() - 5}, true), line);
    EXPECT_LT(darkest(image, {cell.left() + 3, cell.top()}, false), line);
    EXPECT_NEAR(darkest(image, {cell.left() + 3, cell.center().y() - 5}, true), yellow, 3);

    // The options go off one after the other, which shows that each removes its own lines and that
    // the horizontal ones survive the first switch.
    view->setDrawVerticalGridLines(false);
    image = render();
    EXPECT_NEAR(darkest(image, {cell.left(), cell.center().y() - 5}, true), yellow, 3);
    EXPECT_LT(darkest(image, {cell.left() + 3, cell.top()}, false), line);
    view->setDrawHorizontalGridLines(false);
    image = render();
    // No seams between the fills either.
    EXPECT_NEAR(darkest(image, {cell.left() + 3, cell.top()}, false), yellow, 3);
}

TEST_F(QMAlignmentViewDrawingTest, ConsensusRowUnderTheMembers)
{
    // Read down the columns: 0 is A, A, A; 1 is A, A, T, still two of three; 3 is C, G, T, where
    // no residue passes half.
    show({"AAAC", "AACG", "ATGT"});
    view->setDrawConsensus(true);
    const QImage image = render();
    const QMAlignmentLayout &layout = view->layout();
    const auto consensusPixel = [&](quint32 column) {
        return image.pixelColor(
            (layout.positionOfConsensusAtIndex(column) + QPointF(2.5, 2.5)).toPoint());
    };
    // A consensus cell is 40 % residue colour and 60 % this grey. Columns 0 and 1 get the same
    // mix, so three members agreeing look no stronger than two.
    const QColor grey = QColor::fromRgbF(0.85f, 0.85f, 0.85f);
    EXPECT_PRED2(sameColor, consensusPixel(0), blended(nucleotideColor('A'), grey, 0.6));
    EXPECT_PRED2(sameColor, consensusPixel(1), blended(nucleotideColor('A'), grey, 0.6));
    // No residue held by more than half of the members.
    EXPECT_PRED2(sameColor, consensusPixel(3), grey);
}

TEST_F(QMAlignmentViewDrawingTest, IdentityMarksBetweenTwoMembers)
{
    show({"AAC-", "ACCA"});
    view->setDrawConsensus(true);
    // Keeps horizontal lines from darkening the samples. The vertical ones can stay, since the
    // samples lie 8 to the right of the cell's left edge.
    view->setDrawHorizontalGridLines(false);
    const QImage image = render();
    const QMAlignmentLayout &layout = view->layout();
    const double h = layout.consensusDisplayRealHeight();
    const auto markPixel = [&](quint32 column, double dy) {
        // dy counts from the middle of the consensus row. At -3.5 a bar is still dark but a dot
        // does not reach that far, so sampling column 1 at both 0 and -3.5 tells the two marks
        // apart.
        const QPointF centre = layout.positionOfConsensusAtIndex(column) + QPointF(8, h / 2 + dy);
        return qGray(image.pixel(centre.toPoint()));
    };
    // A bar where both are equal, a dot where they differ, nothing at a gap.
    EXPECT_LT(markPixel(0, -3.5), 40);
    EXPECT_LT(markPixel(1, 0), 40);
    EXPECT_GT(markPixel(1, -3.5), 100);
    EXPECT_GT(markPixel(3, 0), 100);
}

TEST_F(QMAlignmentViewDrawingTest, DrawsNamesWithoutColumns)
{
    // Members without residues make no line groups, yet their names still have to be drawn.
    show({"", ""});
    EXPECT_EQ(view->layout().lineGroups(), 0u);
    const QImage image = render();
    // Some dark pixels of the names in the name column, none where residues would be.
    const auto darkPixels = [&](const QRect &area) {
        int dark = 0;
        // QRect::bottom() and right() belong to the rectangle, hence <=. The area has to lie
        // inside the image, as QImage::pixel() needs valid coordinates.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    // A lower bound and not an exact count, because the shapes of the letters depend on the font.
    EXPECT_GT(darkPixels(QRect(6, 14, 64, 40)), 20);
    EXPECT_EQ(darkPixels(QRect(70, 0, 400, 100)), 0);
}

} // namespace
