#pragma once

#include "app/QMView.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// A range of plot values: the display ranges of the charts.
struct QMFloatRange
{
    double location = 0;
    double length = 0;
    friend bool operator==(const QMFloatRange &, const QMFloatRange &) = default;
};

inline QMFloatRange QMMakeFloatRange(double location, double length)
{
    return {location, length};
}

// What a chart asks for its data and whom it tells of the user's actions; each chart class
// derives its own operations from these. Neither is owned: owners clear them before they go.
class QMChartDataSource
{
public:
    virtual ~QMChartDataSource() = default;
};

class QMChartDelegate
{
public:
    virtual ~QMChartDelegate() = default;
};

// The base of the charts and outline views. It maps the plot range (xMin to xMax, yMin to
// yMax, given by the subclass) onto the chart rectangle, the view less four margins: plot
// (x, y) lies at view ((x - xMin) * xScale + left, (y - yMin) * yScale + bottom), so y grows
// upwards unless a subclass flips the view. Everything is in double precision.
//
// The view sizes itself from minimum, maximum and optimal scales (view points per plot unit)
// through the auto-sizing of the view base, scrolls plot points and rectangles into view, and
// draws in phases that subclasses fill in: drawPreChart (background), drawChart (the data,
// clipped to the chart rectangle), drawPostChart (reference, selection, borders).
//
// A plot range of no width or height, or a chart rectangle of no area, has no scale: the
// scales are 0, the data is not drawn and mapping to plot values gives the range's minimum,
// so no division by zero ever reaches a coordinate.
//
// Sizes are in points; on screen a point is a pixel, so the margins fit the chart's font on
// the screen as on paper.
class QMChartView : public QMView
{
    Q_OBJECT

public:
    struct Margins
    {
        double left = 0;
        double right = 0;
        double top = 0;
        double bottom = 0;
        friend bool operator==(const Margins &, const Margins &) = default;
    };

    explicit QMChartView(QWidget *parent = nullptr);

    // What an interface file's chart takes once loaded: inside a scroll view the optimal size
    // on both axes; printed at the optimal size fitted to the page, centred on one page. Runs
    // when the chart enters a scroll view; an owner may call it for a chart outside one.
    virtual void awakeFromNib();

    QMChartDataSource *dataSource() const { return m_dataSource; }
    virtual void setDataSource(QMChartDataSource *dataSource);
    QMChartDelegate *delegate() const { return m_delegate; }
    virtual void setDelegate(QMChartDelegate *delegate);

    Margins margins() const { return m_margins; }
    void setMargins(const Margins &margins);

    // A negative minimum means no minimum; a maximum of 0 or less means no maximum.
    double minXScale() const { return m_minXScale; }
    double maxXScale() const { return m_maxXScale; }
    double optimalXScale() const { return m_optXScale; }
    double minYScale() const { return m_minYScale; }
    double maxYScale() const { return m_maxYScale; }
    double optimalYScale() const { return m_optYScale; }
    void setMinXScale(double scale);
    void setMaxXScale(double scale);
    void setMinYScale(double scale);
    void setMaxYScale(double scale);
    // The optimal scales: the view resizes to its new optimal size.
    void setXScale(double scale);
    void setYScale(double scale);

    QSizeF minSize() const override;
    QSizeF maxSize() const override;
    QSizeF optimalSize() const override;

    // The bounds less the margins, its origin at (left, bottom); negative when the margins
    // are larger than the view.
    QRectF chartRect() const;
    // The area of the drawing pass under way (the platform's drawRect argument).
    QRectF currentDrawRect() const { return m_drawRect; }

    // The plotted range.
    virtual double xMin() const { return 0; }
    virtual double xMax() const { return 1; }
    virtual double yMin() const { return 0; }
    virtual double yMax() const { return 1; }
    // The scales in use: the chart rectangle over the plot range; 0 without either.
    double xScale() const;
    double yScale() const;
    // Whether the data can be drawn: a chart rectangle with an area and both scales.
    bool hasPlotArea() const;

