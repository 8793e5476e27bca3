#pragma once

#include "editors/QMAlignmentSelection.h"
#include "editors/QMResidueFontMetrics.h"
#include "platform/QMRange.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <limits>

// The geometry of an alignment view: metrics derived from the fonts, the wrap of the columns
// into line groups, the mapping between points and cells, the areas a change dirties and the
// print pages. Plain arithmetic on a few numbers, so it costs the same for ten members as for
// a thousand and can be checked without a widget.
//
// Top to bottom: the top margin, then per line group its position-number row, one row per
// member, the consensus band and the spacing after the group; last the bottom margin. Left to
// right: the left margin, the name column, charactersPerLine residue cells, the right margin.
// Columns, gaps and members are 0-based; gap g lies before column g.
class QMAlignmentLayout
{
public:
    static constexpr quint32 Unlimited = std::numeric_limits<quint32>::max();
    // A change spanning more line groups than this dirties one rectangle over them all.
    static constexpr quint32 MaxPerGroupRedisplay = 500;

    struct WrapSettings
    {
        bool autoWrap = true;
        quint32 minCharacters = 1;
        quint32 maxCharacters = Unlimited;
        quint32 manualCharacters = Unlimited;
    };

    // What a point hits. Outside the rows or columns the nearest member or column is given,
    // with the inside flag cleared.
    struct CharacterInfo
    {
        quint32 lineGroup = 0;
        quint32 sequence = 0;
        quint32 index = 0;
        // The point lies in the right half of the cell, or right of the columns.
        bool after = false;
        bool inSequenceX = false;
        bool inSequenceY = false;
    };

    // The screen metrics of the residue font.
    void updateFontMetrics(const QMResidueFontMetrics &metrics);
    // The print metrics: no margins, a provisional name column of ten cells.
    void updateFontMetricsForPrinting(const QMResidueFontMetrics &metrics);
    // The advance of the position numbers' digits.
    void setDigitAdvance(double advance) { m_digitAdvance = advance; }

    // The content: member count and the longest member's length.
    void setContent(quint32 members, quint32 longestLength);
    // widestName: the widest member name in the residue font.
    void updateNameDisplayWidth(double widestName);
    void updateConsensusDisplayHeight(bool drawConsensus);

    // The columns per line group for a view of the width; never 0.
    void rewrap(double width, const WrapSettings &settings);
    // For a printed page of the width, then the print frame is contentSize().
    void rewrapForPrinting(double pageWidth);
    QSizeF contentSize() const;

    // Metrics now in force.
    double fontWidth() const { return m_fontWidth; }
    double fontHeight() const { return m_fontHeight; }
    double littleFontHeight() const { return m_littleFontHeight; }
    double digitAdvance() const { return m_digitAdvance; }
    double characterWidth() const { return m_characterWidth; }
    double lineHeight() const { return m_lineHeight; }
    double lineGroupSpacing() const { return m_lineGroupSpacing; }
    double indexDisplayHeight() const { return m_indexDisplayHeight; }
    double nameDisplayInternalMargin() const { return m_nameDisplayInternalMargin; }
    double leftMargin() const { return m_leftMargin; }
    double topMargin() const { return m_topMargin; }
    double rightMargin() const { return m_rightMargin; }
    double bottomMargin() const { return m_bottomMargin; }
    double nameDisplayWidth() const { return m_nameDisplayWidth; }
    double consensusDisplayHeight() const { return m_consensusDisplayHeight; }
    double consensusDisplayRealHeight() const { return m_consensusDisplayRealHeight; }
    double lineGroupHeight() const { return m_lineGroupHeight; }
    double lineGroupTotalHeight() const { return m_lineGroupTotalHeight; }
    quint32 lineGroups() const { return m_lineGroups; }
    quint32 charactersPerLine() const { return m_charactersPerLine; }
    quint32 numberOfSequences() const { return m_members; }
    quint32 longestLength() const { return m_longestLength; }
    // Left edge of the residue cells.
    double residueLeft() const { return m_leftMargin + m_nameDisplayWidth; }
    // From the first group's member rows to the end of the last group, over the residue cells.
    QRectF residueArea() const;
    // The first column of the line group and how many it shows.
    quint64 firstColumnOfLineGroup(quint32 lineGroup) const
    {
        return quint64(lineGroup) * m_charactersPerLine;
    }
    quint32 columnCountOfLineGroup(quint32 lineGroup) const;
    // Top of the line group, and of its first member row.
    double lineGroupTop(quint32 lineGroup) const
    {
        return m_topMargin + double(lineGroup) * m_lineGroupTotalHeight;
    }
    double rowsTop(quint32 lineGroup) const
    {
        return lineGroupTop(lineGroup) + m_indexDisplayHeight;
    }

