// Temporary folders and whole-file reads for the indexer's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "index/index_line.h"
#include "platform/path_form.h"
#include "tests/support/whole_file.h"

namespace fs = std::filesystem;

// Turns '\' into the platform's separator, so expected paths read as on Windows.
inline std::string Sep(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = kPathSeparator;
    }
    return path;
}

// A path as index lines spell it: every space as the mark. Tests compare
// lines with folders they made, whose paths may hold spaces of their own.
inline std::string Marked(std::string path) {
    for (char& c : path) c = MarkSpace(c);
    return path;
}

// The lines of an index file, line ends removed.
inline std::vector<std::string> IndexLines(const fs::path& file) {
    return CrlfLines(ReadWhole(file));
}

class TempFolder {
public:
    TempFolder() {
        std::random_device seed;
        Path = fs::temp_directory_path() /
               ("zade-indexer-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        fs::create_directories(Path);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::permissions(Path, fs::perms::all, ignored);
        fs::remove_all(Path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    fs::path operator/(const std::string& name) const { return Path / name; }
    std::string Text() const { return Path.string(); }

    fs::path Path;
};
