// How much a file table may hold: the room the process has, less a margin.
#include "indexer/table_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;
constexpr uint64_t kGiB = uint64_t(1) << 30;

size_t Fit(uint64_t bytes) {
    return size_t(std::min<uint64_t>(bytes, std::numeric_limits<size_t>::max()));
}

TEST(TableMemoryCap, FollowsTheRoomLessAQuarterAndAtLeastTheMargin) {
    struct Case {
        const char* What;
        MemoryRoom Room;
        uint64_t Cap;
    } const cases[] = {
        {"a 32-bit process's 2 GB", {2 * kGiB, 24 * kGiB}, 1536 * kMiB},
        {"the 4 GB of 64-bit Windows, less what is loaded", {3968 * kMiB, 24 * kGiB}, 2976 * kMiB},
        {"the 3 GB of a 32-bit Windows started with /3GB", {3 * kGiB, 24 * kGiB}, 2304 * kMiB},
        {"less memory than address space", {3 * kGiB, 1 * kGiB}, 768 * kMiB},
        {"a quarter smaller than the margin", {800 * kMiB, 24 * kGiB}, 544 * kMiB},
        {"room for the margin alone", {256 * kMiB, 24 * kGiB}, 0},
        {"less than the margin", {100 * kMiB, 24 * kGiB}, 0},
        {"no memory", {4 * kGiB, 0}, 0},
        {"a 64-bit process", {uint64_t(1) << 47, 24 * kGiB}, 18 * kGiB},
    };
    for (const Case& c : cases) EXPECT_EQ(TableMemoryCap(c.Room), Fit(c.Cap)) << c.What;
}

TEST(TableMemoryCap, GrowsWithTheRoomAndAlwaysLeavesTheMargin) {
    size_t last = 0;
    for (uint64_t room = 0; room <= 8 * kGiB; room += 37 * kMiB) {
        const size_t cap = TableMemoryCap({room, room});
        EXPECT_GE(cap, last) << room;
        if (cap > 0) {
            EXPECT_GE(room - cap, kTableMemoryMargin) << room;
        }
        last = cap;
    }
}

}  // namespace
