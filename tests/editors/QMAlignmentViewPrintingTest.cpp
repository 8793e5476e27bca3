/*
 * Prints alignments to a PDF and counts its pages, to fix how line groups are spread over pages
 * and that the screen layout survives. printedPages() loads the residues and runs a whole print
 * operation; the last test calls beginPrinting() and endPrinting() itself. Fixed font and name
 * measures keep the page counts independent of the installed fonts.
 */
#include "AlignmentViewFixture.h"

#include "PdfPrinting.h"
#include "platform/PrintInfo.h"
#include "platform/PrintOperation.h"

#include <QTemporaryDir>

namespace {

// The view made for printing, outside any window.
class QMAlignmentViewPrintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.setFontMeasure(&alignmentMetrics);
        view.setNameMeasure([](const QRawFont &, const QString &name) {
            return AlignmentNameAdvance * name.size();
        });
    }

    int printedPages(const QList<QByteArray> &residues)
    {
        view.setSequences(makeAlignment(residues));
        const QString pdf = dir.filePath(QStringLiteral("alignment.pdf"));
        platform::PrintOperation operation(&view, printInfo(pdf));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return an int.
        EXPECT_TRUE(operation.runOperation());
        return pdfPageCount(pdf);
    }

    QTemporaryDir dir;
    QMAlignmentView view;
};

// Seven pages take 49 groups and the last group needs an eighth.
TEST_F(QMAlignmentViewPrintingTest, GroupsThatFitArePrintedWholeOnEachPage)
{
    // 20 columns a printed group of 3 rows (80 high): 50 groups, 7 a page.
    EXPECT_EQ(printedPages({QByteArray(1000, 'A'), QByteArray(1000, 'C'), QByteArray(990, 'G')}),
              8);
}

// A new group does not start below the rest of a cut one: run together, 200 rows at 29 a page
// would need only 7 pages.
TEST_F(QMAlignmentViewPrintingTest, TallGroupsAreCutBetweenRows)
{
    // 40 rows: 29 under the numbers, then 11 on a second page; 5 groups of 20 columns.
    EXPECT_EQ(printedPages(QList<QByteArray>(40, QByteArray(100, 'T'))), 10);
}

TEST_F(QMAlignmentViewPrintingTest, ScreenLayoutComesBackAfterPrinting)
{
    view.setAutoWrap(false);
    view.setCharactersPerLine(50);
    // 120 columns print as 6 groups of 20, which fit on one page, but make 3 groups of up to 50 on
    // screen. printedPages() loads equal residues again, so the frame sizes can be compared.
    const QList<QByteArray> members(3, QByteArray(120, 'A'));
    view.setSequences(makeAlignment(members));
    const QSizeF frame = view.frameSize();
    EXPECT_EQ(printedPages(members), 1);
    EXPECT_EQ(view.layout().charactersPerLine(), 50u);
    EXPECT_DOUBLE_EQ(view.layout().topMargin(), 2);
    EXPECT_EQ(view.frameSize(), frame);
}

TEST_F(QMAlignmentViewPrintingTest, AlignmentWithoutColumnsHasNoPages)
{
    view.setSequences(makeAlignment({"", ""}));
    view.beginPrinting(printInfo(QString()));
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_EQ(view.knowsPageRange(), (std::pair<int, int>(1, 0)));
    view.endPrinting();
}

} // namespace
