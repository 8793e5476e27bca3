#include "editors/QMOutlineInspector.h"

#include "editors/QMInspectorManager.h"
#include "editors/QMSequenceView.h"
#include "editors/QMSequenceWindowController.h"
#include "model/QMSequence.h"
#include "model/QMSublocation.h"

#include <QStackedWidget>

QMOutlineInspector *QMOutlineInspector::sharedInstance()
{
    static QMOutlineInspector *inspector = [] {
        auto *made = new QMOutlineInspector;
        made->init();
        QMInspectorManager::sharedInstance().addInspector(made);
        return made;
    }();
    return inspector;
}

QMOutlineInspector::QMOutlineInspector()
{
    // The interface file names the outline view's class.
    QMSequenceWindowController::registerInterfaceClasses();
}

QMOutlineInspector::~QMOutlineInspector()
{
    if (m_sequenceOutlineView)
        m_sequenceOutlineView->setDelegate(nullptr);
}

QString QMOutlineInspector::defaultNibName() const
{
    return QStringLiteral("InspectOutline");
}

QString QMOutlineInspector::windowTitleForName(const QString &name) const
{
    return name.isNull() ? QStringLiteral("Outline") : QStringLiteral("Outline of %1").arg(name);
}

void QMOutlineInspector::connectOutlets(platform::OutletBinder &outlets)
{
    outlets.bind(m_contentViews, QStringLiteral("contentViews"));
    outlets.bind(m_contentViewForUnknown, QStringLiteral("contentViewForUnknown"));
    outlets.bind(m_contentViewForSequence, QStringLiteral("contentViewForSequence"));
    QMSequenceOutlineView *outlineView = nullptr;
    outlets.bind(outlineView, QStringLiteral("sequenceOutlineView"));
    m_sequenceOutlineView = outlineView;
}

void QMOutlineInspector::windowDidLoad()
{
    QMInspector::windowDidLoad();
    m_sequenceOutlineView->setInScrollView(true);
    m_sequenceOutlineView->setDelegate(this);
    update();
}

QWidget *QMOutlineInspector::shownContentView() const
{
    return m_contentViews ? m_contentViews->currentWidget() : nullptr;
}

void QMOutlineInspector::update()
{
    QMInspector::update();
    if (!isWindowLoaded())
        return;
    const std::shared_ptr<QMSequence> sequence =
        inspectable() ? inspectable()->inspectionModel().as<QMSequence>() : nullptr;
    m_sequenceOutlineView->setSequence(sequence);
    m_contentViews->setCurrentWidget(sequence ? m_contentViewForSequence : m_contentViewForUnknown);
}

void QMOutlineInspector::sequenceOutlineViewMouseDownAtPositionOnFeature(
    QMSequenceOutlineView *, quint32 position, const QMFeaturePtr &feature)
{
    auto *view =
        inspectable() ? qobject_cast<QMSequenceView *>(inspectable()->inspectionView()) : nullptr;
    if (!view)
        return;
    view->scrollRangeToCenter({position, 0});
    view->setInsertionPoint(position);
    const QMLocationPtr location = feature ? feature->location() : nullptr;
    if (!location)
        return;
    for (const QMSublocationPtr &element : location->sublocations()) {
        const QMRange range = element->range();
        if (range.location <= position && position < range.end()) {
            view->setSelectedRange(range);
            return;
        }
    }
}
