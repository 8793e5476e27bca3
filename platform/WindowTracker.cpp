/*
 * Keeps one application-wide record of the main window. A change of the focused window leads to a
 * look at QApplication's active window, which replaces the recorded one if it qualifies. The
 * recorded window is watched through an event filter for hiding and through its destroyed signal,
 * and either one clears the record. The new state is stored before mainWindowChanged is emitted,
 * so a receiver that asks the tracker sees it.
 */
#include "platform/WindowTracker.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace platform {

WindowTracker &WindowTracker::shared()
{
    static WindowTracker *tracker = new WindowTracker;
    return *tracker;
}

// Connects to qApp, so the first call of shared() must come after the application object is made.
WindowTracker::WindowTracker()
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &WindowTracker::activeWindowChanged);
}

bool WindowTracker::canBecomeMainWindow(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    return type == Qt::Window || type == Qt::Widget;
}

void WindowTracker::activeWindowChanged()
{
    // Null while no window of the application is active; that fails the check and keeps the main
    // window.
    QWidget *window = QApplication::activeWindow();
    if (canBecomeMainWindow(window))
        setMainWindow(window);
}

void WindowTracker::setMainWindow(QWidget *window)
{
    if (m_watched == window)
        return;
    if (m_watched) {
        m_watched->removeEventFilter(this);
        disconnect(m_watched, &QObject::destroyed, this, &WindowTracker::mainWindowDestroyed);
    }
    m_watched = window;
    m_mainWindow = window;
    if (window) {
        window->installEventFilter(this);
        // Destruction reaches no event filter.
        connect(window, &QObject::destroyed, this, &WindowTracker::mainWindowDestroyed);
    }
    emit mainWindowChanged(window);
}

void WindowTracker::mainWindowDestroyed(QObject *window)
{
    // The QPointer may already read null here, so the raw pointer is compared.
    if (window != m_watched)
        return;
    m_watched = nullptr;
    m_mainWindow = nullptr;
    emit mainWindowChanged(nullptr);
}

bool WindowTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::Hide)
        setMainWindow(nullptr);
    return QObject::eventFilter(watched, event);
}

} // namespace platform
