/*
 * Keeps finished spells as a sum and the running one as its start reading, so stop() moves that
 * spell into the sum and time() adds it unstored.
 */
#include "tools/QMStopwatch.h"

#include "platform/Clock.h"

double QMStopwatch::time() const
{
    if (!m_startDate)
        return m_storedTime;
    return m_storedTime + (platform::Clock::current().now() - *m_startDate);
}

void QMStopwatch::start()
{
    if (!m_startDate)
        m_startDate = platform::Clock::current().now();
}

void QMStopwatch::stop()
{
    if (!m_startDate)
        return;
    m_storedTime += platform::Clock::current().now() - *m_startDate;
    m_startDate.reset();
}

void QMStopwatch::reset()
{
    m_storedTime = 0;
    m_startDate.reset();
}
