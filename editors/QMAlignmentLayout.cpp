/*
 * Computes where the parts of a wrapped alignment lie, and which part a point, a changed block or
 * a printed page covers. The setters only store their own values, so the order matters: font
 * metrics first, then the content, the name width and the consensus height, and last a rewrap,
 * which derives the line groups and their total height. The queries then read these members
 * without changing them. Hit testing maps points to cells and the position functions map cells
 * back to points; redisplay builds on the latter, while paging cuts the stacked groups by height.
 */
#include "editors/QMAlignmentLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Names wider than this many cells are cut off.
constexpr double MaxNameCells = 11;
constexpr double PrintNameCells = 10;

// A non-negative count from a double, kept within 32 bits.
quint32 clampedCount(double value)
{
    // Written as a negated test so that NaN also gives 0.
    if (!(value > 0))
        return 0;
    // Converting a double too large for quint32 is undefined, so the limit has to come before the
    // cast.
    return quint32(std::min(value, double(QMAlignmentLayout::Unlimited)));
}

quint64 ceilDiv(quint64 a, quint64 b)
{
    // 130 columns at 60 per group give 189 / 60 = 3 groups. A divisor of 0 gives 0.
    return b == 0 ? 0 : (a + b - 1) / b;
}

} // namespace

// Metrics

void QMAlignmentLayout::applyFontHeights(const QMResidueFontMetrics &metrics)
{
    m_fontHeight = metrics.capHeight;
    m_fontWidth = metrics.meanWidth;
    m_littleFontHeight = metrics.littleCapHeight;
    // With a cap height of 7.2 a row is 14 high; with a little cap height of 5 the number row is
    // 10, which leaves a spacing of 4. The spacing uses the rounded row height, so this comes
    // first.
    m_lineHeight = std::round(2 * m_fontHeight);
    m_characterWidth = std::round(2 * m_fontWidth);
    m_indexDisplayHeight = 2 * m_littleFontHeight;
    // At least a point between groups, even when the number row is taller than a member row.
    m_lineGroupSpacing = std::max(m_lineHeight - m_indexDisplayHeight, 1.0);
}

void QMAlignmentLayout::updateFontMetrics(const QMResidueFontMetrics &metrics)
{
    // Has to run first: the margins below are fractions of the character width, font width and row
    // height it sets.
    applyFontHeights(metrics);
    m_nameDisplayInternalMargin = 0.7 * m_characterWidth;
    m_leftMargin = std::round(0.75 * m_fontWidth);
    m_rightMargin = std::round(1.25 * m_fontWidth);
    m_topMargin = std::round(0.1 * m_lineHeight);
    m_bottomMargin = std::round(0.25 * m_lineHeight);
}

void QMAlignmentLayout::updateFontMetricsForPrinting(const QMResidueFontMetrics &metrics)
{
    applyFontHeights(metrics);
    m_nameDisplayWidth = PrintNameCells * m_characterWidth;
    // rectForPage counts group tops from 0 in multiples of the total height, which holds only
    // while the top margin is 0.
    m_leftMargin = m_rightMargin = m_topMargin = m_bottomMargin = 0;
}

void QMAlignmentLayout::setContent(quint32 members, quint32 longestLength)
{
    // The group count and heights still describe the old content until the next rewrap.
    m_members = members;
    m_longestLength = longestLength;
}

void QMAlignmentLayout::updateNameDisplayWidth(double widestName)
{
    const double names =
        m_members > 0 ? std::min(widestName, MaxNameCells * m_characterWidth) : 0.0;
    // With cells 12 wide and an inner margin of 8.4, a long name is cut at 132 and the column is
    // 148.8 wide. Without members just the two margins remain.
    m_nameDisplayWidth = names + 2 * m_nameDisplayInternalMargin;
}

