// What the library's own files share with each other; the windows and the
// application never include this header.
#pragma once

#include <windows.h>

// Registers the common control classes once per process (win_app.cpp).
void RegisterCommonControls();

// The help engine, or the test's replacement for it (services.cpp).
bool RequestHelp(HWND owner, const char* helpFile, UINT command, ULONG_PTR data);
