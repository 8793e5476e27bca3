#pragma once

#include <optional>

namespace platform {

// The operating-system version as a binary-coded-decimal word (0x1040 is 10.4.0).
class SystemInfo
{
public:
    // What a failed query leaves: newer than any system a version check asks for.
    static constexpr int FailedQueryVersion = 0xFFFF;

    // Linux has no such query, so the answer is that of a failed one unless a test set it.
    static int osVersion();
    // None restores the real answer.
    static void setOSVersionForTesting(std::optional<int> version);
};

} // namespace platform
