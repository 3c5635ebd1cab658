// Builds of NTFS volumes mounted with ntfs-3g over their image files (see
// run_with_images.sh): the build from the volume's file table must write the
// index the walk of the same mount writes, byte for byte.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "indexer/build_job.h"
#include "indexer/index_progress.h"
#include "tests/support/table_build.h"
#include "tests/support/test_files.h"

namespace {

std::string Mount(const char* variable) {
    const char* path = std::getenv(variable);
    return path != nullptr ? path : std::string();
}

struct Volume {
    const char* Name;
    const char* Variable;  // where the wrapper says the volume is mounted
    int32_t TableDrives;   // 1: built from its table; 0: walked, its table being spoiled
    // Paths under the mount the index must hold, as the filler made them.
    std::vector<std::string> Holds;
};

void PrintTo(const Volume& volume, std::ostream* out) {
    *out << volume.Name;
}

class NtfsBuildTest : public ::testing::TestWithParam<Volume> {};

TEST_P(NtfsBuildTest, TheTableBuildWritesTheWalksIndex) {
    const Volume& volume = GetParam();
    const std::string root = Mount(volume.Variable);
    if (root.empty() && std::string(volume.Name) == "tree") {
        GTEST_SKIP() << "the realistic tree is built in the optimised configuration only";
    }
    ASSERT_FALSE(root.empty()) << volume.Variable << " names no mounted volume";
    const BuildResult walked = Build(root, false);
    const BuildResult table = Build(root, true);
    ASSERT_EQ(walked.Failure, kBuildOk);
    ASSERT_EQ(table.Failure, kBuildOk);
    EXPECT_EQ(walked.TableDrives, 0);
    EXPECT_EQ(table.TableDrives, volume.TableDrives);
    for (const std::string& path : volume.Holds) {
        EXPECT_NE(walked.Index.find(" " + Marked(root + "/" + path) + "\r\n"), std::string::npos)
            << path;
    }
    ExpectSameIndex(walked.Index, table.Index);
}

const std::vector<std::string> kTraps = {
    "names/写真",
    "names/folder/inner",
    "names/" + std::string(255, 'L'),
    "links/two/other folder link.txt",
    "many links/elsewhere/hard link number 198 with a long name",
    "dos/Long File Name.text",
    "sizes/sparse 5G",
    "sizes/compressed/text.txt",
    "reparse/link to folder",
    "reparse/target folder/inside.txt",
    "empty/empty inside/deeper empty",
    "fragments/round 29/file 039",
};

INSTANTIATE_TEST_SUITE_P(
    Volumes, NtfsBuildTest,
    ::testing::Values(
        Volume{"traps", "ZADE_NTFS_TRAPS", 1, kTraps},
        Volume{"spoiled", "ZADE_NTFS_SPOILED", 0, {"names/写真", "sizes"}},
        Volume{"tree", "ZADE_NTFS_TREE", 1, {"loop", "dangling", "big folder/entry 49999 jjjjj"}}),
    [](const ::testing::TestParamInfo<Volume>& info) { return std::string(info.param.Name); });

// A build held at a step of its table until it is asked to stop.
std::atomic<TableStep> HoldAt{TableStep::Reading};
std::atomic<int> HoldFromTurn{0};  // the step's turns to let pass first
std::atomic<int> Turns{0};
std::atomic<bool> Held{false};

void HoldUntilStopped(TableStep step) {
    if (step != HoldAt || Turns++ < HoldFromTurn) return;
    Held = true;
    while (!IndexBuilds().StopRequested()) std::this_thread::yield();
}

struct HeldStep {
    const char* Name;
    TableStep Step;
    int FromTurn;
    int32_t TableDrives;  // whether the table was read whole before the stop
};

void PrintTo(const HeldStep& step, std::ostream* out) {
    *out << step.Name;
}

class NtfsStopTest : public ::testing::TestWithParam<HeldStep> {};

TEST_P(NtfsStopTest, AStopEndsTheBuildAndKeepsTheEarlierIndex) {
    const std::string root = Mount("ZADE_NTFS_TRAPS");
    ASSERT_FALSE(root.empty());
    const std::string earlier = "0000002a /the?earlier?index\r\n";
    TempFolder out;
    const fs::path index = out / "index.txt";
    WriteWhole(index, earlier);
    HoldAt = GetParam().Step;
    HoldFromTurn = GetParam().FromTurn;
    Turns = 0;
    Held = false;
    IndexBuildOwner& owner = IndexBuilds();
    owner.SetTableHook(HoldUntilStopped);
    ASSERT_TRUE(owner.Claim());
    std::thread worker([&] { BuildFolderIndex(root.c_str(), index.string().c_str()); });
    while (!Held && !IndexProgress.Done) std::this_thread::yield();
    const bool held = Held;
    EXPECT_TRUE(owner.Stop(std::chrono::seconds(60)));
    worker.join();
    owner.SetTableHook(nullptr);
    ASSERT_TRUE(held) << "the build never reached the step";
    EXPECT_EQ(IndexProgress.Failure, kBuildStopped);
    EXPECT_EQ(IndexProgress.IndexKept, 1);
    EXPECT_EQ(owner.TableDrives(), GetParam().TableDrives);
    // Held in the walk, the build had written lines to its own file.
    if (GetParam().Step == TableStep::Walking) {
        EXPECT_GT(IndexProgress.EntryCount, 0);
    }
    EXPECT_EQ(ReadWhole(index), earlier);
    for (const auto& item : fs::directory_iterator(out.Path)) {
        EXPECT_EQ(item.path().filename(), "index.txt") << "left behind: " << item.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, NtfsStopTest,
                         ::testing::Values(HeldStep{"FirstRead", TableStep::Reading, 0, 0},
                                           HeldStep{"LaterRead", TableStep::Reading, 3, 0},
                                           HeldStep{"Walk", TableStep::Walking, 5, 1}),
                         [](const ::testing::TestParamInfo<HeldStep>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
