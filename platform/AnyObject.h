#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>

namespace platform {

// A held model object of any class (a sequence, an array, a trace ...), for the places that
// hold "some model object" whose class a subclass decides. Compared by identity; the class
// is the one the object was handed over as.
class AnyObject
{
public:
    AnyObject() = default;
    template <typename T>
    AnyObject(std::shared_ptr<T> object) // NOLINT: a held object converts implicitly
        : m_object(std::move(object)), m_class(m_object ? typeid(T) : typeid(void))
    {
    }

    bool isNone() const { return !m_object; }
    explicit operator bool() const { return bool(m_object); }

    // The object's class; that of void for none.
    std::type_index objectClass() const { return m_class; }
    bool isKindOf(std::type_index objectClass) const { return m_object && m_class == objectClass; }

    // None unless the object was handed over as a T.
    template <typename T> std::shared_ptr<T> as() const
    {
        if (m_class != std::type_index(typeid(T)))
            return nullptr;
        return std::static_pointer_cast<T>(m_object);
    }

    const void *identity() const { return m_object.get(); }
    friend bool operator==(const AnyObject &a, const AnyObject &b)
    {
        return a.m_object == b.m_object;
    }

private:
    std::shared_ptr<void> m_object;
    std::type_index m_class = typeid(void);
};

} // namespace platform
