#pragma once

#include "databases/QMDatabaseEntry.h"

// A hit of a text query with the relevance score the script gave it.
class QMMRSHit : public QMDatabaseEntry
{
public:
    using QMDatabaseEntry::QMDatabaseEntry;

    qint32 queryRelevance() const { return m_queryRelevance; }
    void setQueryRelevance(qint32 relevance) { m_queryRelevance = relevance; }

private:
    qint32 m_queryRelevance = 0;
};
