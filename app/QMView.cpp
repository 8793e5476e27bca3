/*
 * Provides a scrollable, printable view whose drawing lives in coordinates of doubles, with y
 * running down when flipped and up otherwise. m_frameSize is the content's size and m_scrollOrigin
 * the content point at the viewport's top left, measured downwards in both cases; the scroll bars
 * merely mirror it. Size changes pass through setFrameSize, whether they come from autoresizing,
 * the size modes in updateSize or printing. Printing swaps the print size in as the frame size
 * between beginDocument and endDocument, then puts the old one back.
 */
#include "app/QMView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Scroll bars count in int; beyond this many points a step stands for several.
constexpr double MaxScrollBarSteps = 1.0e9;

double scaleForExtent(double extent)
{
    // An extent of 5.0e9 points gives 5 points a step; up to the limit a step is one point.
    return extent > MaxScrollBarSteps ? extent / MaxScrollBarSteps : 1.0;
}

// The share of a viewport change that autoresizing gives the size on one axis.
double autoresizedLength(double length, double delta, bool lowMargin, bool sizable, bool highMargin)
{
    if (!sizable)
        return length;
    // The change is shared equally among the flexible parts, and the size takes one share. With
    // length 100, a change of 30 and one flexible margin, the result is 100 + 30 / 2 = 115.
    const int flexible = int(lowMargin) + int(sizable) + int(highMargin);
    return std::max(0.0, length + delta / flexible);
}

} // namespace

QMView::QMView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Gives the first resizeEvent an old size to compare with.
    m_lastViewportSize = viewport()->size();
}

QMView::~QMView() = default;

void QMView::setFrameSize(const QSizeF &size)
{
    if (size == m_frameSize)
        return;
    // Stored before the widget is resized, because resizeWidgetToFrame reads it.
    m_frameSize = size;
    if (isPrinting() || (!parentWidget() && !m_inScrollView))
        resizeWidgetToFrame();
    // Off while the print size is in force, so that listeners and scroll bars do not follow a
    // passing size; endDocument catches up on the scroll bars.
    if (!m_postsFrameChanged)
        return;
    updateScrollBars();
    emit frameChanged();
}

bool QMView::hasSuperview() const
{
    // A visible top-level view counts as well: its own viewport then plays the superview's part.
    return parentWidget() != nullptr || isVisible();
}

QSizeF QMView::superviewBoundsSize() const
{
    // Without a superview the answer is a default QSizeF, which is -1 by -1 and not zero.
    return hasSuperview() ? QSizeF(viewport()->size()) : QSizeF();
}

void QMView::setInScrollView(bool inScrollView)
{
    if (inScrollView == m_inScrollView)
        return;
    m_inScrollView = inScrollView;
    setVerticalScrollBarPolicy(inScrollView ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Outside a scroll view there is no means to scroll back, so the view returns to its top left.
    if (!inScrollView) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setScrollOrigin({});
    }
    viewDidMoveToSuperview();
    updateScrollBars();
}

