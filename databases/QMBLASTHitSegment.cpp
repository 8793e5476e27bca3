/*
 * Works out the alignment, length and identity from the two stored parts on each call, so a setter
 * leaves no cached result to refresh.
 */
#include "databases/QMBLASTHitSegment.h"

#include <algorithm>

QMSequenceArrayPtr QMBLASTHitSegment::alignment() const
{
    // An absent part becomes an empty sequence, which keeps the array at two entries, query first.
    QList<QMSequencePtr> parts;
    for (const auto &part : {m_qSequence, m_hSequence})
        parts.append(part ? part : std::make_shared<QMSequence>());
    return QMSequenceArray::arrayWithArray(parts);
}

quint32 QMBLASTHitSegment::length() const
{
    return std::max(m_qSequence ? m_qSequence->length() : 0u,
                    m_hSequence ? m_hSequence->length() : 0u);
}

quint32 QMBLASTHitSegment::identity() const
{
    const auto parts = alignment();
    quint32 same = 0;
    for (quint32 column = 0, end = length(); column < end; ++column)
        if (parts->allSequencesEqualAtPosition(column))
            ++same;
    return same;
}

int QMBLASTHitSegment::compareScore(const QMBLASTHitSegment &other) const
{
    // A NaN score on either side gives 0, since both comparisons are then false.
    return m_bitScore < other.m_bitScore ? -1 : (m_bitScore > other.m_bitScore ? 1 : 0);
}
