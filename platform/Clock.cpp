/*
 * Supplies the current time through a replaceable global pointer, which starts at the system clock
 * and returns to it when null is set, so current() has a clock to return.
 */
#include "platform/Clock.h"

#include <chrono>

namespace platform {

namespace {

class SystemClock : public Clock
{
public:
    double now() const override
    {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }
};

SystemClock systemClock;
Clock *currentClock = &systemClock;

} // namespace

Clock &Clock::current()
{
    return *currentClock;
}

void Clock::setCurrent(Clock *clock)
{
    currentClock = clock ? clock : &systemClock;
}

} // namespace platform
