/*
 * Draws a ruler of positions in the top margin of a chart, labelled as densely as the x scale
 * allows. drawReference takes the length from the subclass, rulerStep finds the step by handing
 * chooseStep a test that measures a label, and labelForIndexWithStep writes the texts. Measuring
 * and drawing share rulerFont, so the spacing found holds for what is drawn.
 */
#include "app/QMOutlineView.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

QMOutlineView::QMOutlineView(QWidget *parent) : QMChartView(parent) {}

void QMOutlineView::awakeFromNib()
{
    QMChartView::awakeFromNib();
    if (!isInScrollView())
        return;
    // The width follows the panel's as it is resized; the height fills the panel.
    setAutoresizingMask(WidthSizable);
    setAutoSizeSettings({2, 1});
}

QString QMOutlineView::labelForIndexWithStep(quint32 index, quint32 step)
{
    if (index == 0)
        return QStringLiteral("1");
    // Widened before adding, so that the largest 32-bit index does not wrap to 0. Index 1999 at
    // step 1000 gives 2000, hence "2k".
    const quint64 p = quint64(index) + 1;
    if (step >= 1000000000)
        return QStringLiteral("%1G").arg(p / 1000000000);
    if (step >= 1000000)
        return QStringLiteral("%1M").arg(p / 1000000);
    if (step >= 1000)
        return QStringLiteral("%1k").arg(p / 1000);
    return QString::number(p);
}

quint32 QMOutlineView::chooseStep(const std::function<bool(quint32)> &fits)
{
    quint32 s = 1;
    for (int decade = 0; decade < 9; ++decade, s *= 10) {
        // Half of s is tried only once s fits, so 5 belongs to the decade of 10. If 6 is the least
        // that fits, then 1, 2 and 3 fail, 10 fits, 5 does not, and 10 is the answer.
        if (fits(s))
            return s / 2 > 0 && fits(s / 2) ? s / 2 : s;
        for (const quint32 multiple : {2u, 3u}) {
            if (fits(multiple * s))
                return multiple * s;
        }
    }
    return 1000000000;
}

QFont QMOutlineView::rulerFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(8);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    return font;
}

bool QMOutlineView::tryStepSizeWithLargestLabelIndex(quint32 step, quint32 largestIndex) const
{
    const QFontMetricsF metrics(rulerFont());
    // A label 20 wide needs more than 30 units: at scale 0.5 a step of 50 gives 25 and fails,
    // while 100 gives 50 and fits.
    return step * xScale() >
           1.5 * metrics.horizontalAdvance(labelForIndexWithStep(largestIndex, step));
}

quint32 QMOutlineView::rulerStep(quint32 largestIndex) const
{
    return chooseStep(
        [&](quint32 step) { return tryStepSizeWithLargestLabelIndex(step, largestIndex); });
}

void QMOutlineView::drawReference(QPainter &painter)
{
    const QFont font = rulerFont();
    const QColor color = isDrawingToScreen() ? QColor::fromRgbF(0.9, 0.9, 0.9) : Qt::black;
    const QFontMetricsF metrics(font);
    // Inside the top margin, just above the chart.
    const double baseline = frameSize().height() - margins().top + 1;
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const auto drawAt = [&](const QString &text, double x) {
        // View y runs upwards: the text is drawn upright from its baseline.
        painter.save();
        painter.translate(x, baseline);
        painter.scale(1, -1);
        painter.drawText(QPointF(0, 0), text);
        painter.restore();
    };
    const quint32 length = rulerLength();
    if (length == 0) {
        drawAt(emptyRulerText(), margins().left);
    } else {
        const quint32 step = rulerStep(length);
        // Only the labels near the drawn area cost anything.
        const QRectF area = currentDrawRect();
        // Labels are centred on their position, so one just outside the area can still reach into
        // it.
        const double slack = metrics.horizontalAdvance(labelForIndexWithStep(length, step));
        // Starting at step - 1 puts the labels on 1-based multiples of the step: index 9 at step
        // 10 reads "10". The 64-bit index cannot wrap when a step is added near the 32-bit limit.
        for (quint64 index = step - 1; index < length; index += step) {
            const double x = viewXForPlotX(double(index));
            if (x < area.left() - slack || x > area.right() + slack)
                continue;
            const QString label = labelForIndexWithStep(quint32(index), step);
            drawAt(label, x - metrics.horizontalAdvance(label) / 2);
        }
    }
    painter.restore();
}
