/*
 * Swallows the window system's close requests and Escape key presses on the watched object; a
 * close() call from code still passes.
 */
#include "app/QMSheetGuard.h"

#include <QEvent>
#include <QKeyEvent>

bool QMSheetGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && event->spontaneous()) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return true;
    return QObject::eventFilter(watched, event);
}
