/*
 * Shows an alignment in a scrollable view and edits it by rectangular blocks. Edits go to the
 * array through QMAlignmentEditor; the array's change notices then record undo, update the cached
 * name widths, clamp the selections and queue one layout pass for the next turn of the event loop.
 * Code that needs current geometry before that, such as painting, keys and scrolling, runs the
 * pending pass first with layOutChangedMembers. The selection setters end in storeSelection, which
 * marks the changed cells for redrawing and signals. Printing replaces the screen layout until
 * endDocument restores it.
 */
#include "editors/QMAlignmentView.h"

#include "app/QMEditLock.h"
#include "editors/QMAlignmentEditor.h"
#include "editors/QMCaselessByteSearch.h"
#include "editors/QMKeyBindings.h"
#include "editors/QMResidueFonts.h"
#include "editors/QMSequenceUndoRecorder.h"
#include "platform/ActionDispatcher.h"
#include "platform/WindowController.h"

#include <QFontDialog>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

constexpr double DefaultFontSize = 12;
// Past this many changed members waiting for their layout, the whole view is redrawn.
constexpr std::size_t MaxPendingRedisplays = 1000;
constexpr double DefaultLittleFontSize = 8;
// The grey of a selection in a view that is not the active first responder.
const QColor InactiveSelectionColor(212, 212, 212);

// lastSequence of a block without members.
constexpr quint32 NoMember = std::numeric_limits<quint32>::max();

// The gaps from a to b, ordered.
QMRange gapsBetween(quint32 a, quint32 b)
{
    // Gaps 7 and 3 give {3, 4}, the columns 3 to 6. Equal gaps give an empty range.
    return {std::min(a, b), std::max(a, b) - std::min(a, b)};
}

// The members from a to b, both included.
QMRange membersBetween(quint32 a, quint32 b)
{
    // Members 5 and 2 give {2, 4}. From 0 to NoMember the length wraps to 0.
    return {std::min(a, b), std::max(a, b) - std::min(a, b) + 1};
}

double nameWidthInFont(const QRawFont &font, const QString &name)
{
    // An invalid font or an empty name takes no room in the name column.
    if (!font.isValid() || name.isEmpty())
        return 0;
    // Design metrics give the advances unrounded by hinting, so the sum does not gather a rounding
    // error for each letter.
    const QList<QPointF> advances =
        font.advancesForGlyphIndexes(font.glyphIndexesForString(name), QRawFont::UseDesignMetrics);
    return std::accumulate(advances.cbegin(), advances.cend(), 0.0,
                           [](double total, QPointF a) { return total + a.x(); });
}

} // namespace

// Builds the view in dependency order: fonts, then the metrics measured from them, then the wrap
// that uses the metrics. There is no array yet, so the first wrap lays out an empty alignment.
QMAlignmentView::QMAlignmentView(QWidget *parent)
    : QMEditorView(parent), m_measure(&QMResidueFontMetrics::measure),
      m_nameMeasure(&nameWidthInFont),
      m_changes([this](const QMAlignmentChange &change) { sequencesWillChange(change); },
                [this](const QMAlignmentChange &change) { sequencesDidChange(change); })
{
    setFocusPolicy(Qt::StrongFocus);
    // The cursor follows the pointer over names, the selected block and the residues.
    viewport()->setMouseTracking(true);
    m_font = QMResidueFonts::defaultFont(DefaultFontSize);
    m_littleFont = QMResidueFonts::defaultFont(DefaultLittleFontSize);
    // m_font is set before this so that changeEvent, if it runs, compares the widget's font with
    // the new residue font and not with an unset one.
    QWidget::setFont(m_font);
    makeFonts();
    updateFontMetrics();
    rewrap();
    registerActions();
}

void QMAlignmentView::registerActions()
{
    using Handler = void (QMAlignmentView::*)();
    // The table is built once and shared by all views, since it holds member pointers and no
    // object. Several names lead to one handler: left and backward are the same direction here,
    // and up and down scroll the view without moving the insertion point.
    static const std::pair<const char *, Handler> actions[] = {
        {"moveLeft:", &QMAlignmentView::moveBackward},
        {"moveRight:", &QMAlignmentView::moveForward},
        {"moveWordLeft:", &QMAlignmentView::moveWordBackward},
        {"moveWordRight:", &QMAlignmentView::moveWordForward},
        {"moveBackward:", &QMAlignmentView::moveBackward},
        {"moveForward:", &QMAlignmentView::moveForward},
        {"moveWordBackward:", &QMAlignmentView::moveWordBackward},
        {"moveWordForward:", &QMAlignmentView::moveWordForward},
        {"moveLeftAndModifySelection:", &QMAlignmentView::modifySelectionBackward},
        {"moveWordLeftAndModifySelection:", &QMAlignmentView::modifySelectionBackward},
        {"moveBackwardAndModifySelection:", &QMAlignmentView::modifySelectionBackward},
        {"moveUpAndModifySelection:", &QMAlignmentView::modifySelectionBackward},
        {"moveWordBackwardAndModifySelection:", &QMAlignmentView::modifySelectionBackward},
        {"moveRightAndModifySelection:", &QMAlignmentView::modifySelectionForward},
        {"moveWordRightAndModifySelection:", &QMAlignmentView::modifySelectionForward},
        {"moveForwardAndModifySelection:", &QMAlignmentView::modifySelectionForward},
        {"moveDownAndModifySelection:", &QMAlignmentView::modifySelectionForward},
        {"moveWordForwardAndModifySelection:", &QMAlignmentView::modifySelectionForward},
        {"moveUp:", &QMAlignmentView::scrollLineUp},
        {"moveDown:", &QMAlignmentView::scrollLineDown},
        {"moveToBeginningOfDocument:", &QMAlignmentView::moveToBeginningOfDocument},
        {"moveToEndOfDocument:", &QMAlignmentView::moveToEndOfDocument},
        {"centerSelectionInVisibleArea:", &QMAlignmentView::centerSelectionInVisibleArea},
        {"selectWord:", &QMAlignmentView::selectWord},
        {"selectLine:", &QMAlignmentView::selectLine},
        {"selectAll:", &QMAlignmentView::selectAll},
        {"unselectAll:", &QMAlignmentView::unselectAll},
        {"deleteBackward:", &QMAlignmentView::deleteBackward},
        {"deleteForward:", &QMAlignmentView::deleteForward},
        {"cut:", &QMAlignmentView::cut},
        {"copy:", &QMAlignmentView::copy},
        {"paste:", &QMAlignmentView::paste},
    };
    addActions(this, actions);
    addFindPanelAction(this);
}

// Array, lock and undo

