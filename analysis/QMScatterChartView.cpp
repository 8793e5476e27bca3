/*
 * Draws a scatter chart in view coordinates whose y grows upwards, and reports clicks back in plot
 * coordinates. The reference pass strokes the axes, then computes tick values from the display
 * ranges and draws them with their labels. The chart pass asks the data source for each point,
 * converts it, skips what cannot touch the area being redrawn, and gathers the line and the marks
 * in separate paths that are painted at the end. The local helpers cut segments to a bounded
 * rectangle first, so that far-off points do not bring huge coordinates to the painter.
 */
#include "analysis/QMScatterChartView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace {

// Fills in the fields in which the four tick sets differ; the start, line width and enabled flag
// keep the defaults of QMTickSettings.
QMTickSettings tickSettings(double spacing, double length, bool drawValue, char format,
                            quint32 fieldWidth, quint32 precision)
{
    QMTickSettings settings;
    settings.spacing = spacing;
    settings.length = length;
    settings.drawValue = drawValue;
    settings.valueFormat = format;
    settings.valueFieldWidth = fieldWidth;
    settings.valuePrecision = precision;
    return settings;
}

bool isFinitePoint(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

// Whether the segment's bounding box meets the rectangle, edges included, so that a
// horizontal or vertical segment counts too.
bool segmentBoxMeets(const QPointF &a, const QPointF &b, const QRectF &rect)
{
    // This is a coarse test: with a rectangle from 0 to 10 both ways, the segment (8, 14) to (14,
    // 8) passes although it misses the corner (10, 10). The exact cut is left to clipSegment.
    return std::min(a.x(), b.x()) <= rect.right() && std::max(a.x(), b.x()) >= rect.left() &&
           std::min(a.y(), b.y()) <= rect.bottom() && std::max(a.y(), b.y()) >= rect.top();
}

// How far from one end towards the other the segment may go before it leaves the rectangle
// (the other end's side of it), as a share of its length.
double exitShare(const QPointF &from, const QPointF &to, const QRectF &rect)
{
    const QPointF d = to - from;
    // From (0, 0) to (20, 10) in a rectangle from 0 to 10 both ways, the right edge allows 10 / 20
    // = 0.5 and the bottom edge 10 / 10 = 1, so the share is 0.5. A direction without movement is
    // skipped, which also avoids dividing by zero.
    double share = 1;
    if (d.x() > 0)
        share = std::min(share, (rect.right() - from.x()) / d.x());
    if (d.x() < 0)
        share = std::min(share, (rect.left() - from.x()) / d.x());
    if (d.y() > 0)
        share = std::min(share, (rect.bottom() - from.y()) / d.y());
    if (d.y() < 0)
        share = std::min(share, (rect.top() - from.y()) / d.y());
    return share;
}

// Cuts the segment to the rectangle; false when none of it lies inside. Each cut end is
// measured from the other end, so that a huge coordinate does not swallow the small one.
bool clipSegment(QPointF &a, QPointF &b, const QRectF &rect)
{
    const QPointF d = b - a;
    // Two finite ends can still be too far apart for a double: from -1e308 to 1e308 the difference
    // overflows to infinity, and no usable shares could be computed from it.
    if (!isFinitePoint(d))
        return false;
    // Liang-Barsky: the shares of the segment inside each edge.
    const double p[] = {-d.x(), d.x(), -d.y(), d.y()};
    const double q[] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(),
                        rect.bottom() - a.y()};
    // t0 is where the segment enters and t1 where it leaves. From (-10, 5) to (30, 5) in a
    // rectangle from 0 to 10 both ways, the left edge gives t0 = 10 / 40 = 0.25 and the right edge
    // t1 = 20 / 40 = 0.5, so the result runs from (0, 5) to (10, 5).
    double t0 = 0, t1 = 1;
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge: it lies wholly outside when q is negative, and
        // otherwise the edge sets no bound. Dividing by p would fail here.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // Entering after leaving means the segment misses the rectangle; equal shares, a mere
        // touch, are kept.
        if (t0 > t1)
            return false;
    }
    // Both cuts need the uncut ends, and a is overwritten before b is computed.
    const QPointF start = a;
    const QPointF end = b;
    if (t0 > 0)
        a = end + exitShare(end, start, rect) * (start - end);
    if (t1 < 1)
        b = start + exitShare(start, end, rect) * (end - start);
    // What rounding leaves of two huge ends still lands on the rectangle.
    const auto onRect = [&rect](const QPointF &point) {
        return QPointF(std::clamp(point.x(), rect.left(), rect.right()),
                       std::clamp(point.y(), rect.top(), rect.bottom()));
    };
    a = onRect(a);
    b = onRect(b);
    return true;
}

