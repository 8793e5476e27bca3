/*
 * Turns events and named actions into calls on the subclass: presses become mouseDown with a click
 * count, key commands become scrolling, focus moves or a click on the default button. Fonts pass
 * through setFont, which derives the little font, and makeFonts, which builds the raw fonts before
 * fontsMade lets the subclass take them up; entering and leaving a print layout runs the same path
 * at another scale. Undo entries go to the current undo manager, and the managers used are
 * remembered so that the destructor can withdraw entries that would call a destroyed view.
 */
#include "editors/QMEditorView.h"

#include "app/QMEditLock.h"
#include "editors/QMResidueFonts.h"
#include "editors/QMTextFinder.h"
#include "platform/ActionDispatcher.h"
#include "platform/WindowController.h"

#include <QApplication>
#include <QFontDialog>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// The little font (position numbers, names) to the residues' font.
constexpr double LittleFontScale = 0.75;

} // namespace

QMEditorView::QMEditorView(QWidget *parent) : QMView(parent)
{
    using Handler = void (QMEditorView::*)();
    static const std::pair<const char *, Handler> actions[] = {
        {"scrollPageDown:", &QMEditorView::scrollPageDown},
        {"scrollPageUp:", &QMEditorView::scrollPageUp},
        {"scrollLineDown:", &QMEditorView::scrollLineDown},
        {"scrollLineUp:", &QMEditorView::scrollLineUp},
        {"insertNewline:", &QMEditorView::insertNewline},
        {"insertTab:", &QMEditorView::insertTab},
        {"insertBacktab:", &QMEditorView::insertBacktab},
    };
    addActions(this, actions);
    // Registered apart from the table because it needs the sender, which the table's handlers
    // drop.
    platform::Responder::addAction(QStringLiteral("changeFont:"),
                                   [this](QObject *sender) { changeFont(sender); });
}

QMEditorView::~QMEditorView()
{
    // The window may be half gone by now: only the managers registered with are asked.
    for (const QPointer<platform::UndoManager> &manager : std::as_const(m_registeredUndoManagers))
        if (manager)
            manager->removeAllActionsWithTarget(this);
}

// Fonts

void QMEditorView::setFont(const QFont &font, bool update)
{
    if (font != m_font) {
        m_font = font;
        // A 12-point font gives a little font of 9 points.
        m_littleFont = QMResidueFonts::withPointSize(font, QMResidueFonts::pointSizeOf(font) *
                                                               LittleFontScale);
        // Qualified because this class's own setFont hides the widget's. It keeps the widget's
        // font in step with m_font.
        QWidget::setFont(m_font);
        makeFonts();
    }
    if (update)
        fontSettingsChanged();
}

void QMEditorView::changeFont(QObject *sender)
{
    // A sender that is null or not a font dialog leaves the font as it is.
    if (auto *panel = qobject_cast<QFontDialog *>(sender))
        setFont(panel->currentFont());
}

void QMEditorView::makeFonts()
{
    // The result depends on m_printLayout as well as on the fonts, so this must run again whenever
    // that flag changes.
    const double units = unitsPerPoint();
    m_rawFont = QMResidueFonts::rawFont(m_font, units);
    m_littleRawFont = QMResidueFonts::rawFont(m_littleFont, units);
    fontsMade();
}

// At 96 dots per inch the screen factor is 96 / 72 = 1.333, so a 12-point font measures 16 units;
// in a print layout it measures 12.
double QMEditorView::unitsPerPoint() const
{
    // Print layouts are in points; the screen draws in device-independent pixels.
    return m_printLayout ? 1.0 : logicalDpiY() / 72.0;
}

void QMEditorView::beginPrintLayout(double scale)
{
    // Saved only on entry, so that a second call scales from the screen font again. With 12
    // points, scale 0.5 gives 6 and a following 0.8 gives 9.6, not 4.8.
    if (!m_printLayout)
        m_screenFont = m_font;
    // Set before the fonts are made, since unitsPerPoint reads it.
    m_printLayout = true;
    setFont(QMResidueFonts::withPointSize(m_screenFont,
                                          QMResidueFonts::pointSizeOf(m_screenFont) * scale),
            false);
    // Needed even after setFont, which makes no fonts when the font is unchanged: at scale 1 the
    // point size stays the same while the units change.
    makeFonts();
}

bool QMEditorView::endPrintLayout()
{
    if (!m_printLayout)
        return false;
    // Cleared first so that the fonts below are made in screen units again.
    m_printLayout = false;
    setFont(m_screenFont, false);
    makeFonts();
    return true;
}

bool QMEditorView::allowEdit()
{
    // The order matters: tryUnlock is reached only for a lock that is closed, so an open one never
    // asks. Call this before changing anything and give up the edit on false.
    return !m_lock || !m_lock->locked() || m_lock->tryUnlock();
}

platform::UndoManager *QMEditorView::undoManager() const
{
    // The pointer clears itself when a manager that was set is destroyed, and the window
    // controller's manager then takes over.
    if (m_undoManager)
        return m_undoManager;
    platform::WindowController *controller = platform::WindowController::forWindow(window());
    return controller ? controller->undoManager() : nullptr;
}

