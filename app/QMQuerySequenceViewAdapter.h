#pragma once

#include "databases/QMQuerySequenceView.h"

#include "platform/NotificationCenter.h"

#include <QMetaObject>
#include <QPointer>

class QMSequenceView;

// The BLAST query window's query view is a sequence view of the editors: the application
// registers this adapter, which shows the typed residues one per column without spacing.
class QMQuerySequenceViewAdapter : public QMQuerySequenceView
{
public:
    // Makes the query windows reach their sequence views through the adapter.
    static void registerAdapter();

    explicit QMQuerySequenceViewAdapter(QMSequenceView *view);
    ~QMQuerySequenceViewAdapter() override;

    QMSequencePtr sequence() const override;
    void setSequence(const QMSequencePtr &sequence) override;
    void setChangeHandler(std::function<void()> handler) override;

private:
    void observeSequence();
    void changed();

    QPointer<QMSequenceView> m_view;
    std::function<void()> m_handler;
    QMetaObject::Connection m_viewObservation;
    platform::ObserverToken m_sequenceObservation;
};