bool QMView::hasHorizontalScroller() const
{
    return horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void QMView::setHasHorizontalScroller(bool shown)
{
    // A horizontal bar is granted only inside a scroll view, so setInScrollView(true) has to come
    // first.
    setHorizontalScrollBarPolicy(m_inScrollView && shown ? Qt::ScrollBarAlwaysOn
                                                         : Qt::ScrollBarAlwaysOff);
}

// Scrolling

QPointF QMView::viewPointFromViewport(const QPointF &point) const
{
    // An empty rectangle: a default QSizeF is -1 by -1, which would shift unflipped views.
    return viewportRectToView(QRectF(point, QSizeF(0, 0))).topLeft();
}

QRectF QMView::visibleRect() const
{
    return viewportRectToView(QRectF(QPointF(), QSizeF(viewport()->size()))).intersected(bounds());
}

void QMView::scrollPoint(const QPointF &point)
{
    const QSizeF shown = viewport()->size();
    // For an unflipped view the point is the lower left corner of the area to show. With a frame
    // height of 1000 and a viewport of 200, y = 0 gives top 800, the end of the content.
    const double top = isFlipped() ? point.y() : m_frameSize.height() - point.y() - shown.height();
    setScrollOrigin({point.x(), top});
}

bool QMView::scrollRectToVisible(const QRectF &rect)
{
    const QRectF visible = visibleRect();
    const QSizeF shown = viewport()->size();
    double x = visible.x();
    // The far edge is handled before the near one, so for a rectangle wider than the viewport the
    // left edge wins; the vertical part does the same for the top.
    if (rect.right() > visible.x() + shown.width())
        x = rect.right() - shown.width();
    if (rect.left() < x)
        x = rect.left();
    // Adding the scroll origin back gives a position from the content's top, whichever way y runs.
    // With top 0 and a viewport of 200, a target from 250 to 300 scrolls to 100.
    const QRectF target = viewRectToViewport(rect).translated(m_scrollOrigin);
    double top = m_scrollOrigin.y();
    if (target.bottom() > top + shown.height())
        top = target.bottom() - shown.height();
    if (target.top() < top)
        top = target.top();
    const QPointF before = m_scrollOrigin;
    setScrollOrigin({x, top});
    // Compared after clamping, so a request that could not move the view reports false.
    return m_scrollOrigin != before;
}

void QMView::setLineScroll(double horizontal, double vertical)
{
    m_horizontalLineScroll = horizontal;
    m_verticalLineScroll = vertical;
    updateScrollBars();
}

void QMView::setPageScroll(double horizontal, double vertical)
{
    // These amounts are what stays in sight across a page step: a viewport of 500 with 40 moves by
    // 460.
    m_horizontalPageScroll = horizontal;
    m_verticalPageScroll = vertical;
    updateScrollBars();
}

double QMView::verticalScrollScale() const
{
    return scaleForExtent(m_frameSize.height());
}

double QMView::horizontalScrollScale() const
{
    return scaleForExtent(m_frameSize.width());
}

QPointF QMView::clampedScrollOrigin(const QPointF &topLeft) const
{
    const QSizeF shown = viewport()->size();
    // Content smaller than the viewport gives 0 here, which pins it to the origin and keeps the
    // upper bound of the clamp from falling below the lower.
    const double maxX = std::max(0.0, m_frameSize.width() - shown.width());
    const double maxY = std::max(0.0, m_frameSize.height() - shown.height());
    return {std::clamp(topLeft.x(), 0.0, maxX), std::clamp(topLeft.y(), 0.0, maxY)};
}

void QMView::setScrollOrigin(const QPointF &topLeft)
{
    const QPointF origin = clampedScrollOrigin(topLeft);
    if (origin == m_scrollOrigin)
        return;
    m_scrollOrigin = origin;
    // The origin stays exact while the bars receive rounded steps, so it must be set before they
    // are synchronised.
    syncScrollBarValues();
    viewport()->update();
}

void QMView::syncScrollBarValues()
{
    // setValue leads back into scrollContentsBy, which would replace the origin by the rounded bar
    // value: 10.4 would become 10. The flag blocks that.
    m_syncingScrollBars = true;
    horizontalScrollBar()->setValue(int(std::lround(m_scrollOrigin.x() / horizontalScrollScale())));
    verticalScrollBar()->setValue(int(std::lround(m_scrollOrigin.y() / verticalScrollScale())));
    m_syncingScrollBars = false;
}

void QMView::updateScrollBars()
{
    const QSizeF shown = viewport()->size();
    const double xScale = horizontalScrollScale();
    const double yScale = verticalScrollScale();
    const double maxX = std::max(0.0, m_frameSize.width() - shown.width());
    const double maxY = std::max(0.0, m_frameSize.height() - shown.height());
    // setRange can shift a bar's value by itself, so the flag must be up before the ranges change.
    m_syncingScrollBars = true;
    QScrollBar *h = horizontalScrollBar();
    // Rounded up so that a last part of a step stays within reach: 10.4 points need 11 steps.
    h->setRange(0, int(std::ceil(maxX / xScale)));
    // At least 1, since a small line scroll divided by a large scale would round to 0 and stop the
    // bar's arrows.
    h->setSingleStep(std::max(1, int(std::lround(m_horizontalLineScroll / xScale))));
    h->setPageStep(std::max(1, int((shown.width() - m_horizontalPageScroll) / xScale)));
    QScrollBar *v = verticalScrollBar();
    v->setRange(0, int(std::ceil(maxY / yScale)));
    v->setSingleStep(std::max(1, int(std::lround(m_verticalLineScroll / yScale))));
    v->setPageStep(std::max(1, int((shown.height() - m_verticalPageScroll) / yScale)));
    m_syncingScrollBars = false;
    // The frame may have shrunk below the visible area.
    const QPointF origin = clampedScrollOrigin(m_scrollOrigin);
    if (origin != m_scrollOrigin) {
        m_scrollOrigin = origin;
        viewport()->update();
    }
    syncScrollBarValues();
}

void QMView::scrollContentsBy(int, int)
{
    // Only movements of the bars that did not come from this class change the origin.
    if (m_syncingScrollBars)
        return;
    // The origin is taken from the bars' absolute values, so the deltas are not needed, and the
    // viewport is redrawn as a whole.
    m_scrollOrigin = QPointF(horizontalScrollBar()->value() * horizontalScrollScale(),
                             verticalScrollBar()->value() * verticalScrollScale());
    viewport()->update();
}

QRectF QMView::viewRectToViewport(const QRectF &rect) const
{
    // Unflipped, the rectangle's upper edge is its bottom() value. With height 1000, origin 700
    // and a rectangle at y 100 of height 50, top is 1000 - 150 = 850, which lies at 150 in the
    // viewport.
    const double top = isFlipped() ? rect.top() : m_frameSize.height() - rect.bottom();
    return QRectF(rect.x() - m_scrollOrigin.x(), top - m_scrollOrigin.y(), rect.width(),
                  rect.height());
}

QRectF QMView::viewportRectToView(const QRectF &rect) const
{
    // The exact inverse of viewRectToViewport: viewport y 150 with origin 700 gives 850, and 1000
    // - 850 - 50 = 100 again. The two must change together.
    const double top = rect.top() + m_scrollOrigin.y();
    const double y = isFlipped() ? top : m_frameSize.height() - top - rect.height();
    return QRectF(rect.x() + m_scrollOrigin.x(), y, rect.width(), rect.height());
}

// Sizing

void QMView::setAutoSizeSettings(const AutoSizeSettings &settings)
{
    m_autoSizeSettings = settings;
    if (settings.widthMode != 0 || settings.heightMode != 0) {
        m_autoresizesSubviews = true;
        // A mask set earlier is kept; only an unset one gets both directions. An axis with mode 0
        // then loses its flexible parts, so width mode 1 with height mode 0 leaves just the
        // flexible width.
        if (m_autoresizingMask == NotSizable)
            m_autoresizingMask = WidthSizable | HeightSizable;
        if (settings.heightMode == 0)
            m_autoresizingMask &= ~AutoresizingMask(MinYMargin | HeightSizable | MaxYMargin);
        if (settings.widthMode == 0)
            m_autoresizingMask &= ~AutoresizingMask(MinXMargin | WidthSizable | MaxXMargin);
    } else {
        m_autoresizesSubviews = false;
        m_autoresizingMask = NotSizable;
    }
    // Applies the new modes at once instead of waiting for the next resize.
    updateSize();
}

void QMView::resizeWithOldSuperviewSize(const QSizeF &oldSize)
{
    const QSizeF now = superviewBoundsSize();
    const AutoresizingMask mask = m_autoresizingMask;
    const double width =
        autoresizedLength(m_frameSize.width(), now.width() - oldSize.width(), mask & MinXMargin,
                          mask & WidthSizable, mask & MaxXMargin);
    const double height =
        autoresizedLength(m_frameSize.height(), now.height() - oldSize.height(), mask & MinYMargin,
                          mask & HeightSizable, mask & MaxYMargin);
    // The proportional change goes in first, so that updateSize starts from it; modes 1 and 3 then
    // override it on their axis.
    setFrameSize({width, height});
    updateSize();
}

void QMView::updateSize()
{
    const QSizeF superview = superviewBoundsSize();
    const QSizeF minimum = minSize();
    const QSizeF maximum = maxSize();
    const QSizeF optimal = optimalSize();
    const auto sized = [](int mode, double current, double super, double best) {
        // Mode 1 fills the superview, mode 3 takes the optimal size, and other modes keep the
        // current one.
        return mode == 1 ? super : mode == 3 ? best : current;
    };
    const auto clamped = [](double value, double min, double max) {
        // The minimum beats the maximum: a value of 50 with minimum 80 and maximum 60 gives 80. A
        // maximum of 0 or less sets no limit.
        if (min > value)
            return min;
        return max > 0 ? std::min(max, value) : value;
    };
    const QSizeF size(clamped(sized(m_autoSizeSettings.widthMode, m_frameSize.width(),
                                    superview.width(), optimal.width()),
                              minimum.width(), maximum.width()),
                      clamped(sized(m_autoSizeSettings.heightMode, m_frameSize.height(),
                                    superview.height(), optimal.height()),
                              minimum.height(), maximum.height()));
    if (size == m_frameSize)
        return;
    setFrameSize(size);
    setNeedsDisplay();
}

void QMView::updateView()
{
    updateSize();
    // updateSize asks for drawing only when the size changes, so the redraw has to be requested
    // here too.
    setNeedsDisplay();
}

void QMView::delayedUpdateWithTimeInterval(double seconds)
{
    const qint64 requested = qint64(std::llround(std::max(0.0, seconds) * 1.0e9));
    // The earlier deadline wins, so a stream of requests cannot put the update off for ever. With
    // 0.2 seconds left, a request for 0.3 is dropped, while one for 0.1 restarts the timer.
    if (hasPendingDelayedUpdate() && m_updateDeadline.remainingTimeNSecs() <= requested)
        return;
    if (!m_updateTimer) {
        m_updateTimer = new QTimer(this);
        m_updateTimer->setSingleShot(true);
        m_updateTimer->setTimerType(Qt::PreciseTimer);
        connect(m_updateTimer, &QTimer::timeout, this, &QMView::delayedUpdate);
    }
    m_updateDeadline = QDeadlineTimer(std::chrono::nanoseconds(requested), Qt::PreciseTimer);
    m_updateTimer->start(int(std::llround(seconds * 1000.0)));
}

bool QMView::hasPendingDelayedUpdate() const
{
    return m_updateTimer && m_updateTimer->isActive();
}

void QMView::delayedUpdate()
{
    // Stopping the timer first keeps a pending timeout from repeating this update.
    m_updateTimer->stop();
    updateSize();
    // Paints before returning, unlike update(), which only queues the drawing.
    viewport()->repaint();
}

void QMView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QSizeF old = m_lastViewportSize;
    // Renewed before the frame is adjusted, because a new frame size may resize the widget and
    // bring another resizeEvent, which must compare with the current size.
    m_lastViewportSize = viewport()->size();
    if (old != m_lastViewportSize)
        resizeWithOldSuperviewSize(old);
    // Needed even when the frame stays the same, since ranges and page steps depend on the
    // viewport.
    updateScrollBars();
}

