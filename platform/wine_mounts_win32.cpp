/*
 * Under Wine, reads the Linux mount table through Wine's DOS name of /proc/self/mountinfo and maps
 * each mount point of a pruned file system type to a normalised Windows path. Those paths are kept
 * in a set shared under a mutex. IsPrunedWineMount loads the set on first use and tests final
 * paths against it, and ReloadWineMounts replaces it whole. Outside Wine the export lookup yields
 * null and both return at once.
 */
#include "platform/wine_mounts_win32.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/mount_table.h"

namespace {

// Wine's own exports: the Windows name of a Linux path, on the process heap.
using DosNameFn = WCHAR*(CDECL*)(const char* unixPath);

DosNameFn WineDosName() {
    // Looked up once; null outside Wine, and each entry point checks that before calling it.
    static const DosNameFn fn = reinterpret_cast<DosNameFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    return fn;
}

// Final paths compare without the "\\?\" prefix and with a capital drive letter.
std::wstring Normal(std::wstring path) {
    // Example: "\\?\c:\mnt\cd\" becomes "C:\mnt\cd". The bound of 3 keeps the backslash of a drive
    // root "C:\".
    if (path.compare(0, 4, L"\\\\?\\") == 0) path.erase(0, 4);
    if (path.size() >= 2 && path[1] == L':' && path[0] >= L'a' && path[0] <= L'z') {
        path[0] = static_cast<wchar_t>(path[0] - L'a' + L'A');
    }
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

std::wstring DosName(const std::string& unixPath) {
    WCHAR* name = WineDosName()(unixPath.c_str());
    if (name == nullptr) return std::wstring();
    std::wstring out(name);
    // Freed with HeapFree after copying, as the export's names live on the process heap.
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

std::string ReadWhole(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string bytes;
    char chunk[16384];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

// Never destroyed: a build may still list while the process ends.
struct PrunedMounts {
    std::mutex Lock;
    std::set<std::wstring> Points;  // normal final paths
    std::atomic<bool> Loaded{false};
};

PrunedMounts& Mounts() {
    static PrunedMounts* mounts = new PrunedMounts;
    return *mounts;
}

}  // namespace

void ReloadWineMounts() {
    if (WineDosName() == nullptr) return;
    std::set<std::wstring> points;
    std::istringstream table(ReadWhole(DosName("/proc/self/mountinfo")));
    std::string line;
    MountEntry entry;
    while (std::getline(table, line)) {
        // Malformed lines are skipped.
        if (!ParseMountInfoLine(line, entry) || !IsPrunedFileSystemType(entry.Type)) continue;
        const std::wstring dos = DosName(entry.MountPoint);
        if (!dos.empty()) points.insert(Normal(dos));
    }
    PrunedMounts& mounts = Mounts();
    std::lock_guard<std::mutex> hold(mounts.Lock);
    // The set is built outside the lock and swapped in under it, so readers never see a partial
    // set.
    mounts.Points.swap(points);
    mounts.Loaded = true;
}

bool IsPrunedWineMount(const std::wstring& finalPath) {
    if (WineDosName() == nullptr) return false;
    PrunedMounts& mounts = Mounts();
    // Two threads may both reload on first use; each swap still leaves a complete set.
    if (!mounts.Loaded) ReloadWineMounts();
    std::lock_guard<std::mutex> hold(mounts.Lock);
    return mounts.Points.count(Normal(finalPath)) != 0;
}
