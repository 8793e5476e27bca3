/*
 * Answers the version from one atomic override, where -1 means none is set and osVersion() falls
 * back to FailedQueryVersion.
 */
#include "platform/SystemInfo.h"

#include <atomic>

namespace platform {

namespace {

constexpr int NoTestVersion = -1;
std::atomic<int> testVersion{NoTestVersion};

} // namespace

int SystemInfo::osVersion()
{
    const int version = testVersion.load();
    return version == NoTestVersion ? FailedQueryVersion : version;
}

void SystemInfo::setOSVersionForTesting(std::optional<int> version)
{
    testVersion.store(version.value_or(NoTestVersion));
}

} // namespace platform
