#include "platform/MainThreadHandOver.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// About what waking a sleeping thread costs: a piece of a burst arrives sooner.
constexpr auto SpinTime = std::chrono::microseconds(50);
// How long one event may keep the main thread away from its other events.
constexpr auto DrainTime = std::chrono::milliseconds(5);

// Busy waiting: giving the processor away (yield) could cost a whole time slice.
template <typename Condition> bool spinUntil(Condition condition)
{
    const Clock::time_point deadline = Clock::now() + SpinTime;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    return true;
}

} // namespace

std::shared_ptr<MainThreadHandOver> MainThreadHandOver::create()
{
    return std::make_shared<MainThreadHandOver>(Passkey());
}

void MainThreadHandOver::perform(const std::function<void()> &work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_work = &work;
        m_done = false;
        m_pending = true;
        wake = !m_draining;
    }
    if (wake) {
        QMetaObject::invokeMethod(
            app, [self = shared_from_this()] { self->drain(); }, Qt::QueuedConnection);
    }
    if (!spinUntil([this] { return m_done.load(); })) {
        std::unique_lock lock(m_mutex);
        m_condition.wait(lock, [this] { return m_done.load(); });
    }
}

void MainThreadHandOver::drain()
{
    std::unique_lock lock(m_mutex);
    m_draining = true;
    const Clock::time_point started = Clock::now();
    for (;;) {
        if (!m_pending) {
            if (Clock::now() - started > DrainTime)
                break;
            lock.unlock();
            spinUntil([this] { return m_pending.load(); });
            lock.lock();
            if (!m_pending)
                break;
        }
        const std::function<void()> *work = m_work;
        m_pending = false;
        lock.unlock();
        (*work)();
        lock.lock();
        m_done = true;
        m_condition.notify_all();
    }
    // From here on a new piece wakes the main thread with an event of its own.
    m_draining = false;
}

} // namespace platform
