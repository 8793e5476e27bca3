/*
 * Shows an overview of whatever the inspected window presents and sends clicks in it back to that
 * window. update() takes the inspectable's model, fills the overview that fits, empties the others
 * and switches the stacked widget to the matching page. The page on show then decides the size for
 * zooming and the view for printing. Clicks arrive through the delegate methods, which look up the
 * inspectable's view or selection afresh each time, so they do nothing once the window is gone or
 * shows another kind of view.
 */
#include "editors/QMOutlineInspector.h"

#include "editors/QMAlignmentView.h"
#include "editors/QMAlignmentWindowController.h"
#include "editors/QMInspectorManager.h"
#include "editors/QMSequenceView.h"
#include "editors/QMSequenceWindowController.h"
#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"
#include "model/QMSublocation.h"
#include "platform/PrintInfo.h"

#include <QEvent>
#include <QScreen>
#include <QStackedWidget>

namespace {

// The content of a zoomed panel with nothing to outline.
constexpr QSize UnknownContentSize(200, 50);

} // namespace

QMOutlineInspector *QMOutlineInspector::sharedInstance()
{
    return QMInspectorManager::sharedInspector<QMOutlineInspector>();
}

QMOutlineInspector::QMOutlineInspector()
{
    // The interface file names the overviews' classes.
    QMSequenceWindowController::registerInterfaceClasses();
    QMAlignmentWindowController::registerInterfaceClasses();
}

QMOutlineInspector::~QMOutlineInspector()
{
    // The overviews have this inspector as their delegate, so those that still exist must let go
    // of it before it is destroyed. The weak pointers are null for those deleted earlier.
    if (m_sequenceOutlineView)
        m_sequenceOutlineView->setDelegate(nullptr);
    if (m_alignmentOutlineView)
        m_alignmentOutlineView->setDelegate(nullptr);
    if (m_homologyOutlineView)
        m_homologyOutlineView->setDelegate(nullptr);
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
    outlets.bind(m_contentViewForAlignment, QStringLiteral("contentViewForAlignment"));
    outlets.bind(m_contentViewForHomology, QStringLiteral("contentViewForHomology"));
    // The outlets are bound through plain local pointers and then copied, since the members are
    // weak pointers.
    QMSequenceOutlineView *sequenceView = nullptr;
    outlets.bind(sequenceView, QStringLiteral("sequenceOutlineView"));
    m_sequenceOutlineView = sequenceView;
    QMAlignmentOutlineView *alignmentView = nullptr;
    outlets.bind(alignmentView, QStringLiteral("alignmentOutlineView"));
    m_alignmentOutlineView = alignmentView;
    // Made only when the databases registered its class.
    QMChartView *homologyView = nullptr;
    outlets.bindOptional(homologyView, QStringLiteral("homologyOutlineView"));
    // A view that does not implement QMHomologyOutline is dropped here, so homologyOutline() can
    // be null only when there is no usable hit overview.
    m_homologyOutlineView =
        dynamic_cast<QMHomologyOutline *>(homologyView) ? homologyView : nullptr;
}

void QMOutlineInspector::windowDidLoad()
{
    QMInspector::windowDidLoad();
    m_contentViews->setCurrentWidget(m_contentViewForUnknown);
    // The inspector is told of clicks in each overview through that overview's delegate.
    const std::pair<QMChartView *, QMChartDelegate *> views[] = {
        {m_sequenceOutlineView, static_cast<QMSequenceOutlineViewDelegate *>(this)},
        {m_alignmentOutlineView, static_cast<QMAlignmentOutlineViewDelegate *>(this)},
        {m_homologyOutlineView, static_cast<QMHomologyOutlineViewDelegate *>(this)}};
    // Each cast above picks the delegate base that belongs to its overview. The hit overview is
    // optional, so its entry may be null.
    for (const auto &[view, delegate] : views) {
        if (!view)
            continue;
        view->setInScrollView(true);
        view->setDelegate(delegate);
    }
    // An update() made before the window was loaded stops after the base class's part, so the
    // current model has to be shown now.
    update();
}

QMHomologyOutline *QMOutlineInspector::homologyOutline() const
{
    return dynamic_cast<QMHomologyOutline *>(m_homologyOutlineView.data());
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
    const platform::AnyObject model =
        inspectable() ? inspectable()->inspectionModel() : platform::AnyObject();
    // The query test comes first and returns early; only a model that is no query is tried as a
    // sequence and then as an alignment.
    QMHomologyOutline *hits = homologyOutline();
    if (hits && hits->isQuery(model)) {
        hits->showQuery(model, inspectable()->inspectionSelection());
        m_contentViews->setCurrentWidget(m_contentViewForHomology);
        // The overviews not on show are emptied, so they do not keep presenting an earlier model.
        m_sequenceOutlineView->setSequence(nullptr);
        m_alignmentOutlineView->setSequences(nullptr);
        return;
    }
    // A model of another class gives null for both, which empties both overviews and selects the
    // page for unknown content.
    const QMSequencePtr sequence = model.as<QMSequence>();
    const QMSequenceArrayPtr sequences = model.as<QMSequenceArray>();
    m_sequenceOutlineView->setSequence(sequence);
    m_alignmentOutlineView->setSequences(sequences);
    m_contentViews->setCurrentWidget(sequence    ? m_contentViewForSequence
                                     : sequences ? m_contentViewForAlignment
                                                 : m_contentViewForUnknown);
    if (hits)
        hits->showQuery({}, {});
}

// Zooming

