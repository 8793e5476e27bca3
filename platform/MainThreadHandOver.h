#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// Performs work on the main thread for a worker thread and returns once it has run there
// (perform on the main thread, waiting until done). On the main thread itself, or without
// an application, the work runs at once.
//
// Waking a sleeping thread costs far more than handing over a piece of work, so a burst
// of hand-overs stays off the event loop: the event that wakes the main thread keeps
// taking the worker's next pieces for a few milliseconds, and both sides spin briefly
// before they sleep. One worker uses a hand-over at a time.
class MainThreadHandOver : public std::enable_shared_from_this<MainThreadHandOver>
{
    struct Passkey
    {
        explicit Passkey() = default;
    };

public:
    static std::shared_ptr<MainThreadHandOver> create();
    explicit MainThreadHandOver(Passkey) {}

    void perform(const std::function<void()> &work);

private:
    void drain();

    std::mutex m_mutex;
    std::condition_variable m_condition;
    const std::function<void()> *m_work = nullptr;
    std::atomic<bool> m_pending = false;
    std::atomic<bool> m_done = false;
    bool m_draining = false;
};

} // namespace platform
