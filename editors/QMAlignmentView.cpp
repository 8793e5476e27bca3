#include "editors/QMAlignmentView.h"

#include "editors/QMResidueFonts.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

constexpr double DefaultFontSize = 12;
constexpr double DefaultLittleFontSize = 8;
constexpr double LittleFontScale = 0.75;
// The grey of a selection in a view that is not the active first responder.
const QColor InactiveSelectionColor(212, 212, 212);

double nameWidthInFont(const QRawFont &font, const QString &name)
{
    if (!font.isValid() || name.isEmpty())
        return 0;
    const QList<QPointF> advances =
        font.advancesForGlyphIndexes(font.glyphIndexesForString(name), QRawFont::UseDesignMetrics);
    return std::accumulate(advances.cbegin(), advances.cend(), 0.0,
                           [](double total, QPointF a) { return total + a.x(); });
}

} // namespace

QMAlignmentView::QMAlignmentView(QWidget *parent)
    : QMView(parent), m_font(QMResidueFonts::defaultFont(DefaultFontSize)),
      m_littleFont(QMResidueFonts::defaultFont(DefaultLittleFontSize)),
      m_measure(&QMResidueFontMetrics::measure), m_nameMeasure(&nameWidthInFont),
      m_changes(nullptr, [this](const QMAlignmentChange &change) { sequencesDidChange(change); })
{
    setFocusPolicy(Qt::StrongFocus);
    // The cursor follows the pointer over names, the selected block and the residues.
    viewport()->setMouseTracking(true);
    QWidget::setFont(m_font);
    makeFonts();
    updateFontMetrics();
    rewrap();
}

QMAlignmentView::~QMAlignmentView() = default;

void QMAlignmentView::setSequences(const QMSequenceArrayPtr &sequences)
{
    m_sequences = sequences;
    m_changes.observe(m_sequences.get());
    m_selection = QMAlignmentSelection();
    m_nameDisplaySelectedSequences = platform::IndexSet();
    measureAllNames();
    contentSizeChanged();
}

// Settings

void QMAlignmentView::setFont(const QFont &font, bool update)
{
    if (font != m_font) {
        m_font = font;
        m_littleFont = QMResidueFonts::withPointSize(font, QMResidueFonts::pointSizeOf(font) *
                                                               LittleFontScale);
        QWidget::setFont(m_font);
        makeFonts();
    }
    if (update) {
        updateFontMetrics();
        contentSizeChanged();
        configureScrollView();
    }
}

void QMAlignmentView::makeFonts()
{
    const double units = unitsPerPoint();
    m_rawFont = QMResidueFonts::rawFont(m_font, units);
    m_littleRawFont = QMResidueFonts::rawFont(m_littleFont, units);
    m_renderer.setFonts(m_rawFont, m_littleRawFont);
    measureAllNames();
}

double QMAlignmentView::unitsPerPoint() const
{
    // Print layouts are in points; the screen draws in device-independent pixels.
    return m_printLayout ? 1.0 : logicalDpiY() / 72.0;
}

void QMAlignmentView::setFontMeasure(QMResidueFontMeasure measure)
{
    m_measure = measure ? std::move(measure) : &QMResidueFontMetrics::measure;
    updateFontMetrics();
    contentSizeChanged();
    configureScrollView();
}

void QMAlignmentView::setNameMeasure(QMAlignmentNameMeasure measure)
{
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
    m_wrap.manualCharacters = characters;
    if (!m_wrap.autoWrap)
        contentSizeChanged();
}

void QMAlignmentView::setDrawBackgroundColors(bool draw)
{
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
    if (!m_printLayout)
        m_screenFont = m_font;
    m_printLayout = true;
    setFont(QMResidueFonts::withPointSize(m_screenFont, QMResidueFonts::pointSizeOf(m_screenFont) *
                                                            printScalingFactor()),
            false);
    makeFonts();
    m_layout.updateFontMetricsForPrinting(measureFonts());
    m_layout.setDigitAdvance(m_measure(m_rawFont, m_rawFont).digitAdvance);
}

double QMAlignmentView::measureName(quint32 member) const
{
    return m_nameMeasure(m_rawFont, m_sequences->objectAtIndex(member)->name());
}

void QMAlignmentView::measureAllNames()
{
    const quint32 members = numberOfSequences();
    m_nameWidths.resize(members);
    for (quint32 member = 0; member < members; ++member)
        m_nameWidths[member] = measureName(member);
}

double QMAlignmentView::widestName() const
{
    return m_nameWidths.empty() ? 0 : *std::max_element(m_nameWidths.cbegin(), m_nameWidths.cend());
}

// Wrap

void QMAlignmentView::prepareWrap()
{
    m_layout.setContent(numberOfSequences(), m_sequences ? m_sequences->longestLength() : 0);
    m_layout.updateNameDisplayWidth(widestName());
    m_layout.updateConsensusDisplayHeight(m_drawConsensus);
}

void QMAlignmentView::rewrap()
{
    prepareWrap();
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
    if (isInScrollView())
        size = size.expandedTo(clip);
    setFrameSize(size);
    if (isInScrollView())
        autoShowHorizontalScroller();
}

