/*
 * Paints one area of a laid-out alignment: names, residue cells, a consensus row or, for exactly
 * two sequences, identity marks, then position numbers and grid lines. drawRect() first stores the
 * scene, offset, dirty region, line groups and letter tables, and the part methods read them, so
 * they are valid to call just within that pass. A part opens with beginPart(), narrows its loops
 * to visible columns or rows, and ends by restoring the painter. Text parts queue glyphs in shared
 * buffers and flush them after their fills. Geometry stays in layout coordinates until m_offset is
 * subtracted for painting.
 */
#include "editors/QMAlignmentRenderer.h"

#include "app/QMColorAdditions.h"
#include "app/QMGlyphGenerator.h"
#include "editors/QMAlignmentLayout.h"
#include "model/QMSequenceArray.h"
#include "platform/IndexSet.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint64 LabelStep = 25;
// Labels are dropped in favour of the last number when it follows them this closely.
constexpr quint64 LabelMinimumGap = 10;

QColor blend(const QColor &color, const QColor &other, double otherFraction)
{
    // A fraction of 0 gives color and 1 gives other. Alpha is not carried over, so the result is
    // opaque.
    const double f = 1 - otherFraction;
    return QColor::fromRgbF(float(color.redF() * f + other.redF() * otherFraction),
                            float(color.greenF() * f + other.greenF() * otherFraction),
                            float(color.blueF() * f + other.blueF() * otherFraction));
}

char drawnCase(int byte, bool uppercase)
{
    // The byte is read as a Latin-1 character. Some conversions leave that range: uppercase of
    // 0xFF is U+0178, which doesn't fit in a byte, so the original byte is kept.
    const QChar c{char16_t(byte)};
    const char16_t converted = (uppercase ? c.toUpper() : c.toLower()).unicode();
    return char(converted < 256 ? converted : byte);
}

} // namespace

QMAlignmentRenderer::QMAlignmentRenderer()
{
    // A negative advance means not measured yet; 0 can't serve, as it is the result for a
    // character without a glyph.
    m_advances.fill(-1);
}

QMAlignmentRenderer::~QMAlignmentRenderer() = default;

void QMAlignmentRenderer::setFonts(const QRawFont &font, const QRawFont &littleFont)
{
    m_font = font;
    m_littleFont = littleFont;
    m_glyphs = QMGlyphGenerator::glyphGeneratorWithFornt(font, QStringConverter::Latin1);
    m_littleGlyphs =
        QMGlyphGenerator::glyphGeneratorWithFornt(littleFont, QStringConverter::Latin1);
    // The cached advances were measured with the previous font and would put letters off centre.
    m_advances.fill(-1);
}

bool QMAlignmentRenderer::needsToDrawRect(const QRectF &rect, const QRectF &area) const
{
    if (!rect.intersects(area))
        return false;
    // Rectangles come in layout coordinates, while m_dirty is in painter coordinates, hence the
    // shift. Rounding outwards counts partly covered pixels. An empty region means there is no
    // restriction, not that there is nothing to draw.
    return m_dirty.isEmpty() || m_dirty.intersects(rect.translated(-m_offset).toAlignedRect());
}

void QMAlignmentRenderer::drawRect(QPainter &painter, const QRectF &area, const QPointF &offset,
                                   const QRegion &dirty, const Scene &scene)
{
    if (!scene.sequences || !scene.layout)
        return;
    // The helpers called from here on take the scene, offset and dirty region from these members,
    // so they must be set first.
    m_scene = scene;
    m_offset = offset;
    m_dirty = dirty;
    const QMAlignmentLayout &layout = *scene.layout;
    m_firstLineGroup = layout.firstLineGroupInRect(area);
    m_lastLineGroup = layout.lastLineGroupInRect(area);
    prepareColors();
    drawSequenceNamesInRect(painter, area);
    drawSequencesInRect(painter, area);
    if (layout.numberOfSequences() == 2)
        drawEqualityInRect(painter, area);
    else
        drawConsensusInRect(painter, area);
    drawIndexesInRect(painter, area);
    drawGridInRect(painter, area);
    // Drops what the scene refers to, so that nothing of the caller's is held between passes.
    m_scene = Scene();
}

