// Which mounted file systems the walk keeps out of: network, optical and
// pseudo file systems, found by their type in the mount table.
#pragma once

#include <cstdint>
#include <string>

// True for file-system types whose contents do not belong in the index.
bool IsPrunedFileSystemType(const std::string& type);

struct MountEntry {
    uint32_t Major;
    uint32_t Minor;
    std::string MountPoint;  // the path where it is mounted, escapes undone
    std::string Type;
    std::string Source;  // the device or file mounted, escapes undone
};

// Whether the entry may be an NTFS file system whose source holds its bytes
// (ntfs-3g, which mounts an image file as "fuse", or the kernel's drivers).
bool IsNtfsMount(const MountEntry& entry);

// Reads one line of /proc/self/mountinfo; false when it does not have that form.
bool ParseMountInfoLine(const std::string& line, MountEntry& entry);

// True when a folder on device (major, minor) lies in a pruned file system,
// as of the last load of the mount table. POSIX only.
bool OnPrunedDevice(uint32_t major, uint32_t minor);

// Reads the mount table anew. POSIX only.
void ReloadMountTable();