// Display

void QMView::setNeedsDisplay()
{
    viewport()->update();
}

void QMView::setNeedsDisplayInRect(const QRectF &rect)
{
    // Cut to the viewport before the rounding, as a rectangle far down a long view need not fit
    // into integer coordinates; toAlignedRect then rounds outwards, so edges are not missed.
    const QRectF shown = viewRectToViewport(rect).intersected(QRectF(viewport()->rect()));
    if (!shown.isEmpty())
        viewport()->update(shown.toAlignedRect());
}

void QMView::displayRect(const QRectF &rect)
{
    const QRectF shown = viewRectToViewport(rect).intersected(QRectF(viewport()->rect()));
    if (!shown.isEmpty())
        viewport()->repaint(shown.toAlignedRect());
}

// Draws nothing by default; a subclass supplies the content.
void QMView::drawRect(QPainter &, const QRectF &) {}

void QMView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRectF exposed = event->rect();
    m_drawingToScreen = !isPrinting();
    // In the widget's coordinates: a clip set after the flipping transform would cut a
    // scrolled view's drawing away.
    painter.setClipRect(exposed);
    if (isFlipped()) {
        // A flipped view's painter is not moved. The shift stands in m_drawingOffset, and the
        // drawing code has to subtract it.
        m_drawingOffset = m_scrollOrigin;
    } else {
        m_drawingOffset = QPointF();
        // Puts the origin at the frame's lower left with y upwards: a view point y lands at height
        // - origin - y in the viewport, matching viewRectToViewport.
        painter.translate(-m_scrollOrigin.x(), m_frameSize.height() - m_scrollOrigin.y());
        painter.scale(1, -1);
    }
    drawRect(painter, viewportRectToView(exposed).intersected(bounds()));
}

