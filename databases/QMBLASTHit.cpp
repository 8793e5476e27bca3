/*
 * Collects a hit's segments and sums them up on request, walking the whole list at each call, so a
 * segment added later counts at once.
 */
#include "databases/QMBLASTHit.h"

#include "databases/QMBLASTHitSegment.h"

#include <algorithm>
#include <limits>

void QMBLASTHit::addSegment(std::shared_ptr<QMBLASTHitSegment> segment)
{
    m_segments.append(std::move(segment));
}

QMLocationPtr QMBLASTHit::qLocation() const
{
    return location(true);
}

QMLocationPtr QMBLASTHit::hLocation() const
{
    return location(false);
}

QMLocationPtr QMBLASTHit::location(bool query) const
{
    QList<QMSublocationPtr> places;
    // A segment without a location is skipped.
    for (const auto &segment : m_segments)
        if (const auto &place = query ? segment->qLocation() : segment->hLocation())
            places.append(place);
    return QMLocation::locationWithSublocations(places, QStringLiteral("order"));
}

qint32 QMBLASTHit::bestRawScore() const
{
    // Starting from the lowest value lets negative scores win; a hit without segments returns it
    // unchanged.
    qint32 best = std::numeric_limits<qint32>::min();
    for (const auto &segment : m_segments)
        best = std::max(best, segment->rawScore());
    return best;
}

float QMBLASTHit::bestBitScore() const
{
    float best = -std::numeric_limits<float>::infinity();
    for (const auto &segment : m_segments)
        best = std::max(best, segment->bitScore());
    return best;
}

double QMBLASTHit::bestEValue() const
{
    // Lower is better here: 1e-30 beats 1e-5, and no segments gives infinity.
    double best = std::numeric_limits<double>::infinity();
    for (const auto &segment : m_segments)
        best = std::min(best, segment->eValue());
    return best;
}
