/*
 * Paints the row lines, enzyme names and cut ticks of a chart, asking its data source for rows and
 * cuts at each drawing and keeping no copy of them. Lines, names and ticks all take their height
 * from yOfRow, so they stay aligned whatever the scale. Names and ticks are drawn just for rows
 * that meet the rectangle being painted, while the borders are drawn in full. Without a suitable
 * data source the row count is 0, and only the frame remains.
 */
#include "analysis/QMRestrictionSitesChartView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>

namespace {

// Where the names begin, and how far above the row's line their baseline sits.
constexpr double NameInset = 10;
constexpr double NameBaselineRaise = 3;

// A flat cap ends the stroke exactly at its end point; Qt's default square cap would lengthen each
// tick and line by half the pen's width.
QPen linePen(const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

QMRestrictionSitesChartView::QMRestrictionSitesChartView(QWidget *parent)
    : QMSequenceRangeChartView(parent)
{
    setMargins({100, 5, 5, 5});
    // One row is one plot unit, so this is the height of a row in points.
    setYScale(14);
    QFont font = chartFont();
    font.setPointSize(10);
    setChartFont(font);
    // The platform's grid colour.
    setBorderColor(palette().color(QPalette::Mid));
}

void QMRestrictionSitesChartView::awakeFromNib()
{
    QMSequenceRangeChartView::awakeFromNib();
    if (isInScrollView())
        setAutoSizeSettings({2, 3});
    PrintSettings settings;
    settings.xPin = settings.yPin = 0;
    settings.xSource = settings.ySource = 2;
    settings.xMode = 3;
    settings.yMode = 0;
    settings.keepRatio = false;
    setPrintSettings(settings);
}

QMRestrictionSitesChartDataSource *QMRestrictionSitesChartView::enzymeDataSource() const
{
    // The result is null when no source is set or when it is of another kind, so callers test it
    // before use.
    return dynamic_cast<QMRestrictionSitesChartDataSource *>(dataSource());
}

double QMRestrictionSitesChartView::yMax() const
{
    return enzymeCount();
}

quint32 QMRestrictionSitesChartView::enzymeCount() const
{
    QMRestrictionSitesChartDataSource *source = enzymeDataSource();
    // The source's interface takes a chart that is not const, hence the cast in this const method.
    return source ? source->numberOfEnzymesForRestrictionSitesChart(
                        const_cast<QMRestrictionSitesChartView *>(this))
                  : 0;
}

double QMRestrictionSitesChartView::yOfRow(quint32 row) const
{
    // Without rows there is no y scale: every line sits on the bottom margin.
    return std::round(margins().bottom + double(row) * yScale());
}

bool QMRestrictionSitesChartView::rowIsDrawn(quint32 row) const
{
    // The band reaches from the row's line up to the next one. With a y scale of 0 it is empty and
    // meets nothing.
    const QRectF band(0, yOfRow(row), frameSize().width(), yScale());
    return band.intersects(currentDrawRect());
}

double QMRestrictionSitesChartView::adjustYPageBreak(double y) const
{
    // A break in the margins stays where it is; only one between the rows is moved.
    if (y <= margins().bottom || y >= bounds().height() - margins().top || yScale() == 0)
        return y;
    // Whole plot values are row boundaries: a break at plot y 7.4 moves to 7, the line below row
    // 7.
    return viewYForPlotY(std::round(plotYForViewY(y)));
}

void QMRestrictionSitesChartView::drawChart(QPainter &painter)
{
    QMRestrictionSitesChartDataSource *source = enzymeDataSource();
    if (!source)
        return;
    const quint32 rows = source->numberOfEnzymesForRestrictionSitesChart(this);
    // One point stays free at both ends of a tick: at a scale of 14, a row line at 47 gives a tick
    // from 48 to 60, and the next line is at 61.
    const double tick = yScale() - 2;
    QPainterPath ticks;
    for (quint32 row = 0; row < rows; ++row) {
        if (!rowIsDrawn(row))
            continue;
        const double bottom = yOfRow(row) + 1;
        const platform::IndexSet cuts =
            source->restrictionSitesChartCutIndexesOfEnzymeAtIndex(this, row);
        for (const QMRange &run : cuts.ranges()) {
            // The end of the run is computed in 64 bits, so a run that reaches the top of the
            // 32-bit range cannot wrap to a small number and be skipped.
            for (quint64 cut = run.location; cut < quint64(run.location) + run.length; ++cut) {
                const double x = std::round(viewXForPlotX(double(cut)));
                ticks.moveTo(x, bottom);
                ticks.lineTo(x, bottom + tick);
            }
        }
    }
    painter.strokePath(ticks, linePen(lineColor(), lineThickness()));
}

void QMRestrictionSitesChartView::drawBorders(QPainter &painter)
{
    const double width = frameSize().width();
    const double right = width - margins().right;
    const quint32 rows = enzymeCount();
    QPainterPath lines;
    // One line more than there are rows, to close the top row; without rows a single line is left.
    for (quint32 row = 0; row <= rows; ++row) {
        lines.moveTo(NameInset, yOfRow(row));
        lines.lineTo(right, yOfRow(row));
    }
    const double bottom = margins().bottom;
    const double height = chartRect().height();
    for (const double x : {margins().left, right}) {
        lines.moveTo(x, bottom);
        lines.lineTo(x, bottom + height);
    }
    painter.strokePath(lines, linePen(borderColor(), borderThickness()));
}

void QMRestrictionSitesChartView::drawReference(QPainter &painter)
{
    QMRestrictionSitesChartDataSource *source = enzymeDataSource();
    if (!source)
        return;
    const quint32 rows = source->numberOfEnzymesForRestrictionSitesChart(this);
    const QFontMetricsF metrics(drawingFont());
    for (quint32 row = 0; row < rows; ++row) {
        if (!rowIsDrawn(row))
            continue;
        const QString name = source->restrictionSitesChartNameOfEnzymeAtIndex(this, row);
        // The box's visual top lies one ascent above the baseline.
        const double baseline = yOfRow(row) + NameBaselineRaise;
        const QRectF box(NameInset, baseline, margins().left, metrics.ascent());
        // The name is cut to end 2 points before the margin does: a left margin of 100 leaves 88
        // points for it.
        drawUprightText(painter,
                        metrics.elidedText(name, Qt::ElideRight, margins().left - NameInset - 2),
                        box, textColor());
    }
}

void QMRestrictionSitesChartView::mousePressEvent(QMouseEvent *event)
{
    // Clicks choose nothing here.
    event->accept();
}
