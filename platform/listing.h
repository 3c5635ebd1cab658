// Folder listing and drive queries: the services the index build relies on.
//
// A folder is named to the listing by its disk path: the path as the file
// system spells it, which on Windows is the wide path kept as WTF-8 bytes.
// Each entry comes with its name as the index records it (on Windows the
// ANSI form of the wide name, '?' and best-fit letters included) and, where
// that name does not reach the entry on disk, with its disk name as well.
//
// listing_win32.cpp and listing_posix.cpp implement the services; a test may
// put a scripted service of its own in their place with SetListingService.
// Listings may run on two threads at once, so a service keeps no state
// between listings that is not its own to guard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/path_form.h"

inline constexpr uint32_t kAttrHidden = 0x02;
inline constexpr uint32_t kAttrSystem = 0x04;
inline constexpr uint32_t kAttrFolder = 0x10;
inline constexpr uint32_t kAttrReparsePoint = 0x400;

// Drive types, with the values the Windows drive query gives.
enum DriveType {
    kDriveUnknown = 0,
    kDriveNoRootDir = 1,
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveRemote = 4,
    kDriveCdrom = 5,
    kDriveRamdisk = 6,
};

inline constexpr size_t kListedNameSize = 1024;

// Which folder a listing lists, where the system tells it cheaply: two
// listings with the same identity list the same folder.
struct FolderIdentity {
    uint64_t Volume;
    uint64_t File;
    bool operator==(const FolderIdentity& other) const {
        return Volume == other.Volume && File == other.File;
    }
};

struct ZadeFindData {
    uint32_t Attributes;
    uint64_t Size;               // whole size; folders report 0
    char Name[kListedNameSize];  // the name the index records, zero-terminated
    // The fields below come empty and false from ZadeFirstFileA and
    // ZadeNextFileA; a service sets them only where they differ.
    // How the file system spells the name where Name does not; empty when it does.
    char DiskName[kListedNameSize];
    // A folder with the reparse bit that is a mounted file system, not a link.
    bool MountPoint;
    // The mounted folder's identity, where the service tells it with the
    // entry (Windows does; it travels with the queued folder to its listing).
    bool MountIdentified;
    FolderIdentity MountIdentity;
};

// How the file system spells the entry's name: its disk name where it has
// one, else the name the index records.
inline const char* DiskSpelling(const ZadeFindData& data) {
    return data.DiskName[0] != '\0' ? data.DiskName : data.Name;
}

// Whether the walk lists the entry's contents: folders, but never a link or
// a junction; a mounted file system counts as a folder.
inline bool IsFolderToWalk(const ZadeFindData& data) {
    return (data.Attributes & kAttrFolder) &&
           (!(data.Attributes & kAttrReparsePoint) || data.MountPoint);
}

struct ZadeListing;  // opaque, owned by the service that made it

// The pattern that lists folder: its path, the separator and '*'.
inline std::string ListingPattern(const std::string& folder) {
    std::string pattern;
    pattern.reserve(folder.size() + 2);
    pattern.append(folder).append(1, kPathSeparator).append(1, '*');
    return pattern;
}
// The length of the folder path a pattern of that form lists; false for
// a pattern of any other form.
inline bool ListedFolderLength(const char* pattern, size_t length, size_t& folderLength) {
    if (length < 2 || pattern[length - 1] != '*' || pattern[length - 2] != kPathSeparator)
        return false;
    folderLength = length - 2;
    return true;
}

struct ListingService {
    // pattern is a folder's disk path followed by the separator and '*'.
    ZadeListing* (*FirstFile)(const char* pattern, ZadeFindData* data);
    bool (*NextFile)(ZadeListing* listing, ZadeFindData* data);
    void (*Close)(ZadeListing* listing);
    uint32_t (*LogicalDrives)();          // bit 0 a:, bit 1 b:, ... bit 25 z:
    int (*DriveType)(const char* drive);  // drive as "c:"
    // True where the file system has one root, the drive named by the empty
    // text (paths then read /usr/bin); LogicalDrives and DriveType go unasked.
    bool SingleRootDrive;
    // The listed folder's own identity; false where it is not known. May be
    // nullptr. It leaves the listing as it was.
    bool (*Identify)(ZadeListing* listing, FolderIdentity* identity) = nullptr;
};

// The platform's own services.
const ListingService& PlatformListingService();
// Replaces the services in use (nullptr restores the platform's); for tests.
void SetListingService(const ListingService* service);
const ListingService& CurrentListingService();

// Starts a listing and yields its first entry; nullptr when it cannot start.
ZadeListing* ZadeFirstFileA(const char* pattern, ZadeFindData* data);
// Yields the next entry; false when none is left or on any error.
bool ZadeNextFileA(ZadeListing* listing, ZadeFindData* data);
void ZadeClose(ZadeListing* listing);

// A listing that ends however the reading of it ends.
struct ZadeListingCloser {
    void operator()(ZadeListing* listing) const { ZadeClose(listing); }
};
using ZadeListingHandle = std::unique_ptr<ZadeListing, ZadeListingCloser>;
// The listed folder's identity, where the services know it.
bool ZadeIdentify(ZadeListing* listing, FolderIdentity* identity);

// The longest name a file system gives, in UTF-16 units.
inline constexpr size_t kLongestWideName = 255;

// Whether a listing gives the name whose file-system (UTF-16) form is name:
// not when it holds a NUL or a separator, nor, where names are UTF-8 bytes,
// when it is not valid UTF-16.
bool WideNameListable(const uint16_t* name, size_t length);
// Sets data's names (recorded, and disk where it differs) as a listing gives
// the entry named name in the file system's UTF-16; false where
// WideNameListable is.
bool DescribeWideName(const uint16_t* name, size_t length, ZadeFindData* data);
// Whether a listing of the folder at diskPath would start. Where the
// system's listing keeps an order of its own rather than the file system's
// name order (a Linux driver's readdir), order receives the names as the
// listing gives them, each followed by a NUL, "." and ".." left out; where
// it keeps the name order (Windows, and Wine, which sorts), order is empty.
bool FolderOpens(const std::string& diskPath, std::string& order);
// Whether FolderOpens gives every folder an empty order: the system's
// listing keeps the file system's name order.
bool ListingKeepsNameOrder();
// Describes the entry that data's names (from DescribeWideName) name in the
// folder at folderDiskPath as a listing of that folder would: attributes,
// size and, for a folder with the reparse bit, whether it is a mount to walk
// and its identity. False when the folder holds no such entry.
bool DescribeEntry(const std::string& folderDiskPath, ZadeFindData* data);

// The disk path of a folder named as the index records paths (in the code
// page's spelling), such as the root a build starts from.
std::string DiskPathOf(const std::string& recorded);

// Whether something is at exactly path (in the code page's spelling), without
// the system's tidying of names that end in spaces or dots.
bool PathExists(const char* path);
