#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QRectF>
#include <QSizeF>

#include <memory>

class QPainter;
class QSvgRenderer;

// A plot of an analysis program as its window shows and prints it: a bitmap (PNG and the
// other formats Qt reads, and PostScript, which Ghostscript renders at print resolution) or
// vector drawing (SVG). Sizes are in points. A copy shares the drawing.
class QMPlotImage
{
public:
    // Ghostscript's resolution for PostScript plots, in dots per inch.
    static constexpr int PostScriptResolution = 300;

    QMPlotImage() = default;
    explicit QMPlotImage(const QImage &bitmap);

    // None (a null image) when the bytes are no plot this system can show.
    static QMPlotImage fromData(const QByteArray &data);

    bool isNull() const { return m_size.isEmpty(); }
    QSizeF size() const { return m_size; }
    bool isVector() const { return m_svg != nullptr; }
    bool isPostScript() const { return m_postScript; }
    // The bitmap; for a vector plot, one rendered at its size.
    QImage bitmap() const;

    // Draws the whole plot into the rectangle.
    void draw(QPainter &painter, const QRectF &target) const;

private:
    static QMPlotImage fromSvg(const QByteArray &data);
    static QMPlotImage fromPostScript(const QByteArray &data);

    QImage m_bitmap;
    std::shared_ptr<QSvgRenderer> m_svg;
    QSizeF m_size;
    bool m_postScript = false;
};

Q_DECLARE_METATYPE(QMPlotImage)
