/*
 * Maps between plot and view coordinates, scrolls to plot positions and runs the drawing phases of
 * a chart. The scales come from chartRect, the bounds less the margins, divided by the plot range,
 * and mapping, visibility and scrolling build on them; a scale of 0 stands for an axis that cannot
 * be mapped. The minimum, maximum and optimal scales feed only the size methods. drawRect stores
 * the rect to draw for the background, then calls the pre-chart, chart and post-chart phases in
 * that order.
 */
#include "app/QMChartView.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// The extent of a plot range; 0 for one that is not finite.
double extentOf(double min, double max)
{
    // A reversed range keeps its negative extent; only infinities and NaN turn into 0, which
    // scaleOf answers with scale 0.
    const double extent = max - min;
    return std::isfinite(extent) ? extent : 0.0;
}

// View units per plot unit; 0 when either side has no size.
double scaleOf(double viewExtent, double plotExtent)
{
    if (plotExtent == 0 || viewExtent == 0)
        return 0;
    // 400 view units over a plot extent of 200 give 2. A tiny extent can overflow the quotient,
    // hence the second check.
    const double scale = viewExtent / plotExtent;
    return std::isfinite(scale) ? scale : 0.0;
}

// A size along one axis of the margins plus the plot extent at a scale; 0 when the scale is
// off or the result is no size.
double sizeAlong(double margins, double extent, double scale)
{
    // Margins of 20 and an extent of 100 at scale 3 give 320; NaN and negative results fall to 0.
    const double size = margins + extent * scale;
    return std::isfinite(size) && size > 0 ? size : 0.0;
}

