/*
 * Draws a sequence as two strand arrows with its features stacked in lanes, direct strand above
 * and complementary strand below, and maps mouse presses back to a base and a feature. In plot
 * coordinates x is the base index and y the lane number, negative below the axis.
 * calculateFeatureGeometry assigns the lanes, and sizing, drawing, label placement and hit testing
 * read its results. A change to the sequence only marks the layout stale; a deferred relayout, a
 * show event or the first method that needs the lanes then recomputes it.
 */
#include "editors/QMSequenceOutlineView.h"

#include "app/QMColorAdditions.h"
#include "model/QMSequence.h"
#include "model/QMSublocation.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString EmptySequenceText = QStringLiteral("Empty sequence");
constexpr double BarbLength = 6;
constexpr double ModifierJut = 3;

// The runs of the set that share a position with the span.
bool intersects(const platform::IndexSet &set, QMRange span)
{
    // The binary search relies on runs that are sorted and disjoint. The first run ending after
    // the span's start is the only one that needs testing: with runs 0–4 and 10–14, the span 5–9
    // finds 10–14, which starts at the span's exclusive end 10, so they do not meet.
    const QList<QMRange> &runs = set.ranges();
    const auto run = std::lower_bound(runs.begin(), runs.end(), span.location,
                                      [](QMRange r, quint32 index) { return r.end() <= index; });
    return run != runs.end() && run->location < span.end();
}

// The greatest position of the set below the index, if any.
std::optional<quint32> greatestBelow(const platform::IndexSet &set, quint32 index)
{
    const QList<QMRange> &runs = set.ranges();
    // Finds the first run starting at or after the index and steps back one. That earlier run may
    // reach past the index, hence the minimum: for run 3–8 and index 5 the answer is 4, not 8.
    auto run = std::lower_bound(runs.begin(), runs.end(), index,
                                [](QMRange r, quint32 i) { return r.location < i; });
    if (index == 0 || run == runs.begin())
        return std::nullopt;
    --run;
    return std::min(run->end() - 1, index - 1);
}

// The least position of the set at or after the index, if any.
std::optional<quint32> leastAtOrAfter(const platform::IndexSet &set, quint32 index)
{
    const QList<QMRange> &runs = set.ranges();
    // The index may lie inside the run found, hence the maximum: for run 3–8, index 5 gives 5 and
    // index 1 gives 3.
    const auto run = std::lower_bound(runs.begin(), runs.end(), index,
                                      [](QMRange r, quint32 i) { return r.end() <= i; });
    if (run == runs.end())
        return std::nullopt;
    return std::max(run->location, index);
}

// The lowest lane from 1 whose occupied positions the span misses, growing the lanes.
quint32 packIntoLane(QList<platform::IndexSet> &lanes, QMRange span)
{
    // First fit, in the order the features come: spans 0–9, 5–14 and 10–19 take lanes 1, 2 and 1.
    // The result counts from 1 because lane 0 means that a feature has no lane on that side.
    qsizetype lane = 0;
    while (lane < lanes.size() && intersects(lanes.at(lane), span))
        ++lane;
    if (lane == lanes.size())
        lanes.append(platform::IndexSet());
    lanes[lane].addIndexesInRange(span);
    return quint32(lane + 1);
}

double leftEnd(const QMSublocation &element)
{
    // Start may be greater than end, so the smaller one is taken. The quarter base on either side
    // gives a single base a visible width: base 7 runs from 6.75 to 7.25.
    return std::min(element.start(), element.end()) - 0.25;
}

double rightEnd(const QMSublocation &element)
{
    return std::max(element.start(), element.end()) + 0.25;
}

} // namespace

QMSequenceOutlineView::QMSequenceOutlineView(QWidget *parent) : QMOutlineView(parent)
{
    // optimalSize() and minSize() repeat these figures as literals (15 + 15, 10 + 10, 1, 50 and
    // the minimum 15), so a change here has to be made there too.
    setMargins({15, 15, 10, 10});
    setXScale(1);
    setYScale(50);
    setMinXScale(0);
    setMinYScale(15);
    setLineThickness(1);
    setLineColor(Qt::black);
    setBackgroundColor(Qt::white);
    setBorderColor(Qt::gray);
    setMarginColor(Qt::black);
}

