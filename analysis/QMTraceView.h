#pragma once

#include "analysis/QMScatterChartView.h"
#include "model/QMTrace.h"
#include "platform/QMRange.h"
#include "platform/Responder.h"

#include <QPointF>
#include <QTimer>

#include <optional>

// Draws a chromatogram: the four channel curves (plot x the sample index, plot y the curve
// value), the called bases in the band below them, a confidence profile and every tenth
// base number along the top, and a selection of bases made by clicking, shift-clicking and
// dragging, which a drag inside it moves. Action: "selectAll:". It uses the scatter chart's ranges
// and coordinate conversion but draws everything itself and takes no data source. Only what lies
// under the rectangle being drawn is computed.
class QMTraceView : public QMScatterChartView, public platform::Responder
{
    Q_OBJECT

public:
    explicit QMTraceView(QWidget *parent = nullptr);

    // Inside a scroll view: 3 points per sample across, the viewport's height.
    void awakeFromNib() override;

    // Ignored: the trace is the data.
    void setDataSource(QMChartDataSource *dataSource) override;

    QMTracePtr trace() const { return m_trace; }
    // Another trace resets the display ranges to its samples and largest value.
    void setTrace(const QMTracePtr &trace);

    // Of base-call indexes.
    QMRange selectedRange() const { return m_selection; }
    void setSelectedRange(QMRange range);
    void selectAll();
    // Every menu item is enabled.
    bool validateMenuItem(QAction *item) override;

    // The index of the base call whose position lies nearest the view x (0 without bases).
    quint32 baseClosestToViewX(double x) const;

protected:
    void drawBackground(QPainter &painter) override;
    void drawChart(QPainter &painter) override;
    void drawReference(QPainter &painter) override;
    void drawBorders(QPainter &painter) override;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Drag
    {
        None,
        Select,
        Move
    };

    double letterWidth() const;
    double baseViewX(quint32 index) const;
    void drawLetters(QPainter &painter, double w) const;
    void drawConfidences(QPainter &painter, double w, double capHeight) const;
    void drawNumbers(QPainter &painter, double capHeight) const;
    void extendSelectionForShiftClick(quint32 clicked);
    bool clickLiesOnSelection(const QPointF &point) const;
    void startDrag(Drag drag, quint32 clicked);
    void followDrag(const QPointF &point);
    void dragTick();

    QMTracePtr m_trace;
    QMRange m_selection{0, 0};

    Drag m_drag = Drag::None;
    QMRange m_dragStartSelection{0, 0};
    quint32 m_dragClickedBase = 0;
    bool m_dragExtendsRight = true;
    bool m_dragMoved = false;
    std::optional<QPointF> m_lastDragPoint;
    QTimer m_dragTimer;
};