void QMAlignmentLayout::updateConsensusDisplayHeight(bool drawConsensus)
{
    if (!drawConsensus || m_members < 2) {
        m_consensusDisplayHeight = m_consensusDisplayRealHeight = 0;
    } else if (m_members == 2) {
        // Identity marks straddle the two rows: no band of their own.
        m_consensusDisplayHeight = 0;
        // This height is for drawing and redisplay only; the group's total height doesn't grow by
        // it.
        m_consensusDisplayRealHeight = 0.45 * m_lineHeight;
    } else {
        // A row of 14 with a spacing of 4 gives a band of 10. The limit of 0 covers a row lower
        // than the minimum spacing.
        m_consensusDisplayHeight = m_consensusDisplayRealHeight =
            std::max(m_lineHeight - m_lineGroupSpacing, 0.0);
    }
}

// Wrap

void QMAlignmentLayout::updateLineGroups()
{
    m_lineGroups = quint32(ceilDiv(m_longestLength, m_charactersPerLine));
    // The total height takes in the consensus height, so a change of that needs a rewrap to reach
    // the groups.
    m_lineGroupHeight = double(m_members) * m_lineHeight;
    m_lineGroupTotalHeight =
        m_lineGroupHeight + m_indexDisplayHeight + m_consensusDisplayHeight + m_lineGroupSpacing;
}

void QMAlignmentLayout::rewrap(double width, const WrapSettings &settings)
{
    quint32 columns;
    if (settings.autoWrap) {
        // A width of 800 less 148.8 for names and margins of 5 and 8 leaves 638.2, which holds 53
        // cells of 12. A negative remainder becomes 0 in clampedCount.
        const double available = width - m_nameDisplayWidth - m_leftMargin - m_rightMargin;
        columns = m_characterWidth > 0 ? clampedCount(std::floor(available / m_characterWidth)) : 0;
        columns = std::max(columns, settings.minCharacters);
        // Applied after the minimum, so the maximum wins when the two conflict. Unlike the manual
        // setting, automatic wrap may give more columns than the longest member has.
        columns = std::min(columns, settings.maxCharacters);
    } else {
        columns = std::min(settings.manualCharacters, m_longestLength);
    }
    // A setting of 0, or a view too narrow for one cell, still shows a column per group.
    m_charactersPerLine = std::max<quint32>(columns, 1);
    updateLineGroups();
}

void QMAlignmentLayout::rewrapForPrinting(double pageWidth)
{
    const double available = pageWidth - m_nameDisplayWidth;
    quint32 columns = 1;
    // One column fewer than fits: 380 / 12 truncates to 31 and gives 30.
    if (available > 0 && m_characterWidth > 0)
        columns = clampedCount(std::trunc(available / m_characterWidth) - 1);
    m_charactersPerLine = std::max<quint32>(columns, 1);
    updateLineGroups();
}

QSizeF QMAlignmentLayout::contentSize() const
{
    return {double(m_charactersPerLine) * m_characterWidth + m_nameDisplayWidth + m_leftMargin +
                m_rightMargin,
            double(m_lineGroups) * m_lineGroupTotalHeight + m_topMargin + m_bottomMargin};
}

QRectF QMAlignmentLayout::residueArea() const
{
    return QRectF(residueLeft(), m_topMargin + m_indexDisplayHeight,
                  double(m_charactersPerLine) * m_characterWidth,
                  double(m_lineGroups) * m_lineGroupTotalHeight - m_indexDisplayHeight);
}

quint32 QMAlignmentLayout::columnCountOfLineGroup(quint32 lineGroup) const
{
    const quint64 first = firstColumnOfLineGroup(lineGroup);
    // With 130 columns at 60 per group, groups 0 and 1 show 60, group 2 shows 10 and any later one
    // 0.
    if (first >= m_longestLength)
        return 0;
    return quint32(std::min<quint64>(m_longestLength - first, m_charactersPerLine));
}

// Hit testing

