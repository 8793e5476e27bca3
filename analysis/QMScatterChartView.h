#pragma once

#include "analysis/QMTickSettings.h"
#include "app/QMChartView.h"

#include <QList>
#include <QPointF>

class QMScatterChartView;
class QPainterPath;

// The points of a scatter chart, in plot coordinates.
class QMScatterChartDataSource : public QMChartDataSource
{
public:
    virtual quint32 numberOfPointsForScatterChart(QMScatterChartView *chart) = 0;
    virtual QPointF pointCoordinatesForScatterChartAndPointAtIndex(QMScatterChartView *chart,
                                                                   quint32 index) = 0;
    // Asked only when special points look different from the others.
    virtual bool pointIsSpecialForScatterChartAndPointAtIndex(QMScatterChartView *chart,
                                                              quint32 index)
    {
        Q_UNUSED(chart)
        Q_UNUSED(index)
        return false;
    }
};

class QMScatterChartDelegate : public QMChartDelegate
{
public:
    // A click inside the chart rectangle, in plot coordinates.
    virtual void scatterChartMouseDownAtChartXChartY(QMScatterChartView *chart, double x, double y)
    {
        Q_UNUSED(chart)
        Q_UNUSED(x)
        Q_UNUSED(y)
    }
};

// Plots the data source's points over fixed x and y display ranges, joined by a line and
// marked, with axes, major and minor ticks and their values. Points the data source calls
// special get their own mark. The view is not flipped: y grows upwards.
class QMScatterChartView : public QMChartView
{
    Q_OBJECT

public:
    enum Axis
    {
        LeftAxis = 0,
        RightAxis = 1,
        TopAxis = 2,
        BottomAxis = 3
    };
    enum MarkStyle
    {
        NoMark = 0,
        DotMark = 1,
        CrossMark = 2
    };

    explicit QMScatterChartView(QWidget *parent = nullptr);

    // Inside a scroll view the chart keeps its frame; its owner sizes it.
    void awakeFromNib() override;

    // The typed data source and delegate; none when another kind was set.
    QMScatterChartDataSource *scatterDataSource() const;
    QMScatterChartDelegate *scatterDelegate() const;

    QMFloatRange displayRangeX() const { return m_displayRangeX; }
    void setDisplayRangeX(const QMFloatRange &range);
    QMFloatRange displayRangeY() const { return m_displayRangeY; }
    void setDisplayRangeY(const QMFloatRange &range);

    double xMin() const override { return m_displayRangeX.location; }
    double xMax() const override { return m_displayRangeX.location + m_displayRangeX.length; }
    double yMin() const override { return m_displayRangeY.location; }
    double yMax() const override { return m_displayRangeY.location + m_displayRangeY.length; }

    bool drawAxisLeft() const { return m_drawAxisLeft; }
    bool drawAxisRight() const { return m_drawAxisRight; }
    bool drawAxisBottom() const { return m_drawAxisBottom; }
    bool drawAxisTop() const { return m_drawAxisTop; }
    // Which axis lines show; the ticks stay on the left and bottom.
    void setDrawAxes(bool left, bool right, bool bottom, bool top);

    // A set whose enabled flag is cleared is not drawn.
    QMTickSettings xMajorTickSettings() const { return m_xMajorTickSettings; }
    void setXMajorTickSettings(const QMTickSettings &settings);
    QMTickSettings xMinorTickSettings() const { return m_xMinorTickSettings; }
    void setXMinorTickSettings(const QMTickSettings &settings);
    QMTickSettings yMajorTickSettings() const { return m_yMajorTickSettings; }
    void setYMajorTickSettings(const QMTickSettings &settings);
    QMTickSettings yMinorTickSettings() const { return m_yMinorTickSettings; }
    void setYMinorTickSettings(const QMTickSettings &settings);

    // 0 no line; any other value a line through the points.
    qint32 lineStyle() const { return m_lineStyle; }
    void setLineStyle(qint32 style);
    qint32 normalMarkStyle() const { return m_normalMarkStyle; }
    void setNormalMarkStyle(qint32 style);
    qint32 specialMarkStyle() const { return m_specialMarkStyle; }
    void setSpecialMarkStyle(qint32 style);

    // The values of a set's ticks inside the range, from its start upwards: none for a
    // spacing of 0 or below, and none when there would be more than MaxTicksPerSet, too close
    // to tell apart.
    static QList<double> tickValues(const QMTickSettings &settings, const QMFloatRange &range);
    static constexpr qint64 MaxTicksPerSet = 10000;

protected:
    void drawReference(QPainter &painter) override;
    void drawTicks(QPainter &painter, const QMTickSettings &settings, Axis axis);
    void drawChart(QPainter &painter) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void addMark(QPainterPath &path, const QPointF &point, qint32 style) const;

    QMFloatRange m_displayRangeX{0, 100};
    QMFloatRange m_displayRangeY{0, 100};
    bool m_drawAxisLeft = true;
    bool m_drawAxisRight = false;
    bool m_drawAxisBottom = true;
    bool m_drawAxisTop = false;
    QMTickSettings m_xMajorTickSettings;
    QMTickSettings m_xMinorTickSettings;
    QMTickSettings m_yMajorTickSettings;
    QMTickSettings m_yMinorTickSettings;
    qint32 m_lineStyle = 1;
    qint32 m_normalMarkStyle = NoMark;
    qint32 m_specialMarkStyle = CrossMark;
};
