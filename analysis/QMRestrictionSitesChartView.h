#pragma once

#include "analysis/QMSequenceRangeChartView.h"
#include "platform/IndexSet.h"

#include <QString>

class QMRestrictionSitesChartView;

// The rows of the enzyme chart: a name and the positions where that enzyme cuts (1-based: a
// cut lies after that residue).
class QMRestrictionSitesChartDataSource : public QMChartDataSource
{
public:
    virtual quint32 numberOfEnzymesForRestrictionSitesChart(QMRestrictionSitesChartView *chart) = 0;
    virtual QString restrictionSitesChartNameOfEnzymeAtIndex(QMRestrictionSitesChartView *chart,
                                                             quint32 index) = 0;
    virtual platform::IndexSet
    restrictionSitesChartCutIndexesOfEnzymeAtIndex(QMRestrictionSitesChartView *chart,
                                                   quint32 index) = 0;
};

// The chart never reports clicks; the operation only completes the vocabulary.
class QMRestrictionSitesChartDelegate : public QMChartDelegate
{
public:
    virtual void
    restrictionSitesChartMouseDownAtSequencePosition(QMRestrictionSitesChartView *chart,
                                                     quint32 position)
    {
        Q_UNUSED(chart)
        Q_UNUSED(position)
    }
};

// One row per enzyme, bottom row first: its name in the left margin and a short tick at each
// cut, over the display range, which always fills the chart's width. The view is not
// flipped. Printed pages break between rows.
class QMRestrictionSitesChartView : public QMSequenceRangeChartView
{
    Q_OBJECT

public:
    explicit QMRestrictionSitesChartView(QWidget *parent = nullptr);

    // Inside a scroll view: the frame's width and the rows' optimal height.
    void awakeFromNib() override;

    QMRestrictionSitesChartDataSource *enzymeDataSource() const;

    double yMin() const override { return 0; }
    double yMax() const override;

    // The row's bottom line: view y of its plot y, rounded to a whole point.
    double yOfRow(quint32 row) const;
    double adjustYPageBreak(double y) const override;

protected:
    void drawChart(QPainter &painter) override;
    void drawBorders(QPainter &painter) override;
    void drawReference(QPainter &painter) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    quint32 enzymeCount() const;
    // The row's band across the view meets the rectangle being drawn.
    bool rowIsDrawn(quint32 row) const;
};