void QMAlignmentView::resizeAndRewrapForPrinting()
{
    prepareWrap();
    m_layout.rewrapForPrinting(pageSize().width());
    setFrameSize(m_layout.contentSize());
}

void QMAlignmentView::contentSizeChangedDisplay(bool display)
{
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
    setLineScroll(cw, lh);
    setPageScroll(3 * cw, 3 * lh);
    setHasHorizontalScroller(false);
    autoShowHorizontalScroller();
}

void QMAlignmentView::autoShowHorizontalScroller()
{
    if (!isInScrollView())
        return;
    const bool wanted = frameSize().width() > superviewBoundsSize().width() || !m_wrap.autoWrap;
    if (wanted != hasHorizontalScroller())
        setHasHorizontalScroller(wanted);
}

// Redisplay

void QMAlignmentView::setNeedsDisplayInRange(QMRange columns, QMRange sequences)
{
    const QList<QRectF> rects =
        m_layout.redisplayRects(columns, sequences, m_drawConsensus, frameSize());
    for (const QRectF &rect : rects)
        setNeedsDisplayInRect(rect);
}

void QMAlignmentView::setNeedsDisplayFromIndex(quint32 index, QMRange sequences)
{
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

void QMAlignmentView::sequencesDidChange(const QMAlignmentChange &change)
{
    const quint32 member = change.member;
    const bool known = member < m_nameWidths.size();
    switch (change.kind) {
    case QMAlignmentChange::MemberInserted:
        if (member <= m_nameWidths.size())
            m_nameWidths.insert(m_nameWidths.begin() + member, measureName(member));
        else
            measureAllNames();
        contentSizeChanged();
        break;
    case QMAlignmentChange::MemberRemoved:
        if (known)
            m_nameWidths.erase(m_nameWidths.begin() + member);
        contentSizeChanged();
        break;
    case QMAlignmentChange::MemberReplaced:
        if (known)
            m_nameWidths[member] = measureName(member);
        contentSizeChanged();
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
        contentSizeChanged();
        break;
    }
}

void QMAlignmentView::memberDidChange(const QMAlignmentChange &change)
{
    const QMRange members{change.member, 1};
    if (change.nameChanged) {
        m_nameWidths[change.member] = measureName(change.member);
        contentSizeChanged();
    }
    if (change.residueRange) {
        const QMRange range = *change.residueRange;
        if (change.newLength == range.length) {
            setNeedsDisplayInRange(range, members);
        } else {
            // A new length moves the member's later residues; the line groups change only
            // with the longest length.
            const quint32 longest = m_layout.longestLength();
            contentSizeChangedDisplay(false);
            if (m_layout.longestLength() == longest)
                setNeedsDisplayFromIndex(range.location, members);
            else
                setNeedsDisplay();
        }
    }
    if (change.moleculeTypeChanged)
        setNeedsDisplay();
}

// Selection and focus

void QMAlignmentView::setSelection(const QMAlignmentSelection &selection)
{
    const QMAlignmentSelection old = m_selection;
    m_selection = selection;
    setNeedsDisplayInRange(QMAlignmentSelectionColumnRange(old),
                           QMAlignmentSelectionSequenceRange(old));
    setNeedsDisplayInRange(QMAlignmentSelectionColumnRange(selection),
                           QMAlignmentSelectionSequenceRange(selection));
}

void QMAlignmentView::setNameDisplaySelectedSequences(const platform::IndexSet &sequences)
{
    m_nameDisplaySelectedSequences = sequences;
    setNeedsDisplayInRect(nameDisplayRect());
}

QColor QMAlignmentView::selectionColor() const
{
    return m_isGlobalFirstResponder ? palette().color(QPalette::Active, QPalette::Highlight)
                                    : InactiveSelectionColor;
}

Qt::CursorShape QMAlignmentView::cursorAtPoint(const QPointF &point) const
{
    const QList<QMAlignmentLayout::CursorRect> rects =
        m_layout.cursorRects(visibleRect(), m_selection);
    for (const QMAlignmentLayout::CursorRect &rect : rects)
        if (rect.rect.contains(point))
            return rect.cursor;
    return Qt::ArrowCursor;
}

void QMAlignmentView::mouseMoveEvent(QMouseEvent *event)
{
    QMView::mouseMoveEvent(event);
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
    updateFontMetricsForPrinting();
    resizeAndRewrapForPrinting();
    return std::pair<int, int>(1, int(m_layout.pageCount(pageSize())));
}

QRectF QMAlignmentView::rectForPage(int page)
{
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
    if (!m_printLayout)
        return;
    // Back to the screen's font and layout.
    m_printLayout = false;
    setFont(m_screenFont, false);
    makeFonts();
    updateFontMetrics();
    contentSizeChanged();
}

// Drawing

void QMAlignmentView::paintEvent(QPaintEvent *event)
{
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
    scene.layout = &m_layout;
    scene.selection = m_selection;
    scene.nameSelection = &m_nameDisplaySelectedSequences;
    scene.style = m_style;
    scene.style.textColor = palette().color(QPalette::Text);
    scene.style.selectionColor = selectionColor();
    m_renderer.drawRect(painter, rect, drawingOffset(), m_paintRegion, scene);
}
