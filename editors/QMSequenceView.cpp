/*
 * Shows one sequence as wrapped lines of residue blocks and handles its selection, mouse, keys,
 * editing, searching and printing. Layout flows one way: fonts give cell and line measures, these
 * and the width give columns and lines, and from them come the positions, so metrics must be
 * updated before wrapping. The selection is a pair of gaps between residues, equal for a caret;
 * its setters end in storeSelection, which redraws and signals. Edits go to the model, whose
 * will-change notification records the undo and whose did-change notification clamps the selection
 * and lays out again.
 */
#include "editors/QMSequenceView.h"

#include "app/QMEditLock.h"
#include "app/QMGlyphGenerator.h"
#include "editors/QMCaselessByteSearch.h"
#include "editors/QMKeyBindings.h"
#include "editors/QMResidueFonts.h"
#include "editors/QMSequenceUndoRecorder.h"
#include "model/QMStringAdditions.h"
#include "platform/ActionDispatcher.h"
#include "platform/Latin1.h"
#include "platform/Document.h"
#include "platform/UndoManager.h"
#include "platform/WindowController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr quint32 MaxUInt32 = std::numeric_limits<quint32>::max();

constexpr double DefaultFontSize = 12;
constexpr double DefaultLittleFontSize = 8;

// Residue bytes as drawn in upper or lower case (Latin-1 letters included).
struct CaseTables
{
    std::array<char, 256> upper;
    std::array<char, 256> lower;
    CaseTables()
    {
        for (int b = 0; b < 256; ++b) {
            const QChar c{char16_t(b)};
            const char16_t u = c.toUpper().unicode();
            const char16_t l = c.toLower().unicode();
            // A letter whose other case lies outside Latin-1 keeps its own byte, since the cast
            // would cut it to an unrelated one: byte 255 has its upper case at U+0178, which would
            // become 0x78, the letter x.
            upper[b] = char(u < 256 ? u : b);
            lower[b] = char(l < 256 ? l : b);
        }
    }
};

const CaseTables &caseTables()
{
    // Built on the first call and shared by every view; drawing then costs one array lookup per
    // residue.
    static const CaseTables tables;
    return tables;
}

// The whole range of gaps from a to b, ordered.
QMRange rangeBetween(quint32 a, quint32 b)
{
    // Either order is accepted: 7 and 3 give {3, 4}, and equal gaps give an empty range, which the
    // redisplay code ignores.
    return a < b ? QMRange{a, b - a} : QMRange{b, a - b};
}

} // namespace