void QMAlignmentView::setSequences(const QMSequenceArrayPtr &sequences)
{
    // Setting the same array again makes no undo step, keeps the selection and sends no signal.
    if (sequences == m_sequences)
        return;
    if (m_sequences) {
        // The undo step may outlive the view, so it holds a guarded pointer and does nothing once
        // the view is gone. Undoing calls setSequences again, which registers the opposite step,
        // and then restores the block, because setSequences ends by resetting it.
        const QPointer<QMAlignmentView> view(this);
        const QMSequenceArrayPtr former = m_sequences;
        const QMAlignmentSelection block = m_selection;
        registerUndo([view, former, block] {
            if (!view)
                return;
            view->setSequences(former);
            view->setSelectedRange(QMAlignmentSelectionColumnRange(block),
                                   QMAlignmentSelectionSequenceRange(block));
        });
    }
    m_sequences = sequences;
    m_changes.observe(m_sequences.get());
    // The widths must belong to the new members before the layout runs, since it takes the widest
    // of them. clampSelections then drops selected names beyond the new count; the block itself
    // goes to gap 0 of the first member.
    measureAllNames();
    contentSizeChanged();
    clampSelections();
    setSelectedRange({0, 0}, {0, 1});
    emit sequencesChanged();
    emit numberOfSequencesChanged();
}

// Settings

void QMAlignmentView::fontSettingsChanged()
{
    // The order matters: the layout wraps with the new metrics, and the scroll steps are read from
    // the layout's character width and line height.
    updateFontMetrics();
    contentSizeChanged();
    configureScrollView();
}

void QMAlignmentView::fontsMade()
{
    // Names are measured in the residue font, so the cached widths are stale as soon as it is
    // replaced. The layout is not run here.
    m_renderer.setFonts(m_rawFont, m_littleRawFont);
    measureAllNames();
}

void QMAlignmentView::setFontMeasure(QMResidueFontMeasure measure)
{
    // An empty function brings back the built-in measure, so m_measure can be called without a
    // test.
    m_measure = measure ? std::move(measure) : &QMResidueFontMetrics::measure;
    updateFontMetrics();
    contentSizeChanged();
    configureScrollView();
}

void QMAlignmentView::setNameMeasure(QMAlignmentNameMeasure measure)
{
    // Only the width of the name column depends on this, so a new layout is enough and the font
    // metrics and scroll steps stay.
    m_nameMeasure = measure ? std::move(measure) : &nameWidthInFont;
    measureAllNames();
    contentSizeChanged();
}

void QMAlignmentView::setAutoWrap(bool autoWrap)
{
    m_wrap.autoWrap = autoWrap;
    contentSizeChanged();
}

void QMAlignmentView::setMaxCharactersPerLine(quint32 characters)
{
    // The value is kept even while automatic wrapping is off and takes effect when it is turned
    // on; only then does the layout depend on it.
    m_wrap.maxCharacters = characters;
    if (m_wrap.autoWrap)
        contentSizeChanged();
}

void QMAlignmentView::setMinCharactersPerLine(quint32 characters)
{
    m_wrap.minCharacters = characters;
    if (m_wrap.autoWrap)
        contentSizeChanged();
}

void QMAlignmentView::setCharactersPerLine(quint32 characters)
{
    // The reverse of the two limits above: the fixed count matters only while automatic wrapping
    // is off.
    m_wrap.manualCharacters = characters;
    if (!m_wrap.autoWrap)
        contentSizeChanged();
}

void QMAlignmentView::setDrawBackgroundColors(bool draw)
{
    // Colours, grid lines, letter case and smoothing change no geometry, so their setters only
    // redraw.
    m_style.drawBackgroundColors = draw;
    setNeedsDisplay();
}

void QMAlignmentView::setDrawHorizontalGridLines(bool draw)
{
    m_style.drawHorizontalGridLines = draw;
    setNeedsDisplay();
}

void QMAlignmentView::setDrawVerticalGridLines(bool draw)
{
    m_style.drawVerticalGridLines = draw;
    setNeedsDisplay();
}

void QMAlignmentView::setDrawConsensus(bool draw)
{
    // The consensus row takes height in each line group, so this needs a layout and not just a
    // redraw.
    m_drawConsensus = draw;
    contentSizeChanged();
}

void QMAlignmentView::setUppercase(bool uppercase)
{
    m_style.uppercase = uppercase;
    setNeedsDisplay();
}

void QMAlignmentView::setAntialiasing(bool antialiasing)
{
    m_useAntialiasing = antialiasing;
    setNeedsDisplay();
}

// Metrics and names

QMResidueFontMetrics QMAlignmentView::measureFonts() const
{
    return m_measure(m_rawFont, m_littleRawFont);
}

void QMAlignmentView::updateFontMetrics()
{
    m_layout.updateFontMetrics(measureFonts());
    // Labels are spaced like the residue font's digits.
    m_layout.setDigitAdvance(m_measure(m_rawFont, m_rawFont).digitAdvance);
}

void QMAlignmentView::updateFontMetricsForPrinting()
{
    // Comes before the measuring below, which must see the fonts as they are for printing.
    // endDocument undoes it with endPrintLayout and measures again for the screen.
    beginPrintLayout(printScalingFactor());
    m_layout.updateFontMetricsForPrinting(measureFonts());
    m_layout.setDigitAdvance(m_measure(m_rawFont, m_rawFont).digitAdvance);
}

double QMAlignmentView::measureName(quint32 member) const
{
    // Needs an array and a member below its count; there is no test here.
    return m_nameMeasure(m_rawFont, m_sequences->objectAtIndex(member)->name());
}

void QMAlignmentView::measureAllNames()
{
    const quint32 members = numberOfSequences();
    // m_nameWidths runs parallel to the array, one width for each member. Later changes insert,
    // erase or replace single entries, so a change to one member does not measure all names again.
    m_nameWidths.resize(members);
    for (quint32 member = 0; member < members; ++member)
        m_nameWidths[member] = measureName(member);
}

double QMAlignmentView::widestName() const
{
    // max_element returns the end iterator for an empty list, which must not be dereferenced,
    // hence the test.
    return m_nameWidths.empty() ? 0 : *std::max_element(m_nameWidths.cbegin(), m_nameWidths.cend());
}

// Wrap

void QMAlignmentView::prepareWrap()
{
    // The layout keeps its own copies of these inputs, so each of the three wrapping methods
    // refreshes them before it wraps. Without an array the longest length is 0.
    m_layout.setContent(numberOfSequences(), m_sequences ? m_sequences->longestLength() : 0);
    m_layout.updateNameDisplayWidth(widestName());
    m_layout.updateConsensusDisplayHeight(m_drawConsensus);
}

void QMAlignmentView::rewrap()
{
    prepareWrap();
    // Wraps to the width the frame already has and leaves the frame alone; resizeAndRewrap does
    // the opposite and fits the frame to the wrapped content.
    m_layout.rewrap(frameSize().width(), m_wrap);
    if (isInScrollView())
        autoShowHorizontalScroller();
}

