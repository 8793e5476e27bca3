#pragma once

#include "platform/Document.h"
#include "platform/InterfaceOwner.h"
#include "platform/Responder.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QMenuBar;

namespace platform {

class UndoManager;

// Owns one window, loaded from an interface file (with the controller as owner) the first
// time it is asked for, and links it to its document: the window's title follows the
// document's display name and edited state, closing the window closes the document (after
// the save-changes question) when the controller says so, and otherwise leaves the
// document. The window knows its controller (forWindow). Main thread only.
class WindowController : public QObject, public Responder, public InterfaceOwner
{
    Q_OBJECT

public:
    // The window is loaded from the interface file at the path when first asked for.
    explicit WindowController(const QString &interfacePath = QString());
    ~WindowController() override;

    static WindowController *forWindow(const QWidget *window);

    QString windowInterfacePath() const { return m_interfacePath; }
    void setWindowInterfacePath(const QString &path) { m_interfacePath = path; }
    // Loads the window when needed; none when there is no interface file or it fails to
    // load.
    QWidget *window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    // Takes ownership of a window made in code.
    void setWindow(QWidget *window);

    // Shows the window and brings it to the front.
    void showWindow();
    // Closes the window without asking and leaves the document.
    void close();

    Document *document() const { return m_document; }
    // Documents call this when they add or remove the controller.
    virtual void setDocument(Document *document);
    bool shouldCloseDocument() const { return m_shouldCloseDocument; }
    void setShouldCloseDocument(bool shouldClose) { m_shouldCloseDocument = shouldClose; }

    // The window's undo manager for its undo and redo commands; the base answers the
    // document's.
    virtual UndoManager *undoManager();

    virtual QString windowTitleForDocumentDisplayName(const QString &displayName) const;
    void synchronizeWindowTitleWithDocumentName();

    // Places the window's top left corner at the point, or leaves it where it is for (0, 0),
    // and answers the point one cascade step further, back at the top left of the screen's
    // free area when the next window would leave it.
    static QPoint cascadeTopLeftFromPoint(QWidget *window, const QPoint &topLeft);
    static constexpr int CascadeStep = 22;

    // Linux has no global menu bar: every main window (QMainWindow) a controller loads gets
    // one from the maker, which the application sets.
    using MenuBarMaker = std::function<QMenuBar *()>;
    static void setMainMenuMaker(MenuBarMaker maker);

signals:
    void windowChanged();
    void documentChanged();
    // The window is about to close for good.
    void windowWillClose();

protected:
    // After the interface file's objects exist and its outlets are bound.
    virtual void windowDidLoad() {}
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void installWindow(QWidget *window);
    void windowIsClosing();

    QString m_interfacePath;
    QPointer<QWidget> m_window;
    bool m_loadFailed = false;
    QPointer<Document> m_document;
    bool m_shouldCloseDocument = false;
    // Set once closing was agreed on, so that the close event goes through.
    bool m_closeApproved = false;
    bool m_closed = false;
};

} // namespace platform
