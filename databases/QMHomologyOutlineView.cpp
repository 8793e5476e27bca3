/*
 * Draws the hits of a BLAST query as rows of coloured shapes along the query, and turns mouse
 * positions back into a hit and a segment. Changes to the observed query lead through queryChanged
 * to an immediate or a delayed redraw. Hits count from the first while plot rows count the other
 * way, so hit i of n lies at y = n - 1 - i, and drawing and hit testing must both keep to that.
 * They also share placedSegmentsByScore, so the segment found under the mouse is the one painted
 * on top.
 */
#include "databases/QMHomologyOutlineView.h"

#include "app/QMColorAdditions.h"
#include "databases/QMBLASTHit.h"
#include "databases/QMBLASTHitSegment.h"
#include "databases/QMBLASTQuery.h"
#include "platform/WidgetFactory.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QString EmptyQueryText = QStringLiteral("Empty query");
// While a query runs, a burst of hits is drawn once, this long after its first.
constexpr double RunningUpdateDelay = 0.2;

// The segments that have a place on the query, in ascending order of bit score.
QList<std::shared_ptr<QMBLASTHitSegment>> placedSegmentsByScore(const QMBLASTHit &hit)
{
    QList<std::shared_ptr<QMBLASTHitSegment>> segments;
    for (const std::shared_ptr<QMBLASTHitSegment> &segment : hit.segments()) {
        // The callers use qLocation without checking it, so segments without one must be dropped
        // here.
        if (segment && segment->qLocation())
            segments.append(segment);
    }
    // Segments of equal score keep the hit's order; the later one is painted on top and is also
    // found first by the backward search in segmentAtPoint.
    std::stable_sort(segments.begin(), segments.end(),
                     [](const auto &a, const auto &b) { return a->compareScore(*b) < 0; });
    return segments;
}

} // namespace

QMHomologyOutlineView::QMHomologyOutlineView(QWidget *parent) : QMOutlineView(parent)
{
    setMargins({15, 15, 10, 10});
    setMinXScale(0);
    setMinYScale(10);
    setXScale(1);
    setYScale(20);
    setLineThickness(1);
    setLineColor(Qt::black);
    setBackgroundColor(Qt::white);
    setBorderColor(Qt::gray);
    setMarginColor(Qt::black);
}

QMHomologyOutlineView::~QMHomologyOutlineView() = default;

void QMHomologyOutlineView::registerInterfaceClasses()
{
    const QString name = QStringLiteral("QMHomologyOutlineView");
    // The check allows repeated calls without registering the class twice.
    if (!platform::WidgetFactory::isRegistered(name))
        platform::WidgetFactory::registerClass<QMHomologyOutlineView>(name);
}

void QMHomologyOutlineView::setQuery(const std::shared_ptr<QMBLASTQuery> &query)
{
    if (query != m_query) {
        // The old observations go before the query is replaced, so changes of the former query no
        // longer reach this view. Setting the same query again keeps them and only redraws.
        m_hitsObservation.reset();
        m_sequenceObservation.reset();
        m_query = query;
        if (m_query) {
            const auto changed = [this](const QString &) { queryChanged(); };
            m_hitsObservation = m_query->observeKey(this, QMQueryHitsKey, changed);
            m_sequenceObservation =
                m_query->observeKey(this, QMBLASTQueryQuerySequenceKey, changed);
        }
    }
    updateView();
}

void QMHomologyOutlineView::setHighlightedHits(const QMQuery::Hits &hits)
{
    // The highlighted hits are independent of the query: setQuery does not clear them, and a hit
    // that is not in the query highlights no row.
    m_highlightedHits = hits;
    updateView();
}

void QMHomologyOutlineView::queryChanged()
{
    // m_query is not null here, because the observations that call this exist only while a query
    // is set.
    if (m_query->isRunning())
        delayedUpdateWithTimeInterval(RunningUpdateDelay);
    else
        updateView();
}

bool QMHomologyOutlineView::isQuery(const platform::AnyObject &model) const
{
    return bool(model.as<QMBLASTQuery>());
}