void QMAlignmentView::resizeAndRewrap()
{
    prepareWrap();
    const QSizeF clip = superviewBoundsSize();
    m_layout.rewrap(clip.width(), m_wrap);
    QSizeF size = m_layout.contentSize();
    // The frame is never smaller than the visible part, so a short alignment still fills it.
    // Content of 600 by 900 in a clip of 800 by 500 gives a frame of 800 by 900.
    if (isInScrollView())
        size = size.expandedTo(clip);
    setFrameSize(size);
    // Must follow setFrameSize, because the choice compares the new frame width with the clip.
    if (isInScrollView())
        autoShowHorizontalScroller();
}

void QMAlignmentView::resizeAndRewrapForPrinting()
{
    prepareWrap();
    // Pages wrap to the page width, and the frame takes exactly the content's size, without the
    // widening done on screen.
    m_layout.rewrapForPrinting(pageSize().width());
    setFrameSize(m_layout.contentSize());
}

void QMAlignmentView::contentSizeChangedDisplay(bool display)
{
    // m_autoSize is set by viewDidMoveToSuperview: inside a scroll view the frame follows the
    // content, elsewhere the content follows the frame.
    if (m_autoSize)
        resizeAndRewrap();
    else
        rewrap();
    if (display)
        setNeedsDisplay();
}

void QMAlignmentView::resizeWithOldSuperviewSize(const QSizeF &oldSize)
{
    // The print layout holds while the print operation renders the view.
    if (m_printLayout)
        return;
    if (m_autoSize) {
        resizeAndRewrap();
        return;
    }
    // The base class sets the new frame first, since rewrap reads the frame's width.
    QMView::resizeWithOldSuperviewSize(oldSize);
    rewrap();
}

void QMAlignmentView::viewDidMoveToSuperview()
{
    m_autoSize = isInScrollView();
    if (isInScrollView())
        configureScrollView();
}

void QMAlignmentView::configureScrollView()
{
    if (!isInScrollView())
        return;
    viewport()->setBackgroundRole(QPalette::Base);
    const double cw = m_layout.characterWidth();
    const double lh = m_layout.lineHeight();
    // The steps are one character and one line of the current font, so this runs again whenever
    // the metrics change.
    setLineScroll(cw, lh);
    setPageScroll(3 * cw, 3 * lh);
    setHasHorizontalScroller(false);
    autoShowHorizontalScroller();
}

void QMAlignmentView::autoShowHorizontalScroller()
{
    if (!isInScrollView())
        return;
    // With a fixed number of characters per line the scroller stays on even when the lines fit.
    // With automatic wrapping a frame of 900 in a clip of 800 shows it, and one of 800 does not.
    const bool wanted = frameSize().width() > superviewBoundsSize().width() || !m_wrap.autoWrap;
    if (wanted != hasHorizontalScroller())
        setHasHorizontalScroller(wanted);
}

// Redisplay

void QMAlignmentView::setNeedsDisplayInRange(QMRange columns, QMRange sequences)
{
    // A range of columns can cross several line groups, each with its own place in the view, so
    // the layout answers with a list of rectangles.
    const QList<QRectF> rects =
        m_layout.redisplayRects(columns, sequences, m_drawConsensus, frameSize());
    for (const QRectF &rect : rects)
        setNeedsDisplayInRect(rect);
}

void QMAlignmentView::setNeedsDisplayFromIndex(quint32 index, QMRange sequences)
{
    // At least one column is marked. With a longest length of 100, index 40 gives 60 columns,
    // while index 100 or 120 gives a single one and the subtraction cannot go below zero.
    const quint32 end = std::max(m_layout.longestLength(), index);
    setNeedsDisplayInRange({index, std::max<quint32>(end - index, 1)}, sequences);
}

void QMAlignmentView::displayRange(QMRange columns, QMRange sequences)
{
    const QList<QRectF> rects =
        m_layout.redisplayRects(columns, sequences, m_drawConsensus, frameSize(), true);
    for (const QRectF &rect : rects)
        displayRect(rect);
}

void QMAlignmentView::displayFromIndex(quint32 index, QMRange sequences)
{
    const quint32 end = std::max(m_layout.longestLength(), index);
    displayRange({index, std::max<quint32>(end - index, 1)}, sequences);
}

// Changes of the array

void QMAlignmentView::sequencesWillChange(const QMAlignmentChange &change)
{
    platform::UndoManager *manager = undoManager();
    // Without an undo manager or a record of the change there is nothing to undo, and the change
    // goes ahead unrecorded.
    if (!manager || !change.record)
        return;
    const QPointer<QMAlignmentView> view(this);
    // Copied now, before the array changes, because sequencesDidChange may clamp the block. Undo
    // then brings back the block as it stood before the edit.
    const QMAlignmentSelection block = m_selection;
    QMSequenceUndoRecorder::forUndoManager(*manager).sequencesWillChange(
        m_sequences, change.record, [view, block] {
            if (view)
                view->setSelectedRange(QMAlignmentSelectionColumnRange(block),
                                       QMAlignmentSelectionSequenceRange(block));
        });
}

void QMAlignmentView::sequencesDidChange(const QMAlignmentChange &change)
{
    // Whoever changed the array, no selection names a member or column beyond it.
    const bool shrunk = change.kind != QMAlignmentChange::MemberModified ||
                        (change.residueRange && change.newLength < change.residueRange->length);
    // Insertions and replacements pass the test too; for them clamping changes nothing unless the
    // block is out of range. It runs before the signals so that listeners find a selection that
    // fits the array.
    if (shrunk)
        clampSelections();
    emit numberOfSequencesChanged();
    const quint32 member = change.member;
    // The list still has its size from before the change, so for a removal this tests the member's
    // old place.
    const bool known = member < m_nameWidths.size();
    switch (change.kind) {
    case QMAlignmentChange::MemberInserted:
        // A member equal to the size is an append. Anything beyond means the list no longer
        // matches the array, and all names are measured again.
        if (member <= m_nameWidths.size())
            m_nameWidths.insert(m_nameWidths.begin() + member, measureName(member));
        else
            measureAllNames();
        layOutLater(true);
        break;
    case QMAlignmentChange::MemberRemoved:
        // Erasing shifts the later widths down by one, as the members themselves have moved.
        if (known)
            m_nameWidths.erase(m_nameWidths.begin() + member);
        layOutLater(true);
        break;
    case QMAlignmentChange::MemberReplaced:
        if (known)
            m_nameWidths[member] = measureName(member);
        layOutLater(true);
        break;
    case QMAlignmentChange::MemberModified:
        if (known)
            memberDidChange(change);
        break;
    case QMAlignmentChange::MoleculeType:
        // The colour tables depend on it.
        setNeedsDisplay();
        break;
    case QMAlignmentChange::Whole:
        measureAllNames();
        layOutLater(true);
        break;
    }
}