QMSequenceOutlineView::~QMSequenceOutlineView() = default;

void QMSequenceOutlineView::setSequence(const std::shared_ptr<QMSequence> &sequence)
{
    if (sequence != m_sequence) {
        // Dropped before the sequence is replaced, so the old one can no longer trigger a
        // relayout. Setting the same sequence again keeps the observation but still lays out anew.
        m_observation.reset();
        m_sequence = sequence;
        if (m_sequence)
            m_observation = platform::NotificationCenter::defaultCenter().addObserver(
                this, QMSequenceDidChange, m_sequence.get(),
                [this](const platform::Notification &) { sequenceChanged(); });
    }
    m_layoutStale = true;
    relayout();
}

void QMSequenceOutlineView::sequenceChanged()
{
    // Set before the early return, so a hidden view, or one with a relayout already queued, still
    // knows that its lanes are out of date.
    m_layoutStale = true;
    // A burst of changes (an undo group, a pasted feature table) packs the lanes once.
    if (!isVisible() || m_relayoutPending)
        return;
    m_relayoutPending = true;
    // Passing the view as context cancels the call if the view is destroyed before the event loop
    // gets to it.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the relayout, so that a change arriving from then on can queue another
        // one.
        m_relayoutPending = false;
        if (isVisible())
            relayout();
    });
}

void QMSequenceOutlineView::showEvent(QShowEvent *event)
{
    QMOutlineView::showEvent(event);
    if (m_layoutStale)
        relayout();
}

void QMSequenceOutlineView::relayout()
{
    // A hidden view leaves the stale flag alone, and showEvent picks the work up later.
    if (!isVisible())
        return;
    calculateFeatureGeometry();
    updateView();
}

void QMSequenceOutlineView::layoutIfStale() const
{
    // Refreshes the lanes alone and does not call updateView(), so const queries and drawing code
    // can use it without starting a view update.
    if (m_layoutStale)
        const_cast<QMSequenceOutlineView *>(this)->calculateFeatureGeometry();
}

const QList<QMFeaturePtr> &QMSequenceOutlineView::features()
{
    // The reference returned is to the cached list, whose contents the next recalculation
    // replaces.
    layoutIfStale();
    return m_features;
}

const QMSequenceOutlineView::FeatureGeometry &
QMSequenceOutlineView::geometryAtIndex(qsizetype index)
{
    layoutIfStale();
    return m_featureGeometry.at(size_t(index));
}

quint32 QMSequenceOutlineView::maxUpperPos()
{
    layoutIfStale();
    return m_maxUpperPos;
}

quint32 QMSequenceOutlineView::maxLowerPos()
{
    layoutIfStale();
    return m_maxLowerPos;
}

void QMSequenceOutlineView::calculateFeatureGeometry()
{
    m_layoutStale = false;
    m_features = m_sequence ? m_sequence->features() : QList<QMFeaturePtr>();
    // Kept parallel to m_features: the same index means the same feature in both. A feature
    // without a location keeps its default geometry.
    m_featureGeometry.assign(size_t(m_features.size()), FeatureGeometry());
    m_occupiedUpperIndexes.clear();
    m_occupiedLowerIndexes.clear();
    // A lane's occupied positions are the union of its features' spans, so finding the
    // lowest lane whose features miss a span is one look-up per lane.
    for (qsizetype i = 0; i < m_features.size(); ++i) {
        FeatureGeometry &geometry = m_featureGeometry[size_t(i)];
        const QMLocationPtr location = m_features.at(i)->location();
        if (!location)
            continue;
        // Each strand is asked for separately, so a feature with elements on both gets a lane on
        // each side, and the two lane numbers may differ. QMNotFound marks a strand it does not
        // touch.
        const QMRange upper = location->spanInSequence(nullptr, QMSublocation::DirectStrand);
        const QMRange lower = location->spanInSequence(nullptr, QMSublocation::ComplementaryStrand);
        if (upper.location != QMNotFound) {
            geometry.upperSpan = upper;
            geometry.upperLane = packIntoLane(m_occupiedUpperIndexes, upper);
        }
        if (lower.location != QMNotFound) {
            geometry.lowerSpan = lower;
            geometry.lowerLane = packIntoLane(m_occupiedLowerIndexes, lower);
        }
    }
    // Lanes are appended one at a time and never left empty, so their count is also the highest
    // lane number.
    m_maxUpperPos = quint32(m_occupiedUpperIndexes.size());
    m_maxLowerPos = quint32(m_occupiedLowerIndexes.size());
}

