#pragma once

#include "app/QMHomologyOutline.h"
#include "editors/QMAlignmentOutlineView.h"
#include "editors/QMInspector.h"
#include "editors/QMSequenceOutlineView.h"

#include <QPointer>
#include <QRect>

#include <optional>

class QStackedWidget;

// The panel titled "Outline" (interface file "InspectOutline"): an overview of the inspected
// model chosen by its class: the feature map of a sequence, the overview of an alignment or
// the hits of a BLAST query (with the window's selected hits highlighted). Clicks move the
// inspected window there; the sequence and alignment overviews print in landscape.
//
// The hit overview comes from the databases, registered under its class name; without it a
// query shows the empty content.
class QMOutlineInspector : public QMInspector,
                           public QMSequenceOutlineViewDelegate,
                           public QMAlignmentOutlineViewDelegate,
                           public QMHomologyOutlineViewDelegate
{
    Q_OBJECT

public:
    // Made and registered with the inspector manager at the first call.
    static QMOutlineInspector *sharedInstance();

    QMOutlineInspector();
    ~QMOutlineInspector() override;

    // "InspectOutline".
    QString defaultNibName() const override;
    // "Outline of %@", or "Outline".
    QString windowTitleForName(const QString &name) const override;
    void update() override;

    QMSequenceOutlineView *sequenceOutlineView() const { return m_sequenceOutlineView; }
    QMAlignmentOutlineView *alignmentOutlineView() const { return m_alignmentOutlineView; }
    QMChartView *homologyOutlineView() const { return m_homologyOutlineView; }
    QWidget *shownContentView() const;
    QWidget *contentViewForUnknown() const { return m_contentViewForUnknown; }
    QWidget *contentViewForSequence() const { return m_contentViewForSequence; }
    QWidget *contentViewForAlignment() const { return m_contentViewForAlignment; }
    QWidget *contentViewForHomology() const { return m_contentViewForHomology; }

    // The panel's frame when zoomed: the content sized to the shown overview's optimal size
    // (200 by 50 without one), at least the panel's minimum size, its top edge in place.
    QRect zoomedFrame();
    // Zooms the panel to zoomedFrame(), or back to the frame it had before.
    void zoom();

    void sequenceOutlineViewMouseDownAtPositionOnFeature(QMSequenceOutlineView *view,
                                                         quint32 position,
                                                         const QMFeaturePtr &feature) override;
    void alignmentOutlineViewMouseDownAtPositionInSequence(QMAlignmentOutlineView *view,
                                                           quint32 position,
                                                           const QMSequencePtr &sequence) override;
    void homologyOutlineViewMouseDownOnHitSegment(QMChartView *view, const platform::AnyObject &hit,
                                                  const platform::AnyObject &segment) override;

    // Landscape.
    void configurePrintInfo(platform::PrintInfo &printInfo) override;
    // The sequence or the alignment overview when shown; none otherwise.
    QWidget *printableViewWithPrintSize(const QSizeF &size) override;

    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMHomologyOutline *homologyOutline() const;

    // The panel's views, owned by the panel, which lives as long as the inspector.
    QStackedWidget *m_contentViews = nullptr;
    QWidget *m_contentViewForUnknown = nullptr;
    QWidget *m_contentViewForSequence = nullptr;
    QWidget *m_contentViewForAlignment = nullptr;
    QWidget *m_contentViewForHomology = nullptr;
    // Weak: the views may go with their panel before the inspector.
    QPointer<QMSequenceOutlineView> m_sequenceOutlineView;
    QPointer<QMAlignmentOutlineView> m_alignmentOutlineView;
    QPointer<QMChartView> m_homologyOutlineView;
    // The frame before the last zoom, while zoomed.
    std::optional<QRect> m_unzoomedFrame;
};
