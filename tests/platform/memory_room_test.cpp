// The room the process has: within what the system has at all and, where
// the system counts it (not under Wine), less what the process reserves.
#include "platform/memory_room.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

TEST(MemoryRoom, LiesWithinWhatTheSystemHas) {
    const MemoryRoom room = ProcessMemoryRoom();
    EXPECT_GT(room.AddressSpace, 0u);
    EXPECT_GT(room.Physical, 0u);
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_LE(room.AddressSpace, status.ullTotalVirtual);
    EXPECT_LE(room.Physical, status.ullTotalPhys);
#else
    EXPECT_LE(room.AddressSpace, uint64_t(1) << 47);
    EXPECT_LE(room.Physical, uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE)));
#endif
}

#ifndef _WIN32
TEST(MemoryRoom, CountsAReservationOut) {
    constexpr size_t kReserved = size_t(1) << 30;
    // What else the process may map or give back between two readings.
    constexpr uint64_t kSlack = uint64_t(32) << 20;
    const uint64_t before = ProcessMemoryRoom().AddressSpace;
    void* at =
        mmap(nullptr, kReserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(at, MAP_FAILED);
    const uint64_t during = ProcessMemoryRoom().AddressSpace;
    munmap(at, kReserved);
    EXPECT_LE(during, before - kReserved + kSlack);
    EXPECT_GE(during + kSlack, before - kReserved);
    EXPECT_GE(ProcessMemoryRoom().AddressSpace + kSlack, before) << "given back";
}
#endif

}  // namespace
