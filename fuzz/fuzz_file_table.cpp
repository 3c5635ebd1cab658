// The file table over a fuzzed volume: the input is the volume's first
// bytes, zeros follow up to 64 MiB, and reads past that fail. A read either
// adds up to a consistent tree or fails holding nothing; never a crash, a
// hang or unbounded memory.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "indexer/file_table.h"

namespace {

constexpr uint64_t kVolumeBytes = uint64_t(64) << 20;
constexpr size_t kCap = size_t(64) << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const VolumeRead read = [data, size](uint64_t offset, void* out, size_t length) {
        if (offset % 4096 != 0 || length % 4096 != 0) abort();
        if (offset > kVolumeBytes || length > kVolumeBytes - offset) return false;
        auto* bytes = static_cast<uint8_t*>(out);
        std::memset(bytes, 0, length);
        if (offset < size)
            std::memcpy(bytes, data + offset, std::min<uint64_t>(length, size - offset));
        return true;
    };
    FileTable table;
    table.SetMemoryCap(kCap);
    std::atomic<bool> stop{false};
    if (!table.Read(read, &stop)) {
        if (table.Entries() != 0 || table.MemoryBytes() != 0 || table.NameCount(FileTable::kRoot))
            abort();
        return 0;
    }
    if (table.PeakMemoryBytes() > kCap || !table.IsFolder(FileTable::kRoot)) abort();
    // Every listed name sits in one folder of the tree, walked from the root.
    size_t seen = 0;
    std::vector<uint32_t> folders{FileTable::kRoot};
    for (size_t taken = 0; taken < folders.size();) {
        const uint32_t folder = folders[taken++];
        for (size_t i = 0; i < table.NameCount(folder); ++i) {
            const FileTable::Name name = table.NameAt(folder, i);
            if (name.Length == 0 || name.Length > 255 || name.Record < 16) abort();
            for (uint32_t u = 0; u < name.Length; ++u) {
                if (name.Text[u] == 0 || name.Text[u] == '/') abort();
            }
            if (table.IsFolder(name.Record) && table.Size(name.Record) != 0) abort();
            if (table.IsFolder(name.Record) != ((table.Attributes(name.Record) & 0x10) != 0))
                abort();
            ++seen;
            if (table.IsFolder(name.Record)) folders.push_back(name.Record);
        }
    }
    if (seen != table.Entries()) abort();
    return 0;
}
