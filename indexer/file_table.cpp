#include "indexer/file_table.h"

namespace {
constexpr uint8_t kFolder = 0x01;
constexpr uint8_t kReparse = 0x02;
}  // namespace

void FileTable::Clear() {
    Sizes = {};
    Attrs = {};
    Flags = {};
    FirstName = {};
    Listed = {};
    Pool = {};
}

bool FileTable::Read(const VolumeRead&, const std::atomic<bool>*) {
    Clear();
    Why = "not implemented";
    return false;
}

size_t FileTable::NameCount(uint32_t folder) const {
    if (size_t(folder) + 1 >= FirstName.size()) return 0;
    return FirstName[folder + 1] - FirstName[folder];
}

FileTable::Name FileTable::NameAt(uint32_t folder, size_t i) const {
    const ListedName& name = Listed[FirstName[folder] + i];
    return {name.Record, Pool.data() + name.TextAt, name.Length};
}

bool FileTable::IsFolder(uint32_t record) const {
    return record < Flags.size() && (Flags[record] & kFolder);
}

bool FileTable::IsReparsePoint(uint32_t record) const {
    return record < Flags.size() && (Flags[record] & kReparse);
}

uint64_t FileTable::Size(uint32_t record) const {
    return record < Sizes.size() && !IsFolder(record) ? Sizes[record] : 0;
}

uint32_t FileTable::Attributes(uint32_t record) const {
    return record < Attrs.size() ? Attrs[record] : 0;
}

size_t FileTable::Entries() const {
    return Listed.size();
}

size_t FileTable::MemoryBytes() const {
    return Sizes.capacity() * sizeof(uint64_t) + Attrs.capacity() * sizeof(uint32_t) +
           Flags.capacity() + FirstName.capacity() * sizeof(uint32_t) +
           Listed.capacity() * sizeof(ListedName) + Pool.capacity() * sizeof(uint16_t);
}

int FileTable::CompareNames(const uint16_t* upcase, const uint16_t* a, uint32_t aLength,
                            const uint16_t* b, uint32_t bLength) {
    const uint32_t common = aLength < bLength ? aLength : bLength;
    for (uint32_t i = 0; i < common; ++i) {
        const uint16_t x = upcase[a[i]], y = upcase[b[i]];
        if (x != y) return x < y ? -1 : 1;
    }
    if (aLength != bLength) return aLength < bLength ? -1 : 1;
    for (uint32_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}
