#pragma once

#include "app/QMChartView.h"

#include <QFont>
#include <QString>

#include <functional>

// The base of the overviews the outline inspector shows (the feature map, the alignment and
// the BLAST hit overviews): inside a scroll view the width follows the panel and the height
// fills it; printed at the optimal size fitted to one page; a ruler of positions along the
// top margin.
class QMOutlineView : public QMChartView
{
    Q_OBJECT

public:
    explicit QMOutlineView(QWidget *parent = nullptr);

    // The chart base's set-up, but auto-size modes (2, 1) in a scroll view.
    void awakeFromNib() override;

    // The ruler's label of a 0-based index for the step: "1" for index 0, else the 1-based
    // position in the unit (k, M, G) of the step, by integer division.
    static QString labelForIndexWithStep(quint32 index, quint32 step);
    // The first step that fits, tried per decade s as: s, and s / 2 when that fits too; else
    // 2 s, then 3 s; 1,000,000,000 when no step of nine decades fits.
    static quint32 chooseStep(const std::function<bool(quint32 step)> &fits);
    // Whether labels every step fit at the x scale: a step wider than 1.5 times the label of
    // the largest index.
    bool tryStepSizeWithLargestLabelIndex(quint32 step, quint32 largestIndex) const;
    // The ruler's step for the largest index at the x scale in force.
    quint32 rulerStep(quint32 largestIndex) const;

protected:
    // The number of positions the ruler counts; the empty text shows in place of labels
    // when there are none.
    virtual quint32 rulerLength() const = 0;
    virtual QString emptyRulerText() const = 0;
    void drawReference(QPainter &painter) override;

private:
    static QFont rulerFont();
};