// Builds the line: segments continue the path where they start at its current end; the
// rest of a segment beyond the limit cannot reach the drawn area and is cut off, since the
// painter cannot place coordinates of any size.
class LineBuilder
{
public:
    explicit LineBuilder(const QRectF &limit) : m_limit(limit) {}
    const QPainterPath &path() const { return m_path; }
    void start(const QPointF &point)
    {
        // A point outside the limit adds nothing; the next segment then moves the path to its own
        // cut start.
        if (!m_limit.contains(point))
            return;
        m_path.moveTo(point);
        m_end = point;
        m_hasEnd = true;
    }
    void segment(QPointF from, QPointF to)
    {
        if (!clipSegment(from, to, m_limit))
            return;
        // Skipping moveTo for a connected segment keeps the path in one piece, so the pen joins
        // the corner with a mitre instead of leaving two flat ends with a notch between them.
        if (!m_hasEnd || from != m_end)
            m_path.moveTo(from);
        m_path.lineTo(to);
        m_end = to;
        m_hasEnd = true;
    }

private:
    QRectF m_limit;
    QPainterPath m_path;
    QPointF m_end;
    // Needed because m_end starts as (0, 0), which a real segment may also start from.
    bool m_hasEnd = false;
};

QPen pathPen(const QColor &color, double width)
{
    // Flat caps end a stroke exactly at its end point, so a tick 5 long is drawn 5 long whatever
    // the pen width.
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void drawMarks(QPainter &painter, const QPainterPath &path, qint32 style, const QColor &color,
               double width)
{
    if (style == QMScatterChartView::NoMark)
        return;
    // Dots are closed outlines and are filled, while crosses are open lines and need a pen.
    if (style == QMScatterChartView::DotMark)
        painter.fillPath(path, color);
    else
        painter.strokePath(path, pathPen(color, width));
}

} // namespace

QMScatterChartView::QMScatterChartView(QWidget *parent)
    : QMChartView(parent), m_xMajorTickSettings(tickSettings(10, 5, true, 'f', 0, 0)),
      m_xMinorTickSettings(tickSettings(5, 3, false, 'f', 0, 0)),
      m_yMajorTickSettings(tickSettings(10, 5, true, 'G', 3, 3)),
      m_yMinorTickSettings(tickSettings(5, 3, false, 'G', 3, 3))
{
    setMargins({35, 15, 15, 25});
    setLineColor(Qt::blue);
}

void QMScatterChartView::awakeFromNib()
{
    QMChartView::awakeFromNib();
    if (isInScrollView())
        setAutoSizeSettings({2, 2});
}

QMScatterChartDataSource *QMScatterChartView::scatterDataSource() const
{
    // The cast also gives null when no data source is set, so callers have to test the result, as
    // drawChart does.
    return dynamic_cast<QMScatterChartDataSource *>(dataSource());
}

QMScatterChartDelegate *QMScatterChartView::scatterDelegate() const
{
    return dynamic_cast<QMScatterChartDelegate *>(delegate());
}

