#include <windows.h>
// psapi.h needs the types windows.h declares first.
#include <psapi.h>

#include "bench/peak_memory.h"

uint64_t PeakMemoryBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize;
}
