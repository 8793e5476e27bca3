#include "SequenceViewFixture.h"

#include "PdfPrinting.h"
#include "platform/PrintInfo.h"
#include "platform/PrintOperation.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

// Prints the view's pages through its pagination and page drawing, in vector form.
bool printPages(QMView &view, const platform::PrintInfo &info)
{
    QPrinter printer(QPrinter::HighResolution);
    info.applyToPrinter(printer);
    view.beginPrinting(info);
    const auto range = view.knowsPageRange();
    QPainter painter;
    bool printed = range && painter.begin(&printer);
    const double pointsToDevice = printer.resolution() / 72.0;
    for (int page = range ? range->first : 1; printed && page <= range->second; ++page) {
        if (page > range->first)
            printed = printer.newPage();
        const QRectF rect = view.rectForPage(page);
        painter.save();
        painter.scale(pointsToDevice, pointsToDevice);
        painter.translate(view.locationOfPrintRect(rect));
        view.drawPageRect(painter, rect);
        painter.restore();
    }
    printed = painter.end() && printed;
    view.endPrinting();
    return printed;
}

// The view made for printing: outside any window, with exact metrics.
class QMSequenceViewPrintingTest : public ::testing::Test
{
protected:
    void SetUp() override { view.setFontMeasure(&exactMetrics); }
    TestSequenceView view;
};

TEST_F(QMSequenceViewPrintingTest, PagesBreakBetweenWholeLines)
{
    view.setSequence(makeSequence(QByteArray(10000, 'A')));
    const QSizeF screenSize = view.frameSize();
    const quint32 screenColumns = view.wrappedColumns();
    view.beginPrinting(printInfo());
    const auto range = view.knowsPageRange();
    // Print lines are twice the cap height; no margins; 3 blocks fit in 400 points.
    EXPECT_DOUBLE_EQ(view.lineHeight(), 20);
    EXPECT_DOUBLE_EQ(view.topMargin(), 0);
    EXPECT_DOUBLE_EQ(view.leftMargin(), 0);
    EXPECT_EQ(view.wrappedColumns(), 3u);
    EXPECT_EQ(view.lines(), 334u);
    EXPECT_EQ(view.linesPerPage(), 30u);
    ASSERT_TRUE(range);
    EXPECT_EQ(*range, std::make_pair(1, 12));
    EXPECT_EQ(view.frameSize(), QSizeF(400, 334 * 20));
    EXPECT_EQ(view.rectForPage(1), QRectF(0, 0, 400, 600));
    EXPECT_EQ(view.rectForPage(3), QRectF(0, 1200, 400, 600));
    EXPECT_EQ(view.locationOfPrintRect(view.rectForPage(3)), QPointF(0, 0));
    view.endPrinting();
    EXPECT_EQ(view.frameSize(), screenSize);
    // Back to the screen's layout.
    EXPECT_DOUBLE_EQ(view.topMargin(), 8);
    EXPECT_EQ(view.wrappedColumns(), screenColumns);
}

TEST_F(QMSequenceViewPrintingTest, PrintedLineHeightIgnoresTheScreensExtraSpace)
{
    view.setLineSpacingMultiplier(0.5);
    EXPECT_DOUBLE_EQ(view.lineHeight(), 15);
    view.setSequence(makeSequence("ACGT"));
    view.beginPrinting(printInfo());
    view.knowsPageRange();
    EXPECT_DOUBLE_EQ(view.lineHeight(), 10);
    view.endPrinting();
}

TEST_F(QMSequenceViewPrintingTest, DegeneratePagesStillHoldOneBlockAndOneLine)
{
    view.setSequence(makeSequence(QByteArray(100, 'A')));
    // Printable area 60 by 10: narrower than a block, shorter than a line.
    view.beginPrinting(printInfo(QString(), {100, 50}, 20));
    const auto range = view.knowsPageRange();
    EXPECT_EQ(view.wrappedColumns(), 1u);
    EXPECT_EQ(view.linesPerPage(), 1u);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->second, 10);
    view.endPrinting();

    // An empty sequence prints one page with its position number.
    view.setSequence(makeSequence(""));
    view.beginPrinting(printInfo());
    EXPECT_EQ(view.knowsPageRange()->second, 1);
    view.endPrinting();
}