void QMScatterChartView::setDisplayRangeX(const QMFloatRange &range)
{
    setAndUpdate(m_displayRangeX, range);
}

void QMScatterChartView::setDisplayRangeY(const QMFloatRange &range)
{
    setAndUpdate(m_displayRangeY, range);
}

void QMScatterChartView::setDrawAxes(bool left, bool right, bool bottom, bool top)
{
    m_drawAxisLeft = left;
    m_drawAxisRight = right;
    m_drawAxisBottom = bottom;
    m_drawAxisTop = top;
    setNeedsDisplay();
}

void QMScatterChartView::setXMajorTickSettings(const QMTickSettings &settings)
{
    setAndUpdate(m_xMajorTickSettings, settings);
}

void QMScatterChartView::setXMinorTickSettings(const QMTickSettings &settings)
{
    setAndUpdate(m_xMinorTickSettings, settings);
}

void QMScatterChartView::setYMajorTickSettings(const QMTickSettings &settings)
{
    setAndUpdate(m_yMajorTickSettings, settings);
}

void QMScatterChartView::setYMinorTickSettings(const QMTickSettings &settings)
{
    setAndUpdate(m_yMinorTickSettings, settings);
}

void QMScatterChartView::setLineStyle(qint32 style)
{
    m_lineStyle = style;
    setNeedsDisplay();
}

void QMScatterChartView::setNormalMarkStyle(qint32 style)
{
    m_normalMarkStyle = style;
    setNeedsDisplay();
}

void QMScatterChartView::setSpecialMarkStyle(qint32 style)
{
    m_specialMarkStyle = style;
    setNeedsDisplay();
}

// Drawing

void QMScatterChartView::drawReference(QPainter &painter)
{
    // Since y grows upwards, the bottom margin is the y of the lower axis, and adding the chart
    // height gives the upper one.
    const Margins m = margins();
    const QRectF chart = chartRect();
    QPainterPath axes;
    const auto line = [&axes](QPointF from, QPointF to) {
        axes.moveTo(from);
        axes.lineTo(to);
    };
    if (m_drawAxisLeft)
        line({m.left, m.bottom}, {m.left, m.bottom + chart.height()});
    if (m_drawAxisRight)
        line({m.left + chart.width(), m.bottom},
             {m.left + chart.width(), m.bottom + chart.height()});
    if (m_drawAxisTop)
        line({m.left, m.bottom + chart.height()},
             {m.left + chart.width(), m.bottom + chart.height()});
    if (m_drawAxisBottom)
        line({m.left, m.bottom}, {m.left + chart.width(), m.bottom});
    painter.strokePath(axes, pathPen(referenceLineColor(), borderThickness()));

    drawTicks(painter, m_yMajorTickSettings, LeftAxis);
    drawTicks(painter, m_yMinorTickSettings, LeftAxis);
    drawTicks(painter, m_xMajorTickSettings, BottomAxis);
    drawTicks(painter, m_xMinorTickSettings, BottomAxis);
}

QList<double> QMScatterChartView::tickValues(const QMTickSettings &settings,
                                             const QMFloatRange &range)
{
    const double spacing = settings.spacing;
    // Written as a negated comparison so that a NaN spacing is refused too.
    if (!(spacing > 0) || !std::isfinite(spacing) || !std::isfinite(settings.start))
        return {};
    // Ticks are start + k * spacing for k from 0, counted rather than summed so that no
    // rounding accumulates; the tolerance keeps the range's own ends.
    constexpr double Tolerance = 1e-9;
    // With start 0, spacing 10 and a range from 15 to 45, first is ceil(1.5) = 2 and last is
    // floor(4.5) = 4, giving 20, 30 and 40. The lower bound of 0 means that no tick comes before
    // the start, even if the range begins earlier.
    const double first =
        std::max(0.0, std::ceil((range.location - settings.start) / spacing - Tolerance));
    const double last =
        std::floor((range.location + range.length - settings.start) / spacing + Tolerance);
    // This has to come before the conversion to an integer and the filling of the list. A spacing
    // of 0.01 over a range of 100 would need 10001 ticks, one above the limit, so none are
    // returned.
    if (!std::isfinite(first) || !std::isfinite(last) || last < first ||
        last - first + 1 > double(MaxTicksPerSet))
        return {};
    QList<double> values;
    for (qint64 i = 0; i <= qint64(last - first); ++i) {
        const double value = settings.start + (first + double(i)) * spacing;
        // Rounding leaves a tick meant to be at 0 a hair away from it.
        values.append(std::abs(value) < spacing * Tolerance ? 0.0 : value);
    }
    return values;
}

