// Listing through the wide find-file functions, in the long path form, so
// that every name and every depth is reached; names are recorded in their
// ANSI form and kept in their disk form for going further down.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/error_mode_win32.h"
#include "platform/listing.h"
#include "platform/path_form.h"
#include "platform/system_folder_win32.h"
#include "platform/wide_text_win32.h"
#include "platform/wine_mounts_win32.h"

struct ZadeListing {
    HANDLE Find;
    std::wstring WideFolder;   // in the long form, without the separator
    std::wstring FinalFolder;  // where the system says the folder is, once asked
    bool FinalAsked = false;
};

namespace {

// Opens a folder itself, links followed.
HANDLE OpenFolder(const std::wstring& path) {
    return CreateFileW(DriveRootForm(path).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Where the system says the folder is, links and junctions resolved.
std::wstring FinalPath(HANDLE folder) {
    wchar_t buffer[1024];
    DWORD length = GetFinalPathNameByHandleW(folder, buffer, 1024, FILE_NAME_NORMALIZED);
    if (length == 0) return std::wstring();
    if (length < 1024) return std::wstring(buffer, length);
    std::wstring path(length, L'\0');
    length = GetFinalPathNameByHandleW(folder, &path[0], length, FILE_NAME_NORMALIZED);
    path.resize(length);
    return path;
}

std::wstring ChildOf(std::wstring folder, const wchar_t* name) {
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder + name;
}

// A folder with the reparse bit is a mounted file system when the system
// finds it where the listing found it: a link or a junction resolves to
// another place. A mount is walked unless its file system is one the walk
// keeps out of; a mount found again (by the identity set in data) is not.
bool IsMountToWalk(ZadeListing* listing, const wchar_t* name, ZadeFindData* data) {
    if (!listing->FinalAsked) {
        listing->FinalAsked = true;
        HANDLE folder = OpenFolder(listing->WideFolder);
        if (folder != INVALID_HANDLE_VALUE) {
            listing->FinalFolder = FinalPath(folder);
            CloseHandle(folder);
        }
    }
    if (listing->FinalFolder.empty()) return false;
    HANDLE entry = OpenFolder(ChildOf(listing->WideFolder, name));
    if (entry == INVALID_HANDLE_VALUE) return false;
    const std::wstring resolved = FinalPath(entry);
    BY_HANDLE_FILE_INFORMATION facts;
    const bool known = GetFileInformationByHandle(entry, &facts) && facts.dwVolumeSerialNumber != 0;
    CloseHandle(entry);
    if (resolved.empty() || resolved != ChildOf(listing->FinalFolder, name)) return false;
    if (IsPrunedWineMount(resolved)) return false;
    if (known) {
        // Under Wine, folders off the drive's own file system report no volume.
        data->MountIdentified = true;
        data->MountIdentity = {facts.dwVolumeSerialNumber,
                               uint64_t{facts.nFileIndexHigh} << 32 | facts.nFileIndexLow};
    }
    return true;
}

// The recorded name (the ANSI form) and, where it is not plain ASCII, the
// disk name of the zero-terminated wide name.
void DescribeName(const wchar_t* name, ZadeFindData* data) {
    AnsiForm(name, data->Name, sizeof data->Name);
    bool plain = true;
    for (const wchar_t* c = name; *c != L'\0'; ++c) plain &= *c < 0x80;
    if (!plain) {
        // At most three bytes a wide character: a name of 255 of them fits.
        const std::string disk = WideToDisk(name, wcslen(name));
        std::memcpy(data->DiskName, disk.c_str(), disk.size() + 1);
    }
}

// Everything but the names: attribute bits, size, and the mount decision
// for the entry name of the listed folder.
void DescribeFacts(ZadeListing* listing, const wchar_t* name, const WIN32_FIND_DATAW& found,
                   ZadeFindData* data) {
    data->Attributes = found.dwFileAttributes;
    data->Size = uint64_t{found.nFileSizeHigh} << 32 | found.nFileSizeLow;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        data->MountPoint = IsMountToWalk(listing, name, data);
    }
}

void Describe(ZadeListing* listing, const WIN32_FIND_DATAW& found, ZadeFindData* data) {
    DescribeName(found.cFileName, data);
    DescribeFacts(listing, found.cFileName, found, data);
}

// The wide folder a listing of the folder at diskPath (length bytes) lists.
std::wstring ListedFolder(const char* diskPath, size_t length) {
    return LongPathForm(ReachableForm(DiskToWide(diskPath, length)));
}

// Starts a find of wide (a pattern or one entry's path) as the listing does.
HANDLE FindFirst(const std::wstring& wide, WIN32_FIND_DATAW& found, DWORD flags) {
    // The basic form skips the short names, and large fetches save calls;
    // systems before Windows 7 take neither, and get the plain call.
    HANDLE find = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, flags);
    if (find == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER) {
        find = FindFirstFileW(wide.c_str(), &found);
    }
    return find;
}

ZadeListing* First(const char* pattern, ZadeFindData* data) {
    // Where the program did not set it at its start (tests, benchmarks).
    static const bool quiet = (QuietDriveErrors(), true);
    (void)quiet;
    size_t length;
    if (!ListedFolderLength(pattern, std::strlen(pattern), length)) return nullptr;
    if (length == 2 && pattern[1] == ':') ReloadWineMounts();  // each drive sees the mounts anew
    auto* listing =
        new ZadeListing{INVALID_HANDLE_VALUE, ListedFolder(pattern, length), std::wstring()};
    WIN32_FIND_DATAW found;
    listing->Find = FindFirst(listing->WideFolder + L"\\*", found, FIND_FIRST_EX_LARGE_FETCH);
    if (listing->Find == INVALID_HANDLE_VALUE) {
        delete listing;
        return nullptr;
    }
    Describe(listing, found, data);
    return listing;
}

bool Next(ZadeListing* listing, ZadeFindData* data) {
    WIN32_FIND_DATAW found;
    if (!FindNextFileW(listing->Find, &found)) return false;
    Describe(listing, found, data);
    return true;
}

void Close(ZadeListing* listing) {
    if (listing == nullptr) return;
    FindClose(listing->Find);
    delete listing;
}

uint32_t LogicalDrives() {
    return GetLogicalDrives();
}

int DriveType(const char* drive) {
    char root[8] = {drive[0], ':', '\\', '\0'};
    return static_cast<int>(GetDriveTypeA(root));
}

// A listing tells no identity of its own: a mount's comes with its entry.
const ListingService kWin32Service = {First, Next, Close, LogicalDrives, DriveType, false, nullptr};

}  // namespace