TEST_F(QMSequenceViewPrintingTest, PrintsALongSequenceToAPdf)
{
    QTemporaryDir directory;
    const QString pdf = directory.filePath(QStringLiteral("sequence.pdf"));
    QByteArray residues;
    for (int i = 0; i < 2500; ++i)
        residues.append("ACGT");
    view.setSequence(makeSequence(residues));
    ASSERT_TRUE(printPages(view, printInfo(pdf)));
    EXPECT_EQ(pdfPageCount(pdf), 12);
    // The residues stay text.
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("/FontFile2"));
}

TEST_F(QMSequenceViewPrintingTest, PrintsWithTheRealFontMetrics)
{
    QTemporaryDir directory;
    const QString pdf = directory.filePath(QStringLiteral("measured.pdf"));
    view.setFontMeasure(nullptr);
    view.setSequence(makeSequence(QByteArray(20000, 'G')));
    view.beginPrinting(printInfo(pdf));
    const int pages = view.knowsPageRange()->second;
    // DejaVu Sans Mono at 12 points: caps of about 8.8 points, letters 7.2 wide.
    EXPECT_NEAR(view.fontHeight(), 8.75, 0.3);
    EXPECT_NEAR(view.fontWidth(), 7.22, 0.1);
    const quint32 perPage = view.linesPerPage() * view.charactersPerLine();
    EXPECT_EQ(pages, int((20000 + perPage - 1) / perPage));
    view.endPrinting();
    ASSERT_TRUE(printPages(view, printInfo(pdf)));
    EXPECT_EQ(pdfPageCount(pdf), pages);
}

// A page begins with a line: its number must not reach above the printable area.
TEST_F(QMSequenceViewPrintingTest, EveryNumberOfAPageIsPrintedWholeInsideItsLine)
{
    view.setFontMeasure(nullptr);
    view.setSequence(makeSequence(QByteArray(20000, 'G')));
    const platform::PrintInfo info = printInfo();
    view.beginPrinting(info);
    ASSERT_GE(view.knowsPageRange()->second, 2);
    // Page 2 on paper of 500 by 700 points, 4 pixels a point, printable from (50, 50).
    constexpr double scale = 4;
    QImage paper(QSize(500, 700) * scale, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.scale(scale, scale);
    painter.translate(50, 50);
    view.drawPageRect(painter, view.rectForPage(2));
    painter.end();
    const double lineHeight = view.lineHeight();
    const quint32 lines = view.linesPerPage();
    view.endPrinting();

    const std::vector<std::pair<int, int>> bands = redRowBands(paper);
    ASSERT_EQ(bands.size(), lines);
    int tallest = 0;
    for (const auto &[first, last] : bands)
        tallest = std::max(tallest, last - first);
    for (quint32 line = 0; line < lines; ++line) {
        const double top = (50 + line * lineHeight) * scale;
        EXPECT_GE(bands[line].first, top) << line;
        EXPECT_LT(bands[line].second, top + lineHeight * scale) << line;
        // Cut off, the first would be shorter than the others.
        EXPECT_GE(bands[line].second - bands[line].first, tallest - 2) << line;
    }
}

TEST_F(QMSequenceViewPrintingTest, ThePlatformPrintOperationDrawsEveryPageAsVectors)
{
    QTemporaryDir directory;
    const QString pdf = directory.filePath(QStringLiteral("operation.pdf"));
    // Small paper: 130 by 100 printable, one block and 5 lines a page.
    const platform::PrintInfo info = printInfo(pdf, {150, 120}, 10);
    view.setSequence(makeSequence(QByteArray(120, 'T')));
    platform::PrintOperation operation(&view, info);
    ASSERT_TRUE(operation.runOperation());
    EXPECT_FALSE(view.isPrinting());
    EXPECT_EQ(pdfPageCount(pdf), 3);

    // Rendering the widget would have sent each page through a bitmap.
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("/Subtype /Image"));
}

} // namespace
