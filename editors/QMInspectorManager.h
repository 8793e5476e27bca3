#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QMInspector;
class QMWindowController;

// Follows the application's main window (through the window tracker, which ignores tool
// windows, dialogs and pop-ups, and keeps the last main window while the application is
// inactive) and hands its controller to every registered inspector.
class QMInspectorManager : public QObject
{
    Q_OBJECT

public:
    static QMInspectorManager &sharedInstance();
    // The one inspector of the class, made and registered at the first call.
    template <typename Inspector> static Inspector *sharedInspector()
    {
        static Inspector *const inspector = [] {
            auto *made = new Inspector;
            made->init();
            sharedInstance().addInspector(made);
            return made;
        }();
        return inspector;
    }

    // Appends the inspector (moving it to the end when listed) and hands it the current
    // inspectable.
    void addInspector(QMInspector *inspector);
    // Leaves the inspector following nothing.
    void removeInspector(QMInspector *inspector);
    QList<QMInspector *> inspectors() const;

    // The main window's controller, when it is one of the system's; none otherwise.
    static QMWindowController *currentInspectable();
    void activeWindowChanged();

private:
    QMInspectorManager();

    QList<QPointer<QMInspector>> m_inspectors;
};
