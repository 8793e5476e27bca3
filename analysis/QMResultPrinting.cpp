#include "analysis/QMResultPrinting.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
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
    const double height = std::max(size.height(), document->lineCount() * lineHeight + 8);
    view->resize(QSizeF(size.width(), height).toSize());
    return view;
}

} // namespace QMResultPrinting
