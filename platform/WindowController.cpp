/*
 * Ties a window to its controller and document through a property on the window, an event filter
 * and the document's change signals. A window comes in through window() or setWindow(), and
 * installWindow then sets up the property and the filter. A close request reaches eventFilter
 * first, which may put the question to the document and hold the window open until the answer;
 * close() marks the closing as approved so that the filter lets it pass. Both ways end in
 * windowIsClosing, which acts once per controller.
 */
#include "platform/WindowController.h"

#include "platform/Document.h"
#include "platform/InterfaceLoader.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace platform {

namespace {

const char *const ControllerProperty = "platform.windowController";

WindowController::MenuBarMaker &mainMenuMaker()
{
    static WindowController::MenuBarMaker maker;
    return maker;
}

} // namespace

WindowController::WindowController(const QString &interfacePath) : m_interfacePath(interfacePath) {}

WindowController::~WindowController()
{
    delete m_window.data();
}

WindowController *WindowController::forWindow(const QWidget *window)
{
    if (!window)
        return nullptr;
    // The property sits on the top-level window, so a child widget finds the controller too; a
    // window without it gives null.
    return qobject_cast<WindowController *>(
        window->window()->property(ControllerProperty).value<QObject *>());
}

QWidget *WindowController::window()
{
    if (!m_window && !m_loadFailed && !m_interfacePath.isEmpty()) {
        QWidget *window = InterfaceLoader::load(m_interfacePath, this);
        // A failed load is remembered, so later calls return null without trying again.
        m_loadFailed = !window;
        if (window) {
            installWindow(window);
            windowDidLoad();
        }
    }
    return m_window;
}

void WindowController::setWindow(QWidget *window)
{
    if (window == m_window)
        return;
    // Deleting the old window also clears the QPointer, so m_window is null when windowChanged
    // announces that there is none.
    delete m_window.data();
    if (window)
        installWindow(window);
    else
        emit windowChanged();
}

void WindowController::setMainMenuMaker(MenuBarMaker maker)
{
    mainMenuMaker() = std::move(maker);
}

QPoint WindowController::cascadeTopLeftFromPoint(QWidget *window, const QPoint &topLeft)
{
    const QScreen *screen = window->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QPoint placed = topLeft.isNull() ? window->pos() : topLeft;
    if (!topLeft.isNull())
        window->move(placed);
    QPoint next = placed + QPoint(CascadeStep, CascadeStep);
    const QRect nextFrame(next, window->frameGeometry().size());
    // With a free area of 1000 by 800 at (0, 0) and a 400 by 300 frame, placing at (100, 100)
    // answers (122, 122); placing at (590, 100) would put the next right edge past 1000, so it
    // answers (22, 22).
    if (area.isValid() && !area.contains(nextFrame))
        next = area.topLeft() + QPoint(CascadeStep, CascadeStep);
    return next;
}

void WindowController::installWindow(QWidget *window)
{
    // An empty menu bar (as Designer puts in every main window) gives way to the main menu.
    auto *mainWindow = qobject_cast<QMainWindow *>(window);
    QWidget *menu = mainWindow ? mainWindow->menuWidget() : nullptr;
    if (mainWindow && mainMenuMaker() && (!menu || menu->actions().isEmpty())) {
        if (QMenuBar *bar = mainMenuMaker()())
            mainWindow->setMenuBar(bar);
    }
    m_window = window;
    window->setProperty(ControllerProperty, QVariant::fromValue<QObject *>(this));
    window->installEventFilter(this);
    synchronizeWindowTitleWithDocumentName();
    emit windowChanged();
}

void WindowController::showWindow()
{
    if (QWidget *shown = window()) {
        shown->show();
        shown->raise();
        shown->activateWindow();
    }
}

void WindowController::close()
{
    // Set before the window closes, or the filter could ask the document again. The
    // windowIsClosing call below also covers a controller without a window.
    m_closeApproved = true;
    if (m_window)
        m_window->close();
    windowIsClosing();
}

void WindowController::setDocument(Document *document)
{
    if (document == m_document)
        return;
    // Only the old document's signals to this controller are cut.
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (document) {
        connect(document, &Document::displayNameChanged, this,
                &WindowController::synchronizeWindowTitleWithDocumentName);
        connect(document, &Document::documentEditedChanged, this,
                &WindowController::synchronizeWindowTitleWithDocumentName);
    }
    synchronizeWindowTitleWithDocumentName();
    emit documentChanged();
}

UndoManager *WindowController::undoManager()
{
    return m_document ? m_document->undoManager() : nullptr;
}

QString WindowController::windowTitleForDocumentDisplayName(const QString &displayName) const
{
    return displayName;
}

void WindowController::synchronizeWindowTitleWithDocumentName()
{
    if (!m_window || !m_document)
        return;
    // "[*]" is where the window shows its edited mark.
    m_window->setWindowTitle(windowTitleForDocumentDisplayName(m_document->displayName()) +
                             QStringLiteral("[*]"));
    m_window->setWindowModified(m_document->isDocumentEdited());
}

void WindowController::windowIsClosing()
{
    if (m_closed)
        return;
    // Set before the signal and the document call, so a nested call returns at once.
    m_closed = true;
    emit windowWillClose();
    if (m_document)
        m_document->removeWindowController(this);
}

bool WindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    if (!m_closeApproved && m_shouldCloseDocument && m_document) {
        // The answer may come after the document is gone, which the QPointer detects.
        const QPointer<Document> document = m_document;
        m_document->canCloseDocument([document](bool shouldClose) {
            if (shouldClose && document)
                document->close();
        });
        // Answered at once (nothing to save, or a recorded answer): this close goes through.
        if (m_closeApproved)
            return false;
        // No approval yet, so the window stays open and the event stops here.
        event->ignore();
        return true;
    }
    windowIsClosing();
    return false;
}

} // namespace platform
