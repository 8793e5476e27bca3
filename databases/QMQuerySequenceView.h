#pragma once

#include "model/QMSequence.h"

#include <functional>
#include <memory>

class QWidget;

// The BLAST query window's view of the query sequence, where the user types or pastes it.
// The view class belongs to the sequence editors, which live beside the databases, so the
// application registers how to reach it; without that the window has no query sequence.
class QMQuerySequenceView
{
public:
    using Maker = std::function<std::unique_ptr<QMQuerySequenceView>(QWidget *view)>;

    virtual ~QMQuerySequenceView() = default;

    virtual QMSequencePtr sequence() const = 0;
    virtual void setSequence(const QMSequencePtr &sequence) = 0;
    // Runs after the view shows another sequence or its sequence changed (its molecule type
    // among others).
    virtual void setChangeHandler(std::function<void()> handler) = 0;

    static void setMaker(Maker maker);
    // None for a widget the registered maker does not take, or without a maker.
    static std::unique_ptr<QMQuerySequenceView> forView(QWidget *view);
};
