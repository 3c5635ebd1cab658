// How paths are spelled on this platform.
#pragma once

#include <cstddef>
#include <string>

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
inline constexpr bool kPathsIgnoreCase = true;
#else
inline constexpr char kPathSeparator = '/';
inline constexpr bool kPathsIgnoreCase = false;
#endif

// Whether two paths in the same spelling name the same place, letter case
// aside where the file system ignores it (A-Z only: names the system folds
// further are told apart).
inline bool SamePath(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    if (!kPathsIgnoreCase) return a == b;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

// A path that ends in a drive ("c:", "\\?\c:") as that drive's root ("c:\"):
// the drive alone names its current folder, or, opened, the volume itself.
template <typename Text>
Text DriveRootForm(Text path) {
    if (!path.empty() && path.back() == ':') path += '\\';
    return path;
}
