#include "indexer/file_table.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <unordered_map>

#include "indexer/ntfs_format.h"

namespace {

// Flags per record: the first two are the table's answers, the rest only
// matter while it is read.
constexpr uint8_t kFolder = 0x01;
constexpr uint8_t kReparse = 0x02;
constexpr uint8_t kInUse = 0x04;
constexpr uint8_t kBase = 0x08;
constexpr uint8_t kSized = 0x10;

// Records below this one describe the volume itself; record 5 is the root.
constexpr uint32_t kFirstUserRecord = 16;
constexpr uint32_t kUpcaseRecord = 10;
constexpr uint32_t kUpcaseUnits = 65536;
constexpr uint64_t kNoRecord = ~uint64_t(0);

constexpr size_t kAlign = 4096;
constexpr size_t kChunkBytes = size_t(4) << 20;
constexpr size_t kBounceBytes = size_t(1) << 20;
// The table's own attribute list stays small even on a volume of millions.
constexpr uint32_t kMaxAttributeList = 1 << 20;

constexpr uint32_t kAttrFolderBit = 0x10;
constexpr uint32_t kAttrReparseBit = 0x400;
// Bits NTFS keeps for itself beside the attributes a listing reports.
constexpr uint32_t kInternalBits = 0x10000000 | 0x20000000;
// Sizes past this are not sizes of anything on a disk.
constexpr uint64_t kLargestSize = uint64_t(1) << 62;

// Gives a vector's memory back (assigning {} would keep its capacity).
template <typename T>
void Release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

template <typename T>
size_t HeldBy(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

template <typename T>
size_t HeldBy(const std::vector<std::vector<T>>& blocks) {
    size_t held = HeldBy<std::vector<T>>(blocks);
    for (const std::vector<T>& block : blocks) held += HeldBy(block);
    return held;
}

// A deque keeps its elements in blocks of 512 bytes, each with a pointer in
// the deque's map and the allocator's own header.
template <typename T>
size_t HeldBy(const std::deque<T>& d) {
    return d.size() * sizeof(T) + (d.size() * sizeof(T) / 512 + 1) * (sizeof(void*) + 16);
}

template <typename T>
void Release(std::deque<T>& d) {
    std::deque<T>().swap(d);
}

}  // namespace

class FileTableReader {
public:
    FileTableReader(FileTable& table, const VolumeRead& read, const std::atomic<bool>* stop)
        : Table(table), Read(read), Stop(stop) {}

    bool Run() {
        return ReadBoot() && ReadLayout() && ReadRecords() && ReadUpcase() && Link() && Sort() &&
               Finish();
    }

private:
    // A name as met in a record, before the tree is known.
    struct RawName {
        uint32_t Owner;  // the base record the name belongs to
        uint32_t Parent;
        uint32_t TextAt;  // in the pool
        uint16_t OwnerSequence;
        uint16_t ParentSequence;
    };
    // What an extension record says of its base record.
    struct Extension {
        uint64_t Size;
        uint32_t Owner;
        uint16_t OwnerSequence;
        uint8_t Flags;
    };

    bool Fail(const char* why) {
        Table.Why = why;
        return false;
    }
    bool StopRequested() const { return Stop && Stop->load(std::memory_order_relaxed); }

    size_t Held() const {
        return Table.MemoryBytes() + HeldBy(Sequences) + HeldBy(Names) + HeldBy(Extensions) +
               HeldBy(Upcase) + HeldBy(Chunk) + HeldBy(Bounce) + HeldBy(MftRuns) +
               HeldBy(ParentOf) + HeldBy(Reach);
    }
    // The key of a descriptor a record keeps itself (volumes before NTFS 3.0,
    // and files written without a shared one): equal bytes, equal key, in
    // a range the volume's own keys never reach. Past kOwnDescriptors
    // different ones, a descriptor gets none and its folders are asked about
    // one by one.
    uint32_t OwnDescriptorKey(const uint8_t* bytes, uint32_t length) {
        std::string descriptor(reinterpret_cast<const char*>(bytes), length);
        const auto found = OwnDescriptors.find(descriptor);
        if (found != OwnDescriptors.end()) return found->second;
        if (OwnDescriptors.size() >= kOwnDescriptors) return 0;
        const uint32_t key = kOwnDescriptorKeys | uint32_t(OwnDescriptors.size());
        OwnDescriptors.emplace(std::move(descriptor), key);
        return key;
    }

