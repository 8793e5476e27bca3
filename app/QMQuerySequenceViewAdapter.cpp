/*
 * Lets a query window use an editors' sequence view through the QMQuerySequenceView interface.
 * registerAdapter() installs a maker that wraps such a widget and returns null for any other. The
 * adapter reports both a replaced sequence and a change within the present one through a single
 * handler, and moves its observation whenever the view gets another sequence.
 */
#include "app/QMQuerySequenceViewAdapter.h"

#include "editors/QMSequenceView.h"
#include "editors/QMSequenceWindowController.h"

void QMQuerySequenceViewAdapter::registerAdapter()
{
    QMSequenceWindowController::registerInterfaceClasses();
    QMQuerySequenceView::setMaker([](QWidget *widget) -> std::unique_ptr<QMQuerySequenceView> {
        auto *view = qobject_cast<QMSequenceView *>(widget);
        if (!view)
            return nullptr;
        return std::make_unique<QMQuerySequenceViewAdapter>(view);
    });
}

QMQuerySequenceViewAdapter::QMQuerySequenceViewAdapter(QMSequenceView *view) : m_view(view)
{
    view->setCharactersPerColumn(1);
    view->setColumnSpacingMultiplier(0);
    // An empty sequence gives observeSequence() something to watch from the start.
    if (!view->sequence())
        view->setSequence(std::make_shared<QMSequence>());
    m_viewObservation = QObject::connect(view, &QMSequenceView::sequenceChanged, view, [this] {
        observeSequence();
        changed();
    });
    observeSequence();
}

QMQuerySequenceViewAdapter::~QMQuerySequenceViewAdapter()
{
    // The connection belongs to the view, which may outlive the adapter, while its lambda uses the
    // adapter.
    QObject::disconnect(m_viewObservation);
}

QMSequencePtr QMQuerySequenceViewAdapter::sequence() const
{
    return m_view ? m_view->sequence() : nullptr;
}

void QMQuerySequenceViewAdapter::setSequence(const QMSequencePtr &sequence)
{
    if (m_view)
        m_view->setSequence(sequence);
}

void QMQuerySequenceViewAdapter::setChangeHandler(std::function<void()> handler)
{
    m_handler = std::move(handler);
}

void QMQuerySequenceViewAdapter::observeSequence()
{
    // The old token goes first, so that none is left when the view has no sequence.
    m_sequenceObservation = platform::ObserverToken();
    if (const QMSequencePtr shown = sequence())
        m_sequenceObservation = platform::NotificationCenter::defaultCenter().addObserver(
            this, QMSequenceDidChange, shown.get(),
            [this](const platform::Notification &) { changed(); });
}

void QMQuerySequenceViewAdapter::changed()
{
    if (m_handler)
        m_handler();
}
