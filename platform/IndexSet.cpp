/*
 * Keeps a set of indexes as half-open runs and edits it by rewriting the run list. Adding and
 * testing start from a binary search on the run ends, while removing walks the whole list and
 * builds a new one. Edits leave the runs sorted with a gap between neighbours, which the search
 * and the single-run membership test depend on.
 */
#include "platform/IndexSet.h"

#include <algorithm>

namespace platform {

qsizetype IndexSet::firstRunEndingAtOrAfter(quint32 index) const
{
    auto it = std::lower_bound(m_runs.cbegin(), m_runs.cend(), index,
                               [](const QMRange &run, quint32 i) { return run.end() < i; });
    return it - m_runs.cbegin();
}

void IndexSet::addIndexesInRange(QMRange range)
{
    if (range.length == 0)
        return;
    // Runs that touch or overlap the new one merge with it.
    qsizetype first = firstRunEndingAtOrAfter(range.location);
    qsizetype last = first;
    quint32 start = range.location;
    quint32 stop = range.end();
    // Adding 5 to 7 to the runs 2 to 4 and 8 to 9 starts at the first run, whose end is 5, then
    // takes in the second, located at the stop 8, and leaves one run of 2 to 9.
    while (last < m_runs.size() && m_runs[last].location <= stop) {
        start = std::min(start, m_runs[last].location);
        stop = std::max(stop, m_runs[last].end());
        ++last;
    }
    m_runs.remove(first, last - first);
    m_runs.insert(first, QMRange{start, stop - start});
}

void IndexSet::removeIndexesInRange(QMRange range)
{
    if (range.length == 0)
        return;
    QList<QMRange> kept;
    kept.reserve(m_runs.size() + 1);
    for (const QMRange &run : std::as_const(m_runs)) {
        if (run.end() <= range.location || run.location >= range.end()) {
            kept.append(run);
            continue;
        }
        // Taking 4 and 5 out of a run of 2 to 8 keeps both sides, {2, 2} and {6, 3}.
        if (run.location < range.location)
            kept.append({run.location, range.location - run.location});
        if (run.end() > range.end())
            kept.append({range.end(), run.end() - range.end()});
    }
    m_runs = std::move(kept);
}

bool IndexSet::containsIndex(quint32 index) const
{
    return containsIndexesInRange({index, 1});
}

bool IndexSet::containsIndexesInRange(QMRange range) const
{
    if (range.length == 0)
        return false;
    // Ends are exclusive, so a run that holds location ends at location + 1 or later.
    const qsizetype i = firstRunEndingAtOrAfter(range.location + 1);
    return i < m_runs.size() && m_runs[i].location <= range.location && m_runs[i].end() >= range.end();
}

quint64 IndexSet::count() const
{
    quint64 total = 0;
    for (const QMRange &run : m_runs)
        total += run.length;
    return total;
}

QList<quint32> IndexSet::indexes() const
{
    QList<quint32> list;
    for (const QMRange &run : m_runs)
        for (quint32 i = run.location; i < run.end(); ++i)
            list.append(i);
    return list;
}

} // namespace platform
