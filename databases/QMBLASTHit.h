#pragma once

#include "databases/QMDatabaseEntry.h"

#include "model/QMLocation.h"

#include <QList>

#include <memory>

class QMBLASTHitSegment;

// A hit of a BLAST search: the database sequence's length and its segment pairs in the
// order the script delivered them.
class QMBLASTHit : public QMDatabaseEntry
{
public:
    using Segments = QList<std::shared_ptr<QMBLASTHitSegment>>;
    using QMDatabaseEntry::QMDatabaseEntry;

    quint32 length() const { return m_length; }
    void setLength(quint32 length) { m_length = length; }
    const Segments &segments() const { return m_segments; }
    void addSegment(std::shared_ptr<QMBLASTHitSegment> segment);

    // The segments' query (hit) places, in segment order, as one "order" location.
    QMLocationPtr qLocation() const;
    QMLocationPtr hLocation() const;
    // The best scores of the segments; the worst possible value without segments.
    qint32 bestRawScore() const;
    float bestBitScore() const;
    double bestEValue() const;

private:
    QMLocationPtr location(bool query) const;

    quint32 m_length = 0;
    Segments m_segments;
};