QMAlignmentLayout::CharacterInfo QMAlignmentLayout::characterInfoAtPoint(const QPointF &point) const
{
    CharacterInfo info;
    if (m_members == 0 || m_longestLength == 0 || m_lineGroups == 0)
        return info;
    const double T = m_lineGroupTotalHeight;
    const double y = std::max(point.y(), 0.0);
    // Above the first rows the default member 0 stands, with inSequenceY clear.
    if (y < m_topMargin + m_indexDisplayHeight) {
        info.lineGroup = 0;
    } else if (y > double(m_lineGroups) * T + m_topMargin - m_lineGroupSpacing) {
        info.lineGroup = m_lineGroups - 1;
        info.sequence = m_members - 1;
    } else {
        // Between two groups the nearer one is hit.
        const double g = std::floor((y - m_topMargin - m_indexDisplayHeight +
                                     (m_indexDisplayHeight + m_lineGroupSpacing) / 2) /
                                    T);
        // The border between two groups lies halfway between the end of one consensus band and the
        // next group's rows. With a top margin of 1, a total height of 66, a number row of 10 and
        // a spacing of 4, the band ends at 63, the next rows start at 77, and group 1 begins at
        // 70.
        info.lineGroup = std::min(clampedCount(g), m_lineGroups - 1);
        const double rows = rowsTop(info.lineGroup);
        if (y > rows + m_lineGroupHeight) {
            info.sequence = m_members - 1;
        } else if (y >= rows) {
            const quint32 row = m_lineHeight > 0 ? clampedCount((y - rows) / m_lineHeight) : 0;
            // A point exactly on the lower edge of the rows computes a row equal to m_members,
            // which this brings back to the last one.
            info.sequence = std::min(row, m_members - 1);
            info.inSequenceY = true;
        }
    }

    const quint64 C = m_charactersPerLine;
    const quint64 first = firstColumnOfLineGroup(info.lineGroup);
    // The group lies below m_lineGroups, so its first column exists and the subtraction can't wrap
    // below 0.
    const quint64 last = std::min<quint64>(first + C, m_longestLength) - 1;
    const double x = point.x() - residueLeft();
    if (x < 0) {
        info.index = quint32(first);
    } else if (x > double(C) * m_characterWidth || m_characterWidth <= 0) {
        // Right of the group: its last column, also in a last group shorter than the others.
        info.index = quint32(last);
        info.after = true;
    } else {
        const quint64 k = quint64(std::floor(x / m_characterWidth));
        // In a last group holding columns 120 to 129 of 60 possible cells, cell 4 hits column 124,
        // while cell 30 falls to the branch below and gives 129 with after set, which is gap 130.
        if (first + k <= last) {
            info.index = quint32(first + k);
            info.inSequenceX = true;
            info.after = x - double(k) * m_characterWidth > m_characterWidth / 2;
        } else {
            info.index = quint32(last);
            info.after = true;
        }
    }
    return info;
}

quint32 QMAlignmentLayout::lineGroupAtPoint(const QPointF &point) const
{
    return characterInfoAtPoint(point).lineGroup;
}

quint32 QMAlignmentLayout::sequenceAtPoint(const QPointF &point) const
{
    return characterInfoAtPoint(point).sequence;
}

quint32 QMAlignmentLayout::characterIndexAtPoint(const QPointF &point) const
{
    return characterInfoAtPoint(point).index;
}

quint32 QMAlignmentLayout::indexOfGapCloseToPosition(const QPointF &point) const
{
    const CharacterInfo info = characterInfoAtPoint(point);
    // The right end of one group and the left end of the next give the same gap: at 60 columns per
    // group both are gap 60.
    return info.after ? info.index + 1 : info.index;
}

// Cells

QPointF QMAlignmentLayout::positionOfCharacterAtIndex(quint32 index, quint32 sequence) const
{
    if (m_members == 0)
        return {};
    // Limited to longestLength itself, not to the last column, so the gap after the last column
    // has a position too. When the length is a multiple of the columns per group, that position
    // lies in the group after the last.
    const quint64 i = std::min(index, m_longestLength);
    const quint32 s = std::min(sequence, m_members - 1);
    const quint32 group = quint32(i / m_charactersPerLine);
    return {residueLeft() + double(i % m_charactersPerLine) * m_characterWidth,
            rowsTop(group) + double(s) * m_lineHeight};
}

QRectF QMAlignmentLayout::rectOfCharacterAtIndex(quint32 index, quint32 sequence) const
{
    return QRectF(positionOfCharacterAtIndex(index, sequence),
                  QSizeF(m_characterWidth, m_lineHeight));
}