void QMAlignmentView::memberDidChange(const QMAlignmentChange &change)
{
    // The caller has checked that the member has an entry in m_nameWidths.
    const QMRange members{change.member, 1};
    if (change.nameChanged) {
        // A wider or narrower name can change the width of the name column and so move all
        // residues, hence the full redraw.
        m_nameWidths[change.member] = measureName(change.member);
        layOutLater(true);
    }
    if (change.residueRange) {
        const QMRange range = *change.residueRange;
        if (change.newLength != range.length) {
            // A new length moves the member's later residues.
            m_pendingRedisplay.push_back({change.member, {range.location, 0}, true});
            // No full redraw is asked for: if the longest length stays the same, only this
            // member's cells from the change onwards are redrawn.
            layOutLater(false);
        } else if (m_layoutDirty) {
            // The layout's rectangles are out of date here, so the range waits for the pass that
            // is already queued.
            m_pendingRedisplay.push_back({change.member, range, false});
        } else {
            // The layout is current, so the range can be turned into rectangles at once.
            setNeedsDisplayInRange(range, members);
        }
    }
    if (change.moleculeTypeChanged)
        setNeedsDisplay();
}

void QMAlignmentView::layOutLater(bool redisplayAll)
{
    // Many changes in one turn of the event loop lead to one layout pass. The dirty flag says that
    // a pass is needed, the scheduled flag that a timer is already waiting.
    m_layoutDirty = true;
    // Once set, the request for a full redraw holds until the pass has run. With 1001 ranges
    // waiting, the single ranges no longer matter.
    m_redisplayAll =
        m_redisplayAll || redisplayAll || m_pendingRedisplay.size() > MaxPendingRedisplays;
    if (m_layOutScheduled)
        return;
    m_layOutScheduled = true;
    // With the view as context the timer is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Reset before the layout, so that a change made during it can queue another pass. If
        // painting has already run the layout, the call below returns at once.
        m_layOutScheduled = false;
        layOutChangedMembers();
    });
}

void QMAlignmentView::layOutChangedMembers()
{
    if (!m_layoutDirty)
        return;
    // Cleared before the work, so a nested call during the layout returns at once.
    m_layoutDirty = false;
    // The line groups change only with the longest length.
    const quint32 longest = m_layout.longestLength();
    // The longest length is read before this, because the call replaces it in the layout. Display
    // is off since the areas to redraw are chosen below.
    contentSizeChangedDisplay(false);
    // A member growing from 80 to 81 columns beside one of 100 redraws only its own tail. If 80
    // was the longest, the line groups may move and everything is redrawn.
    if (m_redisplayAll || m_layout.longestLength() != longest) {
        setNeedsDisplay();
    } else {
        for (const PendingRedisplay &pending : m_pendingRedisplay) {
            if (pending.toEnd)
                setNeedsDisplayFromIndex(pending.columns.location, {pending.member, 1});
            else
                setNeedsDisplayInRange(pending.columns, {pending.member, 1});
        }
    }
    // The ranges are dropped after a full redraw too, as it has covered them.
    m_pendingRedisplay.clear();
    m_redisplayAll = false;
}

// Selection

void QMAlignmentView::clampSelections()
{
    const quint32 members = numberOfSequences();
    // lastIndex is asked only of a set that is not empty. The names are clamped first and signal
    // on their own, apart from the block.
    if (!m_nameDisplaySelectedSequences.isEmpty() &&
        m_nameDisplaySelectedSequences.lastIndex() >= members) {
        platform::IndexSet names = m_nameDisplaySelectedSequences;
        // The range runs from the first missing member up to QMNotFound, so with 5 members it
        // starts at 5 and its end cannot overflow.
        names.removeIndexesInRange({members, QMNotFound - members});
        setNameDisplaySelectedSequences(names);
    }
    QMAlignmentSelection block = m_selection;
    if (members == 0) {
        // NoMember makes hasSelection false, and the member count of this block wraps to 0.
        block = QMMakeAlignmentSelection(0, 0, 0, NoMember, 0, 0);
    } else {
        const quint32 longest = m_sequences->longestLength();
        // A gap may equal the longest length, which is the place after the last column.
        block.startGap = std::min(block.startGap, longest);
        block.endGap = std::min(block.endGap, longest);
        // The last member is clamped before the first, which is then held to it, so the range
        // stays ordered. With 3 members, a block of members 4 to 6 becomes member 2 alone.
        // NoMember, left from an empty array, comes down to a real index in the same way.
        block.lastSequence = std::min(block.lastSequence, members - 1);
        block.firstSequence = std::min(block.firstSequence, block.lastSequence);
    }
    if (!QMEqualAlignmentSelections(block, m_selection))
        storeSelection(block);
}

quint32 QMAlignmentView::clampedGap(quint32 gap) const
{
    return std::min(gap, m_sequences ? m_sequences->longestLength() : 0);
}

quint32 QMAlignmentView::clampedMember(quint32 member) const
{
    // Needs at least one member: with none, the subtraction wraps and nothing is clamped. Both
    // callers test for this first.
    return std::min(member, numberOfSequences() - 1);
}

bool QMAlignmentView::hasSelection() const
{
    // An insertion point is not a selection, nor is a block without members, whether its last
    // member is NoMember or lies before its first.
    return m_selection.endGap > m_selection.startGap && m_selection.lastSequence != NoMember &&
           m_selection.lastSequence >= m_selection.firstSequence;
}

quint32 QMAlignmentView::numberOfSelectedSequences() const
{
    // An insertion point names a member but selects no cells, so it counts as 0.
    return QMAlignmentSelectionColumnCount(m_selection) == 0
               ? 0
               : QMAlignmentSelectionSequenceCount(m_selection);
}

void QMAlignmentView::setSelection(const QMAlignmentSelection &selection)
{
    // Stored as given, without clamping, unlike setSelectedRange; the block must already fit the
    // array.
    storeSelection(selection);
}

void QMAlignmentView::storeSelection(const QMAlignmentSelection &selection)
{
    const QMAlignmentSelection old = m_selection;
    m_selection = selection;
    // Redrawing looks only at the block's four bounds, while the signal is also sent when just the
    // direction or the mode differs.
    selectionChangedFrom(old);
    if (!QMEqualAlignmentSelections(old, m_selection))
        emit selectionChanged();
}

void QMAlignmentView::setInsertionPoint(quint32 gap, quint32 sequence)
{
    if (numberOfSequences() == 0)
        storeSelection(QMMakeAlignmentInsertionPoint(0, 0));
    else
        storeSelection(QMMakeAlignmentInsertionPoint(clampedGap(gap), clampedMember(sequence)));
}

