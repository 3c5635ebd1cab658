// One build of a folder into an index of the test's own, its drives read
// from their file tables or walked, and the check that two builds of one
// volume wrote the same index.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "indexer/build_job.h"
#include "indexer/index_progress.h"
#include "tests/support/test_files.h"

struct BuildResult {
    std::string Index;
    int32_t TableDrives;  // how many drives came from their file table
    int32_t Failure;
};

inline BuildResult Build(const std::string& root, bool tables) {
    TempFolder out;
    const fs::path index = out / "index.txt";
    IndexBuildOwner& owner = IndexBuilds();
    owner.SetTables(tables);
    EXPECT_TRUE(owner.Claim());
    std::thread worker([&] { BuildFolderIndex(root.c_str(), index.string().c_str()); });
    worker.join();
    owner.SetTables(true);
    return {ReadWhole(index), owner.TableDrives(), IndexProgress.Failure};
}

// Line by line first, so that a failure shows where the two part.
inline void ExpectSameIndex(const std::string& walked, const std::string& table) {
    const std::vector<std::string> a = CrlfLines(walked), b = CrlfLines(table);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        ASSERT_EQ(a[i], b[i]) << "line " << i + 1;
    }
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(walked == table);
}