    bool WithinCap() {
        const size_t held = Held();
        Table.Peak = std::max(Table.Peak, held);
        return held <= Table.MemoryCap || Fail("memory cap exceeded");
    }

    // Reads any byte range through aligned reads.
    bool ReadBytes(uint64_t offset, uint8_t* out, size_t length) {
        if (offset % kAlign == 0 && length % kAlign == 0) {
            return Read(offset, out, length) || Fail("read error");
        }
        if (Bounce.empty()) Bounce.resize(kBounceBytes);
        uint64_t at = offset - offset % kAlign;
        const uint64_t end = offset + length;
        while (at < end) {
            const uint64_t rest = end - at;
            const size_t piece =
                size_t(std::min<uint64_t>(kBounceBytes, (rest + kAlign - 1) / kAlign * kAlign));
            if (!Read(at, Bounce.data(), piece)) return Fail("read error");
            const uint64_t from = std::max(at, offset);
            const uint64_t to = std::min(at + piece, end);
            std::memcpy(out + (from - offset), Bounce.data() + (from - at), size_t(to - from));
            at += piece;
        }
        return true;
    }

    // Reads bytes of a stream laid out in runs (sorted by VCN, no gaps).
    bool ReadStream(const std::vector<ntfs::Run>& runs, uint64_t offset, uint8_t* out,
                    size_t length) {
        const uint64_t cluster = Volume.ClusterBytes;
        while (length > 0) {
            const uint64_t vcn = offset / cluster;
            auto run = std::upper_bound(runs.begin(), runs.end(), vcn,
                                        [](uint64_t v, const ntfs::Run& r) { return v < r.Vcn; });
            if (run == runs.begin()) return Fail("stream not mapped");
            --run;
            const uint64_t runEnd = (run->Vcn + run->Length) * cluster;
            if (offset >= runEnd) return Fail("stream not mapped");
            const size_t piece = size_t(std::min<uint64_t>(length, runEnd - offset));
            const uint64_t physical = run->Lcn * cluster + (offset - run->Vcn * cluster);
            if (!ReadBytes(physical, out, piece)) return false;
            offset += piece;
            out += piece;
            length -= piece;
        }
        return true;
    }

    bool ReadBoot() {
        std::vector<uint8_t> sector(kAlign);
        if (!ReadBytes(0, sector.data(), sector.size())) return false;
        return ntfs::ParseBootSector(sector.data(), sector.size(), Volume) || Fail("not NTFS");
    }

    // Reads one record of the table (through the runs known so far) and
    // checks it as far as its attributes.
    bool ReadRecord(uint64_t number, std::vector<uint8_t>& record, ntfs::RecordHeader& header) {
        record.resize(Volume.RecordBytes);
        const uint64_t offset = number * Volume.RecordBytes;
        bool read;
        if (MftRuns.empty()) {
            read = ReadBytes(Volume.MftCluster * Volume.ClusterBytes + offset, record.data(),
                             record.size());
        } else {
            read = ReadStream(MftRuns, offset, record.data(), record.size());
        }
        if (!read) return false;
        uint32_t fixupEnd;
        if (std::memcmp(record.data(), "FILE", 4) != 0) return Fail("table record missing");
        if (!ntfs::ApplyFixup(record.data(), Volume.RecordBytes, fixupEnd))
            return Fail("update sequence mismatch");
        if (!ntfs::ParseRecordHeader(record.data(), Volume.RecordBytes, fixupEnd, number, header))
            return Fail("record header out of range");
        if (!(header.Flags & ntfs::kRecordInUse)) return Fail("table record not in use");
        return ntfs::ParseAttributes(record.data(), header, Attributes) ||
               Fail("attribute lengths out of range");
    }

