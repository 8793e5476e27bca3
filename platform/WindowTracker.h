#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace platform {

// Follows the application's main window: the active top-level window, unless that is a
// dialog, a tool window or a pop-up, which leave the main window as it was. A main window
// that is hidden or goes leaves no main window until another one becomes active. Main
// thread only.
class WindowTracker : public QObject
{
    Q_OBJECT

public:
    static WindowTracker &shared();

    QWidget *mainWindow() const { return m_mainWindow; }
    // Whether the window can be the main window.
    static bool canBecomeMainWindow(const QWidget *window);

signals:
    void mainWindowChanged(QWidget *mainWindow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowTracker();
    void activeWindowChanged();
    void setMainWindow(QWidget *window);
    void mainWindowDestroyed(QObject *window);

    QPointer<QWidget> m_mainWindow;
    // The same window, kept for the moment it is destroyed.
    QObject *m_watched = nullptr;
};

} // namespace platform
