/*
 * Draws a sequencing trace as four curves, with the base letters in a band below and confidences
 * and base numbers at the top, and lets the mouse select bases. The selection is a range of base
 * indexes, which setSelectedRange() replaces and redraws. mousePressEvent() starts a drag and
 * records the selection; followDrag() computes each new selection from that record, called by
 * mouse moves and by a timer that also scrolls, until the release ends the drag. The loops over
 * bases rely on positions rising with the index.
 */
#include "analysis/QMTraceView.h"

#include "app/QMColorAdditions.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double BottomMargin = 20;
constexpr double SamplesScale = 3;
constexpr int DragInterval = 100; // ms

// The platform's dark grey and grey.
const QColor DarkGrey = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);
const QColor Grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);

QColor whiteLevel(float level, float alpha = 1)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

// The text drawn upright with its baseline starting at the point; the view's y runs upwards.
void drawTextAt(QPainter &painter, const QPointF &baseline, const QString &text)
{
    painter.save();
    painter.translate(baseline);
    painter.scale(1, -1);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}

// The letter band's shading: grey 0.9 at its top, 0.85 at the bottom.
QLinearGradient letterBandShading()
{
    QLinearGradient shading(QPointF(0, BottomMargin), QPointF(0, 0));
    shading.setColorAt(0, whiteLevel(0.9f));
    shading.setColorAt(1, whiteLevel(0.85f));
    return shading;
}

// Channels 0 to 3 are A, T, G and C; drawChart() lists the letters for its colours in the same
// order, so both have to change together.
quint16 channelValue(const QMTrace &trace, int channel, quint32 point)
{
    switch (channel) {
    case 0:
        return trace.AValueAtPoint(point);
    case 1:
        return trace.TValueAtPoint(point);
    case 2:
        return trace.GValueAtPoint(point);
    default:
        return trace.CValueAtPoint(point);
    }
}

// The library's own figure may lie below the highest peaks (it does for some ABI files),
// which would cut them off.
int largestCurveValue(const QMTrace &trace)
{
    int largest = trace.maxValue();
    const quint32 samples = trace.numberOfPoints();
    for (quint32 i = 0; i < samples; ++i)
        for (int channel = 0; channel < 4; ++channel)
            largest = std::max(largest, int(channelValue(trace, channel, i)));
    return largest;
}

} // namespace

QMTraceView::QMTraceView(QWidget *parent) : QMScatterChartView(parent)
{
    setMargins({0, 0, 0, BottomMargin});
    setXScale(SamplesScale);
    setLineColor(whiteLevel(0.8f));
    // It takes the keyboard focus, so that the menu's Select All reaches it.
    setFocusPolicy(Qt::ClickFocus);
    platform::Responder::addAction(QStringLiteral("selectAll:"),
                                   [this](QObject *) { selectAll(); });
    // The timer runs only during a drag; scrolling happens at its ticks, not at each mouse move.
    m_dragTimer.setInterval(DragInterval);
    connect(&m_dragTimer, &QTimer::timeout, this, &QMTraceView::dragTick);
}

