/*
 * Checks delivery to observers registered by pointer, where repeated additions count as holds.
 * forEach visits each listener once, in the order of first addition, until it has been removed as
 * often as it was added. tell() makes one delivery and returns the order of the visits.
 */
#include "platform/DirectObservers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Listener
{
    int told = 0;
};

std::vector<Listener *> tell(platform::DirectObservers<Listener> &observers)
{
    std::vector<Listener *> told;
    observers.forEach([&](Listener &listener) {
        ++listener.told;
        told.push_back(&listener);
    });
    return told;
}

TEST(DirectObservers, TellsEachHolderOnceUntilItsLastHoldEnds)
{
    platform::DirectObservers<Listener> observers;
    Listener a, b;
    observers.add(&a);
    observers.add(&b);
    observers.add(&a);
    EXPECT_EQ(tell(observers), (std::vector<Listener *>{&a, &b}));
    observers.remove(&a);
    EXPECT_EQ(tell(observers), (std::vector<Listener *>{&a, &b}));
    observers.remove(&a);
    observers.remove(&a); // no hold left: nothing happens
    EXPECT_EQ(tell(observers), (std::vector<Listener *>{&b}));
}

TEST(DirectObservers, OneThatStopsHoldingDuringDeliveryIsSkipped)
{
    platform::DirectObservers<Listener> observers;
    Listener first, second;
    observers.add(&first);
    observers.add(&second);
    observers.forEach([&](Listener &listener) {
        ++listener.told;
        // The first listener's turn removes the second while forEach is still running, so forEach
        // must look at the current holds before each visit.
        observers.remove(&second);
    });
    EXPECT_EQ(first.told, 1);
    EXPECT_EQ(second.told, 0);
}

} // namespace
