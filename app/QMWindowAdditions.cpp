/*
 * Resizes a window about its horizontal centre, either in one step or through a short geometry
 * animation.
 */
#include "app/QMWindowAdditions.h"

#include <QPropertyAnimation>
#include <QWidget>

namespace QMWindowAdditions {

void setContentSize(QWidget *window, const QSize &size, bool display, bool animate)
{
    const QRect frame = window->geometry();
    // Half the width change comes off x: growing from 400 to 500 at x 100 gives x 50.
    const QRect target(frame.x() - (size.width() - frame.width()) / 2, frame.y(), size.width(),
                       size.height());
    if (animate && window->isVisible()) {
        auto *animation = new QPropertyAnimation(window, "geometry", window);
        animation->setDuration(200);
        animation->setEndValue(target);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    window->setGeometry(target);
    if (display)
        window->repaint();
}

} // namespace QMWindowAdditions