void QMTraceView::awakeFromNib()
{
    QMScatterChartView::awakeFromNib();
    if (isInScrollView()) {
        // A strip that scrolls sideways only.
        setAutoSizeSettings({3, 1});
        setHasHorizontalScroller(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    PrintSettings settings;
    settings.xPin = settings.yPin = 0;
    settings.xSource = settings.ySource = 2;
    settings.xMode = 0;
    settings.yMode = 2;
    settings.keepRatio = false;
    setPrintSettings(settings);
}

// The curves come from the trace alone, so a data source is ignored.
void QMTraceView::setDataSource(QMChartDataSource *) {}

void QMTraceView::setTrace(const QMTracePtr &trace)
{
    if (trace == m_trace)
        return;
    m_trace = trace;
    const double samples = trace ? trace->numberOfPoints() : 0;
    // A flat trace still gets a scale.
    const double largest = std::max(1, trace ? largestCurveValue(*trace) : 0);
    setDisplayRangeX({0, samples});
    setDisplayRangeY({0, largest});
    updateView();
}

// The range is stored unchecked; drawBackground() and clickLiesOnSelection() compare its end with
// the base count before they look up positions.
void QMTraceView::setSelectedRange(QMRange range)
{
    m_selection = range;
    setNeedsDisplay();
}

void QMTraceView::selectAll()
{
    setSelectedRange({0, m_trace ? m_trace->numberOfBaseCalls() : 0});
}

bool QMTraceView::validateMenuItem(QAction *)
{
    return true;
}

double QMTraceView::baseViewX(quint32 index) const
{
    return viewXForPlotX(m_trace->baseCallAtIndex(index).position);
}

// Walks along the bases while they come nearer and stops at the first one farther away, which
// finds the nearest only because positions rise. With bases at samples 10, 22 and 35 and x at
// sample 20, the distances 10, 2 and 15 yield index 1. Of two bases equally near, the later one
// wins. Without a trace or bases the result is 0, though no such base exists.
quint32 QMTraceView::baseClosestToViewX(double x) const
{
    if (!m_trace)
        return 0;
    const double plotX = plotXForViewX(x);
    quint32 closest = 0;
    double smallest = INFINITY;
    const quint32 count = m_trace->numberOfBaseCalls();
    for (quint32 i = 0; i < count; ++i) {
        const double distance = std::abs(m_trace->baseCallAtIndex(i).position - plotX);
        if (distance > smallest)
            break;
        smallest = distance;
        closest = i;
    }
    return closest;
}

double QMTraceView::letterWidth() const
{
    return 1 + 0.25 * QFontMetricsF(drawingFont()).horizontalAdvance(QStringLiteral("ATGC"));
}

void QMTraceView::drawBackground(QPainter &painter)
{
    QMScatterChartView::drawBackground(painter);
    const double height = frameSize().height();
    const double width = frameSize().width();
    // A selection kept from a longer trace can end past this one's bases; it isn't drawn then.
    const bool hasBases = m_trace && m_selection.end() <= m_trace->numberOfBaseCalls();
    painter.save();
    if (hasBases && m_selection.length == 1) {
        painter.setPen(QPen(DarkGrey, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(
            QRectF(std::round(baseViewX(m_selection.location)) - 0.5, 0, 1, height + 1));
    } else if (hasBases && m_selection.length > 1) {
        // The frame reaches half a letter beyond the first and last selected base, so it encloses
        // their letters; everything outside it is shaded.
        const double w = letterWidth();
        const double left = std::round(baseViewX(m_selection.location)) + 0.5 - w / 2;
        const double right = std::round(baseViewX(m_selection.end() - 1)) - 0.5 + w / 2;
        painter.fillRect(QRectF(0, 0, left, height + 1), whiteLevel(0.92f));
        painter.fillRect(QRectF(right, 0, width - right, height + 1), whiteLevel(0.92f));
        painter.setPen(QPen(DarkGrey, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(left, 0, right - left, height + 1));
    }
    // Painted last, so that the band covers the lower ends of the frame and the shading.
    painter.fillRect(QRectF(0, 0, width, BottomMargin), letterBandShading());
    painter.restore();
}

void QMTraceView::drawChart(QPainter &painter)
{
    if (!m_trace)
        return;
    const QRectF drawn = currentDrawRect();
    std::array<QPainterPath, 4> paths; // A, T, G, C
    const quint32 samples = m_trace->numberOfPoints();
    bool first = true;
    for (quint32 i = 0; i < samples; ++i) {
        // One sample beyond each edge is kept, so that the lines run out of the drawn part: with
        // samples 100 to 200 visible, 99 to 201 are added. The sums are in double because i - 1
        // would wrap around at i = 0.
        if (viewXForPlotX(double(i) + 1) < drawn.left())
            continue;
        if (viewXForPlotX(double(i) - 1) > drawn.right())
            break;
        const double x = viewXForPlotX(i);
        for (int channel = 0; channel < 4; ++channel) {
            const QPointF point(x, viewYForPlotY(channelValue(*m_trace, channel, i)));
            if (first)
                paths[size_t(channel)].moveTo(point);
            else
                paths[size_t(channel)].lineTo(point);
        }
        first = false;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const char bases[] = {'A', 'T', 'G', 'C'};
    for (int channel = 0; channel < 4; ++channel) {
        painter.setPen(
            QPen(QMColorAdditions::traceColorForNucleicAcid(bases[channel]), lineThickness()));
        painter.drawPath(paths[size_t(channel)]);
    }
    painter.restore();
}

void QMTraceView::drawReference(QPainter &painter)
{
    if (!m_trace)
        return;
    const double w = letterWidth();
    drawLetters(painter, w);
    QFont small = chartFont();
    small.setPointSizeF(chartFont().pointSizeF() * 0.75);
    // Confidences and numbers are left out when the chart is lower than three times the small
    // font's size; a chart font of 12 gives 9 and needs 27.
    if (3 * small.pointSizeF() > chartRect().height())
        return;
    QFont drawnSmall = drawingFont();
    drawnSmall.setPixelSize(std::max(1, int(std::lround(small.pointSizeF()))));
    const double capHeight = QFontMetricsF(drawnSmall).capHeight();
    painter.save();
    painter.setFont(drawnSmall);
    if (m_trace->hasConfidenceData())
        drawConfidences(painter, w, capHeight);
    drawNumbers(painter, capHeight);
    painter.restore();
}

void QMTraceView::drawLetters(QPainter &painter, double w) const
{
    const QRectF drawn = currentDrawRect();
    const bool dimOutside = m_selection.length > 1;
    painter.save();
    painter.setFont(drawingFont());
    const quint32 count = m_trace->numberOfBaseCalls();
    for (quint32 i = 0; i < count; ++i) {
        const double left = baseViewX(i) - w / 2;
        if (left + w < drawn.left())
            continue;
        if (left - w > drawn.right())
            break;
        QColor color = textColor();
        if (dimOutside && !m_selection.contains(i))
            color.setAlphaF(color.alphaF() * 0.5f);
        painter.setPen(color);
        const char letter = m_trace->baseCallAtIndex(i).base;
        drawTextAt(painter, QPointF(left, 5), QString(QChar::fromLatin1(letter)));
    }
    painter.restore();
}

void QMTraceView::drawConfidences(QPainter &painter, double w, double capHeight) const
{
    const QRectF drawn = currentDrawRect();
    const QRectF chart = chartRect();
    const double xs = xScale();
    const double top = chart.top() + chart.height();
    // The profile hangs below the numbers: y0 is its base line, and higher confidences reach
    // further down, up to about a third of the remaining height.
    const double y0 = std::round(top - 4 - capHeight) + 0.5;
    const double hm = std::round((chart.height() - 4 - capHeight) / 3);
    const float largest = m_trace->maxBaseCallConfidence();
    const quint32 count = m_trace->numberOfBaseCalls();
    const quint32 samples = m_trace->numberOfPoints();
    QPainterPath profile(QPointF(viewXForPlotX(0), y0));
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    for (quint32 i = 0; i < count; ++i) {
        const QMBaseCall call = m_trace->baseCallAtIndex(i);
        const double position = call.position;
        // The gaps are the room on either side of the base: half the way to a neighbour, or the
        // whole way to the trace's end at the first and last base.
        const double leftGap =
            i == 0 ? position * xs : (position - m_trace->baseCallAtIndex(i - 1).position) / 2 * xs;
        const double rightGap =
            i + 1 == count ? (double(samples) - position - 1) * xs
                           : (m_trace->baseCallAtIndex(i + 1).position - position) / 2 * xs;
        // Twice the smaller gap keeps neighbouring columns from overlapping. At 3 units per sample
        // and bases at 100, 112 and 122, the middle one has gaps 18 and 15; with w = 10 the width
        // is the least of 18, 30 and 20, so 18.
        const double bw = std::min({6 * xs, 2 * std::min(leftGap, rightGap), 2 * w});
        // If the largest confidence is 0, the quotient is 0/0, not a number, and std::max then
        // returns its first argument, so 1.0 has to stay first.
        const double h = std::round(std::max(1.0, hm * call.confidence / largest));
        const double x = viewXForPlotX(position);
        // Added before the two tests below, so the outline is complete up to one base past the
        // right edge, and the closing line to the last sample starts outside the drawn part.
        profile.lineTo(x - bw / 2, y0 - h);
        profile.lineTo(x + bw / 2, y0 - h);
        if (x + bw / 3 < drawn.left())
            continue;
        if (x - bw / 3 > drawn.right())
            break;
        // A base of confidence 0 gets no bar, though the outline keeps a height of 1 there.
        if (call.confidence != 0) {
            QColor color = QMColorAdditions::colorForNucleicAcid(call.base).value_or(Qt::black);
            color.setAlphaF(0.2f);
            painter.fillRect(QRectF(x - bw / 6, y0 - h, bw / 3, h), color);
        }
    }
    profile.lineTo(viewXForPlotX(samples > 0 ? samples - 1 : 0), y0);
    profile.closeSubpath();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromHsvF(0.65f, 0.05f, 0.5f, 0.6f), 1));
    painter.setBrush(QColor::fromHsvF(0.65f, 0.05f, 1, 0.4f));
    painter.drawPath(profile);
    painter.restore();
}

void QMTraceView::drawNumbers(QPainter &painter, double capHeight) const
{
    const QRectF drawn = currentDrawRect();
    const QFontMetricsF metrics(painter.font());
    // Each digit gets a cell of the mean digit width plus 4, with 2 of it on the left. For a mean
    // of 6, "120" takes three cells of 10 and starts 15 to the left of its base.
    const double digitAdvance = metrics.horizontalAdvance(QStringLiteral("0123456789")) / 10 + 4;
    const double baseline = chartRect().top() + chartRect().height() - 2 - capHeight;
    painter.setPen(Grey);
    const quint32 count = m_trace->numberOfBaseCalls();
    for (quint32 i = 9; i < count; i += 10) {
        const QString number = QString::number(i + 1);
        const double width = digitAdvance * number.size();
        const double left = baseViewX(i) - width / 2;
        if (left + width < drawn.left())
            continue;
        if (left > drawn.right())
            break;
        for (qsizetype digit = 0; digit < number.size(); ++digit)
            drawTextAt(painter, QPointF(left + digit * digitAdvance + 2, baseline),
                       number.mid(digit, 1));
    }
}

void QMTraceView::drawBorders(QPainter &painter)
{
    painter.save();
    painter.setPen(QPen(whiteLevel(0.4f), 1));
    painter.drawLine(QPointF(0, BottomMargin), QPointF(frameSize().width(), BottomMargin));
    painter.restore();
}

// Moves the end nearer to the click, or stretches the selection to a click outside it; a click on
// either end changes nothing. With bases 10 to 20 selected, a click on 13 gives 6 < 10 and leaves
// 13 to 20, while one on 15 leaves 10 to 15.
void QMTraceView::extendSelectionForShiftClick(quint32 clicked)
{
    const quint32 loc = m_selection.location;
    const quint32 last = m_selection.end() - 1;
    // Tested first, because last wraps around for an empty selection at 0.
    if (m_selection.length == 0)
        setSelectedRange({clicked, 1});
    else if (clicked > loc && clicked < last)
        setSelectedRange(2 * (clicked - loc) < m_selection.length - 1
                             ? QMRange{clicked, last - clicked + 1}
                             : QMRange{loc, clicked - loc + 1});
    else if (clicked > last)
        setSelectedRange({loc, clicked - loc + 1});
    else if (clicked < loc)
        setSelectedRange({clicked, last - clicked + 1});
}

bool QMTraceView::clickLiesOnSelection(const QPointF &point) const
{
    if (m_selection.length == 0 || m_selection.end() > m_trace->numberOfBaseCalls())
        return false;
    // For a single selected base left exceeds right, so a click on it starts a new selection
    // instead of a move.
    const double left = std::round(baseViewX(m_selection.location)) + 0.5;
    const double right = std::round(baseViewX(m_selection.end() - 1)) - 0.5;
    return point.x() > left && point.x() < right && point.y() > margins().bottom &&
           point.y() < frameSize().height() - margins().top;
}

void QMTraceView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ControlModifier) ||
        !m_trace || m_trace->numberOfBaseCalls() == 0) {
        QMScatterChartView::mousePressEvent(event);
        return;
    }
    // From here on there is a trace with at least one base, so the clicked index names a real one.
    event->accept();
    const QPointF point = viewPointFromViewport(event->position());
    const quint32 clicked = baseClosestToViewX(point.x());
    if (event->modifiers() & Qt::ShiftModifier) {
        // The extension comes first, since startDrag() copies the selection as the drag's start.
        extendSelectionForShiftClick(clicked);
        startDrag(Drag::Select, clicked);
    } else if (clickLiesOnSelection(point)) {
        startDrag(Drag::Move, clicked);
    } else {
        setSelectedRange({clicked, 1});
        startDrag(Drag::Select, clicked);
    }
}

void QMTraceView::startDrag(Drag drag, quint32 clicked)
{
    m_drag = drag;
    m_dragStartSelection = m_selection;
    m_dragClickedBase = clicked;
    m_dragExtendsRight = true;
    m_dragMoved = false;
    // The timer's ticks do nothing until a mouse move sets a point.
    m_lastDragPoint.reset();
    m_dragTimer.start();
}

void QMTraceView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None) {
        QMScatterChartView::mouseMoveEvent(event);
        return;
    }
    m_lastDragPoint = viewPointFromViewport(event->position());
    followDrag(*m_lastDragPoint);
}

