#pragma once

#include "app/QMChartView.h"
#include "platform/AnyObject.h"

// Told of clicks in the BLAST hit overview: the hit clicked (a QMBLASTHit) and its segment
// under the pointer (a QMBLASTHitSegment; none when no segment covers the position).
class QMHomologyOutlineViewDelegate : public QMChartDelegate
{
public:
    virtual void homologyOutlineViewMouseDownOnHitSegment(QMChartView *view,
                                                          const platform::AnyObject &hit,
                                                          const platform::AnyObject &segment) = 0;
};

// The BLAST hit overview as the outline inspector sees it: the databases make the overview,
// the editors show it without knowing queries or hits.
class QMHomologyOutline
{
public:
    virtual ~QMHomologyOutline() = default;

    // Whether the model is a BLAST query.
    virtual bool isQuery(const platform::AnyObject &model) const = 0;
    // Shows the query with the hits of the selection highlighted; none clears either.
    virtual void showQuery(const platform::AnyObject &query,
                           const platform::AnyObject &highlightedHits) = 0;
    // What the inspected window takes as its selection for a clicked hit: that hit alone.
    virtual platform::AnyObject selectionOfHit(const platform::AnyObject &hit) const = 0;
};
