// Held open without delete sharing: a clean-up cannot remove a live build's
// file, and the file is renamed through its own handle while still held.
#include <windows.h>

#include <cstring>

#include "platform/path_form.h"
#include "platform/private_file.h"
#include "platform/wide_text_win32.h"

namespace {

HANDLE AsHandle(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

bool FlushData(intptr_t handle) {
    return FlushFileBuffers(AsHandle(handle)) != FALSE;
}

// Renamed through the handle, which keeps the file held to the end.
bool Rename(intptr_t handle, const std::string&, const std::string& target) {
    // The system takes the new name as a full path of its own kind, "\??\c:\...".
    const std::wstring wideTarget = AnsiToWide(target);
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(wideTarget.c_str(), MAX_PATH * 4, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 4) return false;
    const std::wstring name = std::wstring(L"\\??\\") + full;
    std::string storage(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t), '\0');
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(&storage[0]);
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    name.copy(rename->FileName, name.size());
    // A search that holds the old index open blocks the replace for a moment.
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (SetFileInformationByHandle(AsHandle(handle), FileRenameInfo, rename,
                                       static_cast<DWORD>(storage.size()))) {
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION &&
            error != ERROR_LOCK_VIOLATION) {
            return false;
        }
        Sleep(50);
    }
    return false;
}

// Windows gives a program no flush of a folder's names; NTFS journals them.
const PlacingSteps kWin32Steps = {FlushData, Rename, nullptr};

}  // namespace

const PlacingSteps& PlatformPlacingSteps() {
    return kWin32Steps;
}

PrivateFile::~PrivateFile() {
    Discard();
}

bool PrivateFile::Create(const std::string& path) {
    Discard();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    Hold(reinterpret_cast<intptr_t>(file), path);
    return true;
}

bool PrivateFile::Write(const char* bytes, size_t count) {
    if (!IsOpen()) return false;
    while (count > 0) {
        const DWORD chunk = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
        DWORD done = 0;
        if (!WriteFile(AsHandle(Handle), bytes, chunk, &done, nullptr) || done == 0) return false;
        bytes += done;
        count -= done;
    }
    return true;
}

bool PrivateFile::PutInPlace(const std::string& target) {
    if (!IsOpen()) return false;
    const DWORD existing = GetFileAttributesA(target.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY)) return false;
    const PlacingSteps& steps = CurrentPlacingSteps();
    if (!steps.FlushData(Handle) || !steps.Rename(Handle, Name, target)) return false;
    Kept = true;
    return true;
}

void PrivateFile::Discard() {
    if (!IsOpen()) return;
    if (!Kept) {
        // Marked for deletion through the handle, so the name goes with the close.
        FILE_DISPOSITION_INFO dispose{TRUE};
        SetFileInformationByHandle(AsHandle(Handle), FileDispositionInfo, &dispose, sizeof dispose);
    }
    CloseHandle(AsHandle(Handle));
    Handle = kNoHandle;
}

void RemoveStaleFiles(const std::string& folder,
                      const std::function<bool(const std::string& name)>& isStale) {
    const std::string base = folder.empty() ? std::string() : folder + "\\";
    WIN32_FIND_DATAA found;
    HANDLE listing = FindFirstFileA((base + "*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !isStale(name)) continue;
        // Fails while a live build holds the file.
        DeleteFileA((base + name).c_str());
    } while (FindNextFileA(listing, &found));
    FindClose(listing);
}

uint32_t CurrentProcessNumber() {
    return GetCurrentProcessId();
}

bool FullFolderPath(const std::string& folder, std::string& full) {
    const std::string asked = folder.empty() ? std::string(".") : DriveRootForm(folder);
    char path[MAX_PATH * 4];
    DWORD length = GetFullPathNameA(asked.c_str(), sizeof path, path, nullptr);
    if (length == 0 || length >= sizeof path) return false;
    // Short names ("PROGRA~1") as the walk finds them, in full.
    char longPath[MAX_PATH * 4];
    const DWORD longLength = GetLongPathNameA(path, longPath, sizeof longPath);
    if (longLength != 0 && longLength < sizeof longPath) {
        std::memcpy(path, longPath, longLength + 1);
        length = longLength;
    }
    full.assign(path, length);
    if (full.back() == '\\') full.pop_back();
    return true;
}