void QMAlignmentRenderer::prepareColors()
{
    // The molecule type, and with it the colour table, once per pass.
    const std::optional<QMMoleculeType> type = m_scene.sequences->moleculeType();
    // Nucleic acid is tested first and protein excludes it, so one table at most applies. With an
    // unknown type the colours stay empty.
    const bool nucleic = type && type->isNucleicAcid();
    const bool protein = type && !nucleic && type->isProtein();
    for (int byte = 0; byte < 256; ++byte) {
        // Drawing looks colours up by the converted letter, not the raw byte. That finds the same
        // entry, because converting a letter a second time leaves it unchanged. A change of case
        // style takes effect here, on the next pass.
        const char letter = drawnCase(byte, m_scene.style.uppercase);
        m_letters[byte] = letter;
        m_colors[byte] = nucleic   ? QMColorAdditions::colorForNucleicAcid(letter)
                         : protein ? QMColorAdditions::colorForAminoAcid(letter)
                                   : std::nullopt;
    }
}

bool QMAlignmentRenderer::beginPart(QPainter &painter, const QRectF &part, const QRectF &area)
{
    // On false the painter is untouched. On true its state has been saved, and the caller must
    // call restore() after its last drawing.
    if (!needsToDrawRect(part, area))
        return false;
    painter.save();
    // Intersecting keeps a clip the painter already had, instead of replacing it.
    painter.setClipRect(part.intersected(area).translated(-m_offset), Qt::IntersectClip);
    return true;
}

QMAlignmentRenderer::Span QMAlignmentRenderer::visibleColumns(quint32 lineGroup,
                                                              const QRectF &area) const
{
    const QMAlignmentLayout &layout = *m_scene.layout;
    const quint32 n = layout.columnCountOfLineGroup(lineGroup);
    const double cw = layout.characterWidth();
    // {1, 0} stands for no columns: first lies after last, so loops up to last don't run.
    // Returning here also keeps n - 1 below from wrapping at 0.
    if (n == 0 || cw <= 0)
        return {1, 0};
    const double left = (area.left() - layout.residueLeft()) / cw;
    const double right = (area.right() - layout.residueLeft()) / cw;
    if (right < 0 || left >= n)
        return {1, 0};
    // Clamping keeps an area reaching past either end within the group. With residues starting at
    // 100 and cells 10 wide, an area from 125 to 160 gives 2.5 and 6, so columns 2 to 6, the last
    // one merely touched.
    const auto column = [n](double c) {
        return quint32(std::clamp(std::floor(c), 0.0, double(n - 1)));
    };
    return {column(left), column(right)};
}

QMAlignmentRenderer::Span QMAlignmentRenderer::visibleRows(quint32 lineGroup, double top,
                                                           double bottom) const
{
    const QMAlignmentLayout &layout = *m_scene.layout;
    const quint32 N = layout.numberOfSequences();
    const double lh = layout.lineHeight();
    const double rows = layout.rowsTop(lineGroup);
    // Rejects bands that miss the rows of this group, which the clamping below would otherwise
    // turn into its first or last row.
    if (N == 0 || lh <= 0 || bottom <= rows || top >= rows + layout.lineGroupHeight())
        return {1, 0};
    // With rows 20 high starting at 0, a band from 30 to 60 gives floor(1.5) = 1 and ceil(3) - 1 =
    // 2. Ending at 61 it gives ceil(3.05) - 1 = 3.
    const auto row = [N](double r) {
        return quint32(std::clamp(std::floor(r), 0.0, double(N - 1)));
    };
    // A band ending exactly on a row's top does not reach into that row.
    return {row((top - rows) / lh), row(std::ceil((bottom - rows) / lh) - 1)};
}