// Printing

void QMView::beginPrinting(const platform::PrintInfo &printInfo)
{
    // A session still open is closed first; otherwise the sizes saved below would be those of the
    // print layout.
    if (m_printing)
        endPrinting();
    // Set before beginDocument, because printInfo() hands out the given settings only while this
    // flag is on, and the print size may depend on them.
    m_printing = true;
    m_printInfo = printInfo;
    m_widgetSizeBeforePrinting = size();
    setScrollOrigin({});
    beginDocument();
    resizeWidgetToFrame();
}

void QMView::endPrinting()
{
    if (!m_printing)
        return;
    // Runs while the printing flag is still on; the last resize then gives the widget its own size
    // back, whatever the frame size asked for on the way.
    endDocument();
    m_printing = false;
    resize(m_widgetSizeBeforePrinting);
}

void QMView::resizeWidgetToFrame()
{
    // A print operation may render the widget: it must hold every page.
    const auto side = [](double length) {
        // Rounded up so that no fraction is cut off: 100.2 becomes 101. The limits keep the side
        // within what Qt allows for a widget.
        return int(std::clamp(std::ceil(length), 1.0, double(QWIDGETSIZE_MAX)));
    };
    resize(side(m_frameSize.width()), side(m_frameSize.height()));
}

const platform::PrintInfo &QMView::printInfo() const
{
    return m_printing ? m_printInfo : platform::PrintInfo::sharedPrintInfo();
}

