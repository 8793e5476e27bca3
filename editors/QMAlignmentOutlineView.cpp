/*
 * Draws an alignment as rows of thin bars over stripes that brighten where members agree, and
 * turns a click into a column and a member. Array changes arrive twice, before and after they
 * happen, and mark columns and members stale. layOut() then recounts what is marked; drawing and
 * the two cache accessors call it before they read. The size of m_agreement doubles as the longest
 * length, so the change handlers set it at once, without waiting for layOut(). Hit testing needs
 * those sizes alone and works on a stale view.
 */
#include "editors/QMAlignmentOutlineView.h"

#include "platform/ParallelWork.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QString EmptySequencesText = QStringLiteral("Empty sequences");
// How far an end tick reaches above and below its bar, in points.
constexpr double TickReach = 2;
// Members whose runs are found by one thread, and the most threads.
constexpr size_t MembersPerThread = 200;
constexpr size_t MaxThreads = 4;

// The maximal runs of residues other than "-".
QList<QMRange> runsOfResidues(const QMSequence &sequence)
{
    QList<QMRange> runs;
    // Walks the bytes once, skipping gaps and then taking residues. For "--AC-G" it yields {2, 2}
    // and {5, 1}, as location and length. The runs come out ascending and apart, which the binary
    // search in the drawing code relies on.
    const char *const residues = sequence.bytes();
    const char *const end = residues + sequence.length();
    const char *at = residues;
    while (at < end) {
        while (at < end && *at == '-')
            ++at;
        const char *const start = at;
        while (at < end && *at != '-')
            ++at;
        // Trailing gaps end the scan with start at the end, and that must not add an empty run.
        if (at > start)
            runs.append({quint32(start - residues), quint32(at - start)});
    }
    return runs;
}

// Intervals along x, merged while they overlap: filling the merged ones covers exactly the
// points that filling each would, so a zoomed-out member costs a few rectangles, not one
// per run.
class IntervalMerger
{
public:
    // Intervals must come in ascending order of their left ends.
    void add(double left, double right)
    {
        // Touching intervals merge too, and the maximum keeps a long interval from being cut by a
        // shorter one inside it. Adding (0, 4), (4, 6) and (5, 5.5) leaves the single interval (0,
        // 6).
        if (!m_intervals.isEmpty() && left <= m_intervals.last().second)
            m_intervals.last().second = std::max(m_intervals.last().second, right);
        else
            m_intervals.append({left, right});
    }
    const QList<std::pair<double, double>> &intervals() const { return m_intervals; }

private:
    // Ascending and disjoint, so add() has to compare with the last interval alone.
    QList<std::pair<double, double>> m_intervals;
};

} // namespace

QMAlignmentOutlineView::QMAlignmentOutlineView(QWidget *parent)
    : QMOutlineView(parent),
      m_observer([this](const QMAlignmentChange &change) { sequencesWillChange(change); },
                 [this](const QMAlignmentChange &change) { sequencesDidChange(change); })
{
    setMargins({15, 15, 10, 10});
    setXScale(2);
    setYScale(25);
    setMinXScale(0);
    setMinYScale(5);
    setLineThickness(2);
    setMarginColor(Qt::black);
    setBackgroundColor(Qt::black);
    setLineColor(Qt::white);
    setBorderColor(QColor::fromRgbF(0.18f, 0.2f, 0.4f));
}

QMAlignmentOutlineView::~QMAlignmentOutlineView() = default;

void QMAlignmentOutlineView::setSequences(const QMSequenceArrayPtr &sequences)
{
    // Passing the same array again keeps the observer as it is but still drops both caches, so the
    // call also serves as a full refresh.
    if (sequences != m_sequences) {
        m_sequences = sequences;
        m_observer.observe(m_sequences.get());
    }
    invalidateAll();
    updateView();
}

QString QMAlignmentOutlineView::emptyRulerText() const
{
    return EmptySequencesText;
}

double QMAlignmentOutlineView::xMax() const
{
    return double(longestLength());
}

// Following the array

void QMAlignmentOutlineView::invalidateAll()
{
    const quint32 members = memberCount();
    // Has to come before markColumnsStale(), because longestLength() reads the size of this vector
    // and the marks are clamped to it. Without an array it becomes empty and nothing is marked.
    m_agreement.assign(m_sequences ? m_sequences->longestLength() : 0, 0);
    m_staleColumns.removeAllIndexes();
    markColumnsStale(0, longestLength());
    m_runs.assign(members, {});
    m_staleRuns.assign(members, true);
    m_hasStaleRuns = members > 0;
}