QSizeF QMAlignmentRenderer::fillSize(double height) const
{
    const QMAlignmentLayout &layout = *m_scene.layout;
    const double cw = layout.characterWidth();
    // Without grid lines a cell reaches over its neighbour by a tenth of its size, one point at
    // most, so no seam shows between fills. A width of 8 becomes 8.8 and one of 20 becomes 21.
    // With grid lines the size is exact.
    const double w = m_scene.style.drawVerticalGridLines ? cw : std::min(1.1 * cw, cw + 1);
    const double h =
        m_scene.style.drawHorizontalGridLines ? height : std::min(1.1 * height, height + 1);
    return {w, h};
}

double QMAlignmentRenderer::glyphAdvance(char character)
{
    // The cast matters where char is signed: bytes above 127 would give a negative index.
    double &advance = m_advances[quint8(character)];
    if (advance < 0) {
        const quint32 glyph = m_glyphs->glyphForCharacter(character);
        // A character without a glyph gets the advance 0, which is cached like any other and so
        // not looked up again.
        const QList<QPointF> advances =
            glyph == QMGlyphGenerator::NoGlyph
                ? QList<QPointF>()
                : m_font.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
        advance = advances.isEmpty() ? 0 : advances.first().x();
    }
    return advance;
}

void QMAlignmentRenderer::addGlyph(std::shared_ptr<QMGlyphGenerator> &glyphs, char character,
                                   QPointF position)
{
    // A character the font lacks is left out without a substitute; its cell keeps its background.
    const quint32 glyph = glyphs->glyphForCharacter(character);
    if (glyph == QMGlyphGenerator::NoGlyph)
        return;
    // The two buffers are parallel, one position per glyph, and have to grow together.
    m_glyphBuffer.push_back(glyph);
    m_positionBuffer.push_back(position - m_offset);
}

void QMAlignmentRenderer::flushGlyphs(QPainter &painter, const QRawFont &font)
{
    if (!m_glyphBuffer.empty()) {
        QGlyphRun run;
        run.setRawFont(font);
        // setRawData() doesn't copy, so both buffers must stay unchanged until drawGlyphRun() has
        // returned. That is why they are emptied afterwards.
        run.setRawData(m_glyphBuffer.data(), m_positionBuffer.data(), int(m_glyphBuffer.size()));
        painter.drawGlyphRun(QPointF(), run);
    }
    // The next part may use the other font, and leftover glyph numbers would mean different
    // characters there.
    m_glyphBuffer.clear();
    m_positionBuffer.clear();
}

// Names

void QMAlignmentRenderer::drawSequenceNamesInRect(QPainter &painter, const QRectF &area)
{
    const QMAlignmentLayout &layout = *m_scene.layout;
    const double boundsHeight = double(layout.lineGroups()) * layout.lineGroupTotalHeight() +
                                layout.topMargin() + layout.bottomMargin();
    // The name column is stretched to the bottom of the area when the alignment ends above it.
    const QRectF names = layout.nameDisplayRect(std::max(boundsHeight, area.bottom()));
    if (!m_font.isValid() || !beginPart(painter, names, area))
        return;
    const double inset = layout.nameDisplayInternalMargin();
    const double lh = layout.lineHeight();
    // Centres the font height in the row: with a font height of 12 and rows of 16, the baseline
    // lies 14 below the row's top.
    const double baseline = layout.fontHeight() + (lh - layout.fontHeight()) / 2;
    const QColor selection = m_scene.style.selectionColor;
    painter.setPen(m_scene.style.textColor);
    // Members without columns still have their names drawn, in the rows of group 0.
    for (quint32 g = m_firstLineGroup; g <= m_lastLineGroup; ++g) {
        const Span rows = visibleRows(g, area.top(), area.bottom());
        for (quint32 s = rows.first; s <= rows.last; ++s) {
            const double top = layout.rowsTop(g) + double(s) * lh;
            const QRectF strip(layout.leftMargin() + inset / 2, top,
                               layout.nameDisplayWidth() - inset, lh);
            if (!needsToDrawRect(strip, area))
                continue;
            if (m_scene.nameSelection && m_scene.nameSelection->containsIndex(s))
                painter.fillRect(strip.translated(-m_offset), selection);
            const QString name = m_scene.sequences->objectAtIndex(s)->name();
            // Names are looked up in the font directly, as they may hold characters outside the
            // Latin-1 set of the glyph generators.
            const QList<quint32> glyphs = m_font.glyphIndexesForString(name);
            const QList<QPointF> advances =
                m_font.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
            QPointF position(layout.leftMargin() + inset, top + baseline);
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                m_glyphBuffer.push_back(glyphs.at(i));
                m_positionBuffer.push_back(position - m_offset);
                position.rx() += advances.at(i).x();
            }
        }
    }
    // One flush for all rows, after the selection fills, so that no fill covers a name.
    flushGlyphs(painter, m_font);
    painter.restore();
}

