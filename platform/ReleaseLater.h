#pragma once

#include <memory>
#include <utility>

namespace platform {

// Keeps the object alive until the current event has been handled.
void keepUntilAfterCurrentEvent(std::shared_ptr<void> held);

// Releases every object kept for after the current event, also those that releasing keeps.
// The event loop does it after each event; the application does it once more when it quits,
// because a release the loop never delivered would otherwise run inside QApplication's
// destructor, where deleting a widget blocks for ever.
void releasePendingObjects();

// Keeps one more hold on the object (a std::shared_ptr or another holder) until the current
// event has been handled, so that code still running for it (a notification, the caller up
// the stack) can use it after its owner let go.
template <typename Holder> void releaseAfterCurrentEvent(Holder held)
{
    if (held)
        keepUntilAfterCurrentEvent(std::make_shared<Holder>(std::move(held)));
}

} // namespace platform