    // Finds where the table itself lies: the runs of record 0's data, some
    // of which may sit in extension records named by its attribute list.
    bool ReadLayout() {
        std::vector<uint8_t> record;
        ntfs::RecordHeader header;
        if (!ReadRecord(0, record, header)) return false;
        if (header.Base != 0) return Fail("table record 0 is an extension");
        std::vector<uint8_t> list;
        bool sized = false;
        for (const ntfs::Attribute& a : Attributes) {
            if (a.Type == ntfs::kAttributeList) {
                if (!a.NonResident) {
                    list.assign(a.Value, a.Value + a.ValueLength);
                } else {
                    ListRuns.clear();
                    if (a.LowestVcn != 0 || a.DataSize > kMaxAttributeList ||
                        !ntfs::DecodeRuns(a, Volume.Clusters, ListRuns))
                        return Fail("table attribute list out of range");
                    list.resize(size_t(a.DataSize));
                    ListListed = true;
                }
            } else if (a.Type == ntfs::kData && a.NameLength == 0) {
                if (!a.NonResident) return Fail("table data resident");
                if (a.LowestVcn == 0) {
                    MftSize = a.DataSize;
                    MftInitialized = a.InitializedSize;
                    if (a.InitializedSize > a.DataSize || a.DataSize > a.AllocatedSize)
                        return Fail("table size out of range");
                    sized = true;
                }
                if (!ntfs::DecodeRuns(a, Volume.Clusters, MftRuns))
                    return Fail("table runs out of range");
            }
        }
        if (!sized) return Fail("table without data");
        SortRuns(MftRuns);
        uint64_t vcn = 0;
        for (const ntfs::Run& run : MftRuns) {
            if (run.Vcn != vcn) return Fail("table runs out of order");
            vcn += run.Length;
        }
        if (ListListed) {
            if (!ReadStream(ListRuns, 0, list.data(), list.size())) return false;
        }
        if (!list.empty() && !ReadListedExtents(list, vcn)) return false;
        if (MftSize > vcn * Volume.ClusterBytes) return Fail("table larger than its runs");
        Records = MftSize / Volume.RecordBytes;
        if (Records <= kFirstUserRecord || Records > 0xFFFFFFF0u)
            return Fail("table record count out of range");
        return true;
    }

    static void SortRuns(std::vector<ntfs::Run>& runs) {
        std::sort(runs.begin(), runs.end(),
                  [](const ntfs::Run& a, const ntfs::Run& b) { return a.Vcn < b.Vcn; });
    }

