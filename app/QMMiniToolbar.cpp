/*
 * Paints a grey gradient strip with a dark bottom line, and closes a one-unit gap to its parent's
 * top edge when Qt polishes it.
 */
#include "app/QMMiniToolbar.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

QMMiniToolbar::QMMiniToolbar(QWidget *parent) : QWidget(parent) {}

void QMMiniToolbar::awakeFromNib()
{
    const QRect frame = geometry();
    // The bottom edge stays put: top 1 with height 20 becomes top 0 with height 21, and top -1
    // gives height 19.
    if (frame.top() != 0 && qAbs(frame.top()) <= 1)
        setGeometry(frame.x(), 0, frame.width(), frame.height() + frame.top());
}

bool QMMiniToolbar::event(QEvent *event)
{
    // Polished once before it is first shown, when its interface file has placed it.
    if (event->type() == QEvent::Polish)
        awakeFromNib();
    return QWidget::event(event);
}

void QMMiniToolbar::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    const QRectF bounds = rect();
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    gradient.setColorAt(1, QColor::fromRgbF(0.8f, 0.8f, 0.8f));
    painter.fillRect(bounds, gradient);
    painter.setPen(QColor::fromRgbF(0.4f, 0.4f, 0.4f));
    // Half a unit up is the middle of the last pixel row, so the line falls inside the strip.
    painter.drawLine(QPointF(0, bounds.height() - 0.5),
                     QPointF(bounds.width(), bounds.height() - 0.5));
}
