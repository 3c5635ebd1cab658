// The on-disk forms of NTFS that the file table reads: the boot sector, the
// records of the master file table with their update sequence, attributes,
// and the run lists of non-resident attributes. Every function checks the
// lengths it is given against the bytes it has and reports bad ones as false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ntfs {

inline uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t Le32(const uint8_t* p) {
    return uint32_t(Le16(p)) | uint32_t(Le16(p + 2)) << 16;
}
inline uint64_t Le64(const uint8_t* p) {
    return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32;
}

inline constexpr uint32_t kStandardInformation = 0x10;
inline constexpr uint32_t kAttributeList = 0x20;
inline constexpr uint32_t kFileName = 0x30;
inline constexpr uint32_t kSecurityDescriptor = 0x50;
inline constexpr uint32_t kData = 0x80;
inline constexpr uint32_t kIndexRoot = 0x90;
inline constexpr uint32_t kReparsePoint = 0xC0;
inline constexpr uint32_t kEndOfAttributes = 0xFFFFFFFF;

inline constexpr uint16_t kRecordInUse = 0x01;
inline constexpr uint16_t kRecordIsFolder = 0x02;

// The update sequence protects each 512-byte stride of a record.
inline constexpr uint32_t kFixupStride = 512;

// A record reference: the record number in the low 48 bits, the record's
// sequence number (bumped on each reuse) in the high 16.
inline uint64_t RecordOf(uint64_t reference) {
    return reference & 0xFFFFFFFFFFFFull;
}
inline uint16_t SequenceOf(uint64_t reference) {
    return uint16_t(reference >> 48);
}

struct Volume {
    uint32_t BytesPerSector;
    uint32_t ClusterBytes;
    uint32_t RecordBytes;
    uint64_t Clusters;
    uint64_t MftCluster;
};

// Reads the boot sector (at least 512 bytes); false when it is not NTFS or
// its geometry is out of range.
bool ParseBootSector(const uint8_t* sector, size_t length, Volume& out);

// Puts back the bytes the update sequence replaced in a record of size
// bytes (a multiple of the stride); false when any stride's tail does not
// carry the sequence number or the sequence array does not fit.
bool ApplyFixup(uint8_t* record, uint32_t size, uint32_t& fixupEnd);

struct RecordHeader {
    uint16_t Flags;
    uint16_t Sequence;
    uint64_t Base;  // reference to the base record; 0 for a base record
    uint32_t FirstAttribute;
    uint32_t Used;
};

// Checks a fixed-up record's header against its size and number (where the
// header carries it).
bool ParseRecordHeader(const uint8_t* record, uint32_t size, uint32_t fixupEnd, uint64_t number,
                       RecordHeader& out);

struct Attribute {
    uint32_t Type;
    bool NonResident;
    const uint8_t* Name;  // UTF-16LE, NameLength units
    uint32_t NameLength;
    // Resident.
    const uint8_t* Value;
    uint32_t ValueLength;
    // Non-resident.
    uint64_t LowestVcn;
    uint64_t HighestVcn;
    uint64_t AllocatedSize;
    uint64_t DataSize;
    uint64_t InitializedSize;
    const uint8_t* Runs;
    uint32_t RunsLength;
};

// Lists the attributes of a record whose header passed; false when any
// length runs out of the used part or the end marker is missing.
bool ParseAttributes(const uint8_t* record, const RecordHeader& header,
                     std::vector<Attribute>& out);

bool NameIs(const Attribute& attribute, const char* ascii);

struct Run {
    uint64_t Vcn;
    uint64_t Lcn;
    uint64_t Length;  // clusters
};

// Appends the runs of one extent, which starts at attribute.LowestVcn and
// must end at attribute.HighestVcn; false for holes, clusters outside the
// volume or a list that does not add up to the extent.
bool DecodeRuns(const Attribute& attribute, uint64_t clusters, std::vector<Run>& out);

}  // namespace ntfs