void QMAlignmentView::setSelectedRange(QMRange columns, QMRange sequences)
{
    const quint32 members = numberOfSequences();
    if (members == 0) {
        storeSelection(QMMakeAlignmentSelection(0, 0, 0, NoMember, 0, 0));
        return;
    }
    const quint32 longest = m_sequences->longestLength();
    // Added in 64 bits, since a caller may pass a very large length to mean the rest. In 32 bits,
    // 10 plus 4294967290 would wrap to 4 and put the end before the start.
    const quint64 end = quint64(columns.location) + columns.length;
    QMAlignmentSelection block;
    block.startGap = std::min(columns.location, longest);
    // With a longest length of 100, columns {90, 20} end at 100, and {120, 5} becomes an insertion
    // point at gap 100.
    block.endGap = columns.location < longest && end < longest ? quint32(end) : longest;
    if (sequences.location < members) {
        block.firstSequence = sequences.location;
        // With 5 members, {3, 4} gives members 3 to 4. A length of 0 puts the last member before
        // the first, or wraps to NoMember at location 0; hasSelection rejects both. Undo relies on
        // this to restore the block of an empty array.
        block.lastSequence =
            quint32(std::min<quint64>(quint64(sequences.location) + sequences.length, members) - 1);
    } else {
        // A range that starts beyond the array falls back to the last member.
        block.firstSequence = block.lastSequence = members - 1;
    }
    storeSelection(block);
}

void QMAlignmentView::selectFromGap(quint32 fromGap, quint32 toGap, quint32 fromSequence,
                                    quint32 toSequence)
{
    if (numberOfSequences() == 0)
        return;
    QMAlignmentSelection block;
    // Must be taken from the gaps as given, before they are ordered. From gap 12 to 5 and member 4
    // to 2, the block is gaps 5 to 12, members 2 to 4, direction -1. Equal gaps count as left to
    // right.
    block.direction = toGap < fromGap ? -1 : 1;
    block.startGap = clampedGap(std::min(fromGap, toGap));
    block.endGap = clampedGap(std::max(fromGap, toGap));
    block.firstSequence = clampedMember(std::min(fromSequence, toSequence));
    block.lastSequence = clampedMember(std::max(fromSequence, toSequence));
    storeSelection(block);
}

void QMAlignmentView::unselectAll()
{
    m_keyboardSelecting = false;
    // What remains is an insertion point at gap 0 of the first member. In an empty array this call
    // does nothing, and only the name selection is cleared.
    selectFromGap(0, 0, 0, 0);
    nameDisplayUnselectAll();
}

void QMAlignmentView::selectAll()
{
    m_keyboardSelecting = false;
    const quint32 members = numberOfSequences();
    if (members > 0)
        selectFromGap(0, m_sequences->longestLength(), 0, members - 1);
    nameDisplaySelectAll();
}

void QMAlignmentView::selectLine()
{
    m_keyboardSelecting = false;
    // Widens the block to all columns and keeps its members, so several selected rows stay
    // selected.
    if (numberOfSequences() > 0)
        selectFromGap(0, m_sequences->longestLength(), m_selection.firstSequence,
                      m_selection.lastSequence);
}

void QMAlignmentView::selectWord()
{
    m_keyboardSelecting = false;
    if (numberOfSequences() == 0)
        return;
    const quint32 member = m_selection.firstSequence;
    const QMSequence &sequence = *m_sequences->objectAtIndex(member);
    const quint32 length = sequence.length();
    // Positions at or beyond the member's end count as gaps.
    const auto isResidue = [&](quint32 index) {
        return index < length && sequence.characterAtIndex(index) != '-';
    };
    // The run is searched both ways from the block's first gap. In AC-GTT-, gap 4 extends back to
    // 3 and on to 6 and selects GTT. A gap with no residue on either side gives an insertion
    // point.
    quint32 start = m_selection.startGap;
    quint32 end = start;
    while (start > 0 && isResidue(start - 1))
        --start;
    while (isResidue(end))
        ++end;
    selectFromGap(start, end, member, member);
}

void QMAlignmentView::selectionChangedFrom(const QMAlignmentSelection &old)
{
    const QMAlignmentSelection &now = m_selection;
    if (QMEqualAlignmentSelectionBlocks(old, now))
        return;
    const QMRange allColumns =
        gapsBetween(std::min(old.startGap, now.startGap), std::max(old.endGap, now.endGap));
    const QMRange allRows = membersBetween(std::min(old.firstSequence, now.firstSequence),
                                           std::max(old.lastSequence, now.lastSequence));
    // Blocks that lie apart are marked one by one; marking the area that spans both would redraw
    // the cells between them. This branch also takes each move to or from an insertion point,
    // which intersects nothing.
    if (!QMAlignmentSelectionsIntersect(old, now)) {
        setNeedsDisplayInRange(QMAlignmentSelectionColumnRange(now),
                               QMAlignmentSelectionSequenceRange(now));
        setNeedsDisplayInRange(QMAlignmentSelectionColumnRange(old),
                               QMAlignmentSelectionSequenceRange(old));
        return;
    }
    // When an edge is shared on both axes, the difference is at most two strips. Going from gaps 2
    // to 5, members 1 to 3, to gaps 2 to 8, members 1 to 4, marks columns 5 to 7 in members 1 to 4
    // and member 4 across columns 2 to 7.
    const bool columnEdge = old.startGap == now.startGap || old.endGap == now.endGap;
    const bool rowEdge =
        old.firstSequence == now.firstSequence || old.lastSequence == now.lastSequence;
    if (!columnEdge || !rowEdge) {
        setNeedsDisplayInRange(allColumns, allRows);
        return;
    }
    // A shared corner: only the strips between the edges that moved.
    if (old.startGap != now.startGap)
        setNeedsDisplayInRange(gapsBetween(old.startGap, now.startGap), allRows);
    else if (old.endGap != now.endGap)
        setNeedsDisplayInRange(gapsBetween(old.endGap, now.endGap), allRows);
    // Used for rows here, gapsBetween leaves out its upper end: a first member moving from 1 to 3
    // marks members 1 and 2. Last members are included in the block, so the branch below adds 1 to
    // both; from 3 to 4 it marks member 4.
    if (old.firstSequence != now.firstSequence)
        setNeedsDisplayInRange(allColumns, gapsBetween(old.firstSequence, now.firstSequence));
    else if (old.lastSequence != now.lastSequence)
        setNeedsDisplayInRange(allColumns, gapsBetween(old.lastSequence + 1, now.lastSequence + 1));
}

// The name column

void QMAlignmentView::setNameDisplaySelectedSequences(const platform::IndexSet &sequences)
{
    if (sequences == m_nameDisplaySelectedSequences)
        return;
    m_nameDisplaySelectedSequences = sequences;
    // Only the name column shows this selection, so the residues are not redrawn.
    setNeedsDisplayInRect(nameDisplayRect());
    emit nameDisplaySelectionChanged();
}

