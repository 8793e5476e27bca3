#pragma once

#include "app/QMOutlineView.h"
#include "editors/QMAlignmentChangeObserver.h"
#include "model/QMSequenceArray.h"
#include "platform/IndexSet.h"
#include "platform/QMRange.h"

#include <QList>
#include <QString>

#include <vector>

class QMAlignmentOutlineView;

// Told of clicks in the alignment overview.
class QMAlignmentOutlineViewDelegate : public QMChartDelegate
{
public:
    // The column clicked and the member whose row lies under the pointer.
    virtual void alignmentOutlineViewMouseDownAtPositionInSequence(
        QMAlignmentOutlineView *view, quint32 position, const QMSequencePtr &sequence) = 0;
};

// An overview of a whole alignment: one bar per member, broken wherever the member has gaps,
// on a background whose blue brightness shows, column by column, how many members agree
// (black where no two do, light blue where all do). Plot x is the column, plot y the member
// row counted from the bottom (member 0 on the top row).
//
// The agreement of every column and each member's runs of residues are kept and brought up
// to date from the array's changes: a member's edit recounts only the columns it touched (or
// shifted), and only that member's runs. Work waits until the view is drawn or asked.
class QMAlignmentOutlineView : public QMOutlineView
{
    Q_OBJECT

public:
    explicit QMAlignmentOutlineView(QWidget *parent = nullptr);
    ~QMAlignmentOutlineView() override;

    const QMSequenceArrayPtr &sequences() const { return m_sequences; }
    void setSequences(const QMSequenceArrayPtr &sequences);

    double xMin() const override { return 0; }
    double xMax() const override;
    double yMin() const override { return 0; }
    double yMax() const override { return double(memberCount()); }

    // The member whose row band holds the view point; none outside the bands or the columns
    // (and so none without columns).
    QMSequencePtr sequenceAtPoint(const QPointF &point) const;
    // The column nearest the view point, within 0 and the longest length.
    quint32 sequencePositionAtPlotPoint(const QPointF &point) const;

    // The largest number of members sharing one residue in the column (0 beyond the
    // longest member), as drawn.
    quint32 agreementAtColumn(quint32 column);
    // A member's maximal runs of residues other than "-", as drawn.
    const QList<QMRange> &runsOfSequenceAtIndex(quint32 index);
    // The columns whose agreement waits to be counted again.
    const platform::IndexSet &staleColumns() const { return m_staleColumns; }
    // Brings the agreement and the runs up to date now.
    void layOut();

protected:
    quint32 rulerLength() const override { return longestLength(); }
    QString emptyRulerText() const override;
    void drawBackground(QPainter &painter) override;
    void drawChart(QPainter &painter) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    quint32 memberCount() const { return m_sequences ? m_sequences->count() : 0; }
    quint32 longestLength() const { return quint32(m_agreement.size()); }
    void sequencesWillChange(const QMAlignmentChange &change);
    void sequencesDidChange(const QMAlignmentChange &change);
    void invalidateAll();
    void markColumnsStale(quint32 from, quint32 to);
    void markMembersStale(quint32 member);
    // The shaded stripe's agreement from column i up to e, as a share of the members.
    double agreementOfColumns(qint64 i, qint64 e) const;
    void drawSegmentsForSequenceAtIndex(QPainter &painter, quint32 index, double fromX,
                                        double toX) const;

    QMSequenceArrayPtr m_sequences;
    QMAlignmentChangeObserver m_observer;
    // Per column of the longest member; its size is the longest length.
    std::vector<quint32> m_agreement;
    platform::IndexSet m_staleColumns;
    // Per member.
    std::vector<QList<QMRange>> m_runs;
    std::vector<bool> m_staleRuns;
    bool m_hasStaleRuns = false;
};
