#include "indexer/ntfs_format.h"

#include <cstring>

namespace ntfs {
namespace {

bool PowerOfTwo(uint64_t value) {
    return value && !(value & (value - 1));
}

}  // namespace

bool ParseBootSector(const uint8_t* sector, size_t length, Volume& out) {
    if (length < 512 || std::memcmp(sector + 3, "NTFS    ", 8) != 0) return false;
    if (sector[510] != 0x55 || sector[511] != 0xAA) return false;
    const uint32_t bytesPerSector = Le16(sector + 0x0B);
    if (!PowerOfTwo(bytesPerSector) || bytesPerSector < 256 || bytesPerSector > 4096) return false;
    // Past 128 sectors a cluster is given as a negative power of two.
    const uint8_t perCluster = sector[0x0D];
    uint64_t sectorsPerCluster;
    if (perCluster <= 0x80) {
        sectorsPerCluster = perCluster;
    } else {
        const unsigned shift = 256u - perCluster;
        if (shift > 20) return false;
        sectorsPerCluster = uint64_t(1) << shift;
    }
    if (!PowerOfTwo(sectorsPerCluster)) return false;
    const uint64_t clusterBytes = sectorsPerCluster * bytesPerSector;
    if (clusterBytes > (uint64_t(2) << 20)) return false;

    const int8_t perRecord = int8_t(sector[0x40]);
    uint64_t recordBytes;
    if (perRecord > 0) {
        recordBytes = uint64_t(perRecord) * clusterBytes;
    } else {
        if (perRecord < -31) return false;
        recordBytes = uint64_t(1) << -perRecord;
    }
    if (!PowerOfTwo(recordBytes) || recordBytes < 512 || recordBytes > 65536) return false;

    const uint64_t sectors = Le64(sector + 0x28);
    out.BytesPerSector = bytesPerSector;
    out.ClusterBytes = uint32_t(clusterBytes);
    out.RecordBytes = uint32_t(recordBytes);
    out.Clusters = sectors / sectorsPerCluster;
    out.MftCluster = Le64(sector + 0x30);
    // A byte offset anywhere in the volume must fit in 64 bits with room to spare.
    if (out.Clusters == 0 || out.Clusters > (uint64_t(1) << 62) / clusterBytes) return false;
    return out.MftCluster < out.Clusters;
}

bool ApplyFixup(uint8_t* record, uint32_t size, uint32_t& fixupEnd) {
    const uint32_t offset = Le16(record + 4);
    const uint32_t count = Le16(record + 6);
    if (size % kFixupStride != 0 || count != size / kFixupStride + 1) return false;
    if (offset % 2 != 0 || offset < 0x28 || offset + 2 * count > size) return false;
    const uint8_t* sequence = record + offset;
    for (uint32_t i = 1; i < count; ++i) {
        uint8_t* tail = record + i * kFixupStride - 2;
        if (tail[0] != sequence[0] || tail[1] != sequence[1]) return false;
    }
    for (uint32_t i = 1; i < count; ++i) {
        uint8_t* tail = record + i * kFixupStride - 2;
        tail[0] = sequence[2 * i];
        tail[1] = sequence[2 * i + 1];
    }
    fixupEnd = offset + 2 * count;
    return true;
}

bool ParseRecordHeader(const uint8_t* record, uint32_t size, uint32_t fixupEnd, uint64_t number,
                       RecordHeader& out) {
    out.Flags = Le16(record + 0x16);
    out.Sequence = Le16(record + 0x10);
    out.Base = Le64(record + 0x20);
    out.FirstAttribute = Le16(record + 0x14);
    out.Used = Le32(record + 0x18);
    if (Le32(record + 0x1C) != size || out.Used > size) return false;
    if (out.FirstAttribute % 8 != 0 || out.FirstAttribute < fixupEnd ||
        out.FirstAttribute + 4 > out.Used)
        return false;
    // Records written since NTFS 3.1 carry their own number before the sequence array.
    const uint32_t sequenceAt = Le16(record + 4);
    if (sequenceAt >= 0x30 && Le32(record + 0x2C) != uint32_t(number)) return false;
    return true;
}

bool ParseAttributes(const uint8_t* record, const RecordHeader& header,
                     std::vector<Attribute>& out) {
    out.clear();
    uint32_t at = header.FirstAttribute;
    for (;;) {
        if (at + 4 > header.Used) return false;
        const uint32_t type = Le32(record + at);
        if (type == kEndOfAttributes) return true;
        if (at + 0x18 > header.Used) return false;
        const uint32_t length = Le32(record + at + 4);
        if (length < 0x18 || length % 8 != 0 || length > header.Used - at) return false;
        const uint8_t* p = record + at;
        Attribute a{};
        a.Type = type;
        a.NonResident = p[8] != 0;
        a.NameLength = p[9];
        const uint32_t nameAt = Le16(p + 0x0A);
        if (a.NameLength && (nameAt < 0x10 || nameAt + 2 * a.NameLength > length)) return false;
        a.Name = p + nameAt;
        if (!a.NonResident) {
            a.ValueLength = Le32(p + 0x10);
            const uint32_t valueAt = Le16(p + 0x14);
            if (valueAt < 0x18 || valueAt > length || a.ValueLength > length - valueAt)
                return false;
            a.Value = p + valueAt;
        } else {
            if (length < 0x40) return false;
            a.LowestVcn = Le64(p + 0x10);
            a.HighestVcn = Le64(p + 0x18);
            const uint32_t runsAt = Le16(p + 0x20);
            a.AllocatedSize = Le64(p + 0x28);
            a.DataSize = Le64(p + 0x30);
            a.InitializedSize = Le64(p + 0x38);
            if (runsAt < 0x40 || runsAt > length) return false;
            a.Runs = p + runsAt;
            a.RunsLength = length - runsAt;
        }
        out.push_back(a);
        at += length;
    }
}

bool NameIs(const Attribute& attribute, const char* ascii) {
    const size_t length = std::strlen(ascii);
    if (attribute.NameLength != length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (Le16(attribute.Name + 2 * i) != uint8_t(ascii[i])) return false;
    }
    return true;
}

bool DecodeRuns(const Attribute& attribute, uint64_t clusters, std::vector<Run>& out) {
    if (!attribute.NonResident) return false;
    // An extent of no clusters (an empty stream) has an empty list.
    if (attribute.HighestVcn + 1 == attribute.LowestVcn)
        return attribute.RunsLength > 0 && attribute.Runs[0] == 0;
    if (attribute.HighestVcn < attribute.LowestVcn || attribute.HighestVcn >= clusters)
        return false;
    const uint8_t* p = attribute.Runs;
    const uint8_t* end = p + attribute.RunsLength;
    uint64_t vcn = attribute.LowestVcn;
    uint64_t lcn = 0;
    while (p < end && *p != 0) {
        const unsigned lengthBytes = *p & 0x0F;
        const unsigned offsetBytes = *p >> 4;
        if (lengthBytes == 0 || lengthBytes > 8 || offsetBytes > 8) return false;
        if (size_t(end - p) < 1 + lengthBytes + offsetBytes) return false;
        ++p;
        uint64_t length = 0;
        for (unsigned i = 0; i < lengthBytes; ++i) length |= uint64_t(p[i]) << (8 * i);
        p += lengthBytes;
        if (length == 0 || int64_t(length) < 0) return false;
        // A run without an offset is a hole: the table reads nothing through one.
        if (offsetBytes == 0) return false;
        uint64_t delta = 0;
        for (unsigned i = 0; i < offsetBytes; ++i) delta |= uint64_t(p[i]) << (8 * i);
        if (offsetBytes < 8 && (p[offsetBytes - 1] & 0x80))
            delta |= ~uint64_t(0) << (8 * offsetBytes);
        p += offsetBytes;
        // The offset is signed: below cluster 0 the sum wraps far past the volume.
        lcn += delta;
        if (lcn >= clusters || length > clusters - lcn) return false;
        if (length > attribute.HighestVcn + 1 - vcn) return false;
        out.push_back({vcn, lcn, length});
        vcn += length;
    }
    if (p >= end) return false;
    return vcn == attribute.HighestVcn + 1;
}

}  // namespace ntfs
