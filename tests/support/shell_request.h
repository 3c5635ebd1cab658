// One request that reached the shell's seam, as the suites record it.
#pragma once

#include <windows.h>

#include <string>

struct ShellRequest {
    HWND Owner;
    std::string Verb;
    std::string File;
    bool HasParameters;
    bool HasDirectory;
    int Show;
    std::wstring WideFile = L"";  // for the wide call, File then empty
    std::wstring WideParameters = L"";
};