// Residues

void QMAlignmentRenderer::drawSequencesInRect(QPainter &painter, const QRectF &area)
{
    const QMAlignmentLayout &layout = *m_scene.layout;
    const double cw = layout.characterWidth();
    const double lh = layout.lineHeight();
    if (layout.lineGroups() == 0 || !m_font.isValid() ||
        !beginPart(painter, layout.residueArea(), area))
        return;
    const Style &style = m_scene.style;
    const QMAlignmentSelection &selected = m_scene.selection;
    const QSizeF fill = fillSize(lh);
    const double baseline = layout.fontHeight() + (lh - layout.fontHeight()) / 2;
    // Members shorter than the alignment are padded with this letter. It goes through the same
    // table as real gaps, so both look alike.
    const char gap = m_letters[quint8('-')];
    for (quint32 g = m_firstLineGroup; g <= m_lastLineGroup; ++g) {
        const Span columns = visibleColumns(g, area);
        const Span rows = visibleRows(g, area.top(), area.bottom());
        if (columns.isEmpty())
            continue;
        const quint64 first = layout.firstColumnOfLineGroup(g);
        const double x0 = layout.residueLeft() + double(columns.first) * cw;
        const double stripWidth = double(columns.last - columns.first + 1) * cw;
        for (quint32 s = rows.first; s <= rows.last; ++s) {
            const double y = layout.rowsTop(g) + double(s) * lh;
            // Testing the whole row strip first spares clean rows the work on their cells.
            if (!needsToDrawRect(QRectF(x0, y, stripWidth, lh), area))
                continue;
            const QMSequence &member = *m_scene.sequences->objectAtIndex(s);
            const char *bytes = member.bytes();
            const quint64 length = member.length();
            // Neighbouring cells of one colour are filled as one run.
            std::optional<QColor> runColor;
            double runStart = x0;
            double x = x0;
            // Must run before runColor and runStart change, since it captures them by reference.
            // The run's last cell starts at x - cw. With cells 10 wide and a fill width of 11, a
            // run of three from 0 ends with x = 30 and is filled 30 - 10 - 0 + 11 = 31 wide.
            const auto endRun = [&] {
                if (runColor)
                    painter.fillRect(
                        QRectF(QPointF(runStart, y) - m_offset,
                               QSizeF(x - cw - runStart + fill.width(), fill.height())),
                        *runColor);
            };
            for (quint32 c = columns.first; c <= columns.last; ++c, x += cw) {
                const quint64 column = first + c;
                const char letter = column < length ? m_letters[quint8(bytes[column])] : gap;
                std::optional<QColor> color;
                if (style.drawBackgroundColors)
                    color = m_colors[quint8(letter)];
                // A selected cell keeps a fifth of its own colour, so residues can still be told
                // apart inside a selection. Without a colour it takes the plain selection colour.
                if (QMAlignmentSelectionContainsCell(quint32(column), s, selected))
                    color = color ? blend(style.selectionColor, *color, 0.2) : style.selectionColor;
                // Two cells without a colour compare equal, so a plain stretch is a single run
                // too, and endRun() paints nothing for it.
                if (color != runColor) {
                    endRun();
                    runColor = color;
                    runStart = x;
                }
                // Each letter is centred by its own advance: 6 wide in a cell of 10, it starts 2
                // from the left.
                addGlyph(m_glyphs, letter, {x + (cw - glyphAdvance(letter)) / 2, y + baseline});
            }
            // The loop ends runs just on a colour change, so the last one is still open. By now x
            // has moved past the final cell, as endRun() expects.
            endRun();
        }
    }
    // Letters wait until all cells are filled, because fills may reach over neighbouring cells and
    // would cover them.
    painter.setPen(style.textColor);
    flushGlyphs(painter, m_font);
    painter.restore();
}

