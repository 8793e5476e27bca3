#pragma once

#include "platform/Error.h"

#include <optional>

class QMQuery;

// What a query tells its owner, on the main thread. Every operation is optional.
class QMQueryDelegate
{
public:
    virtual ~QMQueryDelegate() = default;

    // New hits or counts may be there.
    virtual void queryResultsUpdated(QMQuery *query) { Q_UNUSED(query); }
    // The script ended; a failed or stopped run brings an error.
    virtual void queryFinished(QMQuery *query, bool successfully,
                               const std::optional<platform::Error> &error)
    {
        Q_UNUSED(query);
        Q_UNUSED(successfully);
        Q_UNUSED(error);
    }
};
