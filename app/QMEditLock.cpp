/*
 * Sets, renews and lifts an edit lock, announcing changes once the fields are stored.
 */
#include "app/QMEditLock.h"

#include "platform/Clock.h"

#include <cmath>

QMEditLock::QMEditLock(QObject *parent) : QObject(parent) {}

void QMEditLock::lockWithReason(int reason)
{
    m_locked = true;
    const double now = platform::Clock::current().now();
    // Seconds become whole milliseconds by rounding: 12.3456 gives 12346.
    m_date = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(now * 1000.0)));
    m_reason = reason;
    emit lockedChanged();
    emit dateChanged();
    emit reasonChanged();
}

void QMEditLock::forceUnlock()
{
    m_locked = false;
    emit lockedChanged();
}

bool QMEditLock::tryUnlock()
{
    if (!m_locked)
        return true;
    // Without a delegate the lock stays, as after a refusal.
    if (!m_delegate || !m_delegate->allowUnlockingEditLock(this))
        return false;
    forceUnlock();
    return true;
}
