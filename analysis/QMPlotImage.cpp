/*
 * Recognises a plot by its bytes and makes it drawable at a size in points. fromData sends
 * PostScript through Ghostscript to a bitmap, keeps SVG as a shared renderer and leaves other data
 * to Qt's image readers. Afterwards m_svg decides the path: draw and bitmap use the renderer if
 * there is one and the stored bitmap otherwise. Failures give an image of empty size, which isNull
 * reports.
 */
#include "analysis/QMPlotImage.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>

namespace {

bool isPostScriptData(const QByteArray &data)
{
    return data.startsWith("%!PS") || data.startsWith("\xc5\xd0\xd3\xc6");
}

bool looksLikeSvg(const QByteArray &data)
{
    // Only the first 1024 bytes are searched, which leaves room for a prologue: a tag starting at
    // byte 1020 is still found, one at 1021 is not.
    return data.left(1024).contains("<svg");
}

// EMBOSS puts its SVG inside a "document" element, which SVG readers refuse: keep the svg
// element alone.
QByteArray unwrappedSvg(const QByteArray &data)
{
    const qsizetype start = data.indexOf("<svg");
    const qsizetype end = data.lastIndexOf("</svg>");
    if (start < 0 || end < start)
        return data;
    // The 6 is the length of the closing tag. For <d><svg></svg></d>, start is 3 and end is 8, so
    // 11 characters are kept. Taking the last closing tag keeps nested svg elements whole.
    return data.mid(start, end + 6 - start);
}

} // namespace

QMPlotImage::QMPlotImage(const QImage &bitmap) : m_bitmap(bitmap), m_size(bitmap.size()) {}

QMPlotImage QMPlotImage::fromData(const QByteArray &data)
{
    // Tested before SVG, so that PostScript which merely mentions an svg tag is not mistaken for
    // one.
    if (isPostScriptData(data))
        return fromPostScript(data);
    if (looksLikeSvg(data))
        return fromSvg(data);
    return QMPlotImage(QImage::fromData(data));
}

QMPlotImage QMPlotImage::fromSvg(const QByteArray &data)
{
    auto renderer = std::make_shared<QSvgRenderer>(unwrappedSvg(data));
    if (!renderer->isValid())
        return {};
    QMPlotImage image;
    image.m_size = renderer->defaultSize();
    const QRectF box = renderer->viewBoxF();
    // The view box gives the size where there is one; the renderer's default size, in whole units,
    // is the fallback.
    if (!box.isEmpty())
        image.m_size = box.size();
    image.m_svg = std::move(renderer);
    return image;
}

QMPlotImage QMPlotImage::fromPostScript(const QByteArray &data)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    QTemporaryDir dir;
    if (gs.isEmpty() || !dir.isValid())
        return {};
    const QString input = dir.filePath(QStringLiteral("plot.ps"));
    const QString output = dir.filePath(QStringLiteral("plot.png"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    // Closing flushes buffered bytes, so Ghostscript reads the complete plot.
    file.close();
    // -dSAFER keeps the program from touching files other than its own output.
    QProcess process;
    process.start(gs, {QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                       QStringLiteral("-dNOPAUSE"), QStringLiteral("-dQUIET"),
                       QStringLiteral("-dEPSCrop"), QStringLiteral("-sDEVICE=png16m"),
                       QStringLiteral("-r%1").arg(PostScriptResolution),
                       QStringLiteral("-dTextAlphaBits=4"), QStringLiteral("-dGraphicsAlphaBits=4"),
                       QStringLiteral("-sOutputFile=") + output, input});
    // With its input closed, Ghostscript meets end of file instead of waiting for commands.
    process.closeWriteChannel();
    // Also fails if the program did not start. After a minute's wait the plot is given up, and the
    // QProcess destructor kills what still runs.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    const QImage bitmap(output);
    if (bitmap.isNull())
        return {};
    QMPlotImage image(bitmap);
    // Converts pixels to points: 2550 pixels at 300 dots per inch are 612 points.
    image.m_size = QSizeF(bitmap.size()) * 72.0 / PostScriptResolution;
    image.m_postScript = true;
    return image;
}

QImage QMPlotImage::bitmap() const
{
    if (!m_svg)
        return m_bitmap;
    QImage image(m_size.toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and an SVG need not paint its whole background.
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter, QRectF(QPointF(), m_size));
    return image;
}

void QMPlotImage::draw(QPainter &painter, const QRectF &target) const
{
    if (m_svg) {
        m_svg->render(&painter, target);
        return;
    }
    // Saving and restoring keeps the smoothing hint from affecting the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_bitmap);
    painter.restore();
}
