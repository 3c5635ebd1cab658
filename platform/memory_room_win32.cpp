// Windows counts the free address space exactly. Wine does not: its figure is
// the total less the working set, whatever the process has reserved, and the
// free regions VirtualQuery shows leave out its own reserved areas, which it
// hands out all the same. Its figure is the nearer one while a process has
// reserved little, as when a build starts.
#include <windows.h>

#include "platform/memory_room.h"

MemoryRoom ProcessMemoryRoom() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return {0, 0};
    return {status.ullAvailVirtual, status.ullAvailPhys};
}
