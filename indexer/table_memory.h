// How much memory a drive's file table may take while it is read: what the
// process has room for now, less a margin for the rest of the process (the
// walk's queue of folders, the windows and a search, thread stacks, and the
// free space the table's large arrays need in one piece).
#pragma once

#include <cstddef>

#include "platform/memory_room.h"

inline constexpr size_t kTableMemoryMargin = size_t(256) << 20;

// The smaller of the free address space and the available memory, less a
// quarter of it, and less at least kTableMemoryMargin; 0 when no more is left.
size_t TableMemoryCap(const MemoryRoom& room);