// Consensus and identity marks

std::optional<QMAlignmentRenderer::Strip>
QMAlignmentRenderer::consensusStrip(quint32 lineGroup, const QRectF &area, double height) const
{
    const Span columns = visibleColumns(lineGroup, area);
    if (columns.isEmpty())
        return std::nullopt;
    const QMAlignmentLayout &layout = *m_scene.layout;
    Strip strip;
    // Counted from the start of the alignment, whereas visibleColumns() counts within the line
    // group. The array's consensus and equality queries take the former.
    strip.first = quint32(layout.firstColumnOfLineGroup(lineGroup) + columns.first);
    strip.count = columns.last - columns.first + 1;
    strip.at = layout.positionOfConsensusAtIndex(strip.first);
    const QRectF rect(strip.at, QSizeF(double(strip.count) * layout.characterWidth(), height));
    if (!needsToDrawRect(rect, area))
        return std::nullopt;
    return strip;
}

void QMAlignmentRenderer::drawConsensusInRect(QPainter &painter, const QRectF &area)
{
    const QMAlignmentLayout &layout = *m_scene.layout;
    const double cw = layout.characterWidth();
    const double h = layout.consensusDisplayHeight();
    // Starts below the rows of the first group and runs to the end of the residue area, so it
    // takes in the consensus rows of later groups as well.
    const QRectF band = layout.residueArea().adjusted(0, layout.lineGroupHeight(), 0, 0);
    if (h <= 0 || layout.lineGroups() == 0 || !m_font.isValid() || !beginPart(painter, band, area))
        return;
    const Style &style = m_scene.style;
    const QColor grey = QColor::fromRgbF(0.85f, 0.85f, 0.85f);
    const QSizeF fill = fillSize(h);
    const double baseline = layout.fontHeight() + (h - layout.fontHeight()) / 2;
    const double inset = (cw - layout.fontWidth()) / 2;
    for (quint32 g = m_firstLineGroup; g <= m_lastLineGroup; ++g) {
        const std::optional<Strip> strip = consensusStrip(g, area, h);
        if (!strip)
            continue;
        // Only the columns shown: a consensus costs every member's residue in each column.
        const QByteArray consensus =
            m_scene.sequences->consensusSequenceInRange({strip->first, strip->count});
        const QPointF at = strip->at;
        double x = at.x();
        for (qsizetype i = 0; i < consensus.size(); ++i, x += cw) {
            // The consensus goes through the same letter table as the residues, so it follows the
            // case style and finds its colour by the drawn letter.
            const char letter = m_letters[quint8(consensus.at(i))];
            if (style.drawBackgroundColors) {
                const std::optional<QColor> color = m_colors[quint8(letter)];
                painter.fillRect(QRectF(QPointF(x, at.y()) - m_offset, fill),
                                 color ? blend(*color, grey, 0.6) : grey);
            }
            // A zero byte marks a column without a consensus letter: it gets a background but no
            // glyph.
            if (consensus.at(i) != 0)
                addGlyph(m_glyphs, letter, {x + inset, at.y() + baseline});
        }
    }
    painter.setPen(style.textColor);
    flushGlyphs(painter, m_font);
    painter.restore();
}

