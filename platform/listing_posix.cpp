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

bool Next(ZadeListing* listing, ZadeFindData* data) {
    if (listing->At >= listing->Filled && !Refill(listing)) return false;
    const auto* record = reinterpret_cast<const KernelDirent*>(listing->Records + listing->At);
    listing->At += record->Length;
    const char* name = record->Name;
    Describe(name, data);
    uint32_t attributes = name[0] == '.' ? kAttrHidden : 0;
    uint64_t size = 0;
    unsigned char type = record->Type;
    if (type == DT_REG || type == DT_UNKNOWN) {
        struct stat facts;
        if (fstatat(listing->Folder, name, &facts, AT_SYMLINK_NOFOLLOW) == 0) {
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
    return true;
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
    const int fd = OpenFolder(std::string(pattern, length).c_str(), length);
    if (fd < 0) return nullptr;
    struct stat facts;
    if (fstat(fd, &facts) != 0 || OnPrunedDevice(major(facts.st_dev), minor(facts.st_dev))) {
        close(fd);
        return nullptr;
    }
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
