#pragma once

#include "platform/Clock.h"

// A clock that moves only when told; installed as the current clock for its lifetime.
class ManualClock : public platform::Clock
{
public:
    explicit ManualClock(double start = 1000) : m_now(start), m_previous(&current())
    {
        setCurrent(this);
    }
    ~ManualClock() override { setCurrent(m_previous); }

    double now() const override { return m_now; }
    void advance(double seconds) { m_now += seconds; }

private:
    double m_now;
    platform::Clock *m_previous;
};