void QMAlignmentOutlineView::markColumnsStale(quint32 from, quint32 to)
{
    // With 100 columns, 90 to 120 marks the ten columns 90 to 99, while 100 to 120 marks nothing.
    // The comparison also keeps the unsigned subtraction below from wrapping.
    to = std::min(to, longestLength());
    if (from < to)
        m_staleColumns.addIndexesInRange({from, to - from});
}

void QMAlignmentOutlineView::markMembersStale(quint32 member)
{
    // A record listed twice is reported at its first index only.
    const QMSequencePtr changed = m_sequences->objectAtIndex(member);
    for (quint32 i = member; i < m_sequences->count(); ++i) {
        if (m_sequences->objectAtIndex(i) == changed && i < m_staleRuns.size()) {
            m_staleRuns[i] = true;
            m_hasStaleRuns = true;
        }
    }
}

// Runs while the array still holds the old member, whose length can't be read from it later. When
// a member of 80 residues is replaced by one of 120, this marks columns 0 to 79 and
// sequencesDidChange() adds those of the new member.
void QMAlignmentOutlineView::sequencesWillChange(const QMAlignmentChange &change)
{
    // A member that goes takes its residues out of the counts of its columns.
    if (change.kind == QMAlignmentChange::MemberRemoved ||
        change.kind == QMAlignmentChange::MemberReplaced) {
        if (change.member < memberCount())
            markColumnsStale(0, m_sequences->objectAtIndex(change.member)->length());
    }
}

void QMAlignmentOutlineView::sequencesDidChange(const QMAlignmentChange &change)
{
    // Read before m_agreement is resized further down, since longestLength() is that vector's
    // size.
    const quint32 oldLongest = longestLength();
    const quint32 newLongest = m_sequences->longestLength();
    switch (change.kind) {
    case QMAlignmentChange::Whole:
        invalidateAll();
        updateView();
        return;
    case QMAlignmentChange::MemberInserted:
        // m_runs and m_staleRuns are parallel to the members, so both shift at the same index and
        // later rows keep the runs already found for them.
        m_runs.insert(m_runs.begin() + change.member, QList<QMRange>());
        m_staleRuns.insert(m_staleRuns.begin() + change.member, true);
        m_hasStaleRuns = true;
        break;
    case QMAlignmentChange::MemberRemoved:
        // The remaining members keep their runs, so nothing is marked. m_hasStaleRuns may stay set
        // with no stale member left, which costs one scan in layOut().
        m_runs.erase(m_runs.begin() + change.member);
        m_staleRuns.erase(m_staleRuns.begin() + change.member);
        break;
    case QMAlignmentChange::MemberReplaced:
        markMembersStale(change.member);
        break;
    case QMAlignmentChange::MemberModified:
        // A modification without a residue range leaves runs and agreement as they are.
        if (change.residueRange)
            markMembersStale(change.member);
        break;
    case QMAlignmentChange::MoleculeType:
        break;
    }
    // New columns start at 0 and are marked by the next line. When the longest length shrinks or
    // stays, that range is empty and marks nothing.
    m_agreement.resize(newLongest, 0);
    markColumnsStale(oldLongest, newLongest);
    // After the last member is removed, its index lies past the end of the array, hence the check.
    const QMSequencePtr member =
        change.member < memberCount() ? m_sequences->objectAtIndex(change.member) : nullptr;
    if (member && (change.kind == QMAlignmentChange::MemberInserted ||
                   change.kind == QMAlignmentChange::MemberReplaced))
        markColumnsStale(0, member->length());
    if (member && change.kind == QMAlignmentChange::MemberModified && change.residueRange) {
        const QMRange replaced = *change.residueRange;
        // A change of length shifts every later column of the member.
        const quint32 newLength = member->length();
        // The old length is worked back from the new one. If 5 residues replace the 2 at location
        // 3 of a 10-residue member, the new length is 13 and the old 13 - 5 + 2 = 10, so columns 3
        // to 12 are marked. Replacing 2 by 2 marks columns 3 and 4 alone.
        const quint64 oldLength = quint64(newLength) - change.newLength + replaced.length;
        const quint64 end = change.newLength == replaced.length
                                ? quint64(replaced.location) + replaced.length
                                : std::max<quint64>(oldLength, newLength);
        markColumnsStale(replaced.location, quint32(std::min<quint64>(end, UINT32_MAX)));
    }
    updateView();
}

