#pragma once

#include "platform/PrintInfo.h"
#include "platform/PrintPagination.h"

#include <QAbstractScrollArea>
#include <QDeadlineTimer>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <utility>

class QPainter;
class QTimer;

// The base of the custom views. A view is a scroll area over a virtual document, its frame,
// whose size is in double precision: a whole chromosome is far taller than any widget may
// be. The viewport stands for the enclosing clip view; outside a scroll view the scroll bars
// are off and the viewport shows the frame from its origin.
//
// The base sizes the frame per axis from the viewport, the preferred (optimal), minimum and
// maximum sizes; coalesces bursts of update requests into one resize and redraw; and, while
// printing, takes a size chosen from its print settings, cuts itself into pages and places
// each page on the paper.
//
// Printing: whoever prints a view tells it the print information for the run
// (beginPrinting, endPrinting), which enters and leaves print mode; pages are drawn by
// drawPageRect. A view outside any window, and any view while printing, is as large a widget
// as its frame, so that an operation that renders the widget reaches every page.
class QMView : public QAbstractScrollArea, public platform::PrintPagination
{
    Q_OBJECT
    Q_PROPERTY(bool inScrollView READ isInScrollView WRITE setInScrollView)

public:
    // Per axis: 0 fixed (no autoresizing), 1 the viewport's size, 2 keep the size and let
    // autoresizing change it, 3 the optimal size; other values size like 2.
    struct AutoSizeSettings
    {
        int widthMode = 2;
        int heightMode = 2;
        friend bool operator==(const AutoSizeSettings &, const AutoSizeSettings &) = default;
    };

    // Sources: 0 frame size, 1 bounds size, 2 optimalPrintSize, 3 minPrintSize (others as 0).
    // Modes: 0 source times the print scaling factor, 1 stretch to the page when smaller,
    // 2 shrink to the page when larger, 3 both. Pins: 0 centred when one page across (down)
    // else at the left (top) margin, 1 left (top), 2 centred, 3 right (bottom).
    struct PrintSettings
    {
        int xPin = 1;
        int yPin = 1;
        int xSource = 0;
        int ySource = 0;
        int xMode = 0;
        int yMode = 0;
        bool keepRatio = true;
        friend bool operator==(const PrintSettings &, const PrintSettings &) = default;
    };

    // How autoresizing follows a change of the viewport's size.
    enum AutoresizingFlag
    {
        NotSizable = 0,
        MinXMargin = 1,
        WidthSizable = 2,
        MaxXMargin = 4,
        MinYMargin = 8,
        HeightSizable = 16,
        MaxYMargin = 32
    };
    Q_DECLARE_FLAGS(AutoresizingMask, AutoresizingFlag)

    explicit QMView(QWidget *parent = nullptr);
    ~QMView() override;

    // The frame: the size of the virtual document, its origin at the top-left corner in
    // flipped views and at the bottom-left corner otherwise.
    QSizeF frameSize() const { return m_frameSize; }
    virtual void setFrameSize(const QSizeF &size);
    QRectF bounds() const { return QRectF(QPointF(), m_frameSize); }
    virtual bool isFlipped() const { return false; }
    // Off while printing, so that scroll bars and observers ignore the temporary size.
    bool postsFrameChangedNotifications() const { return m_postsFrameChanged; }
    void setPostsFrameChangedNotifications(bool posts) { m_postsFrameChanged = posts; }

    // The viewport's size; zero for a view without a parent that is not shown.
    QSizeF superviewBoundsSize() const;
    bool hasSuperview() const;
    bool isInScrollView() const { return m_inScrollView; }
    // Entering or leaving a scroll view runs viewDidMoveToSuperview().
    void setInScrollView(bool inScrollView);
    bool hasHorizontalScroller() const;
    void setHasHorizontalScroller(bool shown);

    // A point of the viewport widget (an event's position) in the view's coordinates.
    QPointF viewPointFromViewport(const QPointF &point) const;
    // The part of the frame the viewport shows, in the view's coordinates.
    QRectF visibleRect() const;
    // Makes the point (in the view's coordinates) the visible area's top-left corner, as far
    // as the frame allows.
    void scrollPoint(const QPointF &point);
    // Scrolls the least that shows the rectangle; false when nothing moved.
    bool scrollRectToVisible(const QRectF &rect);
    double verticalLineScroll() const { return m_verticalLineScroll; }
    double horizontalLineScroll() const { return m_horizontalLineScroll; }
    // What a page scroll keeps of the former visible area.
    double verticalPageScroll() const { return m_verticalPageScroll; }
    double horizontalPageScroll() const { return m_horizontalPageScroll; }
    void setLineScroll(double horizontal, double vertical);
    void setPageScroll(double horizontal, double vertical);