quint32 QMSequenceOutlineView::length() const
{
    return m_sequence ? m_sequence->length() : 0;
}

double QMSequenceOutlineView::xMin() const
{
    // Leaves half a base and one percent of the length free before base 0; xMax() does the same
    // after the last base. For 1000 bases the plot runs from -10.5 to 1009.5, a width of 1020.
    return -0.01 * length() - 0.5;
}

double QMSequenceOutlineView::xMax() const
{
    // Held as a double so that l - 1 becomes -1 for an empty sequence instead of wrapping round as
    // an unsigned number.
    const double l = length();
    return 0.01 * l + (l - 1) + 0.5;
}

double QMSequenceOutlineView::yMin() const
{
    layoutIfStale();
    // Half a lane beyond the outermost one on each side: 3 upper and 2 lower lanes give -2.5 to
    // 3.5, a height of 6, which is the lane sum plus 1 used in the size methods.
    return -0.5 - m_maxLowerPos;
}

double QMSequenceOutlineView::yMax() const
{
    layoutIfStale();
    return m_maxUpperPos + 0.5;
}

QSizeF QMSequenceOutlineView::optimalSize() const
{
    layoutIfStale();
    // Margins plus plot extent at the default scales: 1000 bases with 3 upper and 2 lower lanes
    // need 30 + 1020 = 1050 by 20 + 50 * 6 = 320.
    return {30 + 1.02 * length(), 20 + 50.0 * (m_maxUpperPos + m_maxLowerPos + 1)};
}

QSizeF QMSequenceOutlineView::minSize() const
{
    layoutIfStale();
    return {0, 20 + 15.0 * (m_maxUpperPos + m_maxLowerPos + 1)};
}

quint32 QMSequenceOutlineView::baseIndexAtPoint(const QPointF &point) const
{
    const double x = std::round(plotXForViewX(point.x()));
    // For an empty sequence xMax() is -0.5; the inner maximum keeps the upper bound from falling
    // below the lower one, which std::clamp does not allow.
    return quint32(std::clamp(x, 0.0, std::max(0.0, xMax())));
}

QMFeaturePtr QMSequenceOutlineView::featureAtPoint(const QPointF &point)
{
    layoutIfStale();
    const quint32 c = baseIndexAtPoint(point);
    // Rounding makes each lane reach half a unit either way: -1.8 becomes -2, lower lane 2. The
    // clamp may leave a half, as in -2.5, which the conversion below cuts to lane 2.
    const double y = std::clamp(std::round(plotYForViewY(point.y())), yMin(), yMax());
    const auto lane = quint32(std::abs(y));
    for (qsizetype i = 0; i < m_features.size(); ++i) {
        const FeatureGeometry &g = m_featureGeometry[size_t(i)];
        const bool above = y >= 0;
        const quint32 featureLane = above ? g.upperLane : g.lowerLane;
        const QMRange span = above ? g.upperSpan : g.lowerSpan;
        // Lane 0 matches nothing, so a press near the strand arrows finds no feature. Spans
        // sharing a lane never overlap, so at most one feature fits; gaps between its elements
        // count as part of it.
        if (featureLane != 0 && featureLane == lane && c >= span.location && c < span.end())
            return m_features.at(i);
    }
    return nullptr;
}

