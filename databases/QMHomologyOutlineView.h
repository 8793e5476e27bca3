#pragma once

#include "app/QMHomologyOutline.h"
#include "app/QMOutlineView.h"
#include "databases/QMQuery.h"
#include "platform/NotificationCenter.h"

#include <memory>

class QMBLASTHit;
class QMBLASTHitSegment;
class QMBLASTQuery;

// An overview of a BLAST query: a thick bar for the query sequence on the top row, a row per
// hit below it (the first hit on top), and in each row an arrow-shaped box per segment along
// the query positions it covers, coloured by bit score and pointing the way of the hit's
// strand; the best segment lies on top. Selected hits lie on a highlighted row. Plot x is
// the 0-based query position, plot y the row.
//
// Hits arriving while the query runs are drawn 0.2 seconds after the first of a burst.
// Highlighted hits and the selections it hands out are QMQuery::Hits.
class QMHomologyOutlineView : public QMOutlineView, public QMHomologyOutline
{
    Q_OBJECT

public:
    explicit QMHomologyOutlineView(QWidget *parent = nullptr);
    ~QMHomologyOutlineView() override;

    // Lets interface files make the view by its class name.
    static void registerInterfaceClasses();

    const std::shared_ptr<QMBLASTQuery> &query() const { return m_query; }
    void setQuery(const std::shared_ptr<QMBLASTQuery> &query);
    const QMQuery::Hits &highligtedHits() const { return m_highlightedHits; }
    void setHighlightedHits(const QMQuery::Hits &hits);

    bool isQuery(const platform::AnyObject &model) const override;
    void showQuery(const platform::AnyObject &query,
                   const platform::AnyObject &highlightedHits) override;
    platform::AnyObject selectionOfHit(const platform::AnyObject &hit) const override;

    double xMin() const override;
    double xMax() const override;
    double yMin() const override { return -0.6; }
    double yMax() const override { return double(hitCount()); }

    // The query position nearest the view point, within the query.
    quint32 queryIndexAtPoint(const QPointF &point) const;
    // The hit of the row nearest the view point, within the rows (the query bar's row gives
    // the first hit); QMNotFound without hits.
    quint32 hitIndexAtPoint(const QPointF &point) const;
    std::shared_ptr<QMBLASTHit> hitAtPoint(const QPointF &point) const;
    // The best-scoring segment of that hit covering the query position; none when none does.
    std::shared_ptr<QMBLASTHitSegment> segmentAtPoint(const QPointF &point) const;

protected:
    quint32 rulerLength() const override { return queryLength(); }
    QString emptyRulerText() const override;
    void drawChart(QPainter &painter) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    quint32 queryLength() const;
    quint32 hitCount() const;
    std::shared_ptr<QMBLASTHit> hitAtIndex(quint32 index) const;
    void queryChanged();
    void drawHitAtIndex(QPainter &painter, quint32 index) const;
    void drawSegment(QPainter &painter, const QMBLASTHitSegment &segment, double y) const;

    std::shared_ptr<QMBLASTQuery> m_query;
    platform::ObserverToken m_hitsObservation;
    platform::ObserverToken m_sequenceObservation;
    QMQuery::Hits m_highlightedHits;
};
