#pragma once

#include <QCoreApplication>
#include <QTimer>

namespace platform {

// Keeps one more hold on the object (a std::shared_ptr or another holder) until the current
// event has been handled, so that code still running for it (a notification, the caller up
// the stack) can use it after its owner let go.
template <typename Holder> void releaseAfterCurrentEvent(Holder held)
{
    if (held && QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [held = std::move(held)] {});
}

} // namespace platform