void QMSequenceOutlineView::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = viewPointFromViewport(event->position());
    // Presses in the margins are ignored. Inside the chart the delegate is told even when no
    // feature was hit, and then receives a null feature.
    if (!chartRect().contains(point))
        return;
    if (auto *target = dynamic_cast<QMSequenceOutlineViewDelegate *>(delegate()))
        target->sequenceOutlineViewMouseDownAtPositionOnFeature(this, baseIndexAtPoint(point),
                                                                featureAtPoint(point));
}

QString QMSequenceOutlineView::emptyRulerText() const
{
    return EmptySequenceText;
}

void QMSequenceOutlineView::drawChart(QPainter &painter)
{
    layoutIfStale();
    if (length() == 0)
        return;
    drawStrandArrows(painter);
    // Only the features that reach into the drawn area cost anything.
    const QRectF area = currentDrawRect();
    // One base of slack on either side covers the quarter base by which the boxes overhang their
    // positions.
    const double from = plotXForViewX(area.left()) - 1;
    const double to = plotXForViewX(area.right()) + 1;
    const LabelStyle style = labelStyle();
    for (qsizetype i = 0; i < m_features.size(); ++i) {
        const FeatureGeometry &g = m_featureGeometry[size_t(i)];
        // A strand the feature does not touch counts as outside, so a feature on one strand is
        // judged by that strand's span alone.
        const auto outside = [from, to](QMRange span) {
            return span.location == QMNotFound || span.end() < from || span.location > to;
        };
        // A feature without a lane has its elements on the axis, wherever they are.
        if ((g.upperLane != 0 || g.lowerLane != 0) && outside(g.upperSpan) && outside(g.lowerSpan))
            continue;
        drawFeatureAtIndex(painter, i, style);
    }
}

