// Waiting for this process's index build to end, for suites that let one run.
#pragma once

#include <chrono>
#include <thread>

#include "indexer/build_job.h"

// Waits up to three minutes (only a build that never ends takes that
// long, not a busy machine); true once no build runs.
inline bool WaitForIdleBuild() {
    for (int i = 0; i < 18000 && IndexBuilds().Running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !IndexBuilds().Running();
}