void QMEditorView::registerUndo(std::function<void()> action)
{
    platform::UndoManager *manager = undoManager();
    // Without a manager the action is dropped, and the change it belongs to cannot be undone.
    if (!manager)
        return;
    // The manager can change during the view's life, so each one used is kept, once, for the
    // destructor.
    if (!m_registeredUndoManagers.contains(manager))
        m_registeredUndoManagers.append(manager);
    // The view is the target, the key by which the destructor removes these entries.
    manager->registerUndo(this, std::move(action));
}

void QMEditorView::nameUndoAction(const QString &name)
{
    if (platform::UndoManager *manager = undoManager())
        manager->setActionName(name);
}

void QMEditorView::beep()
{
    QApplication::beep();
}

bool QMEditorView::isWindowFirstResponder() const
{
    // Asks for the window's own focus widget, which is kept while another window is active;
    // hasFocus would be false then.
    return window()->focusWidget() == this;
}

// Scrolling

void QMEditorView::scrollVisibleAreaBy(double dy)
{
    if (isInScrollView())
        scrollPoint(visibleRect().topLeft() + QPointF(0, dy));
}

void QMEditorView::scrollPageDown()
{
    // verticalPageScroll is the part that stays in sight: with 600 visible and 40 kept, the view
    // moves by 560.
    scrollVisibleAreaBy(visibleRect().height() - verticalPageScroll());
}

void QMEditorView::scrollPageUp()
{
    scrollVisibleAreaBy(-(visibleRect().height() - verticalPageScroll()));
}

void QMEditorView::scrollLineDown()
{
    scrollVisibleAreaBy(verticalLineScroll());
}

void QMEditorView::scrollLineUp()
{
    scrollVisibleAreaBy(-verticalLineScroll());
}

void QMEditorView::autoscrollToPoint(const QPointF &point)
{
    scrollRectToVisible(QRectF(point, QSizeF(1, 1)).intersected(bounds()));
}

// Window actions

void QMEditorView::insertNewline()
{
    if (!isWindowFirstResponder())
        return;
    // Return presses the window's default button.
    const QList<QPushButton *> buttons = window()->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->isDefault() && button->isEnabled() && button->isVisible()) {
            button->click();
            // Returns at once, since the click may have closed the window and its buttons.
            return;
        }
    }
    beep();
}

void QMEditorView::insertTab()
{
    if (isWindowFirstResponder())
        focusNextChild();
}

void QMEditorView::insertBacktab()
{
    if (isWindowFirstResponder())
        focusPreviousChild();
}

// Mouse

void QMEditorView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons leave the click count and the last press untouched.
    if (event->button() != Qt::LeftButton) {
        QMView::mousePressEvent(event);
        return;
    }
    const QPointF point = event->position();
    const qint64 time = qint64(event->timestamp());
    // Measured in the viewport, so scrolling between two presses does not count as pointer
    // movement.
    const QPointF moved = point - m_lastClickPoint;
    // Each press is compared with the one before it, not with the first. With an interval of 400
    // ms, presses at 1000, 1200 and 1500 count 1, 2 and 3, and one at 2000 starts again at 1. The
    // test for a positive count keeps the very first press from being compared with the initial
    // zeros.
    const bool again = m_clickCount > 0 &&
                       time - m_lastClickTime <= QApplication::doubleClickInterval() &&
                       moved.manhattanLength() <= QApplication::startDragDistance();
    m_clickCount = again ? m_clickCount + 1 : 1;
    m_lastClickTime = time;
    m_lastClickPoint = point;
    mouseDown(viewPointFromViewport(point), event->modifiers(), m_clickCount);
    event->accept();
}

void QMEditorView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click arrives as this event.
    mousePressEvent(event);
}

void QMEditorView::mouseMoveEvent(QMouseEvent *event)
{
    // A move event names no button of its own, so the buttons held down are tested.
    if (event->buttons() & Qt::LeftButton)
        mouseDragged(viewPointFromViewport(event->position()));
}

void QMEditorView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseUp();
}

// Find panel

void QMEditorView::addFindPanelAction(QMTextFinderClient *client)
{
    // The client is captured as a plain pointer and must live as long as this action can be
    // performed. The sender's tag chooses the find operation.
    platform::Responder::addAction(
        QStringLiteral("performFindPanelAction:"), [client](QObject *sender) {
            QMTextFinder::sharedTextFinder().performFindPanelActionForClient(
                platform::ActionDispatcher::tag(sender), client);
        });
}

std::optional<bool> QMEditorView::validateFindPanelItem(QAction *item,
                                                        const QMTextFinderClient *client)
{
    // An empty result is different from false: it tells the caller that the item is not a find
    // item and still has to be validated elsewhere.
    if (platform::ActionDispatcher::actionName(item) != u"performFindPanelAction:")
        return std::nullopt;
    return QMTextFinder::sharedTextFinder().validateFindPanelActionForClient(
        platform::ActionDispatcher::tag(item), client);
}
