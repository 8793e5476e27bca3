/*
 * Keeps the one maker function the application registers and calls it to get the sequence view of
 * a widget.
 */
#include "databases/QMQuerySequenceView.h"

namespace {

QMQuerySequenceView::Maker &registeredMaker()
{
    // Created on first use, so setMaker() may run at any point of start-up.
    static QMQuerySequenceView::Maker maker;
    return maker;
}

} // namespace

void QMQuerySequenceView::setMaker(Maker maker)
{
    registeredMaker() = std::move(maker);
}

std::unique_ptr<QMQuerySequenceView> QMQuerySequenceView::forView(QWidget *view)
{
    return view && registeredMaker() ? registeredMaker()(view) : nullptr;
}