void QMAlignmentRenderer::drawEqualityInRect(QPainter &painter, const QRectF &area)
{
    const QMAlignmentLayout &layout = *m_scene.layout;
    const double cw = layout.characterWidth();
    const double h = layout.consensusDisplayRealHeight();
    const QRectF marks = layout.residueArea().adjusted(0, 0, 0, -layout.lineGroupSpacing());
    if (h <= 0 || layout.lineGroups() == 0 || !beginPart(painter, marks, area))
        return;
    // Marks of all visible groups are collected and filled in one go, in a single colour. Their
    // coordinates already have m_offset taken off.
    QPainterPath path;
    for (quint32 g = m_firstLineGroup; g <= m_lastLineGroup; ++g) {
        const std::optional<Strip> strip = consensusStrip(g, area, h);
        if (!strip)
            continue;
        const QPointF at = strip->at;
        const quint64 first = strip->first;
        const double cy = at.y() + h / 2 - m_offset.y();
        double cx = at.x() + cw / 2 - m_offset.x();
        for (quint64 j = first; j < first + strip->count; ++j, cx += cw) {
            // Equal columns get a bar over the full height; differing ones get a dot, unless a gap
            // is involved. With h = 10 the bar is 2 wide and the dot 3.6 across.
            if (m_scene.sequences->allSequencesEqualAtPosition(quint32(j)))
                path.addRect(QRectF(cx - 0.1 * h, cy - h / 2, 0.2 * h, h));
            else if (!m_scene.sequences->gapInSequencesAtPosition(quint32(j)))
                path.addEllipse(QPointF(cx, cy), 0.18 * h, 0.18 * h);
        }
    }
    const QColor color = m_scene.style.drawBackgroundColors ? QColor(Qt::black)
                                                            : QColor::fromRgbF(0.05f, 0.1f, 0.75f);
    painter.fillPath(path, color);
    painter.restore();
}

// Position numbers

void QMAlignmentRenderer::drawIndexesInRect(QPainter &painter, const QRectF &area)
{
    const QMAlignmentLayout &layout = *m_scene.layout;
    const double cw = layout.characterWidth();
    const double T = layout.lineGroupTotalHeight();
    const double rowHeight = layout.indexDisplayHeight();
    // Reaches from the first number row to the last, without the rest of the last group. Three
    // groups of 100 with number rows of 12 make 3 * 100 - 100 + 12 = 212.
    const QRectF numbers(layout.residueLeft(), layout.topMargin(),
                         double(layout.charactersPerLine()) * cw,
                         double(layout.lineGroups()) * T - T + rowHeight);
    if (layout.lineGroups() == 0 || !m_littleFont.isValid() || !beginPart(painter, numbers, area))
        return;
    const double d = layout.digitAdvance();
    const double c = layout.littleFontHeight();
    const QPointF zero(layout.residueLeft(), 0);
    for (quint32 g = m_firstLineGroup; g <= m_lastLineGroup; ++g) {
        const double top = layout.lineGroupTop(g);
        const quint64 n = layout.columnCountOfLineGroup(g);
        if (n == 0 || !needsToDrawRect(QRectF(zero.x(), top, double(n) * cw, rowHeight), area))
            continue;
        const quint64 first = layout.firstColumnOfLineGroup(g);
        // Counts the first number, the multiples of 25 and the last number. For n = 60 it is 2 + 1
        // + 1 = 4, giving 1, 25, 50, 60 in the first group. For n = 55 the remainder 5 is below
        // the gap, so it is 3, and 50 gives way to 55.
        const quint64 labels = n / LabelStep + 1 + (n % LabelStep >= LabelMinimumGap ? 1 : 0);
        const double baseline = top + c + (rowHeight - c) / 2;
        const auto label = [&](quint64 number, double left) {
            const QByteArray digits = QByteArray::number(number);
            if (!needsToDrawRect(QRectF(left, top, double(digits.size()) * d, rowHeight), area))
                return;
            for (qsizetype i = 0; i < digits.size(); ++i)
                addGlyph(m_littleGlyphs, digits.at(i), {left + double(i) * d, baseline});
        };
        const auto width = [d](quint64 number) {
            return double(QByteArray::number(number).size()) * d;
        };
        label(first + 1, zero.x());
        // Right-aligned with the last column's edge. With fewer than 10 columns there is one
        // label, and the first number stands alone.
        if (labels > 1)
            label(first + n, zero.x() + double(n) * cw - width(first + n));
        // The labels between, only where the area lies.
        const Span columns = visibleColumns(g, area);
        // With two labels or fewer there is nothing between the ends, and labels - 2 is unsigned,
        // so it would wrap for a single label.
        if (labels <= 2 || columns.isEmpty())
            continue;
        // Takes in one label on either side of the visible columns, as its digits may reach into
        // the area. Columns 60 to 90 give j from 2 to 4, the labels at 50, 75 and 100, as far as
        // the group has them.
        const quint64 from = std::max<quint64>(1, columns.first / LabelStep);
        const quint64 to = std::min<quint64>(labels - 2, columns.last / LabelStep + 1);
        for (quint64 j = from; j <= to; ++j) {
            const quint64 number = first + LabelStep * j;
            // Column 25 of a group covers 24 to 25 cell widths, so its middle is at 24.5.
            const double centre = zero.x() + (double(LabelStep * j) - 0.5) * cw;
            label(number, centre - width(number) / 2);
        }
    }
    painter.setPen(QColor::fromRgbF(0.9f, 0.1f, 0.1f));
    flushGlyphs(painter, m_littleFont);
    painter.restore();
}