bool isFinitePoint(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

bool isFiniteRect(const QRectF &rect)
{
    // A finite corner is not enough, as the size is scaled separately and can overflow by itself.
    return isFinitePoint(rect.topLeft()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

} // namespace

QMChartView::QMChartView(QWidget *parent)
    : QMView(parent), m_marginColor(QColor::fromRgbF(0.95f, 0.95f, 0.95f)),
      m_borderColor(Qt::black), m_referenceLineColor(Qt::black),
      m_backgroundColor(palette().color(QPalette::Base)), m_foregroundColor(Qt::blue),
      m_lineColor(Qt::black), m_markColor(palette().color(QPalette::Highlight)),
      m_specialMarkColor(Qt::red), m_textColor(palette().color(QPalette::Text)),
      m_font(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
    m_font.setPointSize(12);
}

void QMChartView::awakeFromNib()
{
    // This can run more than once, as viewDidMoveToSuperview calls it too; each run sets the print
    // settings below anew.
    if (isInScrollView())
        setAutoSizeSettings({3, 3});
    PrintSettings settings;
    settings.xPin = settings.yPin = 0;
    settings.xSource = settings.ySource = 2;
    settings.xMode = settings.yMode = 3;
    settings.keepRatio = false;
    setPrintSettings(settings);
}

void QMChartView::viewDidMoveToSuperview()
{
    // The view may enter a scroll view after the first awakeFromNib, which then skipped the auto
    // size settings; the second run applies them.
    if (isInScrollView())
        awakeFromNib();
}

void QMChartView::setDataSource(QMChartDataSource *dataSource)
{
    setAndUpdate(m_dataSource, dataSource);
}

void QMChartView::setDelegate(QMChartDelegate *delegate)
{
    setAndUpdate(m_delegate, delegate);
}

void QMChartView::setMargins(const Margins &margins)
{
    setAndUpdate(m_margins, margins);
}

// Scales and sizes

void QMChartView::setMinXScale(double scale)
{
    setAndUpdate(m_minXScale, scale);
}

void QMChartView::setMaxXScale(double scale)
{
    setAndUpdate(m_maxXScale, scale);
}

void QMChartView::setMinYScale(double scale)
{
    setAndUpdate(m_minYScale, scale);
}

void QMChartView::setMaxYScale(double scale)
{
    setAndUpdate(m_maxYScale, scale);
}

void QMChartView::setXScale(double scale)
{
    // Stores the scale that optimalSize works with. xScale still reports what the current bounds
    // yield, so the two can differ.
    setAndUpdate(m_optXScale, scale);
}

void QMChartView::setYScale(double scale)
{
    setAndUpdate(m_optYScale, scale);
}

QSizeF QMChartView::sizeForScales(double xScale, double yScale) const
{
    return {sizeAlong(m_margins.left + m_margins.right, extentOf(xMin(), xMax()), xScale),
            sizeAlong(m_margins.top + m_margins.bottom, extentOf(yMin(), yMax()), yScale)};
}

QSizeF QMChartView::minSize() const
{
    const QSizeF size = sizeForScales(m_minXScale, m_minYScale);
    // Only a negative minimum switches an axis to 0; a minimum of 0 still gives the size of the
    // margins.
    return {m_minXScale < 0 ? 0.0 : size.width(), m_minYScale < 0 ? 0.0 : size.height()};
}

QSizeF QMChartView::maxSize() const
{
    const QSizeF size = sizeForScales(m_maxXScale, m_maxYScale);
    // Here a scale of 0 counts as off too, since it would otherwise give a maximum size of just
    // the margins.
    return {m_maxXScale <= 0 ? 0.0 : size.width(), m_maxYScale <= 0 ? 0.0 : size.height()};
}

QSizeF QMChartView::optimalSize() const
{
    return sizeForScales(m_optXScale, m_optYScale);
}

QRectF QMChartView::chartRect() const
{
    const QSizeF size = bounds().size();
    // The bottom margin is the offset at the small y end. Bounds of 200 by 100 with left and right
    // 10, bottom 20 and top 5 give (10, 20) sized 180 by 75. Bounds smaller than the margins give
    // a negative size, which callers have to check.
    return QRectF(m_margins.left, m_margins.bottom, size.width() - m_margins.left - m_margins.right,
                  size.height() - m_margins.bottom - m_margins.top);
}

double QMChartView::xScale() const
{
    return scaleOf(chartRect().width(), extentOf(xMin(), xMax()));
}

double QMChartView::yScale() const
{
    return scaleOf(chartRect().height(), extentOf(yMin(), yMax()));
}

bool QMChartView::hasPlotArea() const
{
    const QRectF chart = chartRect();
    // The scales need their own check, because an empty or non-finite plot range gives scale 0
    // even in a large chart.
    return chart.width() > 0 && chart.height() > 0 && xScale() != 0 && yScale() != 0;
}

// Mapping

double QMChartView::plotXForViewX(double x) const
{
    const double scale = xScale();
    // With xMin 5, left margin 10 and scale 2, view x 30 becomes (30 - 10) / 2 + 5 = 15. At scale
    // 0 each position maps to xMin, which avoids the division.
    return scale == 0 ? xMin() : (x - m_margins.left) / scale + xMin();
}

double QMChartView::plotYForViewY(double y) const
{
    const double scale = yScale();
    return scale == 0 ? yMin() : (y - m_margins.bottom) / scale + yMin();
}

QPointF QMChartView::plotPointForViewPoint(const QPointF &point) const
{
    return {plotXForViewX(point.x()), plotYForViewY(point.y())};
}

double QMChartView::viewXForPlotX(double x) const
{
    // The inverse of plotXForViewX: (15 - 5) * 2 + 10 = 30. An infinite xMin makes the result
    // non-finite even at scale 0, so the scrolling methods test it before use.
    return (x - xMin()) * xScale() + m_margins.left;
}

double QMChartView::viewYForPlotY(double y) const
{
    return (y - yMin()) * yScale() + m_margins.bottom;
}

QPointF QMChartView::viewPointForPlotPoint(const QPointF &point) const
{
    return {viewXForPlotX(point.x()), viewYForPlotY(point.y())};
}

QRectF QMChartView::viewRectForPlotRect(const QRectF &rect) const
{
    // A reversed plot range has a negative scale and so a negative width or height here;
    // normalized() swaps the edges to make them positive.
    return QRectF(viewPointForPlotPoint(rect.topLeft()),
                  QSizeF(rect.width() * xScale(), rect.height() * yScale()))
        .normalized();
}

QRectF QMChartView::plotRectForViewRect(const QRectF &rect) const
{
    const double x = xScale();
    const double y = yScale();
    return QRectF(plotPointForViewPoint(rect.topLeft()),
                  QSizeF(x == 0 ? 0.0 : rect.width() / x, y == 0 ? 0.0 : rect.height() / y))
        .normalized();
}

// Scrolling

bool QMChartView::isPlotPointVisible(const QPointF &point) const
{
    const QPointF view = viewPointForPlotPoint(point);
    // A position that is not finite counts as not visible.
    return isFinitePoint(view) && visibleRect().contains(view);
}

bool QMChartView::isPlotRectVisible(const QRectF &rect) const
{
    const QRectF view = viewRectForPlotRect(rect);
    // Partial overlap is enough. QRectF::intersects is false for a rect without width or height,
    // so such a rect counts as not visible.
    return isFiniteRect(view) && view.intersects(visibleRect());
}

void QMChartView::scrollPlotPointToVisible(const QPointF &point)
{
    const QPointF view = viewPointForPlotPoint(point);
    if (isFinitePoint(view))
        scrollRectToVisible(QRectF(view - QPointF(1, 1), QSizeF(2, 2)));
}

void QMChartView::scrollPlotPointToCenter(const QPointF &point)
{
    const QPointF view = viewPointForPlotPoint(point);
    const QSizeF shown = viewport()->size();
    if (isFinitePoint(view))
        scrollRectToVisible(QRectF(view.x() - shown.width() / 2, view.y() - shown.height() / 2,
                                   shown.width(), shown.height()));
}

void QMChartView::scrollPlotRectToVisible(const QRectF &rect)
{
    const QRectF view = viewRectForPlotRect(rect);
    if (isFiniteRect(view))
        scrollRectToVisible(view);
}

void QMChartView::scrollPlotRectToCenter(const QRectF &rect)
{
    const QRectF view = viewRectForPlotRect(rect);
    const QSizeF shown = viewport()->size();
    if (isFiniteRect(view))
        scrollRectToVisible(QRectF(view.x() - (shown.width() - view.width()) / 2,
                                   view.y() - (shown.height() - view.height()) / 2, shown.width(),
                                   shown.height()));
}

void QMChartView::autoScrollToPlotPoint(const QPointF &point)
{
    // A visible point is scrolled only as far as needed, so the view does not jump; one out of
    // sight is brought to the centre.
    if (isPlotPointVisible(point))
        scrollPlotPointToVisible(point);
    else
        scrollPlotPointToCenter(point);
}

void QMChartView::autoScrollToPlotRect(const QRectF &rect)
{
    // A rect that is partly visible also takes the first branch, which reveals the rest of it.
    if (isPlotRectVisible(rect))
        scrollPlotRectToVisible(rect);
    else
        scrollPlotRectToCenter(rect);
}

void QMChartView::takeXScaleFrom(double scale)
{
    if (!isInScrollView()) {
        setXScale(scale);
        return;
    }
    // The centre of the shown part is kept as a fraction of the frame, so it has to be measured
    // before setXScale can change the frame size.
    const QSizeF shown = viewport()->size();
    const QRectF visible = visibleRect();
    const QSizeF before = frameSize();
    const double fx = before.width() > 0 ? (visible.x() + shown.width() / 2) / before.width() : 0;
    const double fy =
        before.height() > 0 ? (visible.y() + shown.height() / 2) / before.height() : 0;
    setXScale(scale);
    const QSizeF after = frameSize();
    // With x 300 shown in a viewport 200 wide and a frame of 1000, fx is 0.4; a frame grown to
    // 2000 then scrolls to 800 - 100 = 700, keeping the same centre.
    scrollRectToVisible(QRectF(fx * after.width() - shown.width() / 2,
                               fy * after.height() - shown.height() / 2, shown.width(),
                               shown.height()));
}

// Font and colours

void QMChartView::setChartFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    // Text measurements depend on the font, so this goes through updateView, while a colour only
    // needs a repaint.
    updateView();
}

void QMChartView::setColor(QColor &stored, const QColor &color)
{
    // The colour setters share this check, so setting an equal colour causes no repaint.
    if (color == stored)
        return;
    stored = color;
    setNeedsDisplay();
}

void QMChartView::setMarginColor(const QColor &color)
{
    setColor(m_marginColor, color);
}

void QMChartView::setBorderColor(const QColor &color)
{
    setColor(m_borderColor, color);
}

void QMChartView::setReferenceLineColor(const QColor &color)
{
    setColor(m_referenceLineColor, color);
}

void QMChartView::setBackgroundColor(const QColor &color)
{
    setColor(m_backgroundColor, color);
}

void QMChartView::setForegroundColor(const QColor &color)
{
    setColor(m_foregroundColor, color);
}

void QMChartView::setLineColor(const QColor &color)
{
    setColor(m_lineColor, color);
}

void QMChartView::setMarkColor(const QColor &color)
{
    setColor(m_markColor, color);
}

void QMChartView::setSpecialMarkColor(const QColor &color)
{
    setColor(m_specialMarkColor, color);
}

void QMChartView::setTextColor(const QColor &color)
{
    setColor(m_textColor, color);
}

void QMChartView::setBorderThickness(double thickness)
{
    m_borderThickness = thickness;
    setNeedsDisplay();
}

void QMChartView::setLineThickness(double thickness)
{
    m_lineThickness = thickness;
    setNeedsDisplay();
}

// Drawing

void QMChartView::drawRect(QPainter &painter, const QRectF &rect)
{
    // drawBackground takes no rect and reads this one, so it must be set before the phases run.
    m_drawRect = rect;
    painter.save();
    // Flipped views get their scroll offset apart; the phases draw in view coordinates.
    painter.translate(-drawingOffset());
    drawPreChart(painter);
    // drawChart runs only with a chart area and non-zero scales, so it can map points without
    // checking; the other phases run regardless.
    if (hasPlotArea()) {
        painter.save();
        // The clip is added to the one already set, and the inner save and restore lift it again
        // before drawPostChart, whose borders reach beyond the chart.
        painter.setClipRect(chartRect(), Qt::IntersectClip);
        drawChart(painter);
        painter.restore();
    }
    drawPostChart(painter);
    painter.restore();
}

void QMChartView::drawBackground(QPainter &painter)
{
    // Paper stays white.
    if (!isDrawingToScreen())
        return;
    // The margin colour covers the whole rect first, and the chart's part of it is then painted
    // over.
    painter.fillRect(m_drawRect, m_marginColor);
    const QRectF chart = m_drawRect.intersected(chartRect());
    if (!chart.isEmpty())
        painter.fillRect(chart, m_backgroundColor);
}

void QMChartView::drawBorders(QPainter &painter)
{
    const QRectF chart = chartRect();
    // A size of 0 passes and draws as a line; only a negative one is refused.
    if (chart.width() < 0 || chart.height() < 0)
        return;
    QPen pen(m_borderColor, m_borderThickness);
    // The mitre join keeps the corners square with a thick pen, which is centred on the edge and
    // so lies half outside the chart.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(chart);
}

void QMChartView::drawPostChart(QPainter &painter)
{
    drawReference(painter);
    drawSelection(painter);
    // Borders come last, so that reference lines and the selection do not cover them.
    drawBorders(painter);
}

QFont QMChartView::drawingFont() const
{
    QFont font = m_font;
    // Using the point size as a pixel size ties text to view units instead of the device
    // resolution: 12 points become 12 units. A font set in pixels reports -1 and stays as it is.
    // The minimum of 1 covers sizes such as 0.4, which round to 0.
    if (m_font.pointSizeF() > 0)
        font.setPixelSize(std::max(1, int(std::lround(m_font.pointSizeF()))));
    return font;
}

QSizeF QMChartView::textSize(const QString &text) const
{
    // Measures with the font that drawUprightText uses, so that boxes built from this size fit the
    // drawn text.
    const QFontMetricsF metrics(drawingFont());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void QMChartView::drawUprightText(QPainter &painter, const QString &text, const QRectF &box,
                                  const QColor &color) const
{
    // Only a corner of the box is used: the text is neither wrapped nor clipped to it.
    const QFont font = drawingFont();
    painter.save();
    if (isFlipped()) {
        painter.translate(box.topLeft());
    } else {
        // The visual top of the box is its largest y; text runs downwards from there.
        painter.translate(box.left(), box.bottom());
        // Without this mirroring the glyphs would stand upside down where y grows upwards.
        painter.scale(1, -1);
    }
    painter.setFont(font);
    painter.setPen(color);
    // drawText takes the baseline, so moving down by the ascent puts the top of the text at the
    // top of the box.
    painter.drawText(QPointF(0, QFontMetricsF(font).ascent()), text);
    painter.restore();
}
