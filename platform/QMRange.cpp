/*
 * Intersects and joins ranges by their starts and ends; the union also covers a gap, so {0, 2} and
 * {5, 1} give {0, 6}.
 */
#include "platform/QMRange.h"

#include <algorithm>

QMRange QMRange::intersection(const QMRange &other) const
{
    const quint32 start = std::max(location, other.location);
    const quint32 stop = std::min(end(), other.end());
    return stop > start ? QMRange{start, stop - start} : QMRange{};
}

QMRange QMRange::unionWith(const QMRange &other) const
{
    const quint32 start = std::min(location, other.location);
    return {start, std::max(end(), other.end()) - start};
}