QPointF QMAlignmentLayout::positionOfConsensusAtIndex(quint32 index) const
{
    const quint64 i = std::min(index, m_longestLength);
    const quint32 group = quint32(i / m_charactersPerLine);
    const double x = residueLeft() + double(i % m_charactersPerLine) * m_characterWidth;
    const double rows = rowsTop(group);
    // Centres the marks on the border of the two rows: with rows of 14 and marks of 6.3 they start
    // 10.85 below the first row's top.
    if (m_members == 2)
        return {x, rows + m_lineHeight - m_consensusDisplayRealHeight / 2};
    return {x, rows + m_lineGroupHeight};
}

QRectF QMAlignmentLayout::rectOfLineGroup(quint32 lineGroup, bool includingNames,
                                          bool includingIndexes) const
{
    const double left = includingNames ? m_leftMargin : residueLeft();
    // The full wrap width, also for a last group with fewer columns.
    const double right = residueLeft() + double(m_charactersPerLine) * m_characterWidth;
    const double top = includingIndexes ? lineGroupTop(lineGroup) : rowsTop(lineGroup);
    const double bottom = rowsTop(lineGroup) + m_lineGroupHeight + m_consensusDisplayHeight;
    return QRectF(left, top, right - left, bottom - top);
}

QRectF QMAlignmentLayout::nameDisplayRect(double boundsHeight) const
{
    return QRectF(m_leftMargin, m_topMargin, m_nameDisplayWidth,
                  boundsHeight - m_topMargin - m_bottomMargin);
}

quint32 QMAlignmentLayout::firstLineGroupInRect(const QRectF &rect) const
{
    if (m_lineGroups == 0 || rect.top() <= m_topMargin)
        return 0;
    // The spacing is at least 1, which keeps the total height from being 0 here once the groups
    // are computed.
    const double g = std::floor((rect.top() - m_topMargin) / m_lineGroupTotalHeight);
    return std::min(clampedCount(g), m_lineGroups - 1);
}

quint32 QMAlignmentLayout::lastLineGroupInRect(const QRectF &rect) const
{
    const double T = m_lineGroupTotalHeight;
    if (m_lineGroups == 0 || m_topMargin + T >= rect.bottom())
        return 0;
    // Finds the first group whose end reaches the bottom of the rectangle. With a top margin of 1
    // and a height of 66, a bottom of 150 gives group 2 (133 to 199), and a bottom of 133 gives
    // group 1, since group 2 would only touch it.
    const double g = std::ceil((rect.bottom() - m_topMargin - T) / T);
    return std::min(clampedCount(g), m_lineGroups - 1);
}

// Redisplay

QList<QRectF> QMAlignmentLayout::redisplayRects(QMRange columns, QMRange sequences,
                                                bool drawConsensus, const QSizeF &frameSize,
                                                bool perLineGroup) const
{
    QList<QRectF> rects;
    if (columns.length == 0 || sequences.length == 0)
        return rects;
    const quint64 C = m_charactersPerLine;
    const quint64 loc = columns.location;
    const quint64 end = loc + columns.length; // one past the last column
    const quint64 gf = loc / C;
    // Columns 50 to 129 at 60 per group run from group 0 to group 2, and the loop below splits
    // them into 50 to 59, 60 to 119 and 120 to 129. Sums are 64-bit because location plus length
    // can pass 32 bits.
    const quint64 gl = (end - 1) / C;
    const quint32 firstMember = sequences.location;
    const quint32 lastMember =
        quint32(std::min<quint64>(quint64(sequences.location) + sequences.length - 1, Unlimited));
    const QSizeF cell(m_characterWidth, m_lineHeight);
    const auto column = [](quint64 c) { return quint32(std::min<quint64>(c, Unlimited)); };
    if (perLineGroup || gl - gf < MaxPerGroupRedisplay) {
        for (quint64 g = gf; g <= gl; ++g) {
            const quint32 from = column(g == gf ? loc : g * C);
            const quint32 to = column(g == gl ? end - 1 : g * C + C - 1);
            // The second corner is the top left of the last cell plus one cell. Positions limit
            // the member, so a range reaching past the last member ends at its row.
            rects.append(QRectF(positionOfCharacterAtIndex(from, firstMember),
                                positionOfCharacterAtIndex(to, lastMember) +
                                    QPointF(cell.width(), cell.height())));
            // Tests the drawn height, as the reserved one is 0 for two members although their
            // marks need redrawing.
            if (drawConsensus && m_consensusDisplayRealHeight > 0)
                rects.append(QRectF(positionOfConsensusAtIndex(from),
                                    positionOfConsensusAtIndex(to) +
                                        QPointF(m_characterWidth, m_consensusDisplayRealHeight)));
        }
    } else {
        rects.append(QRectF(residueLeft(), m_topMargin + double(gf) * m_lineGroupTotalHeight,
                            double(C) * m_characterWidth,
                            double(gl - gf + 1) * m_lineGroupTotalHeight));
    }
    if (end >= m_longestLength) {
        // The rest of the last group, its numbers, and groups that may have gone.
        const QPointF p = positionOfCharacterAtIndex(column(end - 1), 0);
        const double groupTop = p.y() - m_indexDisplayHeight;
        rects.append(QRectF(p.x(), groupTop, frameSize.width() - p.x(), m_lineGroupTotalHeight));
        rects.append(QRectF(0, groupTop, frameSize.width(), m_indexDisplayHeight));
        const double below = p.y() + m_lineGroupHeight;
        rects.append(QRectF(0, below, frameSize.width(), frameSize.height() - below));
    }
    // A frame that ends above the last group's rows, for example, makes the height of the rest
    // below negative; such rectangles go here.
    rects.removeIf([](const QRectF &rect) { return rect.isEmpty(); });
    return rects;
}

