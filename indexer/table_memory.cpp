#include "indexer/table_memory.h"

#include <algorithm>
#include <cstdint>
#include <limits>

size_t TableMemoryCap(const MemoryRoom& room) {
    const uint64_t left = std::min(room.AddressSpace, room.Physical);
    const uint64_t margin = std::max<uint64_t>(kTableMemoryMargin, left / 4);
    if (left <= margin) return 0;
    return size_t(std::min<uint64_t>(left - margin, std::numeric_limits<size_t>::max()));
}
