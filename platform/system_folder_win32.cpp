/*
 * Decides once, during static initialisation, whether this is a 32-bit process under WoW64, and if
 * so derives the system32, Sysnative and explorer.exe paths from the Windows directory. Every
 * exported function reads that one stored decision. ReachableForm rewrites paths under the system
 * folder to go through Sysnative. SystemFolderShellRequest builds on it, opening a file through
 * its Sysnative path and sending a folder to explorer.exe.
 */
#include "platform/system_folder_win32.h"

#include <windows.h>

#include <cwchar>

#include "platform/wide_text_win32.h"

namespace {

// When Active is false every path field stays empty and every path passes unchanged.
struct Redirection {
    bool Active = false;
    std::wstring SystemFolder;  // <windows>\system32
    std::wstring NativeFolder;  // <windows>\Sysnative
    std::wstring NativeShell;   // <windows>\explorer.exe
};

// A 32-bit Windows has no IsWow64Process before XP SP2: it is looked up.
bool AskWow64() {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto isWow64 = kernel ? reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(
                                      GetProcAddress(kernel, "IsWow64Process")))
                                : nullptr;
    BOOL wow64 = FALSE;
    // A failing IsWow64Process call counts as not WoW64, since wow64 stays FALSE.
    return isWow64 != nullptr && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

Redirection Decide() {
    Redirection redirection;
    if (!AskWow64()) return redirection;
    wchar_t windows[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    // Zero means failure, and MAX_PATH or more means the buffer was too small and holds no path.
    if (length == 0 || length >= MAX_PATH) return redirection;
    std::wstring folder(windows, length);
    // A trailing backslash is dropped so that the "\\system32" suffix does not double it.
    if (folder.back() == L'\\') folder.pop_back();
    redirection.SystemFolder = folder + L"\\system32";
    redirection.NativeFolder = folder + L"\\Sysnative";
    redirection.NativeShell = folder + L"\\explorer.exe";
    redirection.Active = true;
    return redirection;
}

// Decided with the process's start, before any build thread lists; never
// destroyed, since a build may still list while the process ends.
const Redirection& TheRedirection() {
    static const Redirection* redirection = new Redirection(Decide());
    return *redirection;
}
// Initialising this namespace-scope reference makes Decide run during static initialisation,
// before main.
const Redirection& DecidedAtStart = TheRedirection();

}  // namespace

bool RunsUnderWow64() {
    return TheRedirection().Active;
}

std::wstring ReachableForm(const std::wstring& path) {
    const Redirection& redirection = TheRedirection();
    if (!redirection.Active) return path;
    // Example: with "C:\Windows\system32", the path "\\?\c:\windows\system32\drivers" gives start
    // 4, matches without regard to case and has '\\' at end, so it becomes
    // "\\?\C:\Windows\Sysnative\drivers"; "C:\Windows\system32x" fails the backslash test.
    const size_t start = path.compare(0, 4, L"\\\\?\\") == 0 ? 4 : 0;
    const std::wstring& system = redirection.SystemFolder;
    const size_t end = start + system.size();
    if (path.size() < end || _wcsnicmp(path.c_str() + start, system.c_str(), system.size()) != 0 ||
        (path.size() > end && path[end] != L'\\')) {
        return path;
    }
    return path.substr(0, start) + redirection.NativeFolder + path.substr(end);
}

bool SystemFolderShellRequest(const std::wstring& path, SystemFolderRequest& request) {
    const std::wstring reachable = ReachableForm(path);
    // An unchanged path means no WoW64 or a path outside the system folder.
    if (reachable == path) return false;
    const DWORD attributes = GetFileAttributesW(LongPathForm(reachable).c_str());
    // A missing entry counts as a file and keeps its Sysnative path.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        request.File = TheRedirection().NativeShell;
        // Quoted so that spaces survive, and left unrewritten.
        request.Parameters = L"\"" + path + L"\"";
    } else {
        request.File = reachable;
        request.Parameters.clear();
    }
    return true;
}
