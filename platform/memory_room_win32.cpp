// The free address space is walked region by region as well: Wine's
// ullAvailVirtual stays where it was however much the process reserves.
#include <windows.h>

#include <algorithm>

#include "platform/memory_room.h"

namespace {

uint64_t FreeRegionBytes() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const auto last = reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress);
    uint64_t free = 0;
    MEMORY_BASIC_INFORMATION region;
    for (uintptr_t at = reinterpret_cast<uintptr_t>(system.lpMinimumApplicationAddress);
         at <= last && VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region) != 0;) {
        const uintptr_t end = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (region.State == MEM_FREE) free += region.RegionSize;
        if (end <= at) break;  // the last region ends at the top of the address space
        at = end;
    }
    return free;
}

}  // namespace

MemoryRoom ProcessMemoryRoom() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return {0, 0};
    return {std::min<uint64_t>(status.ullAvailVirtual, FreeRegionBytes()), status.ullAvailPhys};
}