QSizeF QMView::pageSizeBeforeScaling() const
{
    const platform::PrintInfo &info = printInfo();
    const QSizeF paper = info.paperSize();
    // The printable area. Paper of 595 by 842 with margins of 72 all round leaves 451 by 698.
    return {paper.width() - info.leftMargin() - info.rightMargin(),
            paper.height() - info.topMargin() - info.bottomMargin()};
}

QSizeF QMView::pageSizeAfterScaling() const
{
    return pageSizeBeforeScaling() * printScalingFactor();
}

QSizeF QMView::printSize() const
{
    const double scale = printScalingFactor();
    const QSizeF page = pageSizeAfterScaling();
    const auto source = [this](int which) {
        switch (which) {
        case 2:
            return optimalPrintSize();
        case 3:
            return minPrintSize();
        default:
            return m_frameSize;
        }
    };
    const QSizeF sourceWidth = source(m_printSettings.xSource);
    const QSizeF sourceHeight = source(m_printSettings.ySource);
    const auto printed = [scale](double from, double onPage, int mode) {
        // Modes 1 and 3 enlarge to the page and modes 2 and 3 shrink to it; otherwise the scale
        // applies. From 400 on a page of 500, mode 1 gives 500, while mode 2 with scale 1 stays at
        // 400.
        if (onPage > from && (mode == 1 || mode == 3))
            return onPage;
        if (from > onPage && (mode == 2 || mode == 3))
            return onPage;
        return from * scale;
    };
    const double sw = sourceWidth.width();
    const double sh = sourceHeight.height();
    double w = printed(sw, page.width(), m_printSettings.xMode);
    double h = printed(sh, page.height(), m_printSettings.yMode);
    const bool keepRatio = m_printSettings.keepRatio;
    if (keepRatio && sw > 0 && sh > 0) {
        // The smaller factor governs, so neither side exceeds its result: 400 by 300 aimed at 500
        // by 600 has the factors 1.25 and 2 and becomes 500 by 375.
        const double f = std::min(w / sw, h / sh);
        w = sw * f;
        h = sh * f;
    }
    const QSizeF minimum = minSize();
    // The minimum is applied last and may exceed the page. With the ratio kept, raising the width
    // of 500 by 375 to 600 also raises the height to 450.
    if (minimum.width() > w) {
        if (keepRatio && w > 0)
            h *= minimum.width() / w;
        w = minimum.width();
    }
    if (minimum.height() > h) {
        if (keepRatio && h > 0)
            w *= minimum.height() / h;
        h = minimum.height();
    }
    return {w, h};
}

namespace {

// Pages along one axis; at least one, also for a degenerate page.
quint32 pagesAlong(double printed, double page)
{
    // Guards the division when the margins use up the paper.
    if (page <= 0)
        return 1;
    const double pages = std::ceil(printed / page);
    // The cap keeps the conversion to quint32 in range. A print height of 1000 on pages of 698
    // gives 2.
    return pages < 1 ? 1 : quint32(std::min(pages, 4294967295.0));
}

} // namespace

quint32 QMView::pagesWide() const
{
    return pagesAlong(printSize().width(), pageSizeBeforeScaling().width());
}

quint32 QMView::pagesHigh() const
{
    return pagesAlong(printSize().height(), pageSizeBeforeScaling().height());
}

