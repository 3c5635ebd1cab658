// Listing straight from the kernel: getdents64 on the folder's descriptor,
// with a stat only where the entry's kind is not known or its size is needed.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/listing.h"
#include "platform/mount_table.h"

struct ZadeListing {
    int Folder = -1;
    FolderIdentity Identity{};
    long Filled = 0;  // bytes of Records from the last read
    long At = 0;      // the next record
    bool Ended = false;
    alignas(8) char Records[32 * 1024];
};

namespace {

// The record getdents64 writes; glibc names no type for it.
struct KernelDirent {
    uint64_t Inode;
    int64_t Offset;
    unsigned short Length;
    unsigned char Type;
    char Name[1];
};

// One listing kept per thread for the next folder: no allocation per folder.
thread_local std::unique_ptr<ZadeListing> Spare;

ZadeListing* NewListing() {
    ZadeListing* listing = Spare.release();
    if (listing == nullptr) listing = new ZadeListing;
    listing->Filled = listing->At = 0;
    listing->Ended = false;
    return listing;
}

void Recycle(ZadeListing* listing) {
    if (Spare == nullptr)
        Spare.reset(listing);
    else
        delete listing;
}

// Opens a folder for listing, also when its path is longer than the kernel
// takes in one piece: then part by part, each relative to the last.
int OpenFolder(const char* path, size_t length) {
    // A folder that became a link since it was queued is not followed.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
    if (length < PATH_MAX) return open(length == 0 ? "/" : path, flags);
    int base = AT_FDCWD;
    size_t start = 0;
    while (start < length) {
        size_t end = length;
        if (end - start >= PATH_MAX) {
            end = start + PATH_MAX - 1;
            while (end > start && path[end] != '/') --end;
            if (end == start) {  // a single name longer than any path: cannot exist
                if (base != AT_FDCWD) close(base);
                errno = ENAMETOOLONG;
                return -1;
            }
        }
        std::string piece(path + start, end - start);
        if (piece.empty()) piece = "/";
        int next = openat(base, piece.c_str(), flags);
        if (base != AT_FDCWD) close(base);
        if (next < 0) return -1;
        base = next;
        start = end;
        while (start < length && path[start] == '/') ++start;
    }
    return base;
}

// Bytes that an index line cannot carry are recorded as '?', like characters
// outside the code page on Windows; the disk name then keeps the real ones.
void Describe(const char* name, ZadeFindData* data) {
    bool changed = false;
    size_t i = 0;
    for (; name[i] != '\0' && i + 1 < kListedNameSize; ++i) {
        const char c = name[i];
        const bool blank = c == '\r' || c == '\n' || c == '\t' || c == '\v' || c == '\f';
        data->Name[i] = blank ? '?' : c;
        changed |= blank;
    }
    data->Name[i] = '\0';
    if (changed) {
        std::memcpy(data->DiskName, name, i);
        data->DiskName[i] = '\0';
    }
}

// Reads the next records; false at the end of the folder or on a failure,
// which ends the listing either way.
bool Refill(ZadeListing* listing) {
    if (listing->Ended) return false;
    const long got =
        syscall(SYS_getdents64, listing->Folder, listing->Records, sizeof listing->Records);
    if (got <= 0) {
        listing->Ended = true;
        return false;
    }
    listing->Filled = got;
    listing->At = 0;
    return true;
}

// The attribute bits and size of the entry name of folder, whose kind the
// folder's record gives as type; false when it is to be asked and is gone.
bool Facts(int folder, const char* name, unsigned char type, ZadeFindData* data) {
    uint32_t attributes = name[0] == '.' ? kAttrHidden : 0;
    uint64_t size = 0;
    bool found = true;
    if (type == DT_REG || type == DT_UNKNOWN) {
        struct stat facts;
        found = fstatat(folder, name, &facts, AT_SYMLINK_NOFOLLOW) == 0;
        if (found) {
            if (S_ISDIR(facts.st_mode))
                type = DT_DIR;
            else if (S_ISLNK(facts.st_mode))
                type = DT_LNK;
            else if (S_ISREG(facts.st_mode))
                size = static_cast<uint64_t>(facts.st_size);
        }
    }
    if (type == DT_DIR) attributes |= kAttrFolder;
    if (type == DT_LNK) attributes |= kAttrReparsePoint;
    data->Attributes = attributes;
    data->Size = size;
    return found;
}

bool Next(ZadeListing* listing, ZadeFindData* data) {
    if (listing->At >= listing->Filled && !Refill(listing)) return false;
    const auto* record = reinterpret_cast<const KernelDirent*>(listing->Records + listing->At);
    listing->At += record->Length;
    Describe(record->Name, data);
    Facts(listing->Folder, record->Name, record->Type, data);
    return true;
}

// A folder the listing may list: opened, and not in a pruned file system.
int OpenListable(const char* path, size_t length, struct stat& facts) {
    const int fd = OpenFolder(path, length);
    if (fd < 0) return -1;
    if (fstat(fd, &facts) != 0 || OnPrunedDevice(major(facts.st_dev), minor(facts.st_dev))) {
        close(fd);
        return -1;
    }
    return fd;
}

void Close(ZadeListing* listing) {
    if (listing == nullptr) return;
    close(listing->Folder);
    Recycle(listing);
}

ZadeListing* First(const char* pattern, ZadeFindData* data) {
    size_t length;
    if (!ListedFolderLength(pattern, std::strlen(pattern), length)) return nullptr;
    if (length == 0) ReloadMountTable();  // each listing of the root sees the mounts anew
    struct stat facts;
    const int fd = OpenListable(std::string(pattern, length).c_str(), length, facts);
    if (fd < 0) return nullptr;
    ZadeListing* listing;
    try {
        listing = NewListing();
    } catch (const std::bad_alloc&) {
        close(fd);
        throw;
    }
    listing->Folder = fd;
    listing->Identity = {static_cast<uint64_t>(facts.st_dev), static_cast<uint64_t>(facts.st_ino)};
    if (!Next(listing, data)) {
        Close(listing);
        return nullptr;
    }
    return listing;
}

bool Identify(ZadeListing* listing, FolderIdentity* identity) {
    *identity = listing->Identity;
    return true;
}

uint32_t NoLetterDrives() {
    return 0;
}
int FixedDrive(const char*) {
    return kDriveFixed;
}

const ListingService kPosixService = {First,      Next, Close,   NoLetterDrives,
                                      FixedDrive, true, Identify};

}  // namespace