    AutoSizeSettings autoSizeSettings() const { return m_autoSizeSettings; }
    void setAutoSizeSettings(const AutoSizeSettings &settings);
    AutoresizingMask autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(AutoresizingMask mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    virtual QSizeF optimalSize() const { return {}; }
    // Zero means no minimum and no maximum.
    virtual QSizeF minSize() const { return {}; }
    virtual QSizeF maxSize() const { return {}; }
    // Autoresizing by the mask, then updateSize.
    virtual void resizeWithOldSuperviewSize(const QSizeF &oldSize);
    void updateSize();
    // updateSize, then redisplay of the whole view (the platform view's "update").
    void updateView();
    // Coalesces: a pending update due no later than asked for stands.
    void delayedUpdateWithTimeInterval(double seconds);
    bool hasPendingDelayedUpdate() const;

    // Rectangles in the view's coordinates.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const QRectF &rect);
    // Draws at once.
    void displayRect(const QRectF &rect);

    // Printing.
    PrintSettings printSettings() const { return m_printSettings; }
    void setPrintSettings(const PrintSettings &settings) { m_printSettings = settings; }
    // Enters print mode (beginDocument) with the print information of the run; endPrinting
    // leaves it (endDocument).
    bool drawsPages() const override { return true; }
    void beginPrinting(const platform::PrintInfo &printInfo) override;
    void endPrinting() override;
    bool isPrinting() const { return m_printing; }
    // That of the run; outside printing, the application's.
    const platform::PrintInfo &printInfo() const;
    // The printable area of the paper: its size less the margins.
    QSizeF pageSizeBeforeScaling() const;
    QSizeF pageSizeAfterScaling() const;
    // The print information carries no scaling of its own: 1.
    double printScalingFactor() const { return 1.0; }
    virtual QSizeF minPrintSize() const { return minSize(); }
    virtual QSizeF optimalPrintSize() const { return optimalSize(); }
    virtual QSizeF printSize() const;
    quint32 pagesWide() const;
    quint32 pagesHigh() const;
    quint32 pages() const { return pagesWide() * pagesHigh(); }
    // Pages are numbered from 1: the first and the last.
    std::optional<std::pair<int, int>> knowsPageRange() override;
    virtual double adjustXPageBreak(double x) const { return x; }
    virtual double adjustYPageBreak(double y) const { return y; }
    QRectF rectForPage(int page) override;
    // Where the page's rectangle goes, from the top-left corner of the printable area.
    QPointF locationOfPrintRect(const QRectF &rect) override;
    virtual void beginDocument();
    virtual void endDocument();
    // Draws the page's rectangle of the view with the painter's origin at its top-left
    // corner and its units in points: the printing layer's drawing step, which keeps the
    // page in vector form at any resolution.
    void drawPageRect(QPainter &painter, const QRectF &rect) override;

signals:
    void frameChanged();

protected:
    // Draws the part of the view in the rectangle (view coordinates). Points of the view are
    // drawn at their coordinates less drawingOffset(); unflipped views draw through a
    // flipping transform.
    virtual void drawRect(QPainter &painter, const QRectF &rect);
    QPointF drawingOffset() const { return m_drawingOffset; }
    bool isDrawingToScreen() const { return m_drawingToScreen; }
    virtual void viewDidMoveToSuperview() {}

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void delayedUpdate();
    void updateScrollBars();
    QPointF clampedScrollOrigin(const QPointF &topLeft) const;
    void setScrollOrigin(const QPointF &topLeft);
    void syncScrollBarValues();
    void resizeWidgetToFrame();
    // The frame's rectangle (view coordinates) to the viewport's widget coordinates.
    QRectF viewRectToViewport(const QRectF &rect) const;
    QRectF viewportRectToView(const QRectF &rect) const;
    double verticalScrollScale() const;
    double horizontalScrollScale() const;

    AutoSizeSettings m_autoSizeSettings;
    PrintSettings m_printSettings;
    QSizeF m_sizeBeforePrinting;
    QTimer *m_updateTimer = nullptr;
    QDeadlineTimer m_updateDeadline;

    QSizeF m_frameSize;
    AutoresizingMask m_autoresizingMask = NotSizable;
    bool m_autoresizesSubviews = true;
    bool m_postsFrameChanged = true;
    bool m_inScrollView = false;
    // The visible area's top-left corner in top-down document coordinates.
    QPointF m_scrollOrigin;
    bool m_syncingScrollBars = false;
    double m_verticalLineScroll = 10;
    double m_horizontalLineScroll = 10;
    double m_verticalPageScroll = 10;
    double m_horizontalPageScroll = 10;
    QSizeF m_lastViewportSize;
    QSize m_widgetSizeBeforePrinting;

    QPointF m_drawingOffset;
    bool m_drawingToScreen = true;
    bool m_printing = false;
    platform::PrintInfo m_printInfo;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(QMView::AutoresizingMask)