std::optional<std::pair<int, int>> QMView::knowsPageRange()
{
    // Page numbers start at 1, and the count is cut to what an int can hold.
    return std::pair<int, int>(1, int(std::min<quint64>(pages(), INT_MAX)));
}

QRectF QMView::rectForPage(int page)
{
    const QSizeF size = printSize();
    const QSizeF paper = pageSizeBeforeScaling();
    const quint32 wide = pagesWide();
    const quint32 n = quint32(std::max(page, 1)) - 1;
    // Pages run across first, then down: with 2 pages across, page 4 has n = 3 and so row 1,
    // column 1. Numbers below 1 are treated as page 1.
    const quint32 row = n / wide;
    const quint32 column = n % wide;
    const double x0 = adjustXPageBreak(column * paper.width());
    const double x1 = adjustXPageBreak((column + 1.0) * paper.width());
    double y0, y1;
    if (isFlipped()) {
        y0 = adjustYPageBreak(row * paper.height());
        y1 = adjustYPageBreak((row + 1.0) * paper.height());
    } else {
        // Row 0 is the top of the content, so unflipped rows count down from the height. With
        // height 1000 and pages of 698, row 0 spans 302 to 1000 and row 1 spans -396 to 302, cut
        // to 0 below.
        y0 = adjustYPageBreak(size.height() - (row + 1.0) * paper.height());
        y1 = adjustYPageBreak(size.height() - row * paper.height());
    }
    const double x = std::max(0.0, x0);
    const double y = std::max(0.0, y0);
    return QRectF(x, y, std::min(size.width(), x1) - x, std::min(size.height(), y1) - y);
}

QPointF QMView::locationOfPrintRect(const QRectF &rect)
{
    const platform::PrintInfo &info = printInfo();
    const QSizeF paper = pageSizeBeforeScaling();
    const double left = info.leftMargin();
    const double bottom = info.bottomMargin();
    const double w = rect.width();
    const double h = rect.height();
    double x = 0;
    switch (m_printSettings.xPin) {
    case 0:
        // Pin 0 centres a print that is a single page wide; several pages start at the left margin
        // so that they join up.
        x = pagesWide() < 2 ? left + (paper.width() - w) / 2 : left;
        break;
    case 1:
        x = left;
        break;
    case 2:
        x = left + (paper.width() - w) / 2;
        break;
    case 3:
        x = left + paper.width() - w;
        break;
    }
    // Measured up from the paper's bottom edge, as the pins are defined.
    double y = 0;
    switch (m_printSettings.yPin) {
    case 0:
        // Vertically, pin 0 centres a single page and sets several at the top of the printable
        // area.
        y = pagesHigh() < 2 ? bottom + (paper.height() - h) / 2 : bottom + paper.height() - h;
        break;
    case 1:
        y = bottom + paper.height() - h;
        break;
    case 2:
        y = bottom + (paper.height() - h) / 2;
        break;
    case 3:
        y = bottom;
        break;
    }
    // The print operation places from the printable area's top-left corner, downwards.
    return {x - left, info.paperSize().height() - y - h - info.topMargin()};
}

void QMView::drawPageRect(QPainter &painter, const QRectF &rect)
{
    painter.save();
    // Set before the transform, while the painter's origin is still the page's own corner.
    painter.setClipRect(QRectF(QPointF(), rect.size()));
    if (isFlipped()) {
        m_drawingOffset = rect.topLeft();
    } else {
        m_drawingOffset = QPointF();
        // The page's upper edge, bottom() in unflipped coordinates, lands at 0, and y then runs
        // upwards.
        painter.translate(-rect.x(), rect.bottom());
        painter.scale(1, -1);
    }
    m_drawingToScreen = false;
    drawRect(painter, rect);
    m_drawingToScreen = true;
    painter.restore();
}

void QMView::beginDocument()
{
    m_sizeBeforePrinting = m_frameSize;
    // Worked out before the frame changes, since printSize may take the current frame as its
    // source.
    const QSizeF size = printSize();
    if (size != m_frameSize) {
        m_postsFrameChanged = false;
        setFrameSize(size);
    }
}

void QMView::endDocument()
{
    if (m_frameSize != m_sizeBeforePrinting) {
        setFrameSize(m_sizeBeforePrinting);
        // Switched on again only after the size is back, so the return to the old size sends no
        // frameChanged either.
        m_postsFrameChanged = true;
        updateScrollBars();
    }
}
