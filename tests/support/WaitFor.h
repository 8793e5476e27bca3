#pragma once

#include "tools/TestSupport.h"

#include <functional>

// Database work (indexing, services, fetching) takes longer than the usual wait.
inline bool waitFor(const std::function<bool()> &condition, int milliseconds = 60000)
{
    return waitUntil(condition, milliseconds);
}