// Cursors

QList<QMAlignmentLayout::CursorRect>
QMAlignmentLayout::cursorRects(const QRectF &visible, const QMAlignmentSelection &selection) const
{
    QList<CursorRect> rects;
    if (m_members == 0)
        return rects;
    const auto add = [&](const QRectF &rect, Qt::CursorShape cursor) {
        const QRectF shown = rect.intersected(visible);
        if (!shown.isEmpty())
            rects.append({shown, cursor});
    };
    const quint32 last = lastLineGroupInRect(visible);
    // Both group functions return 0 when there are no groups, so members without columns still
    // pass through once and their names get a cursor.
    for (quint32 g = firstLineGroupInRect(visible); g <= last; ++g) {
        const double rows = rowsTop(g);
        const quint64 first = firstColumnOfLineGroup(g);
        const quint64 n = columnCountOfLineGroup(g);
        // The same horizontal range in which mouseDown treats a press as one on a name.
        add(QRectF(m_leftMargin + m_nameDisplayInternalMargin, rows,
                   m_nameDisplayWidth - 2 * m_nameDisplayInternalMargin, m_lineGroupHeight),
            Qt::PointingHandCursor);
        // Cuts the block to this group's columns: gaps 50 to 130 in the group of columns 60 to 119
        // give 60 to 120. An insertion point has equal gaps and adds nothing.
        const quint64 from = std::max<quint64>(selection.startGap, first);
        const quint64 to = std::min<quint64>(selection.endGap, first + n);
        if (from < to && selection.firstSequence <= selection.lastSequence)
            add(QRectF(residueLeft() + double(from - first) * m_characterWidth,
                       rows + double(selection.firstSequence) * m_lineHeight,
                       double(to - from) * m_characterWidth,
                       double(QMAlignmentSelectionSequenceCount(selection)) * m_lineHeight),
                Qt::OpenHandCursor);
        // Added after the block's rectangle, which it covers as well; the other way round the open
        // hand would never show.
        add(QRectF(residueLeft(), rows, double(n) * m_characterWidth, m_lineGroupHeight),
            Qt::CrossCursor);
    }
    return rects;
}

// Printing

quint64 QMAlignmentLayout::lineGroupsPerPage(double pageHeight) const
{
    if (m_lineGroupTotalHeight <= 0)
        return 1;
    return std::max<quint64>(quint64(pageHeight / m_lineGroupTotalHeight), 1);
}

