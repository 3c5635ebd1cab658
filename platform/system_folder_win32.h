// A 32-bit process on 64-bit Windows (WoW64) that names the system folder,
// <windows>\system32, is sent to the 32-bit one, <windows>\SysWOW64; the
// alias <windows>\Sysnative reaches the real folder from any thread, where
// turning the redirection off would hold for one thread only.
#pragma once

#include <string>

// Whether this is a 32-bit process on 64-bit Windows; asked once.
bool RunsUnderWow64();

// The path through which this process reaches the entry path names, as the
// user knows it: under WoW64 a path in the system folder (the folder itself
// or below it, in the long form too) goes through Sysnative; every other
// path, and every path elsewhere, comes back as it is.
std::wstring ReachableForm(const std::wstring& path);

// How the shell is asked to open an entry of the system folder under WoW64.
// The 32-bit shell finds such an entry only through Sysnative, and a file
// opens so; a folder opens in a window of the 64-bit shell, which knows no
// Sysnative: its own program, <windows>\explorer.exe (a folder the
// redirection leaves alone), is given the path as the user knows it.
struct SystemFolderRequest {
    std::wstring File;
    std::wstring Parameters;  // empty: none
};
// False where path is not in the system folder under WoW64: the shell then
// takes path as it is.
bool SystemFolderShellRequest(const std::wstring& path, SystemFolderRequest& request);