void QMSequenceOutlineView::drawStrandArrows(QPainter &painter) const
{
    const double l = length();
    // The barbs have a fixed size in view units, while the strands lie 0.3 lanes apart. At a scale
    // of 30 that is 9 units against a barb of 6, so up to there only the barb pointing away from
    // the other strand is drawn.
    const bool twoBarbs = yScale() > 30;
    QPainterPath path;
    const QPointF complementTip = viewPointForPlotPoint({-0.25, -0.15});
    // The last base has index l - 1, so l - 0.75 is a quarter base beyond it, matching the
    // overhang of the feature boxes.
    path.moveTo(viewPointForPlotPoint({l - 0.75, -0.15}));
    path.lineTo(complementTip);
    path.lineTo(complementTip + QPointF(BarbLength, -BarbLength));
    if (twoBarbs) {
        path.moveTo(complementTip);
        path.lineTo(complementTip + QPointF(BarbLength, BarbLength));
    }
    const QPointF directTip = viewPointForPlotPoint({l - 0.75, 0.15});
    path.moveTo(viewPointForPlotPoint({-0.25, 0.15}));
    path.lineTo(directTip);
    path.lineTo(directTip + QPointF(-BarbLength, BarbLength));
    if (twoBarbs) {
        path.moveTo(directTip);
        path.lineTo(directTip + QPointF(-BarbLength, -BarbLength));
    }
    painter.setPen(QPen(lineColor(), 4 * lineThickness()));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void QMSequenceOutlineView::drawFeatureAtIndex(QPainter &painter, qsizetype index,
                                               const LabelStyle &style) const
{
    const QMFeature &feature = *m_features.at(index);
    const FeatureGeometry &geometry = m_featureGeometry[size_t(index)];
    // The label code looks up the set of lane - 1, so a feature without a lane must not get there.
    if (geometry.upperLane != 0 || geometry.lowerLane != 0)
        drawLabelForFeature(painter, feature, geometry, style);
    const QMLocationPtr location = feature.location();
    if (!location)
        return;
    painter.setBrush(QMColorAdditions::colorForFeature(feature));
    QMSublocationPtr previous;
    double previousY = 0;
    for (const QMSublocationPtr &element : location->sublocations()) {
        // The height is chosen per element, so a feature on both strands moves between its upper
        // and its lower lane. Without a lane both come to 0, the axis.
        const double y = element->strand() == QMSublocation::ComplementaryStrand
                             ? -double(geometry.lowerLane)
                             : double(geometry.upperLane);
        if (previous)
            drawConnection(painter, *previous, previousY, *element, y);
        drawSublocation(painter, *element, y);
        previous = element;
        previousY = y;
    }
}

void QMSequenceOutlineView::drawConnection(QPainter &painter, const QMSublocation &p, double y1,
                                           const QMSublocation &q, double y2) const
{
    const double lp = leftEnd(p), lq = leftEnd(q), rp = rightEnd(p), rq = rightEnd(q);
    QPainterPath path;
    // The line leaves the element further left at its right end, changes lanes halfway and enters
    // the other at its left end. For 10–19 followed by 30–39 it runs from 19.25 to 29.75 and turns
    // at 24.5. The other branch is the mirror case, for elements listed from right to left; within
    // one lane the result is a straight line.
    if (lq > lp) {
        const double m = (lq + rp) / 2;
        path.moveTo(viewPointForPlotPoint({rp, y1}));
        path.lineTo(viewPointForPlotPoint({m, y1}));
        path.lineTo(viewPointForPlotPoint({m, y2}));
        path.lineTo(viewPointForPlotPoint({lq, y2}));
    } else {
        const double m = (lp + rq) / 2;
        path.moveTo(viewPointForPlotPoint({rq, y2}));
        path.lineTo(viewPointForPlotPoint({m, y2}));
        path.lineTo(viewPointForPlotPoint({m, y1}));
        path.lineTo(viewPointForPlotPoint({lp, y1}));
    }
    // drawFeatureAtIndex sets the fill colour once for the whole feature; without save and restore
    // the empty brush set here would leave the following boxes unfilled.
    painter.save();
    painter.setPen(QPen(lineColor(), 2 * lineThickness()));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void QMSequenceOutlineView::drawSublocation(QPainter &painter, const QMSublocation &element,
                                            double y) const
{
    const double lo = viewXForPlotX(leftEnd(element));
    const double hi = viewXForPlotX(rightEnd(element));
    painter.setPen(QPen(lineColor(), lineThickness()));
    if (element.startModifier() == QMSublocation::NoModifier &&
        element.endModifier() == QMSublocation::NoModifier) {
        // View y grows upwards, so top is the larger value; minimum and absolute difference give
        // the rectangle a positive height.
        const double top = viewYForPlotY(y + 0.2), bottom = viewYForPlotY(y - 0.2);
        painter.drawRect(QRectF(lo, std::min(top, bottom), hi - lo, std::abs(top - bottom)));
        return;
    }
    const double top = viewYForPlotY(y + 0.2), upper = viewYForPlotY(y + 0.1);
    const double middle = viewYForPlotY(y), lower = viewYForPlotY(y - 0.1);
    const double bottom = viewYForPlotY(y - 0.2);
    // The outline goes along the top to the right, down, back along the bottom and up. A modified
    // end is displaced at a quarter and three quarters of the height and returns to the true end
    // in the middle.
    QPainterPath path;
    path.moveTo(lo, top);
    path.lineTo(hi, top);
    if (element.endModifier() != QMSublocation::NoModifier) {
        // ">" juts out to the right, "<" cuts in.
        const double jut =
            element.endModifier() == QMSublocation::PartialAfter ? ModifierJut : -ModifierJut;
        path.lineTo(hi + jut, upper);
        path.lineTo(hi, middle);
        path.lineTo(hi + jut, lower);
    }
    path.lineTo(hi, bottom);
    path.lineTo(lo, bottom);
    if (element.startModifier() != QMSublocation::NoModifier) {
        // "<" juts out to the left, ">" cuts in.
        const double jut =
            element.startModifier() == QMSublocation::PartialBefore ? -ModifierJut : ModifierJut;
        path.lineTo(lo + jut, lower);
        path.lineTo(lo, middle);
        path.lineTo(lo + jut, upper);
    }
    path.closeSubpath();
    painter.drawPath(path);
}

QMSequenceOutlineView::LabelStyle QMSequenceOutlineView::labelStyle() const
{
    LabelStyle style;
    style.font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const double scale = yScale();
    // Grows more slowly than the scale: 50 gives 4 + 5.64, about 9.6 points, and 15 gives about
    // 5.1. The inner maximum keeps the logarithm from going negative, and the outer one keeps the
    // size positive, as Qt requires.
    style.font.setPointSizeF(std::max(1.0, 0.08 * scale + std::log2(std::max(scale, 1.0))));
    const QFontMetricsF metrics(style.font);
    style.height = metrics.height();
    // The width of an ellipsis. In less room than that not even a fully shortened name would fit,
    // so the label is left out.
    style.minimumWidth = metrics.horizontalAdvance(QChar(0x2026));
    return style;
}

QMSequenceOutlineView::LabelPlacement
QMSequenceOutlineView::labelPlacementForFeatureAtIndex(qsizetype index)
{
    layoutIfStale();
    return labelPlacement(m_featureGeometry.at(size_t(index)));
}

QMSequenceOutlineView::LabelPlacement
QMSequenceOutlineView::labelPlacement(const FeatureGeometry &geometry) const
{
    LabelPlacement placement;
    // With lanes on both sides the label goes to the side whose span starts first, and to the
    // lower side when they start together.
    placement.above =
        geometry.upperLane != 0 &&
        (geometry.lowerLane == 0 || geometry.upperSpan.location < geometry.lowerSpan.location);
    // The geometry must have a lane on at least one side; otherwise lane is 0 here and the index
    // lane - 1 below wraps round.
    const quint32 lane = placement.above ? geometry.upperLane : geometry.lowerLane;
    const QMRange span = placement.above ? geometry.upperSpan : geometry.lowerSpan;
    const platform::IndexSet &occupied =
        (placement.above ? m_occupiedUpperIndexes : m_occupiedLowerIndexes).at(lane - 1);
    // The plot's ends stand for no neighbour (they are fractional: no value_or to quint32).
    const std::optional<quint32> before = greatestBelow(occupied, span.location);
    const std::optional<quint32> after = leastAtOrAfter(occupied, span.end());
    const double a = before ? double(*before) : xMin();
    const double b = after ? double(*after) : xMax();
    const double c = span.location, n = span.length;
    // Takes the smaller gap to the lane's neighbours and gives half of it to each side, so the
    // label stays centred on its feature and cannot meet a neighbour's label. For 10–19 between
    // positions 4 and 26 the gaps are 5 and 6, so the label runs from 7.5 to 21.5.
    const double free = std::max(0.0, std::min(c - a - 1, b - (c + n)));
    placement.left = c - free / 2;
    placement.right = c + n - 1 + free / 2;
    // Puts the label between the box and the axis on either side: in lane 2 the box starts 1.8
    // from the axis and the label's centre lies at 1.6.
    placement.y = placement.above ? lane - 0.4 : -double(lane) + 0.4;
    return placement;
}

void QMSequenceOutlineView::drawLabelForFeature(QPainter &painter, const QMFeature &feature,
                                                const FeatureGeometry &geometry,
                                                const LabelStyle &style) const
{
    const LabelPlacement placement = labelPlacement(geometry);
    const double left = viewXForPlotX(placement.left);
    const double width = viewXForPlotX(placement.right) - left;
    // Checked before the name is shortened, so features too narrow for a label cost no text
    // measuring.
    if (width < style.minimumWidth)
        return;
    const double centre = viewYForPlotY(placement.y);
    const double h = style.height;
    const QString text =
        QFontMetricsF(style.font).elidedText(feature.displayName(), Qt::ElideRight, width);
    painter.save();
    // View y runs upwards; the text is drawn upright from the box's visual top.
    painter.translate(left, centre + h / 2);
    painter.scale(1, -1);
    painter.setFont(style.font);
    painter.setPen(textColor().isValid() ? textColor() : QColor(Qt::black));
    painter.drawText(QRectF(0, 0, width, h), Qt::AlignHCenter | Qt::AlignTop, text);
    painter.restore();
}
