#pragma once

#include <optional>

// Adds up the seconds of its running spells on the current platform clock.
class QMStopwatch
{
public:
    // Stored seconds plus the running spell.
    double time() const;
    bool isRunning() const { return m_startDate.has_value(); }

    // No effect while running.
    void start();
    // No effect while stopped.
    void stop();
    // Zero and stopped.
    void reset();

private:
    double m_storedTime = 0;
    std::optional<double> m_startDate;
};
