// The master file table of an NTFS volume, read in one sequential pass into
// a compact folder tree: every listed name with its folder, in the file
// system's own name order, and each record's size and attribute bits.
//
// The reader only reads bytes through a VolumeRead, so it runs the same on a
// raw Windows volume, an image file or a fuzz input. Anything that does not
// add up makes Read return false with the table empty; the caller then lists
// the drive through the system instead. Once read, the table only answers,
// so its const members may be called from several threads at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Reads length bytes at offset of the volume into out; false on any error.
// Offsets and lengths the table reader asks for are multiples of 4096 (raw
// Windows volume handles take only sector-aligned reads). It must not throw.
using VolumeRead = std::function<bool(uint64_t offset, void* out, size_t length)>;

class FileTable {
public:
    // Reads and checks the whole table; false (and the table empty) when the
    // volume is not NTFS or anything does not add up, or when *stop becomes true.
    bool Read(const VolumeRead& read, const std::atomic<bool>* stop);
    static constexpr uint32_t kRoot = 5;
    struct Name {
        uint32_t Record;
        const uint16_t* Text;  // UTF-16, not terminated
        uint32_t Length;       // in UTF-16 units
    };
    // The names listed in folder (a record number), in the file system's order.
    size_t NameCount(uint32_t folder) const;
    Name NameAt(uint32_t folder, size_t i) const;
    bool IsFolder(uint32_t record) const;
    bool IsReparsePoint(uint32_t record) const;
    uint64_t Size(uint32_t record) const;  // unnamed data stream, logical size; 0 for folders
    // The standard-information file attribute bits (hidden, system, ...;
    // folder bit 0x10 set for folders).
    uint32_t Attributes(uint32_t record) const;
    // A key of a folder's security descriptor: folders with the same key have
    // the same descriptor, so the system grants them the same access. The
    // volume's own key where it keeps one (NTFS 3.0 and later), else one for
    // each different descriptor folders keep themselves; 0 where none is known.
    uint32_t SecurityId(uint32_t record) const;
    size_t Entries() const;      // names in the tree, root excluded
    size_t MemoryBytes() const;  // what it holds, for the benchmark's per-entry figure

    // Why the last Read returned false, in a few words; empty after success.
    const char* Failure() const { return Why; }
    // The most a Read may hold at once, in bytes; past it Read gives up. A
    // build sets what the process has room for (indexer/table_memory.h).
    void SetMemoryCap(size_t bytes) { MemoryCap = bytes; }
    size_t PeakMemoryBytes() const { return Peak; }

    // The file system's name order: names compared unit by unit after
    // upper-casing through the volume's table, a prefix first, ties broken by
    // the raw units. upcase holds 65536 entries.
    static int CompareNames(const uint16_t* upcase, const uint16_t* a, uint32_t aLength,
                            const uint16_t* b, uint32_t bLength);

private:
    friend class FileTableReader;

    void Clear();

    // Per record, indexed by record number.
    std::vector<uint64_t> Sizes;
    std::vector<uint32_t> Attrs;
    std::vector<uint32_t> Security;
    std::vector<uint8_t> Flags;
    // Per record + 1: where its names start in Listed (names sorted by folder).
    std::vector<uint32_t> FirstName;
    struct ListedName {
        uint32_t Record;
        uint32_t TextAt;  // in the pool
    };
    std::vector<ListedName> Listed;
    // The names' text, each as its length in one unit and then its units, in
    // blocks that never move, so that the pool grows without copying.
    static constexpr uint32_t kPoolBlockUnits = 1 << 18;
    std::vector<std::vector<uint16_t>> Pool;
    const uint16_t* PoolAt(uint32_t at) const {
        return Pool[at / kPoolBlockUnits].data() + at % kPoolBlockUnits;
    }

    const char* Why = "";
    size_t MemoryCap = SIZE_MAX;  // none until the owner sets one
    size_t Peak = 0;
};
