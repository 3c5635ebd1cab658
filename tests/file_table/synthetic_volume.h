// A small NTFS volume made in memory, record by record, so that a test can
// make exactly the table it needs, broken in exactly one place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace synthetic {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, uint16_t(v));
    Put16(b, at + 2, uint16_t(v >> 16));
}
inline void Put64(Bytes& b, size_t at, uint64_t v) {
    Put32(b, at, uint32_t(v));
    Put32(b, at + 4, uint32_t(v >> 32));
}

inline void Put32Raw(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

inline uint64_t Reference(uint64_t record, uint16_t sequence) {
    return record | uint64_t(sequence) << 48;
}

inline constexpr uint32_t kAttrStandardInformation = 0x10;
inline constexpr uint32_t kAttrAttributeList = 0x20;
inline constexpr uint32_t kAttrFileName = 0x30;
inline constexpr uint32_t kAttrData = 0x80;
inline constexpr uint32_t kAttrIndexRoot = 0x90;
inline constexpr uint32_t kAttrReparsePoint = 0xC0;

inline size_t Align8(size_t n) {
    return (n + 7) & ~size_t(7);
}

inline Bytes Resident(uint32_t type, const Bytes& value, const std::u16string& name = u"") {
    const size_t nameBytes = 2 * name.size();
    const size_t valueAt = Align8(0x18 + nameBytes);
    Bytes a(Align8(valueAt + value.size()));
    Put32(a, 0, type);
    Put32(a, 4, uint32_t(a.size()));
    a[9] = uint8_t(name.size());
    Put16(a, 0x0A, 0x18);
    Put32(a, 0x10, uint32_t(value.size()));
    Put16(a, 0x14, uint16_t(valueAt));
    for (size_t i = 0; i < name.size(); ++i) Put16(a, 0x18 + 2 * i, name[i]);
    if (!value.empty()) std::memcpy(a.data() + valueAt, value.data(), value.size());
    return a;
}

struct Run {
    uint64_t Lcn;
    uint64_t Length;
};

// A run list: each run as a header byte, its length and its offset from the last.
inline Bytes RunList(const std::vector<Run>& runs) {
    Bytes out;
    int64_t last = 0;
    for (const Run& run : runs) {
        Bytes length, offset;
        for (uint64_t v = run.Length; v; v >>= 8) length.push_back(uint8_t(v));
        int64_t delta = int64_t(run.Lcn) - last;
        last = int64_t(run.Lcn);
        do {
            offset.push_back(uint8_t(delta));
            delta >>= 8;
        } while (
            !((delta == 0 && !(offset.back() & 0x80)) || (delta == -1 && (offset.back() & 0x80))));
        out.push_back(uint8_t(length.size() | offset.size() << 4));
        out.insert(out.end(), length.begin(), length.end());
        out.insert(out.end(), offset.begin(), offset.end());
    }
    out.push_back(0);
    return out;
}

struct NonResidentForm {
    uint64_t LowestVcn = 0;
    uint64_t HighestVcn = 0;
    uint64_t Allocated = 0;
    uint64_t Size = 0;
    uint64_t Initialized = 0;
    Bytes Runs;
};

inline Bytes NonResident(uint32_t type, const NonResidentForm& form,
                         const std::u16string& name = u"") {
    const size_t nameBytes = 2 * name.size();
    const size_t runsAt = Align8(0x40 + nameBytes);
    Bytes a(Align8(runsAt + form.Runs.size()));
    Put32(a, 0, type);
    Put32(a, 4, uint32_t(a.size()));
    a[8] = 1;
    a[9] = uint8_t(name.size());
    Put16(a, 0x0A, 0x40);
    Put64(a, 0x10, form.LowestVcn);
    Put64(a, 0x18, form.HighestVcn);
    Put16(a, 0x20, uint16_t(runsAt));
    Put64(a, 0x28, form.Allocated);
    Put64(a, 0x30, form.Size);
    Put64(a, 0x38, form.Initialized);
    for (size_t i = 0; i < name.size(); ++i) Put16(a, 0x40 + 2 * i, name[i]);
    std::memcpy(a.data() + runsAt, form.Runs.data(), form.Runs.size());
    return a;
}

// length 0x30 is the form of volumes before NTFS 3.0, with no security key.
inline Bytes StandardInformation(uint32_t attributes, uint32_t securityId = 0,
                                 size_t length = 0x48) {
    Bytes v(length);
    Put32(v, 0x20, attributes);
    if (length >= 0x38) Put32(v, 0x34, securityId);
    return Resident(kAttrStandardInformation, v);
}

// A descriptor a record keeps itself; only its bytes matter here.
inline Bytes OwnSecurityDescriptor(uint8_t fill, size_t length = 0x50) {
    return Resident(0x50, Bytes(length, fill));
}

inline constexpr uint8_t kPosix = 0, kWin32 = 1, kDos = 2, kWin32AndDos = 3;

inline Bytes FileName(uint64_t parent, const std::u16string& name, uint8_t space = kWin32AndDos) {
    Bytes v(0x42 + 2 * name.size());
    Put64(v, 0, parent);
    v[0x40] = uint8_t(name.size());
    v[0x41] = space;
    for (size_t i = 0; i < name.size(); ++i) Put16(v, 0x42 + 2 * i, name[i]);
    return Resident(kAttrFileName, v);
}

inline Bytes ResidentData(size_t size, const std::u16string& stream = u"") {
    return Resident(kAttrData, Bytes(size, 'd'), stream);
}

// A non-resident unnamed data stream of size bytes; the clusters it names are
// never read, so they only have to lie in the volume.
inline Bytes LargeData(uint64_t size, uint64_t lowestVcn = 0) {
    NonResidentForm form;
    form.LowestVcn = lowestVcn;
    form.HighestVcn = lowestVcn;
    form.Allocated = (size + 4095) / 4096 * 4096;
    form.Size = size;
    form.Initialized = size;
    form.Runs = RunList({{1, 1}});
    return NonResident(kAttrData, form);
}

inline Bytes IndexRoot() {
    return Resident(kAttrIndexRoot, Bytes(0x30), u"$I30");
}
inline Bytes ReparsePoint() {
    return Resident(kAttrReparsePoint, Bytes(0x18));
}

inline constexpr uint16_t kInUse = 0x01, kIsFolder = 0x02;

struct Record {
    bool Written = false;
    uint16_t Flags = kInUse;
    uint16_t Sequence = 1;
    uint64_t Base = 0;
    std::vector<Bytes> Attributes;
    bool EndMarker = true;
};

class Volume {
public:
    uint32_t ClusterBytes = 4096;
    uint32_t RecordBytes = 1024;
    uint32_t Records = 64;
    // The first cluster of the table; with small clusters it need not be
    // 4096-aligned.
    uint64_t MftCluster = 4;
    // The table in this many pieces, one free cluster between each two.
    uint32_t MftPieces = 1;
    // The pieces after the first are named in an extension record of the
    // table (through record 0's attribute list) instead of in record 0.
    bool MftListed = false;
    // Record 0 claims a table of this many records in one piece, on a volume
    // large enough to hold it; the image holds only the records written.
    uint64_t ClaimedRecords = 0;
    std::vector<Record> Table;
    std::vector<uint16_t> Upcase;
    // Called on each record's bytes after its update sequence is applied.
    std::function<void(uint32_t record, Bytes& bytes)> Tamper;
    // Called on the boot sector.
    std::function<void(Bytes& sector)> TamperBoot;

    Volume() {
        Upcase.resize(65536);
        for (uint32_t i = 0; i < 65536; ++i) Upcase[i] = uint16_t(i);
        for (uint32_t c = 'a'; c <= 'z'; ++c) Upcase[c] = uint16_t(c - 32);
        for (uint32_t c = 0xE0; c <= 0xFE; ++c)
            if (c != 0xF7) Upcase[c] = uint16_t(c - 32);
        Upcase[0xFF] = 0x178;
        Table.resize(Records);
        const char16_t* names[16] = {u"$MFT",     u"$MFTMirr", u"$LogFile", u"$Volume",
                                     u"$AttrDef", u".",        u"$Bitmap",  u"$Boot",
                                     u"$BadClus", u"$Secure",  u"$UpCase",  u"$Extend",
                                     u"$Quota",   u"$ObjId",   u"$Reparse", u"$Reserved15"};
        for (uint32_t r = 0; r < 16; ++r) {
            Record& record = At(r);
            record.Sequence = uint16_t(r ? r : 1);
            record.Attributes.push_back(StandardInformation(0x06));
            if (r == 12 || r == 13 || r == 14) {
                // Children of $Extend, as on a real volume.
                record.Attributes.push_back(FileName(Reference(11, 11), names[r]));
            } else {
                record.Attributes.push_back(FileName(Reference(5, 5), names[r]));
            }
            if (r != 0 && r != 10 && r != 5 && r != 11) {
                record.Attributes.push_back(ResidentData(0));
            }
        }
        At(5).Flags = kInUse | kIsFolder;
        At(5).Attributes.push_back(IndexRoot());
        At(11).Flags = kInUse | kIsFolder;
        At(11).Attributes.push_back(IndexRoot());
    }

    Record& At(uint32_t record) {
        if (record >= Table.size()) Table.resize(record + 1);
        Table[record].Written = true;
        return Table[record];
    }

    uint16_t SequenceOf(uint32_t record) { return Table[record].Sequence; }
    uint64_t Ref(uint32_t record) { return Reference(record, Table[record].Sequence); }

    uint32_t NextFree() {
        for (uint32_t r = 16;; ++r) {
            if (r >= Table.size() || !Table[r].Written) return r;
        }
    }

    uint32_t AddFolder(uint32_t parent, const std::u16string& name, uint8_t space = kWin32AndDos) {
        const uint32_t r = NextFree();
        Record& record = At(r);
        record.Flags = kInUse | kIsFolder;
        record.Attributes = {StandardInformation(0x20), FileName(Ref(parent), name, space),
                             IndexRoot()};
        return r;
    }

    uint32_t AddFile(uint32_t parent, const std::u16string& name, uint64_t size = 10,
                     uint8_t space = kWin32AndDos) {
        const uint32_t r = NextFree();
        Record& record = At(r);
        record.Attributes = {StandardInformation(0x20), FileName(Ref(parent), name, space),
                             size < 600 ? ResidentData(size_t(size)) : LargeData(size)};
        return r;
    }

    Bytes RecordBytesOf(uint32_t number) const {
        const Record& record = Table[number];
        Bytes b(RecordBytes);
        if (!record.Written) return b;
        const uint32_t strides = RecordBytes / 512;
        std::memcpy(b.data(), "FILE", 4);
        Put16(b, 4, 0x30);
        Put16(b, 6, uint16_t(strides + 1));
        Put16(b, 0x10, record.Sequence);
        Put16(b, 0x12, 1);
        const size_t first = Align8(0x30 + 2 * (strides + 1));
        Put16(b, 0x14, uint16_t(first));
        Put16(b, 0x16, record.Flags);
        Put32(b, 0x1C, RecordBytes);
        Put64(b, 0x20, record.Base);
        Put32(b, 0x2C, number);
        size_t at = first;
        for (const Bytes& a : record.Attributes) {
            if (at + a.size() + 8 > RecordBytes) throw std::length_error("record too full");
            std::memcpy(b.data() + at, a.data(), a.size());
            at += a.size();
        }
        if (record.EndMarker) {
            Put32(b, at, 0xFFFFFFFF);
            at += 8;
        }
        Put32(b, 0x18, uint32_t(at));
        // The update sequence: each stride's last two bytes move to the array.
        const uint16_t usn = uint16_t(0x0100 + number % 200);
        Put16(b, 0x30, usn);
        for (uint32_t i = 1; i <= strides; ++i) {
            b[0x30 + 2 * i] = b[i * 512 - 2];
            b[0x30 + 2 * i + 1] = b[i * 512 - 1];
            Put16(b, i * 512 - 2, usn);
        }
        if (Tamper) Tamper(number, b);
        return b;
    }

    Bytes Image() {
        if (Table.size() > Records) Records = uint32_t((Table.size() + 15) / 16 * 16);
        const uint64_t mftBytes = uint64_t(Records) * RecordBytes;
        const uint64_t mftClusters = (mftBytes + ClusterBytes - 1) / ClusterBytes;
        // The pieces: equal shares of the table's clusters, a gap after each.
        std::vector<Run> pieces;
        uint64_t lcn = MftCluster;
        for (uint32_t i = 0; i < MftPieces; ++i) {
            const uint64_t length =
                mftClusters / MftPieces + (i + 1 == MftPieces ? mftClusters % MftPieces : 0);
            pieces.push_back({lcn, length});
            lcn += length + 1;
        }
        const uint64_t upcaseCluster = lcn;
        const uint64_t upcaseClusters = (131072 + ClusterBytes - 1) / ClusterBytes;
        const uint64_t totalClusters = upcaseCluster + upcaseClusters + 4;

        // Record 0 describes the table; record 10 the upcase table.
        Record& mft = At(0);
        mft.Attributes.resize(2);
        uint32_t listed = 0;
        if (MftListed && MftPieces > 1) {
            // In the first piece, where a reader finds it before the others.
            listed = 15;
            At(listed).Base = Reference(0, SequenceOf(0));
            At(listed).Attributes.clear();
        }
        NonResidentForm whole;
        whole.HighestVcn = mftClusters - 1;
        whole.Allocated = mftClusters * ClusterBytes;
        whole.Size = mftBytes;
        whole.Initialized = mftBytes;
        if (listed) {
            NonResidentForm head = whole;
            head.HighestVcn = pieces[0].Length - 1;
            head.Runs = RunList({pieces[0]});
            NonResidentForm tail = whole;
            tail.LowestVcn = pieces[0].Length;
            tail.Allocated = tail.Size = tail.Initialized = 0;
            tail.Runs = RunList(std::vector<Run>(pieces.begin() + 1, pieces.end()));
            At(listed).Attributes.push_back(NonResident(kAttrData, tail));
            // The attribute list: one entry per extent.
            Bytes list(0x40);
            Put32(list, 0, kAttrData);
            Put16(list, 4, 0x20);
            Put64(list, 8, 0);
            Put64(list, 0x10, Reference(0, SequenceOf(0)));
            Put32(list, 0x20, kAttrData);
            Put16(list, 0x24, 0x20);
            Put64(list, 0x28, pieces[0].Length);
            Put64(list, 0x30, Reference(listed, SequenceOf(listed)));
            mft.Attributes.push_back(Resident(kAttrAttributeList, list));
            mft.Attributes.push_back(NonResident(kAttrData, head));
        } else if (ClaimedRecords) {
            const uint64_t clusters = ClaimedRecords * RecordBytes / ClusterBytes;
            NonResidentForm claimed;
            claimed.HighestVcn = clusters - 1;
            claimed.Allocated = clusters * ClusterBytes;
            claimed.Size = claimed.Initialized = ClaimedRecords * RecordBytes;
            claimed.Runs = RunList({{MftCluster, clusters}});
            mft.Attributes.push_back(NonResident(kAttrData, claimed));
        } else {
            whole.Runs = RunList(pieces);
            mft.Attributes.push_back(NonResident(kAttrData, whole));
        }
        Record& upcase = At(10);
        upcase.Attributes.resize(2);
        NonResidentForm table;
        table.HighestVcn = upcaseClusters - 1;
        table.Allocated = upcaseClusters * ClusterBytes;
        table.Size = table.Initialized = 131072;
        table.Runs = RunList({{upcaseCluster, upcaseClusters}});
        upcase.Attributes.push_back(NonResident(kAttrData, table));

        Bytes image(size_t(totalClusters * ClusterBytes + 4095) / 4096 * 4096);
        // Boot sector.
        std::memcpy(image.data() + 3, "NTFS    ", 8);
        const uint32_t bytesPerSector = ClusterBytes < 512 ? ClusterBytes : 512;
        Put16(image, 0x0B, uint16_t(bytesPerSector));
        image[0x0D] = uint8_t(ClusterBytes / bytesPerSector);
        const uint64_t volumeClusters =
            std::max(totalClusters, MftCluster + ClaimedRecords * RecordBytes / ClusterBytes + 1);
        Put64(image, 0x28, volumeClusters * (ClusterBytes / bytesPerSector));
        Put64(image, 0x30, MftCluster);
        image[0x40] = RecordBytes >= ClusterBytes ? uint8_t(RecordBytes / ClusterBytes)
                                                  : uint8_t(-int8_t(__builtin_ctz(RecordBytes)));
        image[510] = 0x55;
        image[511] = 0xAA;
        if (TamperBoot) {
            Bytes sector(image.begin(), image.begin() + 512);
            TamperBoot(sector);
            std::memcpy(image.data(), sector.data(), 512);
        }
        // The table, record by record through its pieces.
        Bytes mftData(mftClusters * ClusterBytes);
        for (uint32_t r = 0; r < Records && r < Table.size(); ++r) {
            const Bytes record = RecordBytesOf(r);
            std::memcpy(mftData.data() + uint64_t(r) * RecordBytes, record.data(), RecordBytes);
        }
        uint64_t vcn = 0;
        for (const Run& piece : pieces) {
            std::memcpy(image.data() + piece.Lcn * ClusterBytes,
                        mftData.data() + vcn * ClusterBytes, piece.Length * ClusterBytes);
            vcn += piece.Length;
        }
        for (uint32_t i = 0; i < 65536; ++i)
            Put16(image, upcaseCluster * ClusterBytes + 2 * i, Upcase[i]);
        return image;
    }
};

}  // namespace synthetic
