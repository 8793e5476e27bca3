#pragma once

#include <QVarLengthArray>

#include <algorithm>

namespace platform {

// The few objects that hold an object and must hear of each of its changes (a record of its
// features, an array of its members), called directly instead of through the notification
// center: a registration with the center costs heap entries, which tables of many thousands
// of small objects cannot afford. An observer that holds the object several times is listed
// once and told once.
template <typename Observer> class DirectObservers
{
public:
    void add(Observer *observer)
    {
        if (Entry *entry = find(observer))
            ++entry->holds;
        else
            m_entries.append({observer, 1});
    }

    // Ends one hold; the observer is told nothing more once its last hold ended.
    void remove(Observer *observer)
    {
        Entry *entry = find(observer);
        if (entry && --entry->holds == 0)
            m_entries.erase(entry);
    }

    // Over a snapshot, skipping observers that stopped holding the object meanwhile, since
    // what they are told may change who holds it.
    template <typename Call> void forEach(Call call)
    {
        if (m_entries.isEmpty())
            return;
        QVarLengthArray<Observer *, 4> snapshot;
        for (const Entry &entry : std::as_const(m_entries))
            snapshot.append(entry.observer);
        for (Observer *observer : std::as_const(snapshot))
            if (find(observer))
                call(*observer);
    }

private:
    struct Entry
    {
        Observer *observer;
        quint32 holds;
    };

    Entry *find(Observer *observer)
    {
        auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [observer](const Entry &e) { return e.observer == observer; });
        return found == m_entries.end() ? nullptr : found;
    }

    QVarLengthArray<Entry, 1> m_entries;
};

} // namespace platform
