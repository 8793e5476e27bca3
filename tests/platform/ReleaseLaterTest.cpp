#include "platform/ReleaseLater.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Keeps another object for after the event when it goes, as a document does its windows.
struct Chained
{
    explicit Chained(std::shared_ptr<int> next) : next(std::move(next)) {}
    ~Chained() { platform::releaseAfterCurrentEvent(std::move(next)); }
    std::shared_ptr<int> next;
};

TEST(ReleaseLater, KeepsTheObjectUntilTheEventEnds)
{
    auto object = std::make_shared<int>(1);
    const std::weak_ptr<int> held = object;
    platform::releaseAfterCurrentEvent(std::move(object));
    EXPECT_FALSE(held.expired());
    QCoreApplication::processEvents();
    EXPECT_TRUE(held.expired());
}

// After the event loop ended, what releasing keeps goes as well, without another event.
TEST(ReleaseLater, ReleasingThePendingObjectsReleasesWhatTheirReleaseKeeps)
{
    auto last = std::make_shared<int>(2);
    const std::weak_ptr<int> lastHeld = last;
    auto first = std::make_shared<Chained>(std::move(last));
    const std::weak_ptr<Chained> firstHeld = first;
    platform::releaseAfterCurrentEvent(std::move(first));
    platform::releasePendingObjects();
    EXPECT_TRUE(firstHeld.expired());
    EXPECT_TRUE(lastHeld.expired());
    // The delivery still queued finds nothing to release.
    QCoreApplication::processEvents();
}

} // namespace
