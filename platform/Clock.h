#pragma once

namespace platform {

// The current time as seconds since the Unix epoch: the source of "now" for stopwatches and
// estimates. Tests install a clock of their own to move time by hand.
// Main thread only.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual double now() const = 0;

    static Clock &current();
    // Not owned; none restores the system clock.
    static void setCurrent(Clock *clock);
};

} // namespace platform
