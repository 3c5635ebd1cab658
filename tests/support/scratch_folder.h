// A folder of the test's own under the temporary folder, made the current
// directory while the test runs, so that index.txt never lands anywhere else.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

// Removes a folder and all in it, names the code page cannot spell and paths
// past 260 characters included; path is the long form ("\\?\c:\...").
inline void RemoveTreeWide(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE listing = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring full = path + L"\\" + name;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveTreeWide(full);
            else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(full.c_str());
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(listing, &found));
        FindClose(listing);
    }
    RemoveDirectoryW(path.c_str());
}

inline void RemoveTree(const std::string& path) {
    wchar_t wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) > 0) {
        RemoveTreeWide(std::wstring(L"\\\\?\\") + wide);
    }
}

class ScratchFolder {
public:
    // Makes %TEMP%\zade-<suite>-<process>-<test> afresh and enters it.
    ::testing::AssertionResult Enter(const char* suite) {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        Folder = std::string(temp) + "zade-" + suite + "-" + std::to_string(GetCurrentProcessId()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : Folder)
            if (c == '/') c = '_';
        RemoveTree(Folder);
        if (!CreateDirectoryA(Folder.c_str(), nullptr))
            return ::testing::AssertionFailure() << "cannot make " << Folder;
        char saved[MAX_PATH];
        GetCurrentDirectoryA(sizeof saved, saved);
        Saved = saved;
        if (!SetCurrentDirectoryA(Folder.c_str()))
            return ::testing::AssertionFailure() << "cannot enter " << Folder;
        return ::testing::AssertionSuccess();
    }

    // Back to the earlier current directory; the folder goes with its content.
    void Leave() {
        if (Folder.empty()) return;
        SetCurrentDirectoryA(Saved.c_str());
        RemoveTree(Folder);
        Folder.clear();
    }

    const std::string& Path() const { return Folder; }

private:
    std::string Folder;
    std::string Saved;
};