const ListingService& PlatformListingService() {
    return kPosixService;
}

std::string DiskPathOf(const std::string& recorded) {
    return recorded;  // names are bytes here, recorded as they are
}

bool PathExists(const char* path) {
    struct stat facts;
    return lstat(path, &facts) == 0;
}

bool WideNameListable(const uint16_t* name, size_t length) {
    if (length == 0 || length > kLongestWideName) return false;
    for (size_t i = 0; i < length; ++i) {
        const uint16_t c = name[i];
        if (c == 0 || c == '/') return false;
        if (c >= 0xDC00 && c < 0xE000) return false;  // a low surrogate alone
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 == length || name[i + 1] < 0xDC00 || name[i + 1] >= 0xE000) return false;
            ++i;
        }
    }
    return true;
}

bool DescribeWideName(const uint16_t* name, size_t length, ZadeFindData* data) {
    if (!WideNameListable(name, length)) return false;
    // At most four bytes a character: 255 UTF-16 units fit with room to spare.
    char utf8[kListedNameSize];
    size_t at = 0;
    for (size_t i = 0; i < length && at + 4 < sizeof utf8; ++i) {
        uint32_t c = name[i];
        if (c >= 0xD800 && c < 0xDC00) c = 0x10000 + ((c - 0xD800) << 10) + (name[++i] - 0xDC00);
        if (c < 0x80) {
            utf8[at++] = static_cast<char>(c);
        } else if (c < 0x800) {
            utf8[at++] = static_cast<char>(0xC0 | c >> 6);
            utf8[at++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8[at++] = static_cast<char>(0xE0 | c >> 12);
            utf8[at++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8[at++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8[at++] = static_cast<char>(0xF0 | c >> 18);
            utf8[at++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8[at++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8[at++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    utf8[at] = '\0';
    data->DiskName[0] = '\0';
    data->MountPoint = false;
    data->MountIdentified = false;
    Describe(utf8, data);
    return true;
}

bool ListingKeepsNameOrder() {
    return false;
}

bool FolderOpens(const std::string& diskPath, std::string& order) {
    order.clear();
    struct stat facts;
    const int fd = OpenListable(diskPath.c_str(), diskPath.size(), facts);
    if (fd < 0) return false;
    std::unique_ptr<ZadeListing, void (*)(ZadeListing*)> listing(nullptr, Close);
    try {
        listing.reset(NewListing());
    } catch (const std::bad_alloc&) {
        close(fd);
        throw;
    }
    listing->Folder = fd;
    // Names only: the driver's order costs one read of the folder, no stat.
    while (listing->At < listing->Filled || Refill(listing.get())) {
        const auto* record = reinterpret_cast<const KernelDirent*>(listing->Records + listing->At);
        listing->At += record->Length;
        const char* name = record->Name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        order.append(name, std::strlen(name) + 1);
    }
    return true;
}

bool DescribeEntry(const std::string& folderDiskPath, ZadeFindData* data) {
    const int fd = OpenFolder(folderDiskPath.c_str(), folderDiskPath.size());
    if (fd < 0) return false;
    const bool found = Facts(fd, DiskSpelling(*data), DT_UNKNOWN, data);
    close(fd);
    return found;
}