QRect QMOutlineInspector::zoomedFrame()
{
    QWidget *panel = window();
    const QWidget *shown = shownContentView();
    QSize wanted = UnknownContentSize;
    if (shown == m_contentViewForSequence)
        wanted = m_sequenceOutlineView->optimalSize().toSize();
    else if (shown == m_contentViewForAlignment)
        wanted = m_alignmentOutlineView->optimalSize().toSize();
    else if (shown == m_contentViewForHomology && m_homologyOutlineView)
        wanted = m_homologyOutlineView->optimalSize().toSize();
    // Each dimension is raised separately: a wanted 200 by 50 with a minimum of 150 by 100 gives
    // 200 by 100.
    QRect frame(panel->geometry().topLeft(), wanted.expandedTo(panel->minimumSize()));
    // The screen bounds a zoom, as it bounds any window.
    if (const QScreen *screen = panel->screen()) {
        const QRect available = screen->availableGeometry();
        frame.setSize(frame.size().boundedTo(available.size()));
        // Shifts the frame left when it would pass the right edge. With a screen from 0 to 1919
        // and a width of 500, a left edge of 1700 becomes 1419. For a width of 1920 the upper
        // bound would be -1; std::max raises it to 0, because std::clamp needs its bounds in
        // order.
        frame.moveLeft(std::clamp(frame.left(), available.left(),
                                  std::max(available.left(), available.right() - frame.width())));
    }
    return frame;
}

void QMOutlineInspector::zoom()
{
    QWidget *panel = window();
    // Goes back only while the panel still has exactly the zoomed frame. After a move, a resize or
    // a change of content that alters the optimal size, the call zooms again and remembers the
    // present frame instead.
    if (m_unzoomedFrame && panel->geometry() == zoomedFrame()) {
        panel->setGeometry(*m_unzoomedFrame);
        m_unzoomedFrame.reset();
        return;
    }
    // Must be stored before the geometry changes, or the way back would be lost.
    m_unzoomedFrame = panel->geometry();
    panel->setGeometry(zoomedFrame());
}

bool QMOutlineInspector::eventFilter(QObject *watched, QEvent *event)
{
    // A maximise request (the title bar's double click) zooms the panel instead.
    if (isWindowLoaded() && watched == window() && event->type() == QEvent::WindowStateChange &&
        window()->isMaximized()) {
        // Leaves the maximised state first, so that zoom() works from a normal window. The state
        // change this causes is not a maximised one and passes on to the base class, so the filter
        // does not repeat itself.
        window()->showNormal();
        zoom();
        return true;
    }
    return QMInspector::eventFilter(watched, event);
}

// Clicks in the overviews

void QMOutlineInspector::sequenceOutlineViewMouseDownAtPositionOnFeature(
    QMSequenceOutlineView *, quint32 position, const QMFeaturePtr &feature)
{
    auto *view =
        inspectable() ? qobject_cast<QMSequenceView *>(inspectable()->inspectionView()) : nullptr;
    if (!view)
        return;
    // A range of length 0 stands for the clicked position alone.
    view->scrollRangeToCenter({position, 0});
    view->setInsertionPoint(position);
    const QMLocationPtr location = feature ? feature->location() : nullptr;
    if (!location)
        return;
    // Selects only the part of the feature under the click, not the whole feature. The end is
    // exclusive: a part with location 10 and end 15 matches positions 10 to 14. When no part
    // matches, the insertion point set above remains.
    for (const QMSublocationPtr &element : location->sublocations()) {
        const QMRange range = element->range();
        if (range.location <= position && position < range.end()) {
            view->setSelectedRange(range);
            return;
        }
    }
}

void QMOutlineInspector::alignmentOutlineViewMouseDownAtPositionInSequence(
    QMAlignmentOutlineView *, quint32 position, const QMSequencePtr &sequence)
{
    auto *view =
        inspectable() ? qobject_cast<QMAlignmentView *>(inspectable()->inspectionView()) : nullptr;
    if (!view || !view->sequences())
        return;
    // The row is found by object identity, so an equal copy of the sequence does not count; a
    // sequence that is not in the shown alignment scrolls nothing.
    const quint32 row = view->sequences()->indexOfObjectIdenticalTo(sequence.get());
    if (row != QMNotFound)
        view->scrollRangeToCenter({position, 0}, {row, 0});
}

void QMOutlineInspector::homologyOutlineViewMouseDownOnHitSegment(QMChartView *,
                                                                  const platform::AnyObject &hit,
                                                                  const platform::AnyObject &)
{
    QMHomologyOutline *hits = homologyOutline();
    // Controllers differ in whether they accept a selection from outside, so this is asked first.
    // The clicked segment is ignored: the selection is made from the hit as a whole.
    if (hits && inspectable() && inspectable()->respondsToSetInspectionSelection())
        inspectable()->setInspectionSelection(hits->selectionOfHit(hit));
}

// Printing

void QMOutlineInspector::configurePrintInfo(platform::PrintInfo &printInfo)
{
    // The base class goes first, so the orientation set below is not overwritten by its settings.
    QMInspector::configurePrintInfo(printInfo);
    QPageLayout layout = printInfo.pageLayout();
    layout.setOrientation(QPageLayout::Landscape);
    printInfo.setPageLayout(layout);
}

QWidget *QMOutlineInspector::printableViewWithPrintSize(const QSizeF &)
{
    // The page on show decides, so a hit overview or empty content gives no view to print.
    const QWidget *shown = shownContentView();
    if (shown == m_contentViewForSequence)
        return m_sequenceOutlineView;
    if (shown == m_contentViewForAlignment)
        return m_alignmentOutlineView;
    return nullptr;
}
