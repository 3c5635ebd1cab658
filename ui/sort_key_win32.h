// How the sorted list box compares its texts, and the system's sort key for
// that comparison: CompareStringW and LCMapStringW in the list's locale
// (LB_GETLOCALE) with these flags.
#pragma once

#include <windows.h>

#include <string>

// Case counts for nothing; word sort (hyphens and apostrophes weigh little).
inline constexpr DWORD kListCompareFlags = NORM_IGNORECASE;

// Appends LCMapStringW's sort key of length characters of text; false when
// the system gives none.
bool AppendSystemKey(LCID locale, const wchar_t* text, int length, std::string& keys);
