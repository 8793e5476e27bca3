#pragma once

#include "app/QMWindowController.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>

// The base of the floating inspector panels. An inspector follows one window controller,
// its inspectable (set by the inspector manager from the application's main window), held
// weakly so that a closed window never leaves it dangling; it refreshes whenever one of the
// inspectable's inspection keys changes, answers the inspectable's undo manager for undo
// and redo typed in the panel, and is titled after the inspectable. Panels are tool windows
// that never belong to a document.
class QMInspector : public QMWindowController
{
    Q_OBJECT

public:
    QMInspector();
    ~QMInspector() override;

    QMWindowController *inspectable() const { return m_inspectable; }
    // Commits pending edits, follows the controller (or none) and refreshes.
    void setInspectable(QMWindowController *inspectable);

    // An inspector never belongs to a document.
    void setDocument(platform::Document *document) override { Q_UNUSED(document) }

    // Retitles the panel; subclasses refresh their contents and call it.
    virtual void update();
    // Ends pending edits; false keeps the panel from hiding or closing.
    virtual bool commit() { return true; }

    bool isVisible();
    bool isActive();
    // Refreshes, then shows the panel in front and makes it the key window.
    void show(QObject *sender = nullptr);
    // Takes the panel off the screen when commit() agrees.
    void hide(QObject *sender = nullptr);
    // Hides an active panel; shows (or brings to the front) any other.
    void toggle(QObject *sender = nullptr);

    // The inspectable's undo manager, so undo in the panel acts on the inspected window.
    platform::UndoManager *undoManager() override;
    // "Inspector of %@", or "Inspector" without a name.
    virtual QString windowTitleForName(const QString &name) const;
    // The title for the inspectable's inspection name.
    QString windowTitle() const;

protected:
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void observeInspectable();

    QPointer<QMWindowController> m_inspectable;
    QMetaObject::Connection m_observation;
    QMetaObject::Connection m_destruction;
};
