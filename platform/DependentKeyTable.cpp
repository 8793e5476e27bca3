/*
 * Stores dependencies reversed, from a base key to the keys that depend on it, so a change can be
 * followed outward.
 */
#include "platform/DependentKeyTable.h"

namespace platform {

void DependentKeyTable::add(const QString &key, const QStringList &dependsOn)
{
    for (const QString &base : dependsOn) {
        QStringList &affected = m_affected[base];
        if (!affected.contains(key))
            affected.append(key);
    }
}

QStringList DependentKeyTable::keysAffectedBy(const QString &key) const
{
    QStringList result;
    QStringList pending = m_affected.value(key);
    // Breadth first: if b depends on a, and c on b, then a gives b, c. Skipping keys already seen
    // ends cycles.
    while (!pending.isEmpty()) {
        const QString next = pending.takeFirst();
        if (next == key || result.contains(next))
            continue;
        result.append(next);
        pending.append(m_affected.value(next));
    }
    return result;
}

} // namespace platform
