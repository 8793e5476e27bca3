/*
 * Keeps the registered inspectors pointed at the controller of the application's main window. The
 * window tracker's signal leads to activeWindowChanged(), which looks the controller up once and
 * hands it to the inspectors that still exist.
 */
#include "editors/QMInspectorManager.h"

#include "editors/QMInspector.h"
#include "platform/WindowTracker.h"

QMInspectorManager &QMInspectorManager::sharedInstance()
{
    // Held by pointer and not deleted here, so no static destructor ends it while the program
    // exits.
    static QMInspectorManager *manager = new QMInspectorManager;
    return *manager;
}

QMInspectorManager::QMInspectorManager()
{
    connect(&platform::WindowTracker::shared(), &platform::WindowTracker::mainWindowChanged, this,
            &QMInspectorManager::activeWindowChanged);
}

void QMInspectorManager::addInspector(QMInspector *inspector)
{
    m_inspectors.removeAll(inspector);
    m_inspectors.append(inspector);
    inspector->setInspectable(currentInspectable());
}

void QMInspectorManager::removeInspector(QMInspector *inspector)
{
    inspector->setInspectable(nullptr);
    m_inspectors.removeAll(inspector);
}

QList<QMInspector *> QMInspectorManager::inspectors() const
{
    QList<QMInspector *> inspectors;
    for (const QPointer<QMInspector> &inspector : m_inspectors) {
        // The weak pointer of a deleted inspector turns null; it is passed over here but stays in
        // the list.
        if (inspector)
            inspectors.append(inspector);
    }
    return inspectors;
}

QMWindowController *QMInspectorManager::currentInspectable()
{
    QWidget *window = platform::WindowTracker::shared().mainWindow();
    return window
               ? qobject_cast<QMWindowController *>(platform::WindowController::forWindow(window))
               : nullptr;
}

void QMInspectorManager::activeWindowChanged()
{
    QMWindowController *inspectable = currentInspectable();
    for (QMInspector *inspector : inspectors())
        inspector->setInspectable(inspectable);
}
