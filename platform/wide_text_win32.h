// Between the wide names of the Windows file system and the byte strings the
// walk keeps: the disk form (WTF-8, which carries every wide name, unpaired
// surrogates included, and comes back unchanged) and the ANSI form that the
// index records.
#pragma once

#include <cstddef>
#include <string>

std::string WideToDisk(const wchar_t* text, size_t length);
std::wstring DiskToWide(const char* text, size_t length);

// Text in the code page of the file functions (the index's spelling of a
// path) as wide text, the way back of AnsiForm; empty where it does not
// convert.
std::wstring AnsiToWide(const std::string& text);

// The name as the ANSI listing calls report it: the system's own conversion
// to the code page of the file functions, best-fit letters and '?' included.
// Returns the length written (out is zero-terminated), 0 when it does not fit.
size_t AnsiForm(const wchar_t* name, char* out, size_t outSize);

// The long form ("\\?\c:\...", "\\?\UNC\server\...") that lifts the length
// limit of a path; other paths come back as they are.
std::wstring LongPathForm(const std::wstring& path);
