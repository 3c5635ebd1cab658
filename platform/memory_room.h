// How much more memory this process can take, as the system tells it: the
// address space it has not yet reserved and the machine's memory not in use.
// A build reads it when it decides how large a file table it may hold.
#pragma once

#include <cstdint>

struct MemoryRoom {
    uint64_t AddressSpace;  // bytes of the process's address space still free
    uint64_t Physical;      // bytes of physical memory available to processes
};

MemoryRoom ProcessMemoryRoom();