void QMTraceView::followDrag(const QPointF &point)
{
    const quint32 base = baseClosestToViewX(point.x());
    const QMRange start = m_dragStartSelection;
    if (m_drag == Drag::Move) {
        const qint64 count = m_trace->numberOfBaseCalls();
        // The offset is clamped so that the selection keeps its length inside the trace, in signed
        // numbers because it can be negative. With bases 10 to 14 selected and a press on 12,
        // dragging to base 5 gives -7 and location 3; dragging to 0 gives -12, clamped to -10, and
        // location 0.
        const qint64 offset = std::clamp(qint64(base) - qint64(m_dragClickedBase),
                                         -qint64(start.location), count - qint64(start.end()));
        // Stays set when the mouse comes back, so only a press that never left its base counts as
        // a click.
        if (base != m_dragClickedBase)
            m_dragMoved = true;
        setSelectedRange({quint32(qint64(start.location) + offset), start.length});
        return;
    }
    m_dragMoved = true;
    const quint32 last = start.end() - 1;
    // Inside the start selection, the side passed last decides which end stays fixed. With bases
    // 10 to 15 at the start, base 12 gives 10 to 12, but 12 to 15 once the mouse has been left of
    // 10.
    if (base < start.location) {
        setSelectedRange({base, last - base + 1});
        m_dragExtendsRight = false;
    } else if (base > last) {
        setSelectedRange({start.location, base - start.location + 1});
        m_dragExtendsRight = true;
    } else if (m_dragExtendsRight) {
        setSelectedRange({start.location, base - start.location + 1});
    } else {
        setSelectedRange({base, last - base + 1});
    }
}

void QMTraceView::dragTick()
{
    if (!m_lastDragPoint || m_drag == Drag::None)
        return;
    followDrag(*m_lastDragPoint);
    scrollRectToVisible(QRectF(*m_lastDragPoint, QSizeF(1, 1)));
}

void QMTraceView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None) {
        QMScatterChartView::mouseReleaseEvent(event);
        return;
    }
    m_dragTimer.stop();
    // A press on the selection that never became a move is a plain click and selects just the base
    // under it.
    if (m_drag == Drag::Move && !m_dragMoved)
        setSelectedRange({m_dragClickedBase, 1});
    m_drag = Drag::None;
    m_lastDragPoint.reset();
}
