// The pruned devices of the mount table, kept for the listing's device test.
#include <algorithm>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/mount_table.h"

namespace {

// Never destroyed: a build may still list while the process ends.
struct PrunedTable {
    std::mutex Lock;
    std::vector<uint64_t> Devices;  // (major << 32) | minor, sorted
    bool Loaded = false;
};

PrunedTable& Table() {
    static PrunedTable* table = new PrunedTable;
    return *table;
}

void LoadLocked(PrunedTable& table) {
    table.Devices.clear();
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    MountEntry entry;
    while (std::getline(mounts, line)) {
        if (ParseMountInfoLine(line, entry) && IsPrunedFileSystemType(entry.Type)) {
            table.Devices.push_back(uint64_t{entry.Major} << 32 | entry.Minor);
        }
    }
    std::sort(table.Devices.begin(), table.Devices.end());
    table.Loaded = true;
}

}  // namespace

bool OnPrunedDevice(uint32_t major, uint32_t minor) {
    PrunedTable& table = Table();
    std::lock_guard<std::mutex> hold(table.Lock);
    if (!table.Loaded) LoadLocked(table);
    return std::binary_search(table.Devices.begin(), table.Devices.end(),
                              uint64_t{major} << 32 | minor);
}

void ReloadMountTable() {
    PrunedTable& table = Table();
    std::lock_guard<std::mutex> hold(table.Lock);
    LoadLocked(table);
}