void QMScatterChartView::drawTicks(QPainter &painter, const QMTickSettings &settings, Axis axis)
{
    if (!settings.enabled || !hasPlotArea())
        return;
    const bool vertical = axis == LeftAxis || axis == RightAxis;
    const QList<double> values = tickValues(settings, vertical ? m_displayRangeY : m_displayRangeX);
    if (values.isEmpty())
        return;

    const Margins m = margins();
    const QSizeF frame = frameSize();
    const double length = std::trunc(settings.length);
    // Labels stand a fifth of the margin away from the axis: a margin of 35 gives a gap of 7,
    // which clears a tick of length 5.
    const double gap = 0.2 * (axis == LeftAxis    ? m.left
                              : axis == RightAxis ? m.right
                              : axis == TopAxis   ? m.top
                                                  : m.bottom);
    // Ticks point away from the plot, into the margin; up is positive, so those at the top add to
    // y.
    const QPointF tick = axis == LeftAxis    ? QPointF(-length, 0)
                         : axis == RightAxis ? QPointF(length, 0)
                         : axis == TopAxis   ? QPointF(0, length)
                                             : QPointF(0, -length);
    // The coordinate shared by the whole axis; the other one comes from each tick's value.
    const double fixed = axis == LeftAxis    ? m.left
                         : axis == RightAxis ? frame.width() - m.right
                         : axis == TopAxis   ? frame.height() - m.top
                                             : m.bottom;
    QPainterPath ticks;
    for (const double value : values) {
        const QPointF at =
            vertical ? QPointF(fixed, viewYForPlotY(value)) : QPointF(viewXForPlotX(value), fixed);
        ticks.moveTo(at);
        ticks.lineTo(at + tick);
        if (!settings.drawValue)
            continue;
        const QString label = settings.labelForValue(value);
        const QSizeF size = textSize(label);
        QPointF corner;
        switch (axis) {
        case LeftAxis:
            // The label ends at the gap and is centred on its tick: with the axis at 35, a gap of
            // 7 and a label 12 wide, it starts at x = 16.
            corner = {fixed - gap - size.width(), at.y() - size.height() / 2};
            break;
        case RightAxis:
            corner = {fixed + gap, at.y() - size.height() / 2};
            break;
        case TopAxis:
            corner = {at.x() - size.width() / 2, fixed + gap};
            break;
        case BottomAxis:
            // The corner is the label's lowest y in this upward system, so its height is
            // subtracted as well as the gap.
            corner = {at.x() - size.width() / 2, fixed - gap - size.height()};
            break;
        }
        // Labels have no colour of their own: black on the light margins.
        drawUprightText(painter, label, QRectF(corner, size), Qt::black);
    }
    painter.strokePath(ticks, pathPen(referenceLineColor(), settings.width));
}

void QMScatterChartView::addMark(QPainterPath &path, const QPointF &point, qint32 style) const
{
    // A dot is 2 across and a cross 6, both centred on the point. NoMark or an unknown style
    // leaves the path unchanged.
    if (style == DotMark) {
        path.addEllipse(point, 1, 1);
    } else if (style == CrossMark) {
        path.moveTo(point + QPointF(-3, -3));
        path.lineTo(point + QPointF(3, 3));
        path.moveTo(point + QPointF(-3, 3));
        path.lineTo(point + QPointF(3, -3));
    }
}