const ListingService& PlatformListingService() {
    return kWin32Service;
}

std::string DiskPathOf(const std::string& recorded) {
    const std::wstring wide = AnsiToWide(recorded);
    return wide.empty() ? recorded : WideToDisk(wide.data(), wide.size());
}

bool PathExists(const char* path) {
    // In the long form the path is taken as it stands: "c:\x\  " is not c:\x.
    const std::wstring full = DriveRootForm(AnsiToWide(path));
    return !full.empty() &&
           GetFileAttributesW(LongPathForm(ReachableForm(full)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WideNameListable(const uint16_t* name, size_t length) {
    if (length == 0 || length > kLongestWideName) return false;
    for (size_t i = 0; i < length; ++i) {
        if (name[i] == 0 || name[i] == '/' || name[i] == '\\') return false;
    }
    return true;
}

bool DescribeWideName(const uint16_t* name, size_t length, ZadeFindData* data) {
    if (!WideNameListable(name, length)) return false;
    wchar_t wide[kLongestWideName + 1];
    std::memcpy(wide, name, length * sizeof(wchar_t));
    wide[length] = L'\0';
    data->DiskName[0] = '\0';
    data->MountPoint = false;
    data->MountIdentified = false;
    DescribeName(wide, data);
    return true;
}

bool ListingKeepsNameOrder() {
    return true;
}

bool FolderOpens(const std::string& diskPath, std::string& order) {
    order.clear();  // NTFS lists in its name order; Wine sorts what it lists
    static const bool quiet = (QuietDriveErrors(), true);
    (void)quiet;
    const std::wstring folder = ListedFolder(diskPath.data(), diskPath.size());
    // What a find in the folder needs: the right to list it.
    HANDLE opened = CreateFileW(DriveRootForm(folder).c_str(), FILE_LIST_DIRECTORY,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    CloseHandle(opened);
    return true;
}

bool DescribeEntry(const std::string& folderDiskPath, ZadeFindData* data) {
    ZadeListing listing{INVALID_HANDLE_VALUE,
                        ListedFolder(folderDiskPath.data(), folderDiskPath.size()), std::wstring()};
    const char* disk = DiskSpelling(*data);
    const std::wstring name = DiskToWide(disk, std::strlen(disk));
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirst(listing.WideFolder + L"\\" + name, found, 0);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    DescribeFacts(&listing, name.c_str(), found, data);
    return true;
}