void QMAlignmentOutlineView::layOut()
{
    if (!m_sequences)
        return;
    for (const QMRange &columns : m_staleColumns.ranges()) {
        const QList<quint32> counts = m_sequences->numSequencesEqualInRange(columns);
        std::copy(counts.cbegin(), counts.cend(), m_agreement.begin() + columns.location);
    }
    m_staleColumns.removeAllIndexes();
    if (m_hasStaleRuns) {
        std::vector<std::pair<quint32, const QMSequence *>> stale;
        for (quint32 i = 0; i < m_staleRuns.size(); ++i) {
            // The members are looked up here, on the calling thread, so that the workers just read
            // residues and write results.
            if (m_staleRuns[i])
                stale.emplace_back(i, m_sequences->objectAtIndex(i).get());
        }
        // Members share nothing: a whole alignment is read by a few threads.
        const auto threads =
            qsizetype(std::clamp<size_t>(stale.size() / MembersPerThread, 1, MaxThreads));
        // 450 stale members give 450 / 200 = 2 threads; fewer than 400 stay on one, and 800 or
        // more use four. Thread t takes entries t, t + threads and so on, so no two threads write
        // the same element of m_runs.
        platform::runInParallel(threads, [&](qsizetype thread) {
            for (size_t k = size_t(thread); k < stale.size(); k += size_t(threads))
                m_runs[stale[k].first] = runsOfResidues(*stale[k].second);
        });
        // The flags are cleared after the threads have finished: std::vector<bool> packs them into
        // shared words, so clearing them inside the threads would be a data race.
        std::fill(m_staleRuns.begin(), m_staleRuns.end(), false);
        m_hasStaleRuns = false;
    }
}

quint32 QMAlignmentOutlineView::agreementAtColumn(quint32 column)
{
    layOut();
    return column < longestLength() ? m_agreement[column] : 0;
}

const QList<QMRange> &QMAlignmentOutlineView::runsOfSequenceAtIndex(quint32 index)
{
    // The reference returned below points into m_runs, so a later insertion or removal of members
    // can invalidate it. An index past the last member throws std::out_of_range.
    layOut();
    return m_runs.at(index);
}

// Hit testing

QMSequencePtr QMAlignmentOutlineView::sequenceAtPoint(const QPointF &point) const
{
    const quint32 n = memberCount();
    const QPointF plot = plotPointForViewPoint(point);
    // Rounding lets a point up to half a column outside the plot still hit: plot x -0.4 counts as
    // column 0.
    const double column = std::round(plot.x());
    // Members without columns have no place to click on.
    if (n == 0 || longestLength() == 0 || column < 0 || column > xMax() || plot.y() < 0 ||
        plot.y() > yMax())
        return nullptr;
    // Member 0 is the top row. With 5 members, plot y 4.3 gives floor(0.7) = 0, and plot y 0 gives
    // 5, which is limited to 4, the bottom row.
    const auto index = quint32(std::min(std::floor(yMax() - plot.y()), double(n - 1)));
    return m_sequences->objectAtIndex(index);
}

quint32 QMAlignmentOutlineView::sequencePositionAtPlotPoint(const QPointF &point) const
{
    // Takes a view point, as sequenceAtPoint() does, and uses just its x. Clamping comes before
    // the cast because converting a negative double to an unsigned type is undefined.
    return quint32(std::clamp(std::round(plotXForViewX(point.x())), 0.0, xMax()));
}

void QMAlignmentOutlineView::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = viewPointFromViewport(event->position());
    if (!chartRect().contains(point))
        return;
    const QMSequencePtr member = sequenceAtPoint(point);
    // A delegate that is null or doesn't implement the outline interface yields null here, and the
    // click is dropped.
    auto *target = dynamic_cast<QMAlignmentOutlineViewDelegate *>(delegate());
    if (member && target)
        target->alignmentOutlineViewMouseDownAtPositionInSequence(
            this, sequencePositionAtPlotPoint(point), member);
}

// Drawing

double QMAlignmentOutlineView::agreementOfColumns(qint64 i, qint64 e) const
{
    // Divides by the member count, so there must be members; drawBackground() returns early below
    // two.
    const double members = memberCount();
    const auto at = [this](qint64 column) {
        return column >= 0 && column < qint64(m_agreement.size()) ? m_agreement[size_t(column)]
                                                                  : 0u;
    };
    // Covers zoomed-in stripes, where both ends can round to the same column.
    if (i + 1 >= e)
        return at(i) / members;
    quint64 sum = 0;
    for (qint64 column = std::max<qint64>(i, 0); column < e; ++column)
        sum += at(column);
    // With 4 members and counts 4, 4, 2, 2 in columns 10 to 13, the share is 12 / (4 * 4) = 0.75.
    // Columns past the end add 0 but still count in e - i, so a stripe hanging over the end is
    // darker.
    return double(sum) / (members * double(e - i));
}