    // Reads the extents of the table's data that live in extension records,
    // in the order of their first cluster, each found through the runs before
    // it and each starting where the one before ends; vcn is where record 0's
    // own runs end, and where all of them end on return.
    bool ReadListedExtents(const std::vector<uint8_t>& list, uint64_t& vcn) {
        struct Entry {
            uint64_t Vcn;
            uint64_t Record;
        };
        std::vector<Entry> entries;
        for (size_t at = 0; at < list.size();) {
            if (list.size() - at < 0x1A) return Fail("table attribute list out of range");
            const uint8_t* p = list.data() + at;
            const uint32_t length = ntfs::Le16(p + 4);
            if (length < 0x1A || length % 8 != 0 || length > list.size() - at)
                return Fail("table attribute list out of range");
            if (ntfs::Le32(p) == ntfs::kData && p[6] == 0) {
                const uint64_t record = ntfs::RecordOf(ntfs::Le64(p + 0x10));
                if (record != 0) entries.push_back({ntfs::Le64(p + 8), record});
            }
            at += length;
        }
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.Vcn < b.Vcn; });
        std::vector<uint8_t> record;
        ntfs::RecordHeader header;
        for (const Entry& entry : entries) {
            if (StopRequested()) return Fail("stopped");
            if (entry.Vcn != vcn) return Fail("table runs out of order");
            if (!ReadRecord(entry.Record, record, header)) return false;
            if (ntfs::RecordOf(header.Base) != 0) return Fail("table extension of another record");
            const ntfs::Attribute* extent = nullptr;
            for (const ntfs::Attribute& a : Attributes) {
                if (a.Type == ntfs::kData && a.NameLength == 0 && a.NonResident &&
                    a.LowestVcn == entry.Vcn) {
                    extent = &a;
                    break;
                }
            }
            if (!extent) return Fail("table extent missing");
            if (extent->HighestVcn + 1 <= vcn ||
                !ntfs::DecodeRuns(*extent, Volume.Clusters, MftRuns))
                return Fail("table runs out of range");
            vcn = extent->HighestVcn + 1;
            if (!WithinCap()) return false;
        }
        return true;
    }

    bool ReadRecords() {
        const uint32_t size = Volume.RecordBytes;
        const uint64_t total = Records * size;
        // Past the initialized part the table is zeros: records never used.
        const uint64_t readable = std::min(total, MftInitialized / size * size);
        const size_t chunk = std::max<size_t>(kChunkBytes / size, 1) * size;
        // The arrays per record are made to measure once, if the cap allows them.
        const uint64_t perRecord = sizeof(uint64_t) + 2 * sizeof(uint32_t) + 1 + sizeof(uint16_t);
        if (Records > (Table.MemoryCap - std::min(Table.MemoryCap, chunk)) / perRecord)
            return Fail("memory cap exceeded");
        Table.Sizes.reserve(size_t(Records));
        Table.Attrs.reserve(size_t(Records));
        Table.Security.reserve(size_t(Records));
        Table.Flags.reserve(size_t(Records));
        Sequences.reserve(size_t(Records));
        Chunk.resize(chunk);
        for (uint64_t at = 0; at < total; at += chunk) {
            if (StopRequested()) return Fail("stopped");
            const size_t length = size_t(std::min<uint64_t>(chunk, total - at));
            const size_t present =
                at < readable ? size_t(std::min<uint64_t>(length, readable - at)) : 0;
            if (present && !ReadStream(MftRuns, at, Chunk.data(), present)) return false;
            const uint64_t first = at / size;
            const size_t count = present / size;
            const size_t grown = size_t(first + length / size);
            Table.Sizes.resize(grown);
            Table.Attrs.resize(grown);
            Table.Security.resize(grown);
            Table.Flags.resize(grown);
            Sequences.resize(grown);
            for (size_t i = 0; i < count; ++i) {
                if (!ReadTableRecord(first + i, Chunk.data() + i * size)) return false;
            }
            if (!WithinCap()) return false;
        }
        Release(Chunk);
        Release(Bounce);
        return true;
    }

    bool ReadTableRecord(uint64_t number, uint8_t* record) {
        if (std::memcmp(record, "FILE", 4) != 0) {
            // Never written, or written over by something else: not a file.
            if (std::memcmp(record, "BAAD", 4) == 0) return Fail("record marked bad");
            return true;
        }
        if (!(ntfs::Le16(record + 0x16) & ntfs::kRecordInUse)) return true;
        uint32_t fixupEnd;
        if (!ntfs::ApplyFixup(record, Volume.RecordBytes, fixupEnd))
            return Fail("update sequence mismatch");
        ntfs::RecordHeader header;
        if (!ntfs::ParseRecordHeader(record, Volume.RecordBytes, fixupEnd, number, header))
            return Fail("record header out of range");
        if (!ntfs::ParseAttributes(record, header, Attributes))
            return Fail("attribute lengths out of range");

        const uint32_t self = uint32_t(number);
        Sequences[self] = header.Sequence;
        const bool base = header.Base == 0;
        uint32_t owner = self;
        uint16_t ownerSequence = header.Sequence;
        if (!base) {
            const uint64_t of = ntfs::RecordOf(header.Base);
            if (of >= Records || of == number) return Fail("extension of no record");
            owner = uint32_t(of);
            ownerSequence = ntfs::SequenceOf(header.Base);
        }
        uint8_t flags = 0;
        bool sized = false;
        uint64_t size = 0;
        if (base && (header.Flags & ntfs::kRecordIsFolder)) flags |= kFolder;
        for (const ntfs::Attribute& a : Attributes) {
            switch (a.Type) {
                case ntfs::kStandardInformation:
                    if (a.NonResident || a.ValueLength < 0x24)
                        return Fail("standard information out of range");
                    if (base) Table.Attrs[self] = ntfs::Le32(a.Value + 0x20);
                    // Volumes of NTFS 3.0 and later keep the descriptor's key here.
                    if (base && a.ValueLength >= 0x38)
                        Table.Security[self] = ntfs::Le32(a.Value + 0x34);
                    break;
                case ntfs::kFileName:
                    if (!ReadName(a, owner, ownerSequence)) return false;
                    break;
                case ntfs::kData: {
                    if (a.NameLength != 0) break;
                    // Only the extent at cluster 0 tells the stream's sizes.
                    if (a.NonResident) {
                        if (a.LowestVcn != 0) break;
                        if (a.DataSize > a.AllocatedSize || a.InitializedSize > a.DataSize)
                            return Fail("data size out of range");
                    }
                    if (sized) return Fail("two data streams");
                    sized = true;
                    size = a.NonResident ? a.DataSize : a.ValueLength;
                    if (size >= kLargestSize) return Fail("data size out of range");
                    if (self == kUpcaseRecord && base) {
                        UpcaseRuns.clear();
                        if (!a.NonResident || !ntfs::DecodeRuns(a, Volume.Clusters, UpcaseRuns))
                            return Fail("upcase table out of range");
                    }
                    break;
                }
                case ntfs::kIndexRoot:
                    if (ntfs::NameIs(a, "$I30")) flags |= kFolder;
                    break;
                case ntfs::kReparsePoint:
                    flags |= kReparse;
                    break;
                case ntfs::kSecurityDescriptor:
                    // Only folders are asked whether they open.
                    if (base && (header.Flags & ntfs::kRecordIsFolder) && !a.NonResident &&
                        a.ValueLength != 0 && Table.Security[self] == 0) {
                        Table.Security[self] = OwnDescriptorKey(a.Value, a.ValueLength);
                    }
                    break;
                default:
                    break;
            }
        }
        if (base) {
            Table.Flags[self] = uint8_t(flags | kInUse | kBase | (sized ? kSized : 0));
            Table.Sizes[self] = size;
        } else {
            Table.Flags[self] = kInUse;
            if (sized || flags) {
                Extensions.push_back(
                    {size, owner, ownerSequence, uint8_t(flags | (sized ? kSized : 0))});
            }
        }
        return true;
    }

    bool ReadName(const ntfs::Attribute& a, uint32_t owner, uint16_t ownerSequence) {
        if (a.NonResident || a.ValueLength < 0x42) return Fail("file name out of range");
        const uint8_t length = a.Value[0x40];
        const uint8_t space = a.Value[0x41];
        if (length == 0 || 0x42u + 2u * length > a.ValueLength)
            return Fail("file name out of range");
        if (space > 3) return Fail("file name space unknown");
        // The short name of a file that has a long one is never listed apart.
        if (space == 2) return true;
        const uint64_t parent = ntfs::Le64(a.Value);
        if (ntfs::RecordOf(parent) >= Records) return Fail("parent out of the table");
        const uint8_t* text = a.Value + 0x42;
        for (uint32_t i = 0; i < length; ++i) {
            const uint16_t unit = ntfs::Le16(text + 2 * i);
            if (unit == 0 || unit == '/') return Fail("file name holds a separator");
        }
        // The root's own name is "."; no other record may take a dot name.
        if (owner >= kFirstUserRecord && text[0] == '.' && text[1] == 0 &&
            (length == 1 || (length == 2 && text[2] == '.' && text[3] == 0)))
            return Fail("file name is a dot");
        std::vector<std::vector<uint16_t>>& pool = Table.Pool;
        if (pool.empty() || pool.back().size() + 1 + length > FileTable::kPoolBlockUnits) {
            if (pool.size() >= 0xFFFFFFFFu / FileTable::kPoolBlockUnits)
                return Fail("memory cap exceeded");
            pool.emplace_back();
            pool.back().reserve(FileTable::kPoolBlockUnits);
        }
        std::vector<uint16_t>& block = pool.back();
        const uint32_t at = uint32_t((pool.size() - 1) * FileTable::kPoolBlockUnits + block.size());
        block.push_back(length);
        for (uint32_t i = 0; i < length; ++i) block.push_back(ntfs::Le16(text + 2 * i));
        Names.push_back(
            {owner, uint32_t(ntfs::RecordOf(parent)), at, ownerSequence, ntfs::SequenceOf(parent)});
        return true;
    }

    bool ReadUpcase() {
        if (UpcaseRuns.empty() || !(Table.Flags[kUpcaseRecord] & kInUse) ||
            Table.Sizes[kUpcaseRecord] != 2 * kUpcaseUnits)
            return Fail("upcase table out of range");
        std::vector<uint8_t> bytes(2 * kUpcaseUnits);
        if (!ReadStream(UpcaseRuns, 0, bytes.data(), bytes.size())) return false;
        Upcase.resize(kUpcaseUnits);
        for (uint32_t i = 0; i < kUpcaseUnits; ++i) Upcase[i] = ntfs::Le16(bytes.data() + 2 * i);
        return WithinCap();
    }

    bool IsLiving(uint32_t record, uint16_t sequence) const {
        return record < Table.Flags.size() &&
               (Table.Flags[record] & (kInUse | kBase)) == (kInUse | kBase) &&
               Sequences[record] == sequence;
    }

    // Joins each name to its folder: names under metadata, under records
    // not in use or reused since, are not in the tree; a parent that is not
    // a folder, a folder with two names or a loop of folders is an error.
    bool Link() {
        std::vector<uint8_t>& flags = Table.Flags;
        if (!(flags[FileTable::kRoot] & kInUse) || !(flags[FileTable::kRoot] & kBase) ||
            !(flags[FileTable::kRoot] & kFolder))
            return Fail("root folder missing");
        for (const Extension& e : Extensions) {
            if (!IsLiving(e.Owner, e.OwnerSequence)) continue;
            if ((e.Flags & kSized) && (flags[e.Owner] & kSized)) return Fail("two data streams");
            if (e.Flags & kSized) Table.Sizes[e.Owner] = e.Size;
            flags[e.Owner] |= e.Flags;
        }
        Release(Extensions);

        const size_t records = flags.size();
        ParentOf.assign(records, uint32_t(kNoRecord));
        if (!WithinCap()) return false;
        size_t kept = 0;
        for (RawName& name : Names) {
            const bool shown =
                name.Owner >= kFirstUserRecord && IsLiving(name.Owner, name.OwnerSequence) &&
                (name.Parent == FileTable::kRoot || name.Parent >= kFirstUserRecord) &&
                IsLiving(name.Parent, name.ParentSequence);
            if (!shown) continue;
            if (!(flags[name.Parent] & kFolder)) return Fail("parent is not a folder");
            if (flags[name.Owner] & kFolder) {
                if (ParentOf[name.Owner] != uint32_t(kNoRecord))
                    return Fail("folder with two names");
                ParentOf[name.Owner] = name.Parent;
            }
            Names[kept++] = name;
        }
        Names.resize(kept);
        Release(Sequences);

        // Reach per folder: 0 not known, 1 being followed, 2 in the tree, 3 not.
        Reach.assign(records, 0);
        Reach[FileTable::kRoot] = 2;
        std::vector<uint32_t> chain;
        for (size_t start = 0; start < records; ++start) {
            if (Reach[start] != 0 || ParentOf[start] == uint32_t(kNoRecord)) continue;
            uint32_t at = uint32_t(start);
            uint8_t result;
            for (;;) {
                if (Reach[at] == 1) return Fail("parent loop");
                if (Reach[at] != 0) {
                    result = Reach[at];
                    break;
                }
                if (ParentOf[at] == uint32_t(kNoRecord)) {
                    result = 3;
                    break;
                }
                Reach[at] = 1;
                chain.push_back(at);
                at = ParentOf[at];
            }
            for (uint32_t folder : chain) Reach[folder] = result;
            chain.clear();
        }
        Release(ParentOf);
        kept = 0;
        for (const RawName& name : Names) {
            if (Reach[name.Parent] == 2) Names[kept++] = name;
        }
        Names.resize(kept);
        Release(Reach);

        // Counted out by folder, so that each folder's names sit together:
        // each folder's end first, then filled backwards to its start.
        std::vector<uint32_t>& first = Table.FirstName;
        first.assign(records + 1, 0);
        for (const RawName& name : Names) ++first[name.Parent + 1];
        for (size_t i = 1; i <= records; ++i) first[i] += first[i - 1];
        Table.Listed.resize(Names.size());
        if (!WithinCap()) return false;
        for (const RawName& name : Names) {
            Table.Listed[--first[name.Parent + 1]] = {name.Owner, name.TextAt};
            if (!(flags[name.Owner] & (kFolder | kReparse | kSized)))
                return Fail("file without a data stream");
        }
        // Each first[f + 1] now holds where folder f starts; shift them into place.
        for (size_t i = 0; i < records; ++i) first[i] = first[i + 1];
        first[records] = uint32_t(Names.size());
        Release(Names);
        return true;
    }

    bool Sort() {
        const uint16_t* upcase = Upcase.data();
        const FileTable& table = Table;
        auto before = [upcase, &table](const FileTable::ListedName& a,
                                       const FileTable::ListedName& b) {
            const uint16_t* x = table.PoolAt(a.TextAt);
            const uint16_t* y = table.PoolAt(b.TextAt);
            return FileTable::CompareNames(upcase, x + 1, x[0], y + 1, y[0]) < 0;
        };
        const std::vector<uint32_t>& first = Table.FirstName;
        for (size_t folder = 0; folder + 1 < first.size(); ++folder) {
            const uint32_t from = first[folder], to = first[folder + 1];
            if (to - from < 2) continue;
            if (folder % 4096 == 0 && StopRequested()) return Fail("stopped");
            auto begin = Table.Listed.begin() + from, end = Table.Listed.begin() + to;
            std::sort(begin, end, before);
            for (auto it = begin + 1; it != end; ++it) {
                if (!before(*(it - 1), *it)) return Fail("two equal names in a folder");
            }
        }
        return true;
    }

    bool Finish() {
        for (size_t record = 0; record < Table.Flags.size(); ++record) {
            uint32_t& attributes = Table.Attrs[record];
            attributes &= ~(kInternalBits | kAttrFolderBit);
            if (Table.Flags[record] & kFolder) attributes |= kAttrFolderBit;
            if (Table.Flags[record] & kReparse) attributes |= kAttrReparseBit;
        }
        return !StopRequested() || Fail("stopped");
    }

    FileTable& Table;
    const VolumeRead& Read;
    const std::atomic<bool>* Stop;

    ntfs::Volume Volume{};
    std::vector<ntfs::Run> MftRuns;
    std::vector<ntfs::Run> ListRuns;
    bool ListListed = false;
    uint64_t MftSize = 0;
    uint64_t MftInitialized = 0;
    uint64_t Records = 0;
    std::vector<ntfs::Run> UpcaseRuns;

    std::vector<ntfs::Attribute> Attributes;
    std::vector<uint8_t> Chunk;
    std::vector<uint8_t> Bounce;
    std::vector<uint16_t> Sequences;
    std::deque<RawName> Names;
    std::vector<Extension> Extensions;
    std::vector<uint16_t> Upcase;
    std::vector<uint32_t> ParentOf;
    std::vector<uint8_t> Reach;
    static constexpr size_t kOwnDescriptors = 4096;
    static constexpr uint32_t kOwnDescriptorKeys = 0x80000000u;
    std::unordered_map<std::string, uint32_t> OwnDescriptors;
};