void QMAlignmentView::nameDisplayUnselectAll()
{
    setNameDisplaySelectedSequences(platform::IndexSet());
}

void QMAlignmentView::nameDisplaySelectAll()
{
    // An empty array leaves the name selection as it is.
    if (const quint32 members = numberOfSequences())
        setNameDisplaySelectedSequences(platform::IndexSet(QMRange{0, members}));
}

void QMAlignmentView::nameDisplaySelectSequence(quint32 sequence, bool extend, bool range)
{
    platform::IndexSet names = m_nameDisplaySelectedSequences;
    // Without extend the clicked name replaces the selection. With it, a selected name is taken
    // out, unless range is set, which leaves the selection unchanged.
    if (!extend) {
        names = platform::IndexSet(sequence);
    } else if (names.containsIndex(sequence)) {
        if (!range)
            names.removeIndex(sequence);
    } else if (range && !names.isEmpty()) {
        // The range grows from the nearer end of the selection. With names 3 to 5 selected, 8 adds
        // 6, 7 and 8, and 1 adds 1 and 2. A name in a hole between the two ends is added alone.
        const quint32 first = names.firstIndex();
        const quint32 last = names.lastIndex();
        if (sequence > last)
            names.addIndexesInRange({last + 1, sequence - last});
        else if (sequence < first)
            names.addIndexesInRange({sequence, first - sequence});
        else
            names.addIndex(sequence);
    } else {
        names.addIndex(sequence);
    }
    setNameDisplaySelectedSequences(names);
}

void QMAlignmentView::nameDisplayAutoSelect()
{
    // An insertion point in a single member selects no names. A block with columns selects the
    // names of its members, even when there is just one.
    if (m_selection.startGap == m_selection.endGap &&
        m_selection.firstSequence == m_selection.lastSequence)
        nameDisplayUnselectAll();
    else
        setNameDisplaySelectedSequences(
            platform::IndexSet(QMAlignmentSelectionSequenceRange(m_selection)));
}

// Focus

QColor QMAlignmentView::selectionColor() const
{
    return m_isGlobalFirstResponder ? palette().color(QPalette::Active, QPalette::Highlight)
                                    : InactiveSelectionColor;
}

Qt::CursorShape QMAlignmentView::cursorAtPoint(const QPointF &point) const
{
    // The first rectangle holding the point decides, so the layout's order settles any overlap.
    const QList<QMAlignmentLayout::CursorRect> rects =
        m_layout.cursorRects(visibleRect(), m_selection);
    for (const QMAlignmentLayout::CursorRect &rect : rects)
        if (rect.rect.contains(point))
            return rect.cursor;
    return Qt::ArrowCursor;
}

void QMAlignmentView::mouseMoveEvent(QMouseEvent *event)
{
    // The pending layout runs first, so that the pointer is tested against the cells as they now
    // are. The cursor is set after the base class, whose handling of the move may change the
    // selection.
    layOutChangedMembers();
    QMEditorView::mouseMoveEvent(event);
    viewport()->setCursor(cursorAtPoint(viewPointFromViewport(event->position())));
}

void QMAlignmentView::focusInEvent(QFocusEvent *event)
{
    QMView::focusInEvent(event);
    setFirstResponder(true);
}

void QMAlignmentView::focusOutEvent(QFocusEvent *event)
{
    QMView::focusOutEvent(event);
    setFirstResponder(false);
}

void QMAlignmentView::setFirstResponder(bool isFirstResponder)
{
    m_isGlobalFirstResponder = isFirstResponder;
    // The selection colour depends on the focus, so gaining or losing it redraws the view.
    setNeedsDisplay();
}

void QMAlignmentView::changeEvent(QEvent *event)
{
    QMView::changeEvent(event);
    // A font set on the widget itself (an interface file's font property) is the residue font.
    if (event->type() == QEvent::FontChange && QWidget::font() != m_font)
        setFont(QWidget::font());
}

// Printing

std::optional<std::pair<int, int>> QMAlignmentView::knowsPageRange()
{
    // A screen layout still pending would otherwise run during printing and overwrite the print
    // wrap. The page count comes last, as it depends on both the print metrics and the wrap.
    layOutChangedMembers();
    updateFontMetricsForPrinting();
    resizeAndRewrapForPrinting();
    return std::pair<int, int>(1, int(m_layout.pageCount(pageSize())));
}

QRectF QMAlignmentView::rectForPage(int page)
{
    // Pages count from 1. Lower numbers are raised to 1 before the cast, which would turn a
    // negative one into a huge page.
    return m_layout.rectForPage(quint32(std::max(page, 1)), pageSize());
}

QPointF QMAlignmentView::locationOfPrintRect(const QRectF &)
{
    // Every page's part at the top-left corner of the printable area.
    return {};
}

void QMAlignmentView::endDocument()
{
    QMView::endDocument();
    // When there was no print layout to end, the screen layout is still in place and nothing is
    // measured again.
    if (!endPrintLayout())
        return;
    // Back to the screen's layout.
    updateFontMetrics();
    contentSizeChanged();
}

// Drawing

void QMAlignmentView::paintEvent(QPaintEvent *event)
{
    // Must come before any drawing, since the renderer places everything by the layout.
    layOutChangedMembers();
    // Kept only while the event is handled, so drawRect can pass on the exact dirty region.
    // Outside a paint event it is empty, which the renderer takes as the whole area.
    m_paintRegion = event->region();
    QMView::paintEvent(event);
    m_paintRegion = QRegion();
}

