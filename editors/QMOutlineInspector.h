#pragma once

#include "editors/QMInspector.h"
#include "editors/QMSequenceOutlineView.h"

#include <QPointer>

class QStackedWidget;

// The panel titled "Outline" (interface file "InspectOutline"): the feature map of the
// inspected sequence; a click moves the inspected sequence view there and selects the
// clicked part of the feature. Other models show the empty content.
class QMOutlineInspector : public QMInspector, public QMSequenceOutlineViewDelegate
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
    QWidget *shownContentView() const;

    void sequenceOutlineViewMouseDownAtPositionOnFeature(QMSequenceOutlineView *view,
                                                         quint32 position,
                                                         const QMFeaturePtr &feature) override;
    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;

private:
    // The panel's views, owned by the panel, which lives as long as the inspector.
    QStackedWidget *m_contentViews = nullptr;
    QWidget *m_contentViewForUnknown = nullptr;
    QWidget *m_contentViewForSequence = nullptr;
    // Weak: the view may go with its panel before the inspector.
    QPointer<QMSequenceOutlineView> m_sequenceOutlineView;
};
