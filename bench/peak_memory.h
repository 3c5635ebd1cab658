// The most memory the process has held so far, for the benchmarks' figures.
#pragma once

#include <cstdint>

// The peak resident set (Linux: VmHWM) or working set (Windows), in bytes.
uint64_t PeakMemoryBytes();
