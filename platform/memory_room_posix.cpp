// The address space a process may still take is what its limit (RLIMIT_AS,
// else what its pointers reach) leaves beside what it has mapped; the memory
// it may use is the kernel's estimate of what is available without swapping.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/memory_room.h"

namespace {

uint64_t PageBytes() {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? uint64_t(page) : 4096;
}

// Bytes the process has mapped; 0 where the system does not say.
uint64_t MappedBytes() {
    unsigned long long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
    return pages * PageBytes();
}

uint64_t AddressSpaceLeft() {
    // Past 47 bits a 64-bit process reaches no user address on common systems.
    uint64_t limit = sizeof(void*) < 8 ? uint64_t(1) << 32 : uint64_t(1) << 47;
    rlimit set{};
    if (getrlimit(RLIMIT_AS, &set) == 0 && set.rlim_cur != RLIM_INFINITY)
        limit = std::min<uint64_t>(limit, set.rlim_cur);
    const uint64_t mapped = MappedBytes();
    return limit > mapped ? limit - mapped : 0;
}

uint64_t PhysicalAvailable() {
    if (FILE* info = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kib = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, info))
            found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
        std::fclose(info);
        if (found) return uint64_t(kib) * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    return pages > 0 ? uint64_t(pages) * PageBytes() : 0;
}

}  // namespace

MemoryRoom ProcessMemoryRoom() {
    return {AddressSpaceLeft(), PhysicalAvailable()};
}