void QMAlignmentOutlineView::drawBackground(QPainter &painter)
{
    const QRectF area = currentDrawRect();
    painter.fillRect(area, marginColor());
    if (memberCount() < 2)
        return;
    layOut();
    const Margins m = margins();
    // At scale 2.4 stripes are 2 points wide and some neighbours show the same column; at 0.25 a
    // 1-point stripe averages about 4 columns.
    const double scale = xScale();
    // One stripe per column when zoomed in, else per point averaging the columns it covers.
    const double step = scale >= 1 ? std::round(scale) : 1.0;
    const double width = frameSize().width() - m.right;
    const double height = frameSize().height() - m.bottom - m.top;
    double x = std::round(m.left);
    // The stripes before the drawn area are skipped whole, on the same grid.
    if (area.left() > x)
        x += std::floor((area.left() - x) / step) * step;
    for (; x <= width && x <= area.right(); x += step) {
        // One stripe's e is computed from the same x as the next stripe's i, so when zoomed out no
        // column between them is skipped or counted twice.
        const auto i = qint64(std::rint(plotXForViewX(x)));
        const auto e = qint64(std::rint(plotXForViewX(x + step)));
        const double f = agreementOfColumns(i, e);
        painter.fillRect(QRectF(x, m.bottom, step, height),
                         QColor::fromRgbF(float(0.5 * f), float(0.6 * f), float(f)));
    }
}

void QMAlignmentOutlineView::drawChart(QPainter &painter)
{
    const quint32 n = memberCount();
    if (n == 0)
        return;
    layOut();
    // Only the rows and runs that reach into the drawn area, ticks included.
    const QRectF area = currentDrawRect().adjusted(-4 * lineThickness(), -TickReach - 1,
                                                   4 * lineThickness(), TickReach + 1);
    const double lowest = plotYForViewY(area.top());
    const double highest = plotYForViewY(area.bottom());
    // A row's centre lies at plot y n - i - 0.5, which is solved for i here. With 10 members and
    // plot y from 2.2 to 6.8, the rows are floor(2.7) = 2 to ceil(7.3) = 8.
    const auto first = quint32(std::clamp(std::floor(n - highest - 0.5), 0.0, double(n - 1)));
    const auto last = quint32(std::clamp(std::ceil(n - lowest - 0.5), 0.0, double(n - 1)));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(lineColor());
    for (quint32 i = first; i <= last; ++i)
        drawSegmentsForSequenceAtIndex(painter, i, area.left(), area.right());
    painter.restore();
}

void QMAlignmentOutlineView::drawSegmentsForSequenceAtIndex(QPainter &painter, quint32 index,
                                                            double fromX, double toX) const
{
    // Reads the cache without bringing it up to date, so layOut() must have run, as it has in
    // drawChart().
    const QList<QMRange> &runs = m_runs.at(index);
    const double t = lineThickness();
    // The row's centre, on a half point so that thin lines stay sharp.
    const double y = std::floor(viewYForPlotY(yMax() - index - 0.5)) + 0.5;
    const double fromColumn = plotXForViewX(fromX);
    // Runs are disjoint and ascending, so their ends ascend too and the first one reaching
    // fromColumn can be found by bisection.
    auto run = std::lower_bound(runs.cbegin(), runs.cend(), fromColumn,
                                [](QMRange r, double column) { return r.end() < column; });
    // Ends are inset so that bars of neighbouring runs stay apart; a run narrower than the
    // insets draws its bar backwards, as the ends say.
    IntervalMerger bars;
    QList<double> leftTicks, rightTicks;
    for (; run != runs.cend(); ++run) {
        // At scale 2 and thickness 2, a run of 10 columns spans 20 points and its bar goes from 3
        // to 17. A run of 2 columns spans 4 points, giving x0 = 3 and x1 = 1, hence the min and
        // max below.
        const double x0 = viewXForPlotX(run->location) + 1.5 * t;
        const double x1 = viewXForPlotX(double(run->end())) - 1.5 * t;
        // Both ends grow from run to run, so once one lies right of the area, the rest do as well.
        if (std::min(x0, x1) > toX)
            break;
        bars.add(std::min(x0, x1), std::max(x0, x1));
        leftTicks.append(x0);
        rightTicks.append(x1);
    }
    // Bars are lines of width t with flat ends; ticks lines of width 1.5 t from y - 2 to
    // y + 2, filled as the rectangles they cover.
    for (const auto &[left, right] : bars.intervals())
        painter.drawRect(QRectF(left, y - t / 2, right - left, t));
    QList<double> ticks(leftTicks.size() + rightTicks.size());
    // Each list is sorted, but narrow runs put a right tick before its left one. Merging restores
    // the ascending order that IntervalMerger needs.
    std::merge(leftTicks.cbegin(), leftTicks.cend(), rightTicks.cbegin(), rightTicks.cend(),
               ticks.begin());
    IntervalMerger tickSpans;
    const double half = 0.75 * t;
    for (const double x : std::as_const(ticks))
        tickSpans.add(x - half, x + half);
    for (const auto &[left, right] : tickSpans.intervals())
        painter.drawRect(QRectF(left, y - TickReach, right - left, 2 * TickReach));
}
