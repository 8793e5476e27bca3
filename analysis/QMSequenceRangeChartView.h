#pragma once

#include "app/QMChartView.h"
#include "model/QMSequence.h"
#include "platform/NotificationCenter.h"
#include "platform/QMRange.h"

// What the two charts over a sequence share: the sequence, whose changes redraw them, and
// the part of it shown, which spans the x range.
class QMSequenceRangeChartView : public QMChartView
{
    Q_OBJECT

public:
    explicit QMSequenceRangeChartView(QWidget *parent = nullptr) : QMChartView(parent) {}

    const QMSequencePtr &sequence() const { return m_sequence; }
    void setSequence(const QMSequencePtr &sequence);
    // The stored range intersected with the whole sequence; the largest range at creation.
    QMRange displayRange() const;
    void setDisplayRange(QMRange range);

    double xMin() const override { return displayRange().location; }
    double xMax() const override;

private:
    QMSequencePtr m_sequence;
    QMRange m_displayRange{0, 0xffffffffu};
    platform::ObserverToken m_sequenceObservation;
};