    double plotXForViewX(double x) const;
    double plotYForViewY(double y) const;
    QPointF plotPointForViewPoint(const QPointF &point) const;
    double viewXForPlotX(double x) const;
    double viewYForPlotY(double y) const;
    QPointF viewPointForPlotPoint(const QPointF &point) const;
    QRectF viewRectForPlotRect(const QRectF &rect) const;
    QRectF plotRectForViewRect(const QRectF &rect) const;

    // Scrolling; plot points and rectangles with a coordinate that is not finite are ignored.
    bool isPlotPointVisible(const QPointF &point) const;
    bool isPlotRectVisible(const QRectF &rect) const;
    // The 2 by 2 point square around the point, with the least scrolling.
    void scrollPlotPointToVisible(const QPointF &point);
    void scrollPlotPointToCenter(const QPointF &point);
    void scrollPlotRectToVisible(const QRectF &rect);
    void scrollPlotRectToCenter(const QRectF &rect);
    // The least scrolling when already (partly) visible, else centred.
    void autoScrollToPlotPoint(const QPointF &point);
    void autoScrollToPlotRect(const QRectF &rect);

    // The chart's font (its `font`), in points.
    QFont chartFont() const { return m_font; }
    void setChartFont(const QFont &font);
    // The chart's font as drawn: its point size in view units.
    QFont drawingFont() const;
    // Of a line of text in the drawing font: its advance and its line height.
    QSizeF textSize(const QString &text) const;

    QColor marginColor() const { return m_marginColor; }
    void setMarginColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    QColor referenceLineColor() const { return m_referenceLineColor; }
    void setReferenceLineColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QColor foregroundColor() const { return m_foregroundColor; }
    void setForegroundColor(const QColor &color);
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);
    QColor markColor() const { return m_markColor; }
    void setMarkColor(const QColor &color);
    QColor specialMarkColor() const { return m_specialMarkColor; }
    void setSpecialMarkColor(const QColor &color);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);

    double borderThickness() const { return m_borderThickness; }
    void setBorderThickness(double thickness);
    double lineThickness() const { return m_lineThickness; }
    void setLineThickness(double thickness);

public slots:
    // Keeps the centre of the visible area where it was.
    void takeXScaleFrom(double scale);
    void takeYScaleFrom(double scale) { setYScale(scale); }

protected:
    // The phases of a drawing pass, in view coordinates.
    virtual void drawBackground(QPainter &painter);
    virtual void drawBorders(QPainter &painter);
    virtual void drawReference(QPainter &painter) { Q_UNUSED(painter) }
    virtual void drawSelection(QPainter &painter) { Q_UNUSED(painter) }
    virtual void drawPreChart(QPainter &painter) { drawBackground(painter); }
    virtual void drawChart(QPainter &painter) { Q_UNUSED(painter) }
    virtual void drawPostChart(QPainter &painter);
    void drawRect(QPainter &painter, const QRectF &rect) override;

    // Draws the text upright in the box (view coordinates), whichever way the view's y runs.
    void drawUprightText(QPainter &painter, const QString &text, const QRectF &box,
                         const QColor &color) const;

    void viewDidMoveToSuperview() override;

    // Stores a setting that changes the size, then resizes and redraws.
    template <typename T> void setAndUpdate(T &stored, const T &value)
    {
        stored = value;
        updateView();
    }

private:
    void setColor(QColor &stored, const QColor &color);
    // The size of the plot range times the scales, plus the margins, per axis.
    QSizeF sizeForScales(double xScale, double yScale) const;

    QMChartDataSource *m_dataSource = nullptr;
    QMChartDelegate *m_delegate = nullptr;
    double m_minXScale = 0;
    double m_minYScale = 0;
    double m_maxXScale = 0;
    double m_maxYScale = 0;
    double m_optXScale = 1;
    double m_optYScale = 1;
    Margins m_margins;
    double m_borderThickness = 1;
    double m_lineThickness = 1;
    QColor m_marginColor;
    QColor m_borderColor;
    QColor m_referenceLineColor;
    QColor m_backgroundColor;
    QColor m_foregroundColor;
    QColor m_lineColor;
    QColor m_markColor;
    QColor m_specialMarkColor;
    QColor m_textColor;
    QFont m_font;
    QRectF m_drawRect;
};