void QMHomologyOutlineView::showQuery(const platform::AnyObject &query,
                                      const platform::AnyObject &highlightedHits)
{
    setQuery(query.as<QMBLASTQuery>());
    const std::shared_ptr<QMQuery::Hits> hits = highlightedHits.as<QMQuery::Hits>();
    // An object that holds no hit list clears the highlighting.
    setHighlightedHits(hits ? *hits : QMQuery::Hits());
}

platform::AnyObject QMHomologyOutlineView::selectionOfHit(const platform::AnyObject &hit) const
{
    const std::shared_ptr<QMBLASTHit> blastHit = hit.as<QMBLASTHit>();
    if (!blastHit)
        return {};
    // A single hit is wrapped in a list, the form in which showQuery takes its highlighted hits.
    return platform::AnyObject(std::make_shared<QMQuery::Hits>(QMQuery::Hits{blastHit}));
}

QString QMHomologyOutlineView::emptyRulerText() const
{
    return EmptyQueryText;
}

quint32 QMHomologyOutlineView::queryLength() const
{
    return m_query && m_query->querySequence() ? m_query->querySequence()->length() : 0;
}

quint32 QMHomologyOutlineView::hitCount() const
{
    return m_query ? quint32(m_query->hits().size()) : 0;
}

std::shared_ptr<QMBLASTHit> QMHomologyOutlineView::hitAtIndex(quint32 index) const
{
    // Without hits the count is 0, so the QMNotFound that hitIndexAtPoint then returns gives null
    // here too.
    if (index >= hitCount())
        return nullptr;
    // A hit of another kind gives null; it still counts in hitCount, so its row stays empty and
    // the others keep their places.
    return std::dynamic_pointer_cast<QMBLASTHit>(m_query->hits().at(index));
}

double QMHomologyOutlineView::xMin() const
{
    // Positions are centred on whole numbers, so the sequence spans -0.5 to length - 0.5, and each
    // side gets one percent more. A query of 200 runs from -2.5 to 201.5.
    return -0.01 * queryLength() - 0.5;
}

double QMHomologyOutlineView::xMax() const
{
    return 1.01 * queryLength() - 0.5;
}

// Hit testing

quint32 QMHomologyOutlineView::queryIndexAtPoint(const QPointF &point) const
{
    // The length becomes a double before 1 is taken off, so an empty query gives -1, raised to 0,
    // instead of wrapping round to a huge unsigned number.
    const double last = std::max(0.0, double(queryLength()) - 1);
    return quint32(std::clamp(std::round(plotXForViewX(point.x())), 0.0, last));
}

quint32 QMHomologyOutlineView::hitIndexAtPoint(const QPointF &point) const
{
    const quint32 n = hitCount();
    if (n == 0)
        return QMNotFound;
    // With 5 hits, y = 1.4 rounds to row 1 and gives hit 3, while y = 5 on the query bar is held
    // at row 4 and gives hit 0. Clamping comes before the conversion, as a negative row has no
    // unsigned value.
    const double row = std::clamp(std::round(plotYForViewY(point.y())), 0.0, double(n - 1));
    return n - 1 - quint32(row);
}

std::shared_ptr<QMBLASTHit> QMHomologyOutlineView::hitAtPoint(const QPointF &point) const
{
    return hitAtIndex(hitIndexAtPoint(point));
}

std::shared_ptr<QMBLASTHitSegment> QMHomologyOutlineView::segmentAtPoint(const QPointF &point) const
{
    const std::shared_ptr<QMBLASTHit> hit = hitAtPoint(point);
    if (!hit)
        return nullptr;
    const quint32 index = queryIndexAtPoint(point);
    QList<std::shared_ptr<QMBLASTHitSegment>> segments = placedSegmentsByScore(*hit);
    // Going backwards through the ascending list meets the best score first.
    for (auto segment = segments.crbegin(); segment != segments.crend(); ++segment) {
        const QMSublocation &place = *(*segment)->qLocation();
        // A location may run from high to low, so its ends are put in order before the test; both
        // ends belong to the segment.
        if (std::min(place.start(), place.end()) <= index &&
            index <= std::max(place.start(), place.end()))
            return *segment;
    }
    return nullptr;
}