void QMAlignmentView::drawRect(QPainter &painter, const QRectF &rect)
{
    if (!m_sequences)
        return;
    if (isDrawingToScreen()) {
        // The setting smooths letters and marks; cell fills stay on whole pixels.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, m_useAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    QMAlignmentRenderer::Scene scene;
    scene.sequences = m_sequences.get();
    // The scene points at the view's own layout and name selection, so neither may change while
    // the renderer draws.
    scene.layout = &m_layout;
    scene.selection = m_selection;
    scene.nameSelection = &m_nameDisplaySelectedSequences;
    scene.style = m_style;
    // The two colours in m_style are replaced on each pass, so a change of palette or focus needs
    // only a redraw.
    scene.style.textColor = palette().color(QPalette::Text);
    scene.style.selectionColor = selectionColor();
    m_renderer.drawRect(painter, rect, drawingOffset(), m_paintRegion, scene);
}

// Mouse

void QMAlignmentView::mouseDown(const QPointF &point, Qt::KeyboardModifiers modifiers,
                                int clickCount)
{
    m_input.mouseDown(point, modifiers, clickCount);
}

void QMAlignmentView::mouseDragged(const QPointF &point)
{
    m_input.mouseDragged(point);
}

void QMAlignmentView::mouseUp()
{
    m_input.mouseUp();
}

// Keys and navigation

void QMAlignmentView::keyPressEvent(QKeyEvent *event)
{
    // An action may scroll or select by position, so the layout is brought up to date first.
    layOutChangedMembers();
    // Typed text is not inserted: an alignment is edited by blocks.
    const QString action = QMKeyBindings::actionForKeyEvent(event);
    if (!action.isNull() && performAction(action, this)) {
        event->accept();
        return;
    }
    QMView::keyPressEvent(event);
}

void QMAlignmentView::slideAction(bool forward, bool indefinitely)
{
    // The edit lock is asked here and not through moveSelectionForward, whose 0 would not tell a
    // refused edit from a block that cannot move. Only the second beeps below.
    if (QMAlignmentSelectionColumnCount(m_selection) == 0 || !allowEditAlignment())
        return;
    if (slideSelection(forward, 1, indefinitely) == 0)
        beep();
    if (forward)
        autoScrollToSelectionEnd();
    else
        autoScrollToSelectionStart();
}

void QMAlignmentView::modifySelectionBackward()
{
    beep();
    autoScrollToSelectionStart();
}

void QMAlignmentView::modifySelectionForward()
{
    beep();
    autoScrollToSelectionEnd();
}

void QMAlignmentView::moveToBeginningOfDocument()
{
    setInsertionPoint(0, insertionPointSequence());
    // Scrolls to the corner of the whole view, not to the member that holds the insertion point,
    // which may lie further down.
    scrollRectToVisible(QRectF(0, 0, 1, 1));
}

void QMAlignmentView::moveToEndOfDocument()
{
    setInsertionPoint(m_sequences ? m_sequences->longestLength() : 0, insertionPointSequence());
    const QSizeF size = frameSize();
    scrollRectToVisible(QRectF(size.width() - 1, size.height() - 1, 1, 1));
}

void QMAlignmentView::centerSelectionInVisibleArea()
{
    scrollRangeToCenter(selectedRange(), selectedSequences());
}

// Scrolling

void QMAlignmentView::scrollRangeToCenter(QMRange columns, QMRange sequences)
{
    layOutChangedMembers();
    if (!isInScrollView())
        return;
    // Integer halves pick the middle cell: columns {10, 20} and members {2, 3} give column 20 of
    // member 3.
    const QPointF p = m_layout.positionOfCharacterAtIndex(
        columns.location + columns.length / 2, sequences.location + sequences.length / 2);
    const QSizeF size = visibleRect().size();
    // A rectangle as large as the visible area has just one scroll position that shows it all,
    // which puts the cell in the centre.
    scrollRectToVisible(
        QRectF(p.x() - size.width() / 2, p.y() - size.height() / 2, size.width(), size.height()));
}

void QMAlignmentView::autoScrollToRange(QMRange columns, QMRange sequences)
{
    layOutChangedMembers();
    if (!isInScrollView())
        return;
    const QRectF visible = visibleRect();
    // The cell must be shown in full; one cut by the edge counts as hidden and leads to scrolling.
    bool shown =
        visible.contains(m_layout.rectOfCharacterAtIndex(columns.location, sequences.location));
    // The opposite corner is tested as well: columns {10, 5} in members {2, 3} test column 14 of
    // member 4. The max keeps an empty member range at its start, where subtracting 1 would go
    // before it.
    if (shown && columns.length >= 2)
        shown = visible.contains(m_layout.rectOfCharacterAtIndex(
            columns.end() - 1, sequences.location + std::max<quint32>(sequences.length, 1) - 1));
    if (!shown)
        scrollRangeToCenter(columns, sequences);
}

void QMAlignmentView::autoScrollToSelection()
{
    autoScrollToRange(selectedRange(), selectedSequences());
}

void QMAlignmentView::autoScrollToSelectionStart()
{
    autoScrollToRange({m_selection.startGap, 1}, selectedSequences());
}

void QMAlignmentView::autoScrollToSelectionEnd()
{
    // The last selected column is one before the end gap. An insertion point has no such column,
    // and subtracting 1 at gap 0 would wrap, so it uses the gap with length 0.
    const QMRange column = m_selection.endGap > m_selection.startGap
                               ? QMRange{m_selection.endGap - 1, 1}
                               : QMRange{m_selection.startGap, 0};
    autoScrollToRange(column, selectedSequences());
}

void QMAlignmentView::scrollRangeToVisible(QMRange columns, QMRange sequences)
{
    layOutChangedMembers();
    const QPointF from = m_layout.positionOfCharacterAtIndex(columns.location, sequences.location);
    const QPointF to = m_layout.positionOfCharacterAtIndex(columns.end(), sequences.end());
    // The end can lie in a lower line group and further left than the start, which gives a
    // negative width; normalized swaps the sides.
    scrollRectToVisible(QRectF(from, to).normalized());
}

// Slides

quint32 QMAlignmentView::moveSelectionForward(bool forward, quint32 steps, bool indefinitely)
{
    return allowEditAlignment() ? slideSelection(forward, steps, indefinitely) : 0;
}

quint32 QMAlignmentView::slideSelection(bool forward, quint32 steps, bool indefinitely)
{
    QMRange columns;
    QMRange members;
    // Does not ask the edit lock; the callers have done so. The two ranges are filled only when
    // something moved, so they are read only then.
    const quint32 moved = slideRange(selectedRange(), selectedSequences(), forward, steps,
                                     indefinitely, &columns, &members);
    // The edge gaps that were selected drop out of the block.
    if (moved)
        setSelectedRange(columns, members);
    return moved;
}

quint32 QMAlignmentView::moveCharactersInRange(QMRange columns, QMRange sequences, bool forward,
                                               quint32 steps, bool indefinitely,
                                               QMRange *resultingRange,
                                               QMRange *movedSequencesRange)
{
    // A refused edit returns 0, as does a range that cannot move, and leaves the result pointers
    // untouched.
    if (!allowEditAlignment())
        return 0;
    return slideRange(columns, sequences, forward, steps, indefinitely, resultingRange,
                      movedSequencesRange);
}

quint32 QMAlignmentView::slideRange(QMRange columns, QMRange sequences, bool forward, quint32 steps,
                                    bool indefinitely, QMRange *resultingRange,
                                    QMRange *movedSequencesRange)
{
    if (!m_sequences || sequences.length == 0 || sequences.location == NoMember)
        return 0;
    const QMAlignmentEditor::Move move =
        QMAlignmentEditor(*m_sequences)
            .moveCharacters(columns, sequences, forward, steps, indefinitely);
    // Leaving here when nothing moved keeps the undo name and the caller's ranges as they were.
    if (move.steps == 0)
        return 0;
    nameUndoAction(QStringLiteral("Modify Alignment"));
    // Either result pointer may be null.
    if (resultingRange)
        *resultingRange = move.columns;
    if (movedSequencesRange)
        *movedSequencesRange = move.members;
    return move.steps;
}

// Edit commands

void QMAlignmentView::deleteBackward()
{
    if (!prepareBlockEdit())
        return;
    // The block stays selected after clearing, whereas deleteBlock ends in unselectAll.
    clearBlock();
    nameUndoAction(QStringLiteral("Clear"));
}

void QMAlignmentView::deleteForward()
{
    if (!prepareBlockEdit())
        return;
    deleteBlock();
    nameUndoAction(QStringLiteral("Delete"));
}

void QMAlignmentView::cut()
{
    if (!prepareBlockEdit())
        return;
    // The text must be copied before deleteBlock, which removes the cells and resets the
    // selection.
    writeRangeToPasteboard(selectedRange(), selectedSequences(), QApplication::clipboard());
    deleteBlock();
    nameUndoAction(QStringLiteral("Cut"));
}

void QMAlignmentView::copy()
{
    // Copying changes nothing, so the edit lock is not asked.
    if (!m_sequences || !hasSelection()) {
        beep();
        return;
    }
    writeRangeToPasteboard(selectedRange(), selectedSequences(), QApplication::clipboard());
}

void QMAlignmentView::paste()
{
    if (!m_sequences || !allowEditAlignment())
        return;
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) {
        beep();
        return;
    }
    // The pasted text becomes a new last member; it does not go into the selected block.
    m_sequences->insertObject(QMAlignmentEditor::pastedSequence(data->text()),
                              m_sequences->count());
    nameUndoAction(QStringLiteral("Paste Sequence"));
}