void QMScatterChartView::drawChart(QPainter &painter)
{
    QMScatterChartDataSource *source = scatterDataSource();
    if (!source)
        return;
    // The margin of 5 takes in points just outside the redrawn area whose marks, reaching 3 from
    // their centre, still paint into it.
    const QRectF grown = currentDrawRect().adjusted(-5, -5, 5, 5);
    // Moving the origin up to 0 keeps the width: a redrawn span from 0 to 100 grows to -5 to 105
    // and is then tested as 0 to 110.
    const QRectF test(std::max(0.0, grown.x()), std::max(0.0, grown.y()), grown.width(),
                      grown.height());
    // When special points would look like the others, the data source is not asked about them, and
    // their marks go into the normal path.
    const bool apart = m_specialMarkStyle != m_normalMarkStyle || specialMarkColor() != markColor();
    // Lines are cut 1000 beyond the tested area, so the cut ends stay out of sight while the
    // coordinates remain bounded.
    const QRectF limit = test.adjusted(-1000, -1000, 1000, 1000);
    LineBuilder line(limit);
    QPainterPath normalMarks, specialMarks;
    const quint32 points = source->numberOfPointsForScatterChart(this);
    QPointF previous;
    bool hasPrevious = false;
    for (quint32 i = 0; i < points; ++i) {
        const bool special = apart && source->pointIsSpecialForScatterChartAndPointAtIndex(this, i);
        const QPointF point =
            viewPointForPlotPoint(source->pointCoordinatesForScatterChartAndPointAtIndex(this, i));
        // A point that cannot be placed breaks the line.
        if (!isFinitePoint(point)) {
            hasPrevious = false;
            continue;
        }
        // A point matters if it lies in the area, if the segment to it leaves the area, or if that
        // segment may cross the area between two outside points.
        const bool visible =
            test.contains(point) ||
            (hasPrevious && (test.contains(previous) || segmentBoxMeets(previous, point, test)));
        if (visible) {
            // A segment that enters the area from an unseen point starts at that point.
            if (m_lineStyle != 0 && hasPrevious)
                line.segment(previous, point);
            else if (m_lineStyle != 0)
                line.start(point);
            // A point can count as visible merely because its segment does, so its own position is
            // checked before a mark is placed at what may be a huge coordinate.
            if (limit.contains(point))
                addMark(special ? specialMarks : normalMarks, point,
                        special ? m_specialMarkStyle : m_normalMarkStyle);
        }
        // Points outside the area are remembered too, since the next segment may start there and
        // lead in.
        previous = point;
        hasPrevious = true;
    }
    // The line is painted first so that marks lie on top of it, with special marks above normal
    // ones.
    if (m_lineStyle != 0)
        painter.strokePath(line.path(), pathPen(lineColor(), lineThickness()));
    drawMarks(painter, normalMarks, m_normalMarkStyle, markColor(), lineThickness());
    drawMarks(painter, specialMarks, m_specialMarkStyle, specialMarkColor(), lineThickness());
}

void QMScatterChartView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QMChartView::mousePressEvent(event);
        return;
    }
    // A left click is consumed even when it falls outside the chart or no delegate is there to
    // hear of it.
    event->accept();
    // The position goes from the viewport to the view, where it is tested against the chart
    // rectangle, and then to plot coordinates, the units of the display ranges.
    const QPointF point = viewPointFromViewport(event->position());
    if (!hasPlotArea() || !chartRect().contains(point))
        return;
    if (QMScatterChartDelegate *delegate = scatterDelegate()) {
        const QPointF plot = plotPointForViewPoint(point);
        delegate->scatterChartMouseDownAtChartXChartY(this, plot.x(), plot.y());
    }
}
