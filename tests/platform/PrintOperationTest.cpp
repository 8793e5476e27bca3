/*
 * Prints widgets to PDF files in a temporary directory and counts the pages that come out. The
 * number of pages follows either from the pagination mode in the print information or from the
 * view itself, when it implements the pagination interface. A last case destroys the view before
 * printing.
 */
#include "platform/PrintOperation.h"

#include "platform/PrintPagination.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using platform::PrintInfo;
using platform::PrintOperation;

namespace {

// Counts page objects by searching the raw file; the lookahead leaves out the /Pages nodes of the
// page tree. A file that cannot be opened gives -1, which no expected count equals.
int pdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString pdf = QString::fromLatin1(file.readAll());
    return int(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

// Lays out three pages of its own.
class PagedView : public QWidget, public platform::PrintPagination
{
public:
    std::optional<std::pair<int, int>> knowsPageRange() override { return std::pair{1, 3}; }
    // Pages count from 1, so page 1 starts at y 0 and page 3 covers 200 to 300, the end of the
    // view.
    QRectF rectForPage(int page) override { return QRectF(0, (page - 1) * 100, 200, 100); }
};

PrintInfo pdfPrintInfo(const QString &path)
{
    PrintInfo info;
    info.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(72, 90, 72, 90), QPageLayout::Point));
    info.setOutputFileName(path);
    return info;
}

} // namespace

TEST(PrintOperation, PaginatesByThePrintInformationsModes)
{
    // A4 less the margins leaves 451 x 662 points.
    QWidget view;
    view.resize(300, 2000);
    QTemporaryDir dir;
    struct Case
    {
        PrintInfo::PaginationMode vertical;
        int pages;
    };
    // Three pages of 662 cover 1986 of the 2000 units, so automatic pagination needs a fourth for
    // the last 14. Fitting scales the view down and clipping cuts it off, which leaves one page
    // each.
    for (const Case &c : {Case{PrintInfo::AutoPagination, 4}, Case{PrintInfo::FitPagination, 1},
                          Case{PrintInfo::ClipPagination, 1}}) {
        const QString pdf = dir.filePath(QStringLiteral("view%1.pdf").arg(c.vertical));
        PrintInfo info = pdfPrintInfo(pdf);
        info.setVerticalPagination(c.vertical);
        PrintOperation operation(&view, info);
        EXPECT_EQ(operation.pageRects().size(), c.pages) << c.vertical;
        EXPECT_TRUE(operation.runOperation());
        EXPECT_EQ(pdfPageCount(pdf), c.pages) << c.vertical;
    }
    PrintInfo fit = pdfPrintInfo(dir.filePath(QStringLiteral("fit.pdf")));
    fit.setVerticalPagination(PrintInfo::FitPagination);
    EXPECT_NEAR(PrintOperation(&view, fit).scale(), 662.0 / 2000, 0.01);
}

TEST(PrintOperation, AViewThatKnowsItsPagesPrintsThem)
{
    PagedView view;
    view.resize(200, 300);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("paged.pdf"));
    PrintOperation operation(&view, pdfPrintInfo(pdf));
    operation.setShowsPrintPanel(false);
    bool printed = false;
    // The handler writes to a local variable that is checked on the next line, so it has to be
    // called before this call returns.
    operation.runOperationModalForWindow(nullptr, [&printed](bool success) { printed = success; });
    EXPECT_TRUE(printed);
    EXPECT_EQ(pdfPageCount(pdf), 3);
}

TEST(PrintOperation, AViewThatWentPrintsNothing)
{
    auto *view = new QWidget;
    PrintOperation operation(view, PrintInfo());
    // The operation outlives its view here and must notice that, reporting failure instead of
    // using the dead pointer.
    delete view;
    EXPECT_FALSE(operation.runOperation());
}