void FileTable::Clear() {
    Release(Sizes);
    Release(Attrs);
    Release(Security);
    Release(Flags);
    Release(FirstName);
    Release(Listed);
    Release(Pool);
}

bool FileTable::Read(const VolumeRead& read, const std::atomic<bool>* stop) {
    Clear();
    Why = "";
    Peak = 0;
    bool done;
    try {
        FileTableReader reader(*this, read, stop);
        done = reader.Run();
    } catch (const std::bad_alloc&) {
        Why = "out of memory";
        done = false;
    }
    if (!done) Clear();
    return done;
}

size_t FileTable::NameCount(uint32_t folder) const {
    if (size_t(folder) + 1 >= FirstName.size()) return 0;
    return FirstName[folder + 1] - FirstName[folder];
}

FileTable::Name FileTable::NameAt(uint32_t folder, size_t i) const {
    const ListedName& name = Listed[FirstName[folder] + i];
    const uint16_t* text = PoolAt(name.TextAt);
    return {name.Record, text + 1, text[0]};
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

uint32_t FileTable::SecurityId(uint32_t record) const {
    return record < Security.size() ? Security[record] : 0;
}

size_t FileTable::Entries() const {
    return Listed.size();
}

size_t FileTable::MemoryBytes() const {
    return HeldBy(Sizes) + HeldBy(Attrs) + HeldBy(Security) + HeldBy(Flags) + HeldBy(FirstName) +
           HeldBy(Listed) + HeldBy(Pool);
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
