#pragma once

#include "app/QMView.h"
#include "platform/Responder.h"
#include "platform/UndoManager.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QRawFont>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QMEditLock;
class QMTextFinderClient;

// What the sequence and alignment views share as editors: the edit lock, the undo manager of
// their window, the residue fonts and their print layout, the mouse as press, drag and release
// with click counting, and the keyboard's scrolling and window actions.
class QMEditorView : public QMView, public platform::Responder
{
    Q_OBJECT

public:
    explicit QMEditorView(QWidget *parent = nullptr);
    ~QMEditorView() override;

    const std::shared_ptr<QMEditLock> &lock() const { return m_lock; }
    void setLock(const std::shared_ptr<QMEditLock> &lock) { m_lock = lock; }
    // True without a lock, with an open lock, or when the lock's delegate lets it open.
    bool allowEdit();
    // The window controller's, unless one was set; none outside a window.
    platform::UndoManager *undoManager() const;
    void setUndoManager(platform::UndoManager *undoManager) { m_undoManager = undoManager; }

    // Settings.
    QFont font() const { return m_font; }
    void setFont(const QFont &font) { setFont(font, true); }
    // With update, the metrics, wrap and scroll view follow, changed font or not.
    void setFont(const QFont &font, bool update);
    QFont littleFont() const { return m_littleFont; }
    // The font panel's choice (the sender) becomes the font ("changeFont:").
    void changeFont(QObject *sender);

    // The mouse as its events drive it, for a point in the view.
    virtual void mouseDown(const QPointF &point, Qt::KeyboardModifiers modifiers,
                           int clickCount) = 0;
    virtual void mouseDragged(const QPointF &point) = 0;
    virtual void mouseUp() = 0;

    // Key actions.
    void scrollPageDown();
    void scrollPageUp();
    void scrollLineDown();
    void scrollLineUp();
    // Return presses the window's default button; Tab and Backtab move the focus.
    void insertNewline();
    void insertTab();
    void insertBacktab();

protected:
    // The raw fonts in the view's units, then fontsMade.
    void makeFonts();
    // The view takes up new raw fonts (glyph caches, renderer, measured names).
    virtual void fontsMade() = 0;
    // The metrics, wrap and scroll view after setFont with update.
    virtual void fontSettingsChanged() = 0;
    double unitsPerPoint() const;
    // Printing lays out in points at the scale, from the screen's font; ending it goes back
    // to that font and answers whether there was a print layout.
    void beginPrintLayout(double scale);
    bool endPrintLayout();

    // Tells the user an operation did nothing.
    virtual void beep();
    // Entries of the view itself; the model's own changes go through the undo recorder.
    void registerUndo(std::function<void()> action);
    void nameUndoAction(const QString &name);
    bool isWindowFirstResponder() const;
    void scrollVisibleAreaBy(double dy);
    // Scrolls a dragged point into view.
    void autoscrollToPoint(const QPointF &point);
    // "performFindPanelAction:" goes to the shared find panel with the client; its menu
    // items are validated there (none for another item).
    void addFindPanelAction(QMTextFinderClient *client);
    static std::optional<bool> validateFindPanelItem(QAction *item,
                                                     const QMTextFinderClient *client);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // Actions by name, each performed by a member of the view.
    template <typename View, std::size_t N>
    void addActions(View *view, const std::pair<const char *, void (View::*)()> (&actions)[N])
    {
        for (const auto &[name, handler] : actions)
            platform::Responder::addAction(QString::fromLatin1(name),
                                           [view, handler](QObject *) { (view->*handler)(); });
    }

    QFont m_font;
    QFont m_littleFont;
    QRawFont m_rawFont;
    QRawFont m_littleRawFont;
    bool m_printLayout = false;

private:
    std::shared_ptr<QMEditLock> m_lock;
    QPointer<platform::UndoManager> m_undoManager;
    // Those that hold entries of this view, cleared of them when it goes.
    QList<QPointer<platform::UndoManager>> m_registeredUndoManagers;
    // Click counting across presses.
    qint64 m_lastClickTime = 0;
    QPointF m_lastClickPoint;
    int m_clickCount = 0;
    // The font the print layout scales from.
    QFont m_screenFont;
};