QMAlignmentLayout::GroupPages QMAlignmentLayout::groupPages(double pageHeight) const
{
    // A row taller than the page gets a page of its own and is cut at the page's edge.
    GroupPages pages{};
    const double lh = m_lineHeight > 0 ? m_lineHeight : 1;
    const quint64 N = m_members;
    // A page of 100 with rows of 14 and a number row of 10 takes 6 rows on the group's first page
    // and 7 on later ones. It may be 0, and then the first page shows the number row alone.
    pages.firstRows = std::min<quint64>(
        quint64(std::max(std::floor((pageHeight - m_indexDisplayHeight) / lh), 0.0)), N);
    pages.rows = std::max<quint64>(quint64(std::max(std::floor(pageHeight / lh), 0.0)), 1);
    // With 20 members and 6 on the first page, the other 14 need 2 pages of 7.
    pages.rowPages = ceilDiv(N - pages.firstRows, pages.rows);
    // The consensus band follows the last rows, on a page of its own when they fill theirs.
    if (m_consensusDisplayHeight > 0) {
        const quint64 lastRows = pages.rowPages == 0
                                     ? pages.firstRows
                                     : N - pages.firstRows - (pages.rowPages - 1) * pages.rows;
        const double used =
            double(lastRows) * lh + (pages.rowPages == 0 ? m_indexDisplayHeight : 0);
        // In that example the last page is filled to 98, so a band of 10 doesn't fit in 100 and
        // the group takes 1 + 2 + 1 = 4 pages.
        pages.consensusPage = used + m_consensusDisplayHeight > pageHeight;
    }
    pages.count = 1 + pages.rowPages + (pages.consensusPage ? 1 : 0);
    return pages;
}

quint32 QMAlignmentLayout::pageCount(const QSizeF &page) const
{
    quint64 count;
    // Groups that fit a page are kept whole; only taller ones are cut between rows. rectForPage
    // makes the same choice and has to agree with this one.
    if (m_lineGroupTotalHeight <= page.height())
        count = ceilDiv(m_lineGroups, lineGroupsPerPage(page.height()));
    else
        count = quint64(m_lineGroups) * groupPages(page.height()).count;
    return quint32(std::min<quint64>(count, quint64(std::numeric_limits<int>::max())));
}

QRectF QMAlignmentLayout::rectForPage(quint32 page, const QSizeF &pageSize) const
{
    // Page 0 is treated as page 1. Nothing here checks the number against pageCount.
    const quint64 q = std::max<quint32>(page, 1) - 1;
    const double T = m_lineGroupTotalHeight;
    const double w = pageSize.width();
    if (T <= pageSize.height()) {
        const quint64 k = lineGroupsPerPage(pageSize.height());
        // Has the height of a full page of groups even when the last page holds fewer.
        return QRectF(0, double(q * k) * T, w, double(k) * T);
    }
    const GroupPages pages = groupPages(pageSize.height());
    const quint64 group = q / pages.count;
    // At 4 pages per group, page 6 has q = 5, which is group 1 and its page 1, the first after the
    // one with the number row.
    const quint64 i = q % pages.count;
    const double top = double(group) * T;
    const double lh = m_lineHeight;
    const double rows = top + m_indexDisplayHeight;
    const quint64 N = m_members;
    // Zero when the band has its own page; otherwise the page holding the group's last rows adds
    // it below them.
    const double consensus = pages.consensusPage ? 0 : m_consensusDisplayHeight;
    if (i == 0) {
        const double band = pages.rowPages == 0 ? consensus : 0;
        return QRectF(0, top, w, m_indexDisplayHeight + double(pages.firstRows) * lh + band);
    }
    // Reached only when consensusPage is set, since otherwise count ends at the last row page.
    if (i > pages.rowPages) // the consensus band's own page
        return QRectF(0, rows + double(N) * lh, w, m_consensusDisplayHeight);
    const quint64 start = pages.firstRows + (i - 1) * pages.rows;
    // With 6 and 7 rows per page, page 2 of a group of 20 starts at row 13 and holds the remaining
    // 7. The spacing after the group is on none of its pages.
    const quint64 count = std::min(pages.rows, N - start);
    const double band = i == pages.rowPages ? consensus : 0;
    return QRectF(0, rows + double(start) * lh, w, double(count) * lh + band);
}
