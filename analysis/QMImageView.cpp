/*
 * Draws a plot scaled and turned about its middle, and works out the room it needs. The setters
 * store a value and call updateView, while the control actions wrap them in keepingVisibleCentre
 * to carry the scroll position along. On screen both the size and the drawing use the zoom and the
 * sum of the two angles; in print both start from the rotation offset alone. These pairs must stay
 * in step, or the plot no longer fits its frame.
 */
#include "analysis/QMImageView.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

constexpr float DegreesToRadians = 0.017453292519943278f;

} // namespace

QMImageView::QMImageView(QWidget *parent) : QMView(parent)
{
    setAutoSizeSettings({3, 3});
    PrintSettings print;
    print.xPin = 0;
    print.yPin = 0;
    print.xSource = 2;
    print.ySource = 2;
    print.xMode = 3;
    print.yMode = 3;
    print.keepRatio = true;
    setPrintSettings(print);
}

void QMImageView::setImage(const QMPlotImage &image)
{
    m_image = image;
    updateView();
}

void QMImageView::setZoomFactor(float zoomFactor)
{
    m_zoomFactor = zoomFactor;
    updateView();
}

void QMImageView::setRotation(float rotation)
{
    m_rotation = rotation;
    updateView();
}

void QMImageView::setRotationOffset(float rotationOffset)
{
    m_rotationOffset = rotationOffset;
    updateView();
}

QSizeF QMImageView::reallyOptimalSize() const
{
    return sizeWithRotation(m_rotation + m_rotationOffset, m_zoomFactor);
}

QSizeF QMImageView::optimalSize() const
{
    const QSizeF size = reallyOptimalSize();
    if (!isInScrollView())
        return size;
    return size.expandedTo(superviewBoundsSize());
}

QSizeF QMImageView::optimalPrintSize() const
{
    return sizeWithRotation(m_rotationOffset, 1);
}

QSizeF QMImageView::sizeWithRotation(float angle, float zoomFactor) const
{
    const QSizeF imageSize = m_image.isNull() ? QSizeF(0, 0) : m_image.size();
    // The bounding box is the same for opposite angles and repeats every 180 degrees. Above 90 the
    // angle is reduced by 90 and the sides are swapped: a 200 by 100 plot at 120 degrees is
    // computed at 30 as about 223 by 187 and returned as 187 by 223.
    float a = std::fabs(angle);
    while (a >= 180)
        a -= 180;
    const bool swap = a > 90;
    if (swap)
        a -= 90;
    const float c = std::sin((90 - a) * DegreesToRadians);
    const float s = std::sin(a * DegreesToRadians);
    const double w = imageSize.width(), h = imageSize.height();
    const QSizeF size(zoomFactor * (w * c + h * s), zoomFactor * (h * c + w * s));
    return swap ? size.transposed() : size;
}

void QMImageView::drawRect(QPainter &painter, const QRectF &)
{
    if (m_image.isNull())
        return;
    const bool printing = !isDrawingToScreen();
    float angle = m_rotationOffset + m_rotation;
    double scale = m_zoomFactor;
    if (printing) {
        angle = m_rotationOffset;
        const double printWidth = optimalPrintSize().width();
        // A plot 200 wide in a frame of 500 is drawn at 2.5; a zero width falls back to 1 instead
        // of dividing by zero.
        scale = printWidth > 0 ? frameSize().width() / printWidth : 1;
    }
    const QSizeF imageSize = m_image.size();
    // The steps apply to the plot in reverse order: its middle moves to the origin, is turned and
    // scaled there, and then moves to the frame's middle, less the drawing offset.
    QTransform transform;
    transform.translate(-drawingOffset().x(), -drawingOffset().y());
    transform.translate(frameSize().width() / 2, frameSize().height() / 2);
    transform.scale(scale, scale);
    transform.rotate(angle);
    transform.translate(-imageSize.width() / 2, -imageSize.height() / 2);
    painter.save();
    painter.setTransform(transform, true);
    m_image.draw(painter, QRectF(QPointF(), imageSize));
    painter.restore();
}

void QMImageView::keepingVisibleCentre(const std::function<void()> &change)
{
    double rx = 0, ry = 0;
    const QRectF visible = visibleRect();
    const QSizeF before = frameSize();
    // The centre is remembered as a fraction of the frame, hence the check for an empty one. A
    // centre at 300 of 600 gives 0.5 and lands at 600 when the frame grows to 1200.
    if (isInScrollView() && !before.isEmpty()) {
        rx = visible.center().x() / before.width();
        ry = visible.center().y() / before.height();
    }
    change();
    if (!isInScrollView())
        return;
    // The frame must have its new size before it is read for the scroll target.
    updateSize();
    const QSizeF after = frameSize();
    QRectF target(QPointF(), visible.size());
    target.moveCenter(QPointF(rx * after.width(), ry * after.height()));
    scrollPoint(target.topLeft());
}

void QMImageView::takeRotationFrom(float value)
{
    keepingVisibleCentre([this, value] { setRotation(value); });
}

void QMImageView::takeZoomFrom(float value)
{
    keepingVisibleCentre([this, value] { setZoomFactor(value); });
}
