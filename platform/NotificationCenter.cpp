/*
 * Delivers notifications synchronously to handlers filed under the object they watch, and ties
 * each registration to a movable token. The token carries the id and the object, which together
 * find the entry again; removals by token or by observer end in removeById. A post gathers
 * matching entries from at most two lists, orders them by id and calls them. Nothing is locked, so
 * calls must stay on one thread, and the center must outlive its active tokens.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace platform {

// The source loses its center, so its destructor no longer ends the registration.
ObserverToken::ObserverToken(ObserverToken &&other) noexcept
    : m_center(std::exchange(other.m_center, nullptr)), m_id(other.m_id), m_object(other.m_object)
{
}

ObserverToken &ObserverToken::operator=(ObserverToken &&other) noexcept
{
    if (this != &other) {
        reset();
        m_center = std::exchange(other.m_center, nullptr);
        m_id = other.m_id;
        m_object = other.m_object;
    }
    return *this;
}

void ObserverToken::reset()
{
    if (m_center)
        std::exchange(m_center, nullptr)->removeById(m_id, m_object);
}

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

ObserverToken NotificationCenter::addObserver(const void *observer, const QString &name,
                                              const void *object, NotificationHandler handler)
{
    const quint64 id = m_nextId++;
    m_byObject[object].push_back(
        std::make_shared<Entry>(Entry{id, observer, name, object, std::move(handler)}));
    return ObserverToken(this, id, object);
}

void NotificationCenter::removeById(quint64 id, const void *object)
{
    auto list = m_byObject.find(object);
    if (list == m_byObject.end())
        return;
    EntryList &entries = list->second;
    auto it =
        std::find_if(entries.begin(), entries.end(), [id](const auto &e) { return e->id == id; });
    if (it == entries.end())
        return;
    (*it)->alive = false;
    // A running post may still hold the entry in its snapshot; the alive flag cleared above makes
    // the post skip it.
    entries.erase(it);
    if (entries.empty())
        m_byObject.erase(list);
}

template <typename Pred> void NotificationCenter::removeWhere(Pred pred)
{
    // Matches are collected first because removeById erases from the lists, and even from the
    // table, that this loop walks.
    std::vector<std::pair<quint64, const void *>> found;
    for (const auto &[key, entries] : m_byObject)
        for (const auto &entry : entries)
            if (pred(*entry))
                found.emplace_back(entry->id, entry->object);
    for (const auto &[id, object] : found)
        removeById(id, object);
}

void NotificationCenter::removeObserver(const void *observer)
{
    removeWhere([observer](const Entry &e) { return e.observer == observer; });
}

// A null object here also takes in registrations for specific objects, not just those made with
// null.
void NotificationCenter::removeObserver(const void *observer, const QString &name,
                                        const void *object)
{
    removeWhere([&](const Entry &e) {
        return e.observer == observer && (name.isNull() || e.name == name) &&
               (!object || e.object == object);
    });
}

void NotificationCenter::post(const QString &name, const void *object,
                              std::optional<QVariantMap> userInfo)
{
    post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::post(const QString &name, const void *object,
                              std::shared_ptr<const NotificationPayload> payload)
{
    post(Notification{name, object, std::move(payload)});
}

void NotificationCenter::post(const Notification &notification)
{
    QVarLengthArray<std::shared_ptr<Entry>, 8> snapshot;
    auto collect = [&](const void *key) {
        auto it = m_byObject.find(key);
        if (it == m_byObject.end())
            return;
        for (const auto &entry : it->second)
            if (entry->name.isNull() || entry->name == notification.name)
                snapshot.push_back(entry);
    };
    collect(notification.object);
    // Observers of any object are filed under null; for a post without an object they were
    // collected just above and would be called twice.
    if (notification.object)
        collect(nullptr);
    if (snapshot.empty())
        return;
    // With ids 1 and 4 filed under the object and 3 under null, the lists join as 1, 4, 3 and are
    // called as 1, 3, 4.
    std::sort(snapshot.begin(), snapshot.end(),
              [](const auto &a, const auto &b) { return a->id < b->id; });
    for (const auto &entry : snapshot)
        if (entry->alive)
            entry->handler(notification);
}

} // namespace platform
