#pragma once

#include "editors/QMAlignmentSelection.h"

#include <QColor>
#include <QRawFont>
#include <QRectF>
#include <QRegion>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QMAlignmentLayout;
class QMGlyphGenerator;
class QMSequenceArray;
class QPainter;

namespace platform {
class IndexSet;
}

// Draws an alignment as its layout places it: the names, the residue cells with their colours
// and the block selection, the consensus row or the identity marks, the position numbers and
// the grid. The same pass draws to the screen and to the printer. Every part, row strip and
// label is tested against the area being drawn before anything is drawn, and only the columns
// of each line group that meet the area are visited, so a pass costs what the area shows.
class QMAlignmentRenderer
{
public:
    struct Style
    {
        bool drawBackgroundColors = true;
        bool drawHorizontalGridLines = true;
        bool drawVerticalGridLines = true;
        bool uppercase = true;
        QColor textColor = Qt::black;
        QColor selectionColor = QColor(212, 212, 212);
    };

    // What one pass draws.
    struct Scene
    {
        const QMSequenceArray *sequences = nullptr;
        const QMAlignmentLayout *layout = nullptr;
        QMAlignmentSelection selection;
        const platform::IndexSet *nameSelection = nullptr;
        Style style;
    };

    QMAlignmentRenderer();
    ~QMAlignmentRenderer();

    // The residue font and the position numbers' font, sized in drawing units.
    void setFonts(const QRawFont &font, const QRawFont &littleFont);
    const QRawFont &font() const { return m_font; }

    // Draws the area (view coordinates) of the scene. View points are drawn at their
    // coordinates less the offset; dirty, in those drawing coordinates, is the part that needs
    // drawing (empty: all of the area).
    void drawRect(QPainter &painter, const QRectF &area, const QPointF &offset,
                  const QRegion &dirty, const Scene &scene);
    // The rectangle meets the area and the dirty region.
    bool needsToDrawRect(const QRectF &rect, const QRectF &area) const;

private:
    // Columns or member rows of a line group, both ends included.
    struct Span
    {
        quint32 first;
        quint32 last;
        bool isEmpty() const { return first > last; }
    };

    // The shown part of a line group's consensus cells or identity marks.
    struct Strip
    {
        quint32 first;
        quint32 count;
        QPointF at;
    };

    void drawSequenceNamesInRect(QPainter &painter, const QRectF &area);
    void drawSequencesInRect(QPainter &painter, const QRectF &area);
    void drawConsensusInRect(QPainter &painter, const QRectF &area);
    void drawEqualityInRect(QPainter &painter, const QRectF &area);
    void drawIndexesInRect(QPainter &painter, const QRectF &area);
    void drawGridInRect(QPainter &painter, const QRectF &area);

    // Saves the state and clips to the part's area; false (nothing saved) when the part
    // needs no drawing.
    bool beginPart(QPainter &painter, const QRectF &part, const QRectF &area);
    void prepareColors();
    // Columns of a line group that meet the area, relative to the group's first column.
    Span visibleColumns(quint32 lineGroup, const QRectF &area) const;
    // The member rows of the group that meet the band from top to bottom.
    Span visibleRows(quint32 lineGroup, double top, double bottom) const;
    // The part of the group's consensus strip of the height that needs drawing.
    std::optional<Strip> consensusStrip(quint32 lineGroup, const QRectF &area, double height) const;
    double glyphAdvance(char character);
    void addGlyph(std::shared_ptr<QMGlyphGenerator> &glyphs, char character, QPointF position);
    void flushGlyphs(QPainter &painter, const QRawFont &font);
    // The cell's fill, widened where no grid line hides the seams between neighbours.
    QSizeF fillSize(double height) const;

    QRawFont m_font;
    QRawFont m_littleFont;
    std::shared_ptr<QMGlyphGenerator> m_glyphs;
    std::shared_ptr<QMGlyphGenerator> m_littleGlyphs;
    std::array<double, 256> m_advances;

    // Per pass.
    Scene m_scene;
    QPointF m_offset;
    QRegion m_dirty;
    quint32 m_firstLineGroup = 0;
    quint32 m_lastLineGroup = 0;
    // The byte as drawn in the chosen case, and its residue colour.
    std::array<char, 256> m_letters;
    std::array<std::optional<QColor>, 256> m_colors;

    // Reused by every pass.
    std::vector<quint32> m_glyphBuffer;
    std::vector<QPointF> m_positionBuffer;
};
