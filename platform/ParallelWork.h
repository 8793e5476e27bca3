#pragma once

#include <QtGlobal>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

// The threads that work dividing freely over a large buffer (reading a file's pieces, parsing
// runs of its entries) is worth: the cores there are, up to twelve, beyond which the memory
// system rather than the cores sets the pace.
inline qsizetype usefulThreadCount()
{
    return std::clamp<qsizetype>(qsizetype(std::thread::hardware_concurrency()), 1, 12);
}

// Runs work(0) to work(count - 1), each on a thread of its own, work(0) on the calling one,
// and returns when all have ended. For work that shares nothing it writes with any other
// (pieces of one file, records nobody observes yet): whatever work(i) made is the caller's
// once this returns. When no thread can be had, the calling thread does the work itself.
template <typename Work> void runInParallel(qsizetype count, const Work &work)
{
    std::vector<std::thread> workers;
    for (qsizetype i = 1; i < count; ++i) {
        try {
            workers.emplace_back(work, i);
        } catch (const std::system_error &) {
            work(i);
        }
    }
    if (count > 0)
        work(0);
    for (std::thread &worker : workers)
        worker.join();
}

} // namespace platform