bool QMAlignmentView::prepareBlockEdit()
{
    if (!m_sequences || !allowEditAlignment())
        return false;
    if (!hasSelection())
        beep();
    // True promises an array, permission to edit and a block with cells. clearBlock and
    // deleteBlock rely on this and test nothing themselves.
    return hasSelection();
}

void QMAlignmentView::clearRange(QMRange columns, QMRange sequences)
{
    if (m_sequences && allowEditAlignment())
        QMAlignmentEditor(*m_sequences).clearRange(columns, sequences);
}

void QMAlignmentView::deleteRange(QMRange columns, QMRange sequences)
{
    if (!m_sequences || !allowEditAlignment())
        return;
    QMAlignmentEditor(*m_sequences).deleteRange(columns, sequences);
    // The deleted columns no longer hold what was selected, so the block is reset.
    unselectAll();
}

void QMAlignmentView::clearBlock()
{
    QMAlignmentEditor(*m_sequences).clearRange(selectedRange(), selectedSequences());
}

void QMAlignmentView::deleteBlock()
{
    QMAlignmentEditor(*m_sequences).deleteRange(selectedRange(), selectedSequences());
    unselectAll();
}

void QMAlignmentView::writeRangeToPasteboard(QMRange columns, QMRange sequences,
                                             QClipboard *pasteboard) const
{
    if (!m_sequences)
        return;
    auto *data = new QMimeData;
    // Residues are single bytes, and Latin-1 turns each into one character.
    data->setText(
        QString::fromLatin1(QMAlignmentEditor(*m_sequences).textOfRange(columns, sequences)));
    // The clipboard takes ownership of the data, so it is not deleted here.
    pasteboard->setMimeData(data);
}

bool QMAlignmentView::validateMenuItem(QAction *item)
{
    if (platform::ActionDispatcher::actionName(item) == u"copy:")
        return hasSelection();
    // An item that the find panel has no answer for is enabled.
    return validateFindPanelItem(item, this).value_or(true);
}

// Find-panel client

QString QMAlignmentView::selectedString() const
{
    if (!m_sequences || !hasSelection())
        return {};
    // Only the first selected member gives the text, even when the block covers several.
    const QMSequence &member = *m_sequences->objectAtIndex(m_selection.firstSequence);
    // The member may be shorter than the longest one. At length 50, a block from 45 to 60 gives 5
    // characters and one from 60 to 70 gives none.
    const quint32 end = std::min(m_selection.endGap, member.length());
    const quint32 start = std::min(m_selection.startGap, end);
    return QString::fromLatin1(member.dataWithCharactersInRange({start, end - start}));
}

bool QMAlignmentView::selectNextOccurrenceOfString(const QString &string, bool forward, bool wrap)
{
    const QMCaselessByteSearch search(string);
    const quint32 members = numberOfSequences();
    // With no members, or a string that cannot match, nothing is searched and the selection stays.
    if (members == 0 || !search.canMatch())
        return false;
    const quint32 start = insertionPointSequence();
    // The starting member after the block (before it going backward) first, then the
    // members in order, then after a wrap the starting member's other part.
    if (forward ? selectOccurrence(search, start, true, m_selection.endGap, QMNotFound)
                : selectOccurrence(search, start, false, 0, m_selection.startGap))
        return true;
    for (quint32 step = 1; step < members; ++step) {
        // Signed and 64 bits wide, because stepping back from member 0 must give a negative number
        // for the wrap test.
        const qint64 member = forward ? qint64(start) + step : qint64(start) - step;
        const bool wrapped = member < 0 || member >= qint64(members);
        if (wrapped && !wrap)
            return false;
        // Adding the count brings a negative index back into range. With 4 members, going backward
        // from 1 visits 0, then 3, then 2.
        const quint32 index = quint32((member + members) % members);
        if (selectOccurrence(search, index, forward, 0, QMNotFound))
            return true;
    }
    // The starting member's other part ends at the block. The block's own columns are in neither
    // part, so a match that is already selected is not found again.
    return wrap &&
           (forward ? selectOccurrence(search, start, true, 0, m_selection.startGap)
                    : selectOccurrence(search, start, false, m_selection.endGap, QMNotFound));
}

bool QMAlignmentView::selectOccurrence(const QMCaselessByteSearch &search, quint32 member,
                                       bool forward, quint64 from, quint64 to)
{
    const QMSequence &sequence = *m_sequences->objectAtIndex(member);
    // QMNotFound as the upper bound comes down to the member's length. A start beyond the member
    // is then held to that end, which leaves an empty stretch to search.
    const qsizetype end = qsizetype(std::min<quint64>(to, sequence.length()));
    const qsizetype begin = qsizetype(std::min<quint64>(from, quint64(end)));
    const std::optional<qsizetype> found = forward ? search.findFirst(sequence.bytes(), begin, end)
                                                   : search.findLast(sequence.bytes(), begin, end);
    if (!found)
        return false;
    // The match replaces the block, so the next search goes on from its edges and a repeated
    // command steps through the matches.
    setSelectedRange({quint32(*found), quint32(search.length())}, {member, 1});
    autoScrollToRange(selectedRange(), selectedSequences());
    return true;
}
