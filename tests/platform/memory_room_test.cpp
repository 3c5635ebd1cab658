// The room the process has: address space it reserves is counted out at once.
#include "platform/memory_room.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kReserved = size_t(256) << 20;
// What else the process may map or give back between two readings.
constexpr uint64_t kSlack = uint64_t(32) << 20;

// Address space taken without memory behind it; released when it ends.
class Reservation {
public:
    Reservation() {
#ifdef _WIN32
        At = VirtualAlloc(nullptr, kReserved, MEM_RESERVE, PAGE_NOACCESS);
#else
        At =
            mmap(nullptr, kReserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (At == MAP_FAILED) At = nullptr;
#endif
    }
    ~Reservation() {
        if (!At) return;
#ifdef _WIN32
        VirtualFree(At, 0, MEM_RELEASE);
#else
        munmap(At, kReserved);
#endif
    }
    bool Made() const {
        return At != nullptr;
    }

private:
    void* At;
};

TEST(MemoryRoom, TellsBothFiguresAndCountsAReservationOut) {
    const MemoryRoom before = ProcessMemoryRoom();
    EXPECT_GT(before.Physical, 0u);
    ASSERT_GT(before.AddressSpace, kReserved + kSlack);
    uint64_t during;
    {
        Reservation reserved;
        ASSERT_TRUE(reserved.Made());
        during = ProcessMemoryRoom().AddressSpace;
        EXPECT_LE(during, before.AddressSpace - kReserved + kSlack);
        EXPECT_GE(during + kSlack, before.AddressSpace - kReserved);
    }
    EXPECT_GE(ProcessMemoryRoom().AddressSpace + kSlack, during + kReserved) << "given back";
}

}  // namespace
