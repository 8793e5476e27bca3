#pragma once

#include "app/QMOutlineView.h"
#include "model/QMFeature.h"
#include "platform/IndexSet.h"
#include "platform/NotificationCenter.h"
#include "platform/QMRange.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QMSequence;
class QMSequenceOutlineView;
class QMSublocation;

// Told of clicks in the feature map.
class QMSequenceOutlineViewDelegate : public QMChartDelegate
{
public:
    // The position clicked (0-based) and the feature under the pointer, or none.
    virtual void sequenceOutlineViewMouseDownAtPositionOnFeature(QMSequenceOutlineView *view,
                                                                 quint32 position,
                                                                 const QMFeaturePtr &feature) = 0;
};

// The feature map of one sequence: a two-stranded axis and every feature as boxes, one per
// element of its location, joined by step-shaped connectors and labelled with its name.
// Features are packed into lanes above the axis (direct-strand parts) and below it
// (complement-strand parts) so that features in one lane never overlap; a ruler runs along
// the top margin. Plot x is the residue position, plot y the lane (negative below the axis).
//
// The lanes are packed again after the sequence changes, once per burst of changes and
// only while the view is shown: a hidden view only notes that its layout is stale.
class QMSequenceOutlineView : public QMOutlineView
{
    Q_OBJECT

public:
    struct FeatureGeometry
    {
        // 0 without a part on that strand, else the lane from 1 outwards.
        quint32 upperLane = 0;
        quint32 lowerLane = 0;
        QMRange upperSpan = QMNotFoundRange;
        QMRange lowerSpan = QMNotFoundRange;
    };

    // Where a feature's label goes: plot x from left to right, centred on plot y.
    struct LabelPlacement
    {
        double left = 0;
        double right = 0;
        double y = 0;
        bool above = true;
    };

    explicit QMSequenceOutlineView(QWidget *parent = nullptr);
    ~QMSequenceOutlineView() override;

    std::shared_ptr<QMSequence> sequence() const { return m_sequence; }
    void setSequence(const std::shared_ptr<QMSequence> &sequence);

    // The layout, brought up to date first when stale.
    const QList<QMFeaturePtr> &features();
    const FeatureGeometry &geometryAtIndex(qsizetype index);
    quint32 maxUpperPos();
    quint32 maxLowerPos();
    // Whether the sequence changed since the lanes were last packed.
    bool needsLayout() const { return m_layoutStale; }
    // Packs the lanes now, from scratch.
    void calculateFeatureGeometry();

    double xMin() const override;
    double xMax() const override;
    double yMin() const override;
    double yMax() const override;
    QSizeF optimalSize() const override;
    QSizeF minSize() const override;

    // On the axis side of the feature's boxes in the lane of its first strand, widened by
    // half the narrower free room beside it in that lane. Only for a feature with a lane.
    LabelPlacement labelPlacementForFeatureAtIndex(qsizetype index);

    quint32 baseIndexAtPoint(const QPointF &point) const;
    QMFeaturePtr featureAtPoint(const QPointF &point);

protected:
    quint32 rulerLength() const override { return length(); }
    QString emptyRulerText() const override;
    void drawChart(QPainter &painter) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void sequenceChanged();
    void layoutIfStale() const;
    void relayout();
    quint32 length() const;
    void drawStrandArrows(QPainter &painter) const;
    // The label font of one drawing pass, measured once.
    struct LabelStyle
    {
        QFont font;
        double height = 0;
        // Narrower room shows not even an ellipsis: the label is left out.
        double minimumWidth = 0;
    };
    LabelStyle labelStyle() const;
    void drawFeatureAtIndex(QPainter &painter, qsizetype index, const LabelStyle &style) const;
    void drawConnection(QPainter &painter, const QMSublocation &p, double y1,
                        const QMSublocation &q, double y2) const;
    void drawSublocation(QPainter &painter, const QMSublocation &element, double y) const;
    LabelPlacement labelPlacement(const FeatureGeometry &geometry) const;
    void drawLabelForFeature(QPainter &painter, const QMFeature &feature,
                             const FeatureGeometry &geometry, const LabelStyle &style) const;

    std::shared_ptr<QMSequence> m_sequence;
    platform::ObserverToken m_observation;
    QList<QMFeaturePtr> m_features;
    std::vector<FeatureGeometry> m_featureGeometry;
    quint32 m_maxUpperPos = 0;
    quint32 m_maxLowerPos = 0;
    QList<platform::IndexSet> m_occupiedLowerIndexes;
    QList<platform::IndexSet> m_occupiedUpperIndexes;
    bool m_layoutStale = false;
    bool m_relayoutPending = false;
};