// Grid

void QMAlignmentRenderer::drawGridInRect(QPainter &painter, const QRectF &area)
{
    const Style &style = m_scene.style;
    if (!style.drawHorizontalGridLines && !style.drawVerticalGridLines)
        return;
    const QMAlignmentLayout &layout = *m_scene.layout;
    const double cw = layout.characterWidth();
    const double lh = layout.lineHeight();
    const double w = 0.05 * m_font.pixelSize();
    // Outer lines are centred on the edges of the residue area, so without this margin the clip
    // would cut off half their width.
    const QRectF grid = layout.residueArea().adjusted(-2 * w, -2 * w, 2 * w, 2 * w);
    if (layout.lineGroups() == 0 || !beginPart(painter, grid, area))
        return;
    QPen pen(QColor::fromRgbF(0.3f, 0.3f, 0.3f));
    pen.setWidthF(w);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double x0 = layout.residueLeft();
    for (quint32 g = m_firstLineGroup; g <= m_lastLineGroup; ++g) {
        const Span columns = visibleColumns(g, area);
        if (columns.isEmpty())
            continue;
        const double rows = layout.rowsTop(g);
        const double height = layout.lineGroupHeight();
        const double n = layout.columnCountOfLineGroup(g);
        QPainterPath path;
        if (style.drawHorizontalGridLines) {
            // Lines are cut to the area plus one line width, so long ones aren't stroked far
            // outside what is shown, and their ends fall beyond the clip.
            const double left = std::max(x0, area.left() - w);
            const double right = std::min(x0 + n * cw, area.right() + w);
            const Span visible = visibleRows(g, area.top() - w, area.bottom() + w);
            // N + 1 lines: the last row's bottom edge too.
            const quint64 end = visible.isEmpty() ? 0 : quint64(visible.last) + 2;
            // An empty span has first = 1 and end = 0, so the loop doesn't run.
            for (quint64 k = visible.first; k < end; ++k) {
                const double y = rows + double(k) * lh;
                if (!needsToDrawRect(QRectF(x0, y - w / 2, n * cw, w), area))
                    continue;
                path.moveTo(QPointF(left, y) - m_offset);
                path.lineTo(QPointF(right, y) - m_offset);
            }
        }
        if (style.drawVerticalGridLines) {
            const double top = std::max(rows, area.top() - w);
            const double bottom = std::min(rows + height, area.bottom() + w);
            // Runs one past the last visible column to draw its right edge as well.
            for (quint64 k = columns.first; k <= quint64(columns.last) + 1; ++k) {
                const double x = x0 + double(k) * cw;
                if (!needsToDrawRect(QRectF(x - w / 2, rows, w, height), area))
                    continue;
                path.moveTo(QPointF(x, top) - m_offset);
                path.lineTo(QPointF(x, bottom) - m_offset);
            }
        }
        // The path is new for each line group, so lines already stroked aren't drawn again.
        painter.drawPath(path);
    }
    painter.restore();
}
