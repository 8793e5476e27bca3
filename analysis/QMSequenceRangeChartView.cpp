/*
 * Holds the sequence and the range to show, and updates the view when the observed sequence
 * reports a change. The range is stored as given and cut to the sequence at each read, so the x
 * limits follow a changed or replaced sequence.
 */
#include "analysis/QMSequenceRangeChartView.h"

#include "analysis/QMRestrictionSiteRecord.h"

void QMSequenceRangeChartView::setSequence(const QMSequencePtr &sequence)
{
    if (sequence != m_sequence) {
        // For a null sequence no new observation replaces the old one, so it must be dropped here.
        m_sequenceObservation.reset();
        m_sequence = sequence;
        if (sequence)
            m_sequenceObservation = platform::NotificationCenter::defaultCenter().addObserver(
                this, QMSequenceDidChange, sequence.get(),
                [this](const platform::Notification &) { updateView(); });
    }
    updateView();
}

QMRange QMSequenceRangeChartView::displayRange() const
{
    return QMRestrictionSiteRecord::rangeWithinSequence(m_displayRange, m_sequence);
}

void QMSequenceRangeChartView::setDisplayRange(QMRange range)
{
    setAndUpdate(m_displayRange, range);
}

double QMSequenceRangeChartView::xMax() const
{
    const QMRange range = displayRange();
    // The end is exclusive, {10, 5} giving 15, and the sum in double cannot wrap.
    return double(range.location) + double(range.length);
}