void QMHomologyOutlineView::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = viewPointFromViewport(event->position());
    // Hit testing clamps to the nearest row, so without this check a press in the margin would
    // select a hit.
    if (!chartRect().contains(point))
        return;
    const std::shared_ptr<QMBLASTHit> hit = hitAtPoint(point);
    auto *target = dynamic_cast<QMHomologyOutlineViewDelegate *>(delegate());
    // A press on a row beside its segments is reported as well, with the hit and a null segment.
    if (hit && target)
        target->homologyOutlineViewMouseDownOnHitSegment(
            this, platform::AnyObject(hit), platform::AnyObject(segmentAtPoint(point)));
}

// Drawing

void QMHomologyOutlineView::drawChart(QPainter &painter)
{
    const quint32 length = queryLength();
    if (length == 0)
        return;
    const double n = hitCount();
    painter.save();
    painter.setPen(QPen(lineColor(), 5 * lineThickness(), Qt::SolidLine, Qt::FlatCap));
    // The bar runs a quarter position past the first and last residue. With 3 hits it lies at y =
    // 2.7, clear of the first hit's boxes, which span 1.7 to 2.3.
    painter.drawLine(viewPointForPlotPoint({length - 1 + 0.25, n - 0.3}),
                     viewPointForPlotPoint({-0.25, n - 0.3}));
    // Only the rows that reach into the drawn area.
    const QRectF area = currentDrawRect();
    // The extra row on each side is needed because a row reaches beyond its centre: boxes by 0.3
    // and the highlight by 0.5. A row centred just outside the area can still show in it.
    const double lowest = plotYForViewY(area.top()) - 1;
    const double highest = plotYForViewY(area.bottom()) + 1;
    for (quint32 i = 0; i < hitCount(); ++i) {
        const double y = n - 1 - i;
        if (y >= lowest && y <= highest)
            drawHitAtIndex(painter, i);
    }
    painter.restore();
}

void QMHomologyOutlineView::drawHitAtIndex(QPainter &painter, quint32 index) const
{
    const std::shared_ptr<QMBLASTHit> hit = hitAtIndex(index);
    if (!hit)
        return;
    const double y = double(hitCount()) - 1 - index;
    const bool highlighted =
        std::any_of(m_highlightedHits.cbegin(), m_highlightedHits.cend(),
                    [&](const std::shared_ptr<QMDatabaseEntry> &h) { return h == hit; });
    if (highlighted)
        painter.fillRect(viewRectForPlotRect(QRectF(xMin(), y - 0.5, xMax() - xMin(), 1)),
                         palette().color(QPalette::Highlight));
    for (const std::shared_ptr<QMBLASTHitSegment> &segment : placedSegmentsByScore(*hit))
        drawSegment(painter, *segment, y);
}

void QMHomologyOutlineView::drawSegment(QPainter &painter, const QMBLASTHitSegment &segment,
                                        double y) const
{
    // The segment must have a query location; placedSegmentsByScore sees to that.
    const QMSublocation &place = *segment.qLocation();
    const double left = std::min(place.start(), place.end());
    const double right = std::max(place.start(), place.end());
    // An eighth of the box height plus 3, in view units, so the arrow keeps its size when the x
    // scale changes. At a y scale of 20 this is 20 * 0.6 * 0.125 + 3 = 4.5.
    const double tip = yScale() * 0.6 * 0.125 + 3;
    const qint32 strand = segment.hLocation() ? segment.hLocation()->strand() : 0;
    QPainterPath path;
    // The corners go round from the left, and the tip is inserted between the two corners of its
    // side, so the order of these steps shapes the outline. A strand that is neither direct nor
    // complementary leaves a plain box.
    path.moveTo(viewPointForPlotPoint({left, y + 0.3}));
    path.lineTo(viewPointForPlotPoint({right, y + 0.3}));
    if (strand == QMSublocation::DirectStrand)
        path.lineTo(viewPointForPlotPoint({right, y}) + QPointF(tip, 0));
    path.lineTo(viewPointForPlotPoint({right, y - 0.3}));
    path.lineTo(viewPointForPlotPoint({left, y - 0.3}));
    if (strand == QMSublocation::ComplementaryStrand)
        path.lineTo(viewPointForPlotPoint({left, y}) - QPointF(tip, 0));
    path.closeSubpath();
    painter.setPen(QPen(Qt::black, lineThickness()));
    painter.setBrush(QMColorAdditions::colorForBLASTScore(segment.bitScore()));
    painter.drawPath(path);
}