QMSequenceView::QMSequenceView(QWidget *parent)
    : QMEditorView(parent), m_measure(&QMResidueFontMetrics::measure),
      m_drag(new QMDragSession(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Set before the widget's own font, because the font change event compares the two and would
    // call setFont in the middle of construction if they differed.
    m_font = QMResidueFonts::defaultFont(DefaultFontSize);
    m_littleFont = QMResidueFonts::defaultFont(DefaultLittleFontSize);
    QWidget::setFont(m_font);
    // The order of these three calls matters: measuring needs the raw fonts, and wrapping divides
    // the width by the measured block width.
    makeFonts();
    updateFontMetrics();
    rewrap();
    registerActions();
}

void QMSequenceView::registerActions()
{
    using Handler = void (QMSequenceView::*)();
    // Names pair with handlers here, and both keys and menu items find the handlers by name. Left
    // and backward share a handler, as do right and forward, since residues run in a single
    // direction.
    static const std::pair<const char *, Handler> actions[] = {
        {"moveLeft:", &QMSequenceView::moveBackward},
        {"moveRight:", &QMSequenceView::moveForward},
        {"moveLeftAndModifySelection:", &QMSequenceView::moveBackwardAndModifySelection},
        {"moveRightAndModifySelection:", &QMSequenceView::moveForwardAndModifySelection},
        {"moveWordLeft:", &QMSequenceView::moveWordBackward},
        {"moveWordRight:", &QMSequenceView::moveWordForward},
        {"moveWordLeftAndModifySelection:", &QMSequenceView::moveWordBackwardAndModifySelection},
        {"moveWordRightAndModifySelection:", &QMSequenceView::moveWordForwardAndModifySelection},
        {"moveBackward:", &QMSequenceView::moveBackward},
        {"moveForward:", &QMSequenceView::moveForward},
        {"moveUp:", &QMSequenceView::moveUp},
        {"moveDown:", &QMSequenceView::moveDown},
        {"moveWordBackward:", &QMSequenceView::moveWordBackward},
        {"moveWordForward:", &QMSequenceView::moveWordForward},
        {"moveBackwardAndModifySelection:", &QMSequenceView::moveBackwardAndModifySelection},
        {"moveForwardAndModifySelection:", &QMSequenceView::moveForwardAndModifySelection},
        {"moveUpAndModifySelection:", &QMSequenceView::moveUpAndModifySelection},
        {"moveDownAndModifySelection:", &QMSequenceView::moveDownAndModifySelection},
        {"moveWordBackwardAndModifySelection:",
         &QMSequenceView::moveWordBackwardAndModifySelection},
        {"moveWordForwardAndModifySelection:", &QMSequenceView::moveWordForwardAndModifySelection},
        {"moveToBeginningOfDocument:", &QMSequenceView::moveToBeginningOfDocument},
        {"moveToEndOfDocument:", &QMSequenceView::moveToEndOfDocument},
        {"centerSelectionInVisibleArea:", &QMSequenceView::centerSelectionInVisibleArea},
        {"selectWord:", &QMSequenceView::selectWord},
        {"selectLine:", &QMSequenceView::selectLine},
        {"selectAll:", &QMSequenceView::selectAll},
        {"unselectAll:", &QMSequenceView::unselectAll},
        {"setMark:", &QMSequenceView::setMark},
        {"swapWithMark:", &QMSequenceView::swapWithMark},
        {"selectToMark:", &QMSequenceView::selectToMark},
        {"deleteToMark:", &QMSequenceView::deleteToMark},
        {"paste:", &QMSequenceView::paste},
        {"yank:", &QMSequenceView::yank},
        {"cut:", &QMSequenceView::cut},
        {"copy:", &QMSequenceView::copy},
        {"deleteForward:", &QMSequenceView::deleteForward},
        {"deleteBackward:", &QMSequenceView::deleteBackward},
    };
    addActions(this, actions);
    addFindPanelAction(this);
}

// Sequence, lock and undo

void QMSequenceView::setSequence(const QMSequencePtr &sequence)
{
    if (sequence == m_sequence)
        return;
    if (m_sequence) {
        // The undo entry may outlive the view, so it holds a guarded pointer and does nothing once
        // the view is gone. The former sequence is held by a shared pointer and stays alive with
        // the entry.
        const QPointer<QMSequenceView> view(this);
        const QMSequencePtr former = m_sequence;
        const Selection selection = currentSelection();
        registerUndo([view, former, selection] {
            if (!view)
                return;
            // Goes through setSequence again, which registers the opposite step, so redo needs no
            // code of its own. The selection follows, because setSequence puts the caret at 0.
            view->setSequence(former);
            view->restoreSelection(selection);
        });
        // Dropped explicitly because the new sequence may be null, in which case no new
        // observations replace these and the view would go on hearing the former one.
        m_willChangeObservation.reset();
        m_didChangeObservation.reset();
    }
    m_sequence = sequence;
    if (m_sequence) {
        auto &center = platform::NotificationCenter::defaultCenter();
        m_willChangeObservation =
            center.addObserver(this, QMSequenceWillChange, m_sequence.get(),
                               [this](const platform::Notification &n) { sequenceWillChange(n); });
        m_didChangeObservation =
            center.addObserver(this, QMSequenceDidChange, m_sequence.get(),
                               [this](const platform::Notification &n) { sequenceDidChange(n); });
    }
    // The old gaps counted residues of the former sequence and mean nothing in the new one, so the
    // caret starts over before the layout is redone.
    setInsertionPoint(0);
    contentSizeChanged();
    emit sequenceChanged();
}

// Settings

void QMSequenceView::fontSettingsChanged()
{
    // Measures first, then the layout that depends on them, then the scroll steps, which are taken
    // from the character width and line height. The spacing setters below keep the same order.
    updateFontMetrics();
    contentSizeChanged();
    configureScrollView();
}

void QMSequenceView::fontsMade()
{
    // Both generators map single Latin-1 bytes to glyphs, matching how the model stores residues;
    // drawing can look up a byte without decoding it. They belong to the raw fonts and have to be
    // made again with them.
    m_glyphs = QMGlyphGenerator::glyphGeneratorWithFornt(m_rawFont, QStringConverter::Latin1);
    m_littleGlyphs =
        QMGlyphGenerator::glyphGeneratorWithFornt(m_littleRawFont, QStringConverter::Latin1);
}

void QMSequenceView::setFontMeasure(QMResidueFontMeasure measure)
{
    // An empty function brings the standard measure back, so m_measure can be called without a
    // check.
    m_measure = measure ? std::move(measure) : &QMResidueFontMetrics::measure;
    updateFontMetrics();
    contentSizeChanged();
    configureScrollView();
}

void QMSequenceView::setLineSpacingMultiplier(double multiplier)
{
    m_lineSpacingMultiplier = multiplier;
    updateFontMetrics();
    contentSizeChanged();
    configureScrollView();
}

void QMSequenceView::setColumnSpacingMultiplier(double multiplier)
{
    m_columnSpacingMultiplier = multiplier;
    updateFontMetrics();
    contentSizeChanged();
    configureScrollView();
}

void QMSequenceView::setCharacterSpacingMultiplier(double multiplier)
{
    m_characterSpacingMultiplier = multiplier;
    updateFontMetrics();
    contentSizeChanged();
    configureScrollView();
}

void QMSequenceView::setAutoWrap(bool autoWrap)
{
    m_autoWrap = autoWrap;
    contentSizeChanged();
}

void QMSequenceView::setMaxColumns(quint32 columns)
{
    // The limit is stored even while automatic wrapping is off and then takes effect when it is
    // switched on; a new layout is needed only if it counts now. setColumns does the same for the
    // manual width.
    m_autoWrapMaxColumns = columns;
    if (m_autoWrap)
        contentSizeChanged();
}

void QMSequenceView::setMinColumns(quint32 columns)
{
    m_autoWrapMinColumns = columns;
    if (m_autoWrap)
        contentSizeChanged();
}

void QMSequenceView::setColumns(quint32 columns)
{
    m_manualWrapColumns = columns;
    if (!m_autoWrap)
        contentSizeChanged();
}

void QMSequenceView::setCharactersPerColumn(quint32 characters)
{
    // Zero is raised to one, because the count is a divisor in the wrap and in every conversion
    // between index and position.
    m_charactersPerColumn = std::max<quint32>(characters, 1);
    updateFontMetrics();
    contentSizeChanged();
}

void QMSequenceView::setUppercase(bool uppercase)
{
    // Changes the drawing alone: the residues keep their stored case, and the cell width does not
    // depend on the letter, so no new layout is needed.
    m_uppercase = uppercase;
    setNeedsDisplay();
}

void QMSequenceView::setAntialiasing(bool antialiasing)
{
    m_useAntialiasing = antialiasing;
    setNeedsDisplay();
}

// Metrics

void QMSequenceView::updateFontMetrics()
{
    applyMetrics(m_measure(m_rawFont, m_littleRawFont));
    // The multiplier adds leading in units of the cap height, split evenly above and below the
    // letters. With a cap height of 10 and a multiplier of 1 the line is 20 high, with 5 of white
    // on either side. The vertical margins use the line height, so they come after it.
    m_lineHeight = m_fontHeight * m_lineSpacingMultiplier + m_fontHeight;
    m_lineVerticalWhitespace = (m_lineHeight - m_fontHeight) * 0.5;
    m_leftMargin = std::round(0.5 * m_columnSpacing + m_fontWidth);
    m_rightMargin = std::round(m_fontWidth + 0.25 * m_columnSpacing);
    m_topMargin = std::round(0.4 * m_lineHeight);
    m_bottomMargin = m_topMargin;
}

void QMSequenceView::updateFontMetricsForPrinting()
{
    // Has to come before the measuring, as it sets up the fonts' print scale. The margins then
    // become zero, so that line n starts exactly at n line heights and rectForPage can cut pages
    // between lines.
    beginPrintLayout(printScalingFactor());
    applyMetrics(m_measure(m_rawFont, m_littleRawFont));
    m_lineHeight = 2 * m_fontHeight * m_lineSpacingMultiplier;
    m_lineVerticalWhitespace = (m_lineHeight - m_fontHeight) * 0.5;
    m_leftMargin = m_rightMargin = m_topMargin = m_bottomMargin = 0;
}

void QMSequenceView::applyMetrics(const QMResidueFontMetrics &metrics)
{
    // Line geometry rests on the cap height rather than on ascent and descent, so letters sit
    // centred in their line without room for descenders.
    m_fontHeight = metrics.capHeight;
    m_fontWidth = metrics.meanWidth;
    m_littleCapHeight = metrics.littleCapHeight;
    m_digitAdvance = metrics.digitAdvance;
    // Every residue gets a cell of equal width, whatever its letter. With a mean width of 8 and a
    // multiplier of 0.25 a cell is 10 wide; ten cells make a block of 100, and a column multiplier
    // of 2 adds a space of 10 * 0.5 * 2 = 10, so blocks repeat every 110.
    m_characterWidth = m_fontWidth + m_fontWidth * m_characterSpacingMultiplier;
    m_columnWidth = m_charactersPerColumn * m_characterWidth;
    m_columnSpacing = m_characterWidth * 0.5 * m_columnSpacingMultiplier;
    m_columnTotalWidth = m_columnSpacing + m_columnWidth;
}

// Wrap

void QMSequenceView::setWrappedColumns(quint64 columns)
{
    // At least one block a line, and a line's residues must fit in 32 bits.
    const quint64 most = MaxUInt32 / m_charactersPerColumn;
    // The upper bound keeps the product in the next line within 32 bits, and the lower bound keeps
    // m_charactersPerLine above zero, which later divisions rely on.
    m_columns = quint32(std::clamp<quint64>(columns, 1, most));
    m_charactersPerLine = m_columns * m_charactersPerColumn;
}

void QMSequenceView::computeLines()
{
    const quint64 length = sequenceLength();
    // Rounds up, so a partly filled last line counts: 125 residues at 60 a line give (125 + 59) /
    // 60 = 3. An empty sequence has no lines. The sum is formed in 64 bits, as it can pass the
    // 32-bit limit.
    m_lines = quint32((length + m_charactersPerLine - 1) / m_charactersPerLine);
}

void QMSequenceView::wrapToWidth(double width)
{
    quint64 columns = m_manualWrapColumns;
    if (m_autoWrap) {
        // Only whole blocks fit on a line. With a width of 500, margins of 10 each and blocks
        // repeating every 75, 480 / 75 = 6.4 gives 6 columns. A width smaller than the margins
        // gives 0, which the limits or setWrappedColumns raise.
        const double available = width - m_leftMargin - m_rightMargin;
        const double fitting = available > 0 && m_columnTotalWidth > 0
                                   ? std::floor(available / m_columnTotalWidth)
                                   : 0.0;
        // Capped while still a double, because converting a value beyond the integer's range is
        // undefined.
        columns = quint64(std::min(fitting, double(MaxUInt32)));
        if (columns < m_autoWrapMinColumns)
            columns = m_autoWrapMinColumns;
        // Tested after the minimum, so the maximum wins when the two contradict each other.
        if (columns > m_autoWrapMaxColumns)
            columns = m_autoWrapMaxColumns;
    }
    setWrappedColumns(columns);
    computeLines();
}

void QMSequenceView::rewrap()
{
    // Wraps to the frame as it is and leaves its size alone, unlike resizeAndRewrap, which derives
    // the frame from the wrapped lines.
    wrapToWidth(frameSize().width());
    if (isInScrollView())
        autoShowHorizontalScroller();
}

void QMSequenceView::resizeAndRewrap()
{
    const QSizeF clip = superviewBoundsSize();
    // Wraps to the width of the clip and not to the frame's own, which is a result of the previous
    // layout and could not shrink along with the window.
    wrapToWidth(clip.width());
    double width = m_columns * m_columnTotalWidth + m_leftMargin + m_rightMargin;
    double height = m_lines * m_lineHeight + m_topMargin + m_bottomMargin;
    if (isInScrollView()) {
        // The frame covers at least the visible area, so that clicks beside or below the text
        // still fall on the view and the background is drawn there.
        width = std::max(width, clip.width());
        height = std::max(height, clip.height());
    }
    setFrameSize({width, height});
    if (isInScrollView())
        autoShowHorizontalScroller();
}

void QMSequenceView::resizeAndRewrapForPrinting()
{
    const QSizeF page = pageSize();
    // Printing ignores the automatic and manual column settings and puts on a line as many whole
    // blocks as the paper takes, one at the least.
    const double fitting = page.width() > 0 && m_columnTotalWidth > 0
                               ? std::floor(page.width() / m_columnTotalWidth)
                               : 1.0;
    setWrappedColumns(quint64(std::min(fitting, double(MaxUInt32))));
    computeLines();
    setFrameSize({page.width(), m_lines * m_lineHeight + m_topMargin + m_bottomMargin});
}

void QMSequenceView::contentSizeChangedDisplay(bool display)
{
    // In a scroll view the frame grows with the text; elsewhere the surroundings fix the frame and
    // just the wrap follows it. Callers that redraw a smaller part themselves pass false.
    if (m_autoSize)
        resizeAndRewrap();
    else
        rewrap();
    if (display)
        setNeedsDisplay();
}

void QMSequenceView::resizeWithOldSuperviewSize(const QSizeF &oldSize)
{
    // The print layout holds while the print operation renders the view.
    if (m_printLayout)
        return;
    if (m_autoSize) {
        resizeAndRewrap();
        return;
    }
    // Without automatic sizing the lines are wrapped to the frame before the base class handles
    // the resize.
    rewrap();
    QMView::resizeWithOldSuperviewSize(oldSize);
}

void QMSequenceView::viewDidMoveToSuperview()
{
    // Being in a scroll view decides whether the view may set its own frame size, so it is looked
    // up again whenever the superview changes.
    m_autoSize = isInScrollView();
    if (isInScrollView())
        configureScrollView();
}

void QMSequenceView::configureScrollView()
{
    if (!isInScrollView())
        return;
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setLineScroll(m_characterWidth, m_lineHeight);
    setPageScroll(3 * m_characterWidth, 3 * m_lineHeight);
    setHasHorizontalScroller(false);
    autoShowHorizontalScroller();
}

void QMSequenceView::autoShowHorizontalScroller()
{
    if (!isInScrollView())
        return;
    // Manual wrapping does not follow the window, so the scroller then stays even while the lines
    // fit. The comparison below avoids setting a state the scroll view already has.
    const bool wanted = frameSize().width() > superviewBoundsSize().width() || !m_autoWrap;
    if (wanted != hasHorizontalScroller())
        setHasHorizontalScroller(wanted);
}

// Geometry

QPointF QMSequenceView::positionOfCharacterAtIndex(quint32 index) const
{
    // An index equal to the length is allowed and gives the place after the last residue, where
    // the caret stands at the end; larger ones are treated alike.
    const quint32 i = std::min(index, sequenceLength());
    // The remainder within the line splits into block and cell. With 60 residues a line in blocks
    // of 10, index 75 leaves 15: second line, second block, and the sixth cell in it.
    const quint32 r = i % m_charactersPerLine;
    const double x = double(r / m_charactersPerColumn) * m_columnTotalWidth + m_leftMargin +
                     double(r % m_charactersPerColumn) * m_characterWidth;
    const double y = double(i / m_charactersPerLine) * m_lineHeight + m_topMargin;
    return {x, y};
}

QRectF QMSequenceView::rectOfCharacterAtIndex(quint32 index) const
{
    return QRectF(positionOfCharacterAtIndex(index), QSizeF(m_characterWidth, m_lineHeight));
}

void QMSequenceView::getIndexOfCharacterAtPosition(const QPointF &point, quint32 &index,
                                                   bool &after) const
{
    const quint32 length = sequenceLength();
    // These values also serve an empty sequence and a point above the view: index 0, not after it.
    // For an empty sequence the index names no residue, but it is still a valid gap.
    index = 0;
    after = false;
    if (length == 0 || point.y() < 0)
        return;
    const double lineNumber = std::floor(std::max((point.y() - m_topMargin) / m_lineHeight, 0.0));
    // Below the last line the answer is the gap at the very end, so a drag past the bottom selects
    // up to the end.
    if (lineNumber >= m_lines) {
        index = length - 1;
        after = true;
        return;
    }
    const quint64 line = quint64(lineNumber);
    const double x = point.x() - m_leftMargin;
    if (x < 0) {
        index = quint32(line * m_charactersPerLine);
        return;
    }
    const double blockNumber = std::floor(std::max(x / m_columnTotalWidth, 0.0));
    // Held to the last block and below to the last cell, so a point in the space between blocks or
    // to the right of the line counts as that block's final cell instead of spilling into the next
    // one.
    const quint64 block = quint64(std::min(blockNumber, double(m_columns - 1)));
    const double inBlock = x - block * m_columnTotalWidth;
    const double cellNumber = std::floor(std::max(inBlock / m_characterWidth, 0.0));
    const quint64 cell = quint64(std::min(cellNumber, double(m_charactersPerColumn - 1)));
    const quint64 hit = cell + block * m_charactersPerColumn + line * m_charactersPerLine;
    // The last line may be partly filled; a point in its empty part belongs to the end of the
    // sequence.
    if (hit >= length) {
        index = length - 1;
        after = true;
        return;
    }
    index = quint32(hit);
    // The nearer edge of the cell decides. With cells 10 wide, 4 into the cell of residue 7 means
    // gap 7, while 6 into it means gap 8.
    after = inBlock - cell * m_characterWidth > 0.5 * m_characterWidth;
}

quint32 QMSequenceView::indexOfCharacterAtPosition(const QPointF &point) const
{
    quint32 index;
    bool after;
    getIndexOfCharacterAtPosition(point, index, after);
    return index;
}

quint32 QMSequenceView::indexOfGapCloseToPosition(const QPointF &point) const
{
    quint32 index;
    bool after;
    getIndexOfCharacterAtPosition(point, index, after);
    return after ? index + 1 : index;
}

quint64 QMSequenceView::positionNumberForLine(quint32 line) const
{
    // The number is that of the line's last residue, counted from 1. With 125 residues at 60 a
    // line the lines show 60, 120 and 125.
    return std::min<quint64>((quint64(line) + 1) * m_charactersPerLine, sequenceLength());
}

// Redisplay

void QMSequenceView::setNeedsDisplayInRange(QMRange range)
{
    if (range.length == 0)
        return;
    // Computed in 64 bits, since location plus length can exceed 32 bits when a range reaches
    // beyond the sequence.
    const quint64 end = quint64(range.location) + range.length;
    const QPointF p = positionOfCharacterAtIndex(range.location);
    const QPointF q = positionOfCharacterAtIndex(quint32(std::min<quint64>(end, MaxUInt32)));
    // The strip reaches a fifth of a line above the first line and below the last one, to include
    // whatever sticks out of the line boxes.
    const double top = p.y() - 0.2 * m_lineHeight;
    double height = q.y() + 1.2 * m_lineHeight - top;
    // A range past the end can belong to a longer, former state of the sequence, whose lower lines
    // have to be cleared as well; the strip then runs down to the frame's bottom.
    if (end > sequenceLength())
        height = frameSize().height() - top;
    QRectF rect(0, top, frameSize().width(), height);
    // Both ends on one line: the strip narrows to the stretch between them plus a block space on
    // either side, so moving the caret does not redraw the full width.
    if (p.y() == q.y()) {
        rect.setLeft(p.x() - m_columnSpacing);
        rect.setWidth(q.x() - p.x() + 2 * m_columnSpacing);
    }
    setNeedsDisplayInRect(rect);
}

void QMSequenceView::displayRange(QMRange range)
{
    setNeedsDisplayInRange(range);
    viewport()->repaint();
}

void QMSequenceView::setNeedsDisplayFromIndex(quint32 index)
{
    const double top = positionOfCharacterAtIndex(index).y() - 0.2 * m_lineHeight;
    setNeedsDisplayInRect(QRectF(0, top, frameSize().width(), frameSize().height() - top));
}

void QMSequenceView::displayFromIndex(quint32 index)
{
    const double top = positionOfCharacterAtIndex(index).y() - 0.2 * m_lineHeight;
    displayRect(QRectF(0, top, frameSize().width(), frameSize().height() - top));
}

// Printing

std::optional<std::pair<int, int>> QMSequenceView::knowsPageRange()
{
    // Paging counts lines, so the print metrics and the wrap to the paper width have to be in
    // place before anything is divided into pages.
    updateFontMetricsForPrinting();
    resizeAndRewrapForPrinting();
    const quint64 perPage = linesPerPage();
    // Rounds up and gives an empty sequence one page: 101 lines at 50 a page make 3 pages.
    const quint64 pages = std::max<quint64>((m_lines + perPage - 1) / perPage, 1);
    return std::pair<int, int>(1, int(std::min<quint64>(pages, INT_MAX)));
}

void QMSequenceView::endDocument()
{
    QMView::endDocument();
    // Without a print layout in force the screen's measures were not touched, and there is nothing
    // to lay out again.
    if (!endPrintLayout())
        return;
    // Back to the screen's layout.
    updateFontMetrics();
    contentSizeChanged();
}

quint32 QMSequenceView::linesPerPage() const
{
    const double height = pageSize().height();
    const double lines = m_lineHeight > 0 ? std::floor(height / m_lineHeight) : 1.0;
    // At least one line even if it is taller than the paper, because knowsPageRange divides by the
    // result.
    return quint32(std::clamp(lines, 1.0, double(MaxUInt32)));
}

QRectF QMSequenceView::rectForPage(int page)
{
    // The slice is a whole number of lines high, not the paper height, so no line is split between
    // pages. Pages count from 1: with 50 lines of height 20, page 3 starts at 2000.
    const double pageHeight = double(linesPerPage()) * m_lineHeight;
    const double top = pageHeight * (std::max(page, 1) - 1);
    return QRectF(0, top, pageSize().width(), pageHeight);
}

QPointF QMSequenceView::locationOfPrintRect(const QRectF &)
{
    // Every page's slice at the top-left corner of the printable area.
    return {};
}

void QMSequenceView::changeEvent(QEvent *event)
{
    QMView::changeEvent(event);
    // A font set on the widget itself (an interface file's font property) is the residue font.
    if (event->type() == QEvent::FontChange && QWidget::font() != m_font)
        setFont(QWidget::font());
}

// Focus

void QMSequenceView::focusInEvent(QFocusEvent *event)
{
    QMView::focusInEvent(event);
    handleFirstResponderStatus(true);
}

void QMSequenceView::focusOutEvent(QFocusEvent *event)
{
    QMView::focusOutEvent(event);
    handleFirstResponderStatus(false);
}

void QMSequenceView::handleFirstResponderStatus(bool isFirstResponder)
{
    // Selection colour and caret both depend on the focus, so the view is redrawn when it changes.
    m_isGlobalFirstResponder = isFirstResponder;
    setNeedsDisplay();
}

// Drawing

void QMSequenceView::drawRect(QPainter &painter, const QRectF &rect)
{
    if (isDrawingToScreen()) {
        // The setting smooths the letters; bands and caret stay on whole pixels.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, m_useAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    qint64 firstLine = 0;
    qint64 lastLine = 0;
    if (m_lines > 0) {
        if (rect.top() > m_topMargin)
            firstLine = qint64(std::min((rect.top() - m_topMargin) / m_lineHeight, 4.0e9));
        const double bottom = rect.top() - m_topMargin + rect.height();
        lastLine = qint64(std::min(std::floor(std::max(bottom / m_lineHeight, 0.0)), 4.0e9));
        if (lastLine > 0 && m_topMargin + lastLine * m_lineHeight == rect.top() + rect.height())
            --lastLine;
        lastLine = std::min<qint64>(lastLine, m_lines - 1);
    }
    const qint64 length = sequenceLength();
    const qint64 start = firstLine * m_charactersPerLine;
    const qint64 end = std::min<qint64>(m_charactersPerLine * (lastLine + 1) - 1, length - 1);
    // Becomes zero for an empty sequence and for a rectangle wholly below the text, which also
    // keeps the selection and residue drawing from running.
    const qint64 count = end >= start ? end - start + 1 : 0;

    // The selection is painted before the residues so that the letters lie on top of it. A caret
    // appears only with the focus and on screen, so it does not end up on paper.
    if (hasSelection() && m_selectionStartGap < start + count && m_selectionEndGap > start)
        drawSelection(painter, rect);
    else if (!hasSelection() && m_isGlobalFirstResponder && isDrawingToScreen())
        drawCaret(painter);
    if (count > 0)
        drawResidues(painter, rect, quint32(firstLine), quint32(lastLine));
    if (firstLine <= lastLine)
        drawPositionNumbers(painter, rect, quint32(firstLine), quint32(lastLine));
}

void QMSequenceView::drawSelection(QPainter &painter, const QRectF &rect)
{
    QColor color = palette().color(QPalette::Active, QPalette::Highlight);
    if (!m_isGlobalFirstResponder) {
        const QColor inactive = palette().color(QPalette::Inactive, QPalette::Highlight);
        // The light grey of an inactive selection where the style does not set one apart.
        color = inactive != color ? inactive : QColor(212, 212, 212);
    }
    const quint32 start = m_selectionStartGap;
    const quint64 length = m_selectionEndGap - m_selectionStartGap;
    const QPointF p = positionOfCharacterAtIndex(start);
    // Taken from the last selected residue, not from the end gap, which would already lie on the
    // next line when the selection ends with a line. This needs a selection that is not empty,
    // which drawRect has checked.
    const QPointF q = positionOfCharacterAtIndex(m_selectionEndGap - 1);
    const double full = m_columns * m_columnTotalWidth + m_leftMargin + m_rightMargin;
    const double right = q.x() + m_characterWidth;
    const quint64 startColumn = start % m_charactersPerLine;
    // Counts residues from the start of the first selected line to the end of the selection. At 60
    // a line, start 50 and length 100 give 150: more than one line, so the first band runs to the
    // right margin.
    const quint64 k = length + startColumn;
    const QPointF offset = drawingOffset();
    const auto fill = [&](const QRectF &band) {
        // Only the exposed part: a chromosome's selection is far taller than any device.
        const QRectF shown = band.intersected(rect);
        if (!shown.isEmpty())
            painter.fillRect(shown.translated(-offset), color);
    };
    const double firstWidth =
        k < m_charactersPerLine ? right - p.x() : full - p.x() - m_rightMargin;
    fill(QRectF(p.x(), p.y(), firstWidth, m_lineHeight));
    if (k > m_charactersPerLine) {
        // Takes off what the first line holds and counts the full lines in the rest. For start 50
        // and length 100 at 60 a line: (100 - 10) / 60 = 1 middle line, and the final band covers
        // the remaining 30 residues.
        const quint64 middle = (length - (m_charactersPerLine - startColumn)) / m_charactersPerLine;
        if (middle > 0)
            fill(QRectF(m_leftMargin, p.y() + m_lineHeight, full - m_leftMargin - m_rightMargin,
                        double(middle) * m_lineHeight));
        fill(QRectF(m_leftMargin, q.y(), right - m_leftMargin, m_lineHeight));
    }
}

void QMSequenceView::drawCaret(QPainter &painter)
{
    const QPointF p = positionOfCharacterAtIndex(m_selectionStartGap);
    // The caret's height lies halfway between the cap height and the line height, and it is
    // centred in the line. Rounding x keeps the bar one pixel wide instead of smeared over two.
    const double h = (m_lineHeight + m_fontHeight) * 0.5;
    const QRectF caret(std::round(p.x()), p.y() + (m_lineHeight - h) * 0.5, 1.0, h);
    painter.fillRect(caret.translated(-drawingOffset()), palette().color(QPalette::Text));
}

void QMSequenceView::drawResidues(QPainter &painter, const QRectF &rect, quint32 firstLine,
                                  quint32 lastLine)
{
    if (!m_rawFont.isValid())
        return;
    const std::array<char, 256> &letters = m_uppercase ? caseTables().upper : caseTables().lower;
    const char *residues = m_sequence->bytes();
    const quint64 length = sequenceLength();
    // Only the blocks that reach into the rectangle, however long the lines.
    const auto blockAt = [this](double x) {
        const double block = std::floor((x - m_leftMargin) / m_columnTotalWidth);
        return quint32(std::clamp(block, 0.0, double(m_columns - 1)));
    };
    const quint32 firstBlock = blockAt(rect.left());
    const quint32 lastBlock = blockAt(rect.right());
    // Room for the visible cells of one line. The buffers are members, so they are not allocated
    // again for each drawing, and every line reuses them.
    const size_t most = size_t(lastBlock - firstBlock + 1) * m_charactersPerColumn;
    m_glyphBuffer.resize(most);
    m_positionBuffer.resize(most);
    const QPointF offset = drawingOffset();
    // The letters' mean width is centred in the cell, which shares the extra character spacing
    // between both sides.
    const double glyphInset = (m_characterWidth - m_fontWidth) * 0.5;
    painter.setPen(palette().color(QPalette::Text));
    // Counts in 64 bits, so that the start index of a line far down does not wrap around.
    for (quint64 line = firstLine; line <= lastLine; ++line) {
        const quint64 lineStart = line * m_charactersPerLine;
        const double y = double(line) * m_lineHeight + m_topMargin + m_lineVerticalWhitespace;
        if (lineStart >= length || y >= rect.bottom() || y + m_lineHeight <= rect.top())
            continue;
        int glyphs = 0;
        for (quint32 block = firstBlock; block <= lastBlock; ++block) {
            const quint64 blockStart = lineStart + quint64(block) * m_charactersPerColumn;
            const quint64 blockEnd = std::min(blockStart + m_charactersPerColumn, length);
            double x = m_leftMargin + block * m_columnTotalWidth;
            for (quint64 index = blockStart; index < blockEnd; ++index, x += m_characterWidth) {
                // The position still advances for a skipped cell, so residues keep their columns;
                // the same holds for a byte without a glyph below.
                if (x >= rect.right() || x + m_characterWidth <= rect.left())
                    continue;
                const quint32 glyph = m_glyphs->glyphForCharacter(letters[quint8(residues[index])]);
                if (glyph == QMGlyphGenerator::NoGlyph)
                    continue;
                m_glyphBuffer[glyphs] = glyph;
                // The line's text top plus the cap height is the baseline, at which a glyph run
                // places its glyphs.
                m_positionBuffer[glyphs] = QPointF(x + glyphInset, y + m_fontHeight) - offset;
                ++glyphs;
            }
        }
        if (glyphs == 0)
            continue;
        QGlyphRun run;
        run.setRawFont(m_rawFont);
        // The run refers to the buffers without copying them, so they must stay unchanged until it
        // is drawn, and they are filled again only for the next line.
        run.setRawData(m_glyphBuffer.data(), m_positionBuffer.data(), glyphs);
        painter.drawGlyphRun(QPointF(), run);
    }
}

void QMSequenceView::drawPositionNumbers(QPainter &painter, const QRectF &rect, quint32 firstLine,
                                         quint32 lastLine)
{
    if (!m_littleRawFont.isValid())
        return;
    painter.setPen(QColor::fromRgbF(0.9f, 0.1f, 0.1f, 1.0f));
    const double c = m_littleCapHeight;
    const double d = m_digitAdvance;
    const double frameWidth = frameSize().width();
    const QPointF offset = drawingOffset();
    // Roomy enough for any line: the numbers do not exceed the sequence length, a 32-bit value of
    // at most 10 digits.
    quint32 glyphs[20];
    QPointF positions[20];
    // On the residues' baseline: inside the line's box, so that a page starting with the line
    // does not cut the number off.
    const double baselineOffset = std::max(m_lineVerticalWhitespace + m_fontHeight, c);
    for (quint64 line = firstLine; line <= lastLine; ++line) {
        const double baseline = double(line) * m_lineHeight + m_topMargin + baselineOffset;
        const QByteArray digits = QByteArray::number(positionNumberForLine(quint32(line)));
        const double width = digits.size() * d;
        // Right-aligned at the frame's edge, not at the text's, using equal digit widths: a
        // three-digit number with digits 5 wide starts 18 from the right edge.
        const double x = frameWidth - width - 3;
        if (!QRectF(x, baseline - c, width, c).intersects(rect))
            continue;
        int n = 0;
        for (qsizetype i = 0; i < digits.size(); ++i) {
            const quint32 glyph = m_littleGlyphs->glyphForCharacter(digits.at(i));
            if (glyph == QMGlyphGenerator::NoGlyph)
                continue;
            glyphs[n] = glyph;
            positions[n] = QPointF(x + i * d, baseline) - offset;
            ++n;
        }
        QGlyphRun run;
        run.setRawFont(m_littleRawFont);
        run.setRawData(glyphs, positions, n);
        painter.drawGlyphRun(QPointF(), run);
    }
}

// Selection

quint32 QMSequenceView::clampedGap(quint64 gap) const
{
    return quint32(std::min<quint64>(gap, sequenceLength()));
}

QMRange QMSequenceView::selectedRange() const
{
    return {m_selectionStartGap, m_selectionEndGap - m_selectionStartGap};
}

void QMSequenceView::setSelectedRange(QMRange range)
{
    const quint32 length = sequenceLength();
    const quint64 end = quint64(range.location) + range.length;
    const quint32 start = std::min(range.location, length);
    m_selectionWordMode = false;
    m_selectionLineMode = false;
    // A location at or beyond the end collapses to a caret at the end, and an end beyond the
    // sequence is cut back to it. The end is summed in 64 bits, so a huge length cannot wrap to a
    // small gap.
    storeSelection(start, range.location < length && end < length ? quint32(end) : length);
}

void QMSequenceView::setInsertionPoint(quint32 gap)
{
    const quint32 caret = clampedGap(gap);
    // Placing a caret ends whole-block or whole-line selecting; otherwise the next shift-click or
    // drag would still round to units.
    m_selectionWordMode = false;
    m_selectionLineMode = false;
    storeSelection(caret, caret);
}

void QMSequenceView::selectFromGap(quint32 fromGap, quint32 toGap)
{
    // Takes the gaps in either order. It leaves the word and line modes alone, unlike
    // setSelectedRange, since dragging calls it between two roundings and needs the modes to
    // persist.
    storeSelection(clampedGap(std::min(fromGap, toGap)), clampedGap(std::max(fromGap, toGap)));
}

void QMSequenceView::storeSelection(quint32 start, quint32 end)
{
    const quint32 oldStart = m_selectionStartGap;
    const quint32 oldEnd = m_selectionEndGap;
    // An unchanged selection neither redraws nor signals, which also stops listeners that write
    // the value back from looping.
    if (start == oldStart && end == oldEnd)
        return;
    m_selectionStartGap = start;
    m_selectionEndGap = end;
    selectionChangedFromStartGap(oldStart, oldEnd);
    // The three keys depend on one another: every change announces all of them.
    emit selectedRangeChanged();
    emit insertionPointChanged();
    emit hasSelectionChanged();
}

void QMSequenceView::selectionChangedFromStartGap(quint32 oldStart, quint32 oldEnd)
{
    const quint32 start = m_selectionStartGap;
    const quint32 end = m_selectionEndGap;
    if (start == oldStart && end == oldEnd)
        return;
    // When one end stays, only the stretch the other end crossed looks different. Extending 10 to
    // 20 into 10 to 25 redraws 20 to 25; if both ends move, everything between the outermost gaps
    // is redrawn.
    if (end == oldEnd)
        setNeedsDisplayInRange(rangeBetween(oldStart, start));
    else if (start == oldStart)
        setNeedsDisplayInRange(rangeBetween(oldEnd, end));
    else
        setNeedsDisplayInRange(rangeBetween(std::min(oldStart, start), std::max(oldEnd, end)));
}

void QMSequenceView::clampSelectionToSequence()
{
    const quint32 length = sequenceLength();
    // The start is never above the end, so testing the end is enough. A selection partly beyond
    // the sequence is cut short; one wholly beyond it becomes a caret at the end.
    if (m_selectionEndGap > length)
        storeSelection(std::min(m_selectionStartGap, length), length);
}

void QMSequenceView::expandSelectionToGap(quint32 gap)
{
    // The selection can only grow: a gap inside it or on one of its ends changes nothing.
    if (gap < m_selectionStartGap)
        selectFromGap(gap, m_selectionEndGap);
    else if (gap > m_selectionEndGap)
        selectFromGap(m_selectionStartGap, gap);
}

void QMSequenceView::selectUnits(quint32 unit)
{
    const quint32 location = m_selectionStartGap;
    quint64 begin = location - location % unit;
    quint64 end;
    if (hasSelection()) {
        // Rounds from the last selected residue, so a selection that already ends on a boundary
        // does not gain a unit. With units of 10, gaps 13 to 27 become 10 to 30, and 10 to 30
        // stays as it is.
        const quint32 last = m_selectionEndGap - 1;
        end = quint64(last - last % unit) + unit;
    } else {
        // A caret on a unit boundary takes the unit after it, else the unit around it.
        begin = location % unit == 0 ? location : begin;
        end = begin + unit;
    }
    // The last unit of the sequence may be incomplete, so the end is cut to the length.
    selectFromGap(quint32(begin), clampedGap(end));
}

void QMSequenceView::selectWord()
{
    m_keyboardSelecting = false;
    // The mode outlives this call: dragTo and shift-clicks read it and round the new selection to
    // blocks again. A line selection replaces it, as at most one of the two applies.
    m_selectionWordMode = true;
    m_selectionLineMode = false;
    selectUnits(m_charactersPerColumn);
}

void QMSequenceView::selectLine()
{
    m_keyboardSelecting = false;
    m_selectionLineMode = true;
    m_selectionWordMode = false;
    selectUnits(m_charactersPerLine);
}

void QMSequenceView::selectAll()
{
    m_keyboardSelecting = false;
    selectFromGap(0, sequenceLength());
}

void QMSequenceView::unselectAll()
{
    m_keyboardSelecting = false;
    setInsertionPoint(m_selectionStartGap);
}

void QMSequenceView::setMark()
{
    m_mark = insertionPoint();
}

void QMSequenceView::swapWithMark()
{
    const quint32 former = insertionPoint();
    // The mark is not adjusted by edits, so it may lie beyond a sequence that has become shorter
    // and is clamped on use.
    setInsertionPoint(clampedGap(m_mark));
    m_mark = former;
}

void QMSequenceView::selectToMark()
{
    m_keyboardSelecting = false;
    expandSelectionToGap(m_mark);
}

// Movement

void QMSequenceView::setCaret(quint32 gap)
{
    setInsertionPoint(gap);
    autoScrollToSelection();
}

void QMSequenceView::moveBackward()
{
    // With a selection the key only collapses it to its nearer end, without going a residue
    // further; moveForward mirrors this at the other end.
    if (hasSelection())
        setCaret(m_selectionStartGap);
    else
        setCaret(m_selectionStartGap > 0 ? m_selectionStartGap - 1 : 0);
}

void QMSequenceView::moveForward()
{
    if (hasSelection())
        setCaret(m_selectionEndGap);
    else
        setCaret(clampedGap(quint64(m_selectionStartGap) + 1));
}

void QMSequenceView::moveUp()
{
    const quint32 start = m_selectionStartGap;
    // Keeps the column by subtracting a full line. From the first line there is nothing above, and
    // the caret goes to the very start; comparing first avoids unsigned wrap-around.
    setCaret(start < m_charactersPerLine ? 0 : start - m_charactersPerLine);
}

void QMSequenceView::moveDown()
{
    setCaret(clampedGap(quint64(m_selectionStartGap) + m_charactersPerLine));
}

void QMSequenceView::moveWordBackward()
{
    const quint32 start = m_selectionStartGap;
    if (start == 0)
        return;
    const quint32 into = start % m_charactersPerColumn;
    // From inside a block the caret goes to its beginning, from a boundary a whole block back:
    // with blocks of 10, 23 goes to 20 and 20 to 10.
    const quint32 back = into == 0 ? m_charactersPerColumn : into;
    setCaret(start > back ? start - back : 0);
}

void QMSequenceView::moveWordForward()
{
    const quint32 end = m_selectionEndGap;
    // Always reaches the next boundary, never the present one: with blocks of 10, 23 goes to 30
    // and 30 to 40, cut to the sequence's end.
    setCaret(clampedGap(quint64(end) + m_charactersPerColumn - end % m_charactersPerColumn));
}

void QMSequenceView::moveBackwardAndModifySelection()
{
    modifySelection(Move::Backward);
}

void QMSequenceView::moveForwardAndModifySelection()
{
    modifySelection(Move::Forward);
}

void QMSequenceView::moveUpAndModifySelection()
{
    modifySelection(Move::Up);
}

void QMSequenceView::moveDownAndModifySelection()
{
    modifySelection(Move::Down);
}

void QMSequenceView::moveWordBackwardAndModifySelection()
{
    modifySelection(Move::WordBackward);
}

void QMSequenceView::moveWordForwardAndModifySelection()
{
    modifySelection(Move::WordForward);
}

void QMSequenceView::modifySelection(Move move)
{
    const quint64 length = m_selectionEndGap - m_selectionStartGap;
    // The first shifted key after other ways of selecting, or after the selection has become
    // empty, decides which end moves from then on. Down also starts over when less than a line is
    // selected, since moving the start down by a line would carry it past the end.
    const bool restart =
        !m_keyboardSelecting || (move == Move::Down ? length < m_charactersPerLine : length == 0);
    if (restart) {
        m_keyboardSelecting = true;
        m_keyboardSelectingForward =
            move == Move::Forward || move == Move::Down || move == Move::WordForward;
    }
    const quint64 perLine = m_charactersPerLine;
    const quint64 perBlock = m_charactersPerColumn;
    // Back to the previous block boundary, a whole block from a boundary.
    const auto blockBack = [perBlock](quint64 gap) {
        const quint64 into = gap % perBlock;
        const quint64 back = into == 0 ? perBlock : into;
        return gap > back ? gap - back : 0;
    };
    quint64 s = m_selectionStartGap;
    quint64 e = m_selectionEndGap;
    if (m_keyboardSelectingForward) {
        switch (move) {
        case Move::Backward:
            // The selection holds at least one residue here, as an empty one has started over
            // above, so the end cannot drop below the start.
            e = e > 0 ? e - 1 : 0;
            break;
        case Move::Forward:
            e += 1;
            break;
        case Move::Up:
            e = e <= perLine ? 0 : e - perLine;
            // Going up a line may carry the moving end past the fixed one. With gaps 100 to 130
            // and 60 a line the end becomes 70, selectFromGap orders this as 70 to 100, and from
            // then on the start is the moving end.
            if (e < s)
                m_keyboardSelectingForward = false;
            break;
        case Move::Down:
            e += perLine;
            break;
        case Move::WordBackward:
            // A block step stops at the fixed end instead of crossing it; the next key then finds
            // an empty selection and chooses its direction anew.
            e = std::max(blockBack(e), s);
            break;
        case Move::WordForward:
            e += perBlock - e % perBlock;
            break;
        }
    } else {
        switch (move) {
        case Move::Backward:
            s = s > 0 ? s - 1 : 0;
            break;
        case Move::Forward:
            s += 1;
            break;
        case Move::Up:
            s = s <= perLine ? 0 : s - perLine;
            break;
        case Move::Down:
            s += perLine;
            break;
        case Move::WordBackward:
            if (s > 0)
                s = blockBack(s);
            break;
        case Move::WordForward:
            // The mirror case: the start moves towards the fixed end and stops there, even if the
            // next block boundary lies beyond it.
            s = std::min(s + perBlock - s % perBlock, e);
            break;
        }
    }
    selectFromGap(clampedGap(s), clampedGap(e));
    // Follows the end that moved, so extending a long selection does not jump to its middle.
    if (m_keyboardSelectingForward)
        autoScrollToSelectionEnd();
    else
        autoScrollToSelectionStart();
}

void QMSequenceView::moveToBeginningOfDocument()
{
    setInsertionPoint(0);
    scrollRectToVisible(QRectF(0, 0, 1, 1));
}

void QMSequenceView::moveToEndOfDocument()
{
    setInsertionPoint(sequenceLength());
    const QSizeF size = frameSize();
    scrollRectToVisible(QRectF(size.width() - 1, size.height() - 1, 1, 1));
}

void QMSequenceView::centerSelectionInVisibleArea()
{
    scrollRangeToCenter(selectedRange());
}

// Scrolling

void QMSequenceView::scrollRangeToCenter(QMRange range)
{
    if (!isInScrollView())
        return;
    // The middle of the range is what gets centred: for location 100 and length 40 that is residue
    // 120. Asking for a rectangle as large as the viewport leaves the scroll view a single
    // position that shows all of it.
    const QPointF p =
        positionOfCharacterAtIndex(clampedGap(quint64(range.location) + range.length / 2));
    const QSizeF shown = viewport()->size();
    scrollRectToVisible(QRectF(p.x() - shown.width() / 2, p.y() - shown.height() / 2, shown.width(),
                               shown.height()));
}

void QMSequenceView::autoScrollToRange(QMRange range)
{
    if (!isInScrollView())
        return;
    const QRectF visible = visibleRect();
    const QRectF first = rectOfCharacterAtIndex(range.location);
    const QRectF last =
        range.length < 2
            ? first
            : rectOfCharacterAtIndex(clampedGap(quint64(range.location) + range.length - 1));
    // Scrolls only when the first or last residue is out of sight, so typing or stepping within
    // the visible part does not move the text.
    if (!visible.contains(first) || !visible.contains(last))
        scrollRangeToCenter(range);
}

void QMSequenceView::autoScrollToSelection()
{
    autoScrollToRange(selectedRange());
}

void QMSequenceView::autoScrollToSelectionEnd()
{
    if (hasSelection())
        autoScrollToRange({m_selectionEndGap - 1, 1});
    else
        autoScrollToRange({m_selectionStartGap, 0});
}

void QMSequenceView::autoScrollToSelectionStart()
{
    autoScrollToRange({m_selectionStartGap, 1});
}

void QMSequenceView::scrollRangeToVisible(QMRange range)
{
    const QRectF first = rectOfCharacterAtIndex(range.location);
    const QRectF last =
        range.length == 0
            ? first
            : rectOfCharacterAtIndex(clampedGap(quint64(range.location) + range.length - 1));
    // Asks for the area spanning both ends and leaves the scrolling distance to the scroll view,
    // without the centring that autoScrollToRange does.
    scrollRectToVisible(first.united(last));
}

// Mouse

void QMSequenceView::mouseDown(const QPointF &point, Qt::KeyboardModifiers modifiers,
                               int clickCount)
{
    // A control-click is the contextual menu's.
    if (modifiers & Qt::ControlModifier)
        return;
    m_keyboardSelecting = false;
    const quint32 gap = indexOfGapCloseToPosition(point);
    if (modifiers & Qt::ShiftModifier) {
        const quint32 s = m_selectionStartGap;
        const quint32 e = m_selectionEndGap;
        if (s < gap && gap < e) {
            // Inside the selection the nearer end moves to the click. For 10 to 30, a click at 25
            // gives 2 * 15 > 20 and keeps 10 to 25, while one at 15 gives 10 and keeps 15 to 30.
            // The doubling is done in 64 bits.
            if (2 * quint64(gap - s) > quint64(e - s))
                selectFromGap(s, gap);
            else
                selectFromGap(gap, e);
        } else if (gap > e) {
            selectFromGap(s, gap);
        } else if (gap < s) {
            selectFromGap(gap, e);
        }
        // A selection begun by double or triple click keeps its unit, so the extended range is
        // rounded to whole lines or blocks again.
        if (m_selectionLineMode)
            selectLine();
        else if (m_selectionWordMode)
            selectWord();
    } else if (clickCount == 2) {
        selectWord();
    } else if (clickCount == 3) {
        selectLine();
    } else if (clickCount == 1) {
        setInsertionPoint(gap);
    }
    // Stored after the rounding, so a drag that begins with a double click keeps the whole first
    // block selected whichever way it goes.
    m_dragStart = currentSelection();
    m_dragAnchoredAtStart = true;
    m_drag->begin([this](const QPointF &point) { dragTo(point); });
}

void QMSequenceView::mouseDragged(const QPointF &point)
{
    m_drag->dragTo(point);
}

void QMSequenceView::dragTick()
{
    m_drag->tick();
}

void QMSequenceView::dragTo(const QPointF &point)
{
    const quint32 gap = indexOfGapCloseToPosition(point);
    const quint32 s0 = m_dragStart.start;
    const quint32 e0 = m_dragStart.end;
    // Measured against the selection at the start of the drag, not the current one, so dragging
    // back shrinks it again. Left of the original range its end stays fixed, right of it its
    // start, and in both cases the original range remains included.
    if (gap < s0) {
        m_dragAnchoredAtStart = false;
        selectFromGap(e0, gap);
    } else if (gap > e0) {
        m_dragAnchoredAtStart = true;
        selectFromGap(s0, gap);
    } else {
        // Back within the original range, the end that was fixed last stays fixed. After a plain
        // click both ends are the same gap, and the choice makes no difference.
        selectFromGap(m_dragAnchoredAtStart ? s0 : e0, gap);
    }
    if (m_selectionLineMode)
        selectLine();
    else if (m_selectionWordMode)
        selectWord();
    // Comes last, once the selection is final, as scrolling changes which residue lies under a
    // resting pointer.
    autoscrollToPoint(point);
}

void QMSequenceView::mouseUp()
{
    m_drag->end();
}

// Keys

QString QMSequenceView::actionForKeyEvent(const QKeyEvent *event)
{
    return QMKeyBindings::actionForKeyEvent(event);
}

void QMSequenceView::keyPressEvent(QKeyEvent *event)
{
    const QString action = actionForKeyEvent(event);
    // Bindings come before text, so a key that has both a binding and a character runs the action.
    // An action that is not performed falls through and may still count as typing.
    if (!action.isNull() && performAction(action, this)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool typed =
        !text.isEmpty() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
    if (!typed) {
        QMView::keyPressEvent(event);
        return;
    }
    insertText(text);
    event->accept();
}

// Editing

std::optional<QString> QMSequenceView::validateText(const QString &text, bool failOnInvalid) const
{
    if (!m_sequence)
        return std::nullopt;
    // The text is put into the sequence's own case before it is checked, so either case can be
    // typed. White space goes next, which lets text broken into lines and blocks pass.
    const QString cased = m_sequence->isUppercase() ? text.toUpper() : text.toLower();
    const QString residues = QMStringAdditions::stringByFilteringCharactersInSet(
        cased, [](char32_t c) { return QChar::isSpace(c); });
    const platform::CharacterSet &valid = m_sequence->validCharacters();
    const auto isInvalid = [&valid](QChar c) {
        // The range test must come first: the cast keeps just the low byte, which would let U+0141
        // pass as 0x41, the letter A.
        return c.unicode() > 255 || !valid.contains(quint8(c.unicode()));
    };
    // Two policies: pasted text merely loses what the sequence cannot hold, whereas typing and
    // replacing are refused as a whole, which shows as an empty optional and not as an empty
    // string.
    if (!failOnInvalid) {
        QString kept = residues;
        kept.removeIf(isInvalid);
        return kept;
    }
    if (std::any_of(residues.cbegin(), residues.cend(), isInvalid))
        return std::nullopt;
    return residues;
}

void QMSequenceView::insertText(const QString &text)
{
    insertText(text, QStringLiteral("Typing"), true);
}

void QMSequenceView::insertText(const QString &text, const QString &undoActionName,
                                bool failOnInvalid)
{
    if (!m_sequence || !allowEditSequence())
        return;
    const std::optional<QString> valid = validateText(text, failOnInvalid);
    if (!valid) {
        beep();
        return;
    }
    const QByteArray bytes = platform::Latin1::encode(*valid);
    // Only white space over a caret: nothing to do, and no undo step to name.
    if (bytes.isEmpty() && !hasSelection())
        return;
    // With a selection, empty text gets this far too and simply replaces the selection by nothing.
    replaceRangeWithBytes(selectedRange(), bytes);
    finishEdit(undoActionName);
}

void QMSequenceView::replaceRangeWithBytes(QMRange range, const QByteArray &bytes)
{
    const quint32 gap = range.location;
    m_sequence->replaceCharactersInRange(range, bytes);
    // By now the change notification has come back and the selection may have been clamped, so the
    // caret is set from the old start plus the inserted length: 3 bytes at gap 10 put it at 13.
    setInsertionPoint(clampedGap(quint64(gap) + quint64(bytes.size())));
}

void QMSequenceView::finishEdit(const QString &undoActionName)
{
    // Named after the change, because the undo entry to be named is registered while the model
    // announces it.
    nameUndoAction(undoActionName);
    if (isInScrollView())
        autoScrollToSelection();
}

void QMSequenceView::paste()
{
    if (!m_sequence || !allowEditSequence())
        return;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasText())
        insertText(data->text(), QStringLiteral("Paste"), false);
}

void QMSequenceView::yank()
{
    insertText(m_killBuffer, QStringLiteral("Yank"), false);
}

void QMSequenceView::cut()
{
    if (!m_sequence || !allowEditSequence())
        return;
    if (!hasSelection()) {
        beep();
        return;
    }
    const QMRange selection = selectedRange();
    // Copied out first, as the residues can no longer be read from the sequence after the removal.
    writeRangeToPasteboard(selection, QGuiApplication::clipboard());
    m_sequence->removeCharactersInRange(selection);
    contentSizeChanged();
    setInsertionPoint(selection.location);
    nameUndoAction(QStringLiteral("Cut"));
}

void QMSequenceView::copy()
{
    if (!m_sequence || !hasSelection()) {
        beep();
        return;
    }
    writeRangeToPasteboard(selectedRange(), QGuiApplication::clipboard());
}

void QMSequenceView::removeRange(QMRange range)
{
    m_sequence->removeCharactersInRange(range);
    // The gap where the range began is the one left after the removal, both for deleting forward
    // and for deleting backward.
    setInsertionPoint(range.location);
    nameUndoAction(QStringLiteral("Delete"));
}

void QMSequenceView::deleteForward()
{
    if (!m_sequence || !allowEditSequence())
        return;
    const quint32 caret = m_selectionStartGap;
    if (hasSelection())
        removeRange(selectedRange());
    else if (caret < sequenceLength())
        removeRange({caret, 1});
    else
        beep();
    autoScrollToSelection();
}

void QMSequenceView::deleteBackward()
{
    if (!m_sequence || !allowEditSequence())
        return;
    const quint32 caret = m_selectionStartGap;
    if (hasSelection())
        removeRange(selectedRange());
    else if (caret > 0)
        removeRange({caret - 1, 1});
    else
        beep();
    autoScrollToSelection();
}

void QMSequenceView::deleteToMark()
{
    if (!m_sequence || !allowEditSequence())
        return;
    if (m_mark == NoMark) {
        beep();
    } else if (hasSelection()) {
        removeRange(selectedRange());
    } else {
        const quint32 mark = clampedGap(m_mark);
        const quint32 caret = m_selectionStartGap;
        // The mark may lie on either side of the caret, so the gaps are ordered first. If both are
        // at the same gap there is nothing to remove and no undo step to name.
        if (mark != caret)
            removeRange(rangeBetween(caret, mark));
    }
    autoScrollToSelection();
}

void QMSequenceView::writeRangeToPasteboard(QMRange range, QClipboard *pasteboard) const
{
    pasteboard->setText(platform::Latin1::decode(m_sequence->dataWithCharactersInRange(range)));
}

bool QMSequenceView::validateMenuItem(QAction *item)
{
    const QString action = platform::ActionDispatcher::actionName(item);
    if (action == u"cut:" || action == u"copy:")
        return hasSelection();
    // Items the find panel does not know get no answer from it and count as enabled.
    return validateFindPanelItem(item, this).value_or(true);
}

// Find-panel client

QString QMSequenceView::selectedString() const
{
    if (!m_sequence || !hasSelection())
        return {};
    return platform::Latin1::decode(m_sequence->dataWithCharactersInRange(selectedRange()));
}

bool QMSequenceView::selectNextOccurrenceOfString(const QString &string, bool forward, bool wrap)
{
    const QMCaselessByteSearch search(string);
    if (!m_sequence || !search.canMatch())
        return false;
    const char *bytes = m_sequence->bytes();
    const qsizetype start = m_selectionStartGap;
    const qsizetype end = m_selectionEndGap;
    const qsizetype length = sequenceLength();
    // Looks outwards from the selection, so repeating the search moves on from the present match.
    // With 10 to 14 selected in 100 residues, forward searches 14 to 100 and, when wrapping, 0 to
    // 10; backward uses the same two spans in the opposite order.
    std::optional<qsizetype> found =
        forward ? search.findFirst(bytes, end, length) : search.findLast(bytes, 0, start);
    if (!found && wrap)
        found = forward ? search.findFirst(bytes, 0, start) : search.findLast(bytes, end, length);
    if (!found)
        return false;
    const QMRange match{quint32(*found), quint32(search.length())};
    setSelectedRange(match);
    if (isInScrollView())
        autoScrollToRange(match);
    return true;
}

bool QMSequenceView::replaceSelectionWithString(const QString &string)
{
    if (!m_sequence || !allowEditSequence())
        return false;
    const std::optional<QString> valid = validateText(string, true);
    if (!valid)
        return false;
    const QByteArray bytes = platform::Latin1::encode(*valid);
    // Nothing to replace and nothing to insert counts as success, without touching the model or
    // naming an undo step.
    if (bytes.isEmpty() && !hasSelection())
        return true;
    replaceRangeWithBytes(selectedRange(), bytes);
    finishEdit(QStringLiteral("Replace"));
    return true;
}

qint64 QMSequenceView::replaceAllOccurrencesOfString(const QString &string,
                                                     const QString &withString, bool selectionOnly)
{
    if (!m_sequence || !allowEditSequence())
        return 0;
    const std::optional<QString> replacement = validateText(withString, true);
    // A replacement the sequence cannot hold is reported as -1, to tell it apart from 0 for no
    // match or a locked sequence.
    if (!replacement)
        return -1;
    const QMCaselessByteSearch search(string);
    if (!search.canMatch())
        return 0;
    const bool inSelection = selectionOnly && hasSelection();
    const QMRange scope = inSelection ? selectedRange() : QMRange{0, sequenceLength()};
    const QByteArray with = platform::Latin1::encode(*replacement);
    const char *bytes = m_sequence->bytes();
    const qsizetype end = qsizetype(scope.location) + scope.length;
    // The new text is collected aside and written in one go, which gives a single notification and
    // a single undo step. The byte pointer also stays usable throughout the loop, as the sequence
    // is not altered until it ends.
    QByteArray result;
    qint64 count = 0;
    qsizetype from = scope.location;
    while (const std::optional<qsizetype> found = search.findFirst(bytes, from, end)) {
        result.append(bytes + from, *found - from);
        result.append(with);
        // Continues behind the match, so matches do not overlap and inserted text is not searched.
        // Replacing ATA by G in ATATA finds one match, goes on at 3, appends the rest TA and gives
        // GTA.
        from = *found + search.length();
        ++count;
    }
    if (count == 0)
        return 0;
    result.append(bytes + from, end - from);
    m_sequence->replaceCharactersInRange(scope, result);
    if (inSelection)
        setSelectedRange({scope.location, quint32(result.size())});
    nameUndoAction(QStringLiteral("Replace All"));
    return count;
}

// Undo entries and redisplay after changes

void QMSequenceView::sequenceWillChange(const platform::Notification &notification)
{
    platform::UndoManager *manager = undoManager();
    if (!manager)
        return;
    const QPointer<QMSequenceView> view(this);
    // Captured now, because the change is about to happen and the did-change handler may clamp the
    // gaps. The guarded pointer covers a view closed before the entry is undone.
    const Selection selection = currentSelection();
    QMSequenceUndoRecorder::forUndoManager(*manager).sequenceWillChange(
        m_sequence, QMSequenceChange::of(notification), [view, selection] {
            if (view)
                view->restoreSelection(selection);
        });
}

void QMSequenceView::sequenceDidChange(const platform::Notification &notification)
{
    // Whoever changed the residues, the selection never lies beyond them.
    clampSelectionToSequence();
    const QMSequenceChangePtr change = QMSequenceChange::of(notification);
    if (change->isComplete()) {
        // After a complete change nothing is known to be the same, so the layout and the whole
        // display are renewed.
        contentSizeChanged();
        return;
    }
    if (!change->changesResidues())
        return;
    const QMRange range = change->changedRange();
    const quint32 newLength = change->changedRangeNewLength();
    // With equal lengths no residue moves, so redrawing the range suffices. Otherwise everything
    // from the change on shifts and the line count may differ: the wrap is redone without a full
    // redraw, and only what follows the first changed residue is redrawn.
    if (range.length == newLength) {
        setNeedsDisplayInRange({range.location, newLength});
    } else {
        contentSizeChangedDisplay(false);
        setNeedsDisplayFromIndex(range.location);
    }
}
