/*
 * Helpers for printing results: text is put into a parentless plain text view sized to hold it,
 * pages are turned sideways, and a chart whose pane takes up no room is detected.
 */
#include "analysis/QMResultPrinting.h"

#include "app/QMView.h"
#include "platform/PrintInfo.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextDocument>

namespace QMResultPrinting {

QFont fixedPitchFont(double pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointSize);
    return font;
}

std::unique_ptr<QPlainTextEdit> textViewForPrinting(const QString &text, const QSizeF &size)
{
    auto view = std::make_unique<QPlainTextEdit>();
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFont(fixedPitchFont(8));
    view->setPlainText(text);
    view->resize(size.toSize());
    // Grows vertically only: as tall as the laid-out text, at least the page.
    QTextDocument *document = view->document();
    document->setTextWidth(size.width());
    const double lineHeight = view->fontMetrics().lineSpacing();
    // A page 700 high and 100 lines spaced 12 apart give max(700, 1208) = 1208, while a short text
    // keeps the page's 700.
    const double height = std::max(size.height(), document->lineCount() * lineHeight + 8);
    view->resize(QSizeF(size.width(), height).toSize());
    return view;
}

void setLandscapeOrientation(platform::PrintInfo &printInfo)
{
    QPageLayout layout = printInfo.pageLayout();
    layout.setOrientation(QPageLayout::Landscape);
    // The layout changed above is a local copy, so without this call the print info would stay as
    // it was.
    printInfo.setPageLayout(layout);
}

bool isChartCollapsed(const QSplitter *splitView, const QMView &chart)
{
    if (splitView) {
        const int pane = splitView->indexOf(const_cast<QMView *>(&chart));
        // indexOf gives -1 for a widget that is not itself a pane, such as one nested deeper; the
        // visible height then decides.
        if (pane >= 0 && splitView->sizes().value(pane) == 0)
            return true;
    }
    return chart.visibleRect().height() == 0;
}

} // namespace QMResultPrinting
