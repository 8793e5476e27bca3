#pragma once

#include "platform/QMRange.h"

#include <QList>
#include <QMetaType>

namespace platform {

// A set of indexes kept as sorted, disjoint, non-adjacent runs, so that a
// set spanning a chromosome costs one run rather than millions of entries.
class IndexSet
{
public:
    IndexSet() = default;
    explicit IndexSet(quint32 index) { addIndex(index); }
    explicit IndexSet(QMRange range) { addIndexesInRange(range); }

    void addIndex(quint32 index) { addIndexesInRange({index, 1}); }
    void addIndexesInRange(QMRange range);
    void removeIndex(quint32 index) { removeIndexesInRange({index, 1}); }
    void removeIndexesInRange(QMRange range);
    void removeAllIndexes() { m_runs.clear(); }

    bool containsIndex(quint32 index) const;
    bool containsIndexesInRange(QMRange range) const;
    bool isEmpty() const { return m_runs.isEmpty(); }
    quint64 count() const;
    // QMNotFound when the set is empty.
    quint32 firstIndex() const { return isEmpty() ? QMNotFound : m_runs.first().location; }
    quint32 lastIndex() const { return isEmpty() ? QMNotFound : m_runs.last().end() - 1; }
    const QList<QMRange> &ranges() const { return m_runs; }
    // The indexes in ascending order; for small sets only.
    QList<quint32> indexes() const;

    friend bool operator==(const IndexSet &, const IndexSet &) = default;

private:
    // First run whose end is at or after the given index.
    qsizetype firstRunEndingAtOrAfter(quint32 index) const;

    QList<QMRange> m_runs;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::IndexSet)