    // Hit testing.
    CharacterInfo characterInfoAtPoint(const QPointF &point) const;
    quint32 lineGroupAtPoint(const QPointF &point) const;
    quint32 sequenceAtPoint(const QPointF &point) const;
    quint32 characterIndexAtPoint(const QPointF &point) const;
    // The gap nearest to the point.
    quint32 indexOfGapCloseToPosition(const QPointF &point) const;

    // Cells; the member is limited to the last one, the column to longestLength.
    QPointF positionOfCharacterAtIndex(quint32 index, quint32 sequence) const;
    QRectF rectOfCharacterAtIndex(quint32 index, quint32 sequence) const;
    QPointF positionOfConsensusAtIndex(quint32 index) const;
    QRectF rectOfLineGroup(quint32 lineGroup, bool includingNames, bool includingIndexes) const;
    QRectF nameDisplayRect(double boundsHeight) const;
    quint32 firstLineGroupInRect(const QRectF &rect) const;
    quint32 lastLineGroupInRect(const QRectF &rect) const;

    // The areas to redraw after the block changed, in a frame of the size. Per line group, or
    // one rectangle over them all past MaxPerGroupRedisplay groups unless perLineGroup is set.
    QList<QRectF> redisplayRects(QMRange columns, QMRange sequences, bool drawConsensus,
                                 const QSizeF &frameSize, bool perLineGroup = false) const;

    // The cursors over the visible part, per visible line group: the pointing hand over the
    // names, the open hand over the selected block (it can be dragged), the crosshair over the
    // residues. Where rectangles overlap the first one holds.
    struct CursorRect
    {
        QRectF rect;
        Qt::CursorShape cursor;
        friend bool operator==(const CursorRect &, const CursorRect &) = default;
    };
    QList<CursorRect> cursorRects(const QRectF &visible,
                                  const QMAlignmentSelection &selection) const;

    // Pages of the print layout for a printable area of the size; 0 without line groups.
    quint32 pageCount(const QSizeF &page) const;
    // Page numbered from 1.
    QRectF rectForPage(quint32 page, const QSizeF &pageSize) const;

private:
    // How a line group taller than a page is cut between member rows.
    struct GroupPages
    {
        quint64 firstRows;
        quint64 rows;
        quint64 rowPages;
        bool consensusPage;
        quint64 count;
    };
    void updateLineGroups();
    void applyFontHeights(const QMResidueFontMetrics &metrics);
    GroupPages groupPages(double pageHeight) const;
    quint64 lineGroupsPerPage(double pageHeight) const;

    quint32 m_members = 0;
    quint32 m_longestLength = 0;
    double m_fontWidth = 0;
    double m_fontHeight = 0;
    double m_littleFontHeight = 0;
    double m_digitAdvance = 0;
    double m_characterWidth = 0;
    double m_lineHeight = 0;
    double m_lineGroupSpacing = 1;
    double m_indexDisplayHeight = 0;
    double m_nameDisplayInternalMargin = 0;
    double m_leftMargin = 0;
    double m_topMargin = 0;
    double m_rightMargin = 0;
    double m_bottomMargin = 0;
    double m_nameDisplayWidth = 0;
    double m_consensusDisplayHeight = 0;
    double m_consensusDisplayRealHeight = 0;
    double m_lineGroupHeight = 0;
    double m_lineGroupTotalHeight = 0;
    quint32 m_lineGroups = 0;
    quint32 m_charactersPerLine = 1;
};
