/*
 * GoogleTest finds these overloads by argument-dependent lookup and prints Qt geometry as readable
 * numbers when an expectation fails.
 */
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <ostream>

inline void PrintTo(const QPointF &p, std::ostream *os)
{
    *os << '(' << p.x() << ", " << p.y() << ')';
}

inline void PrintTo(const QSizeF &s, std::ostream *os)
{
    *os << s.width() << 'x' << s.height();
}

/* Origin, then size: QRectF(0, 1200, 400, 600) prints as (0, 1200 400x600). */
inline void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << '(' << r.x() << ", " << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}
