#pragma once

#include <memory>

namespace platform {

template <typename Delegate> class DelegatePointer;

// The base of delegate interfaces whose holder may outlive the delegate: its token ends when
// the delegate goes, so that every DelegatePointer to it then reads as none and the holder
// never calls a destroyed delegate. Main thread only, like the calls it guards.
class DelegateLifetime
{
public:
    DelegateLifetime() = default;
    // A copy is a delegate of its own, with its own token.
    DelegateLifetime(const DelegateLifetime &) {}
    DelegateLifetime &operator=(const DelegateLifetime &) { return *this; }

protected:
    ~DelegateLifetime() = default;

private:
    template <typename Delegate> friend class DelegatePointer;
    std::shared_ptr<const bool> m_token = std::make_shared<const bool>(true);
};

// A delegate held without owning it, none once the delegate is destroyed.
template <typename Delegate> class DelegatePointer
{
public:
    DelegatePointer() = default;
    DelegatePointer(Delegate *delegate) : m_delegate(delegate)
    {
        if (delegate)
            m_token = static_cast<const DelegateLifetime *>(delegate)->m_token;
    }

    Delegate *get() const { return m_token.expired() ? nullptr : m_delegate; }
    Delegate *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    Delegate *m_delegate = nullptr;
    std::weak_ptr<const bool> m_token;
};

} // namespace platform
