// The build's private file: never over another file, held against clean-ups
// while it lives, put in place in one step.
#include "platform/private_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_files.h"

namespace {

bool Stale(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

TEST(PrivateFile, IsCreatedOnlyWhereNothingIs) {
    TempFolder folder;
    WriteWhole(folder / "taken", "mine");
    fs::create_directory(folder / "folder");
    PrivateFile file;
    EXPECT_FALSE(file.Create((folder / "taken").string()));
    EXPECT_FALSE(file.Create((folder / "folder").string()));
    EXPECT_FALSE(file.Create((folder / "missing" / "x").string()));
    EXPECT_EQ(ReadWhole(folder / "taken"), "mine");
    ASSERT_TRUE(file.Create((folder / "new").string()));
    EXPECT_TRUE(file.Write("abc", 3));
    file.CloseKeeping();
    EXPECT_EQ(ReadWhole(folder / "new"), "abc") << "closed, it stays";
}

TEST(PrivateFile, TakesTheTargetsPlaceOrGoesAway) {
    TempFolder folder;
    WriteWhole(folder / "index", "old");
    {
        PrivateFile file;
        ASSERT_TRUE(file.Create((folder / "a.tmp").string()));
        EXPECT_TRUE(file.Write("new", 3));
        EXPECT_TRUE(file.PutInPlace((folder / "index").string()));
    }
    EXPECT_EQ(ReadWhole(folder / "index"), "new");
    EXPECT_FALSE(fs::exists(folder / "a.tmp"));
    {
        PrivateFile file;
        ASSERT_TRUE(file.Create((folder / "b.tmp").string()));
        EXPECT_TRUE(file.Write("half", 4));
    }
    EXPECT_FALSE(fs::exists(folder / "b.tmp")) << "not put in place: removed";
    EXPECT_EQ(ReadWhole(folder / "index"), "new");
    fs::create_directories(folder / "dir" / "inside");
    PrivateFile file;
    ASSERT_TRUE(file.Create((folder / "c.tmp").string()));
    EXPECT_FALSE(file.PutInPlace((folder / "dir").string())) << "never over a folder";
    EXPECT_TRUE(fs::is_directory(folder / "dir" / "inside"));
}

TEST(PrivateFile, CleanUpsRemoveOnlyFilesNobodyHolds) {
    TempFolder folder;
    WriteWhole(folder / "left.tmp", "from a build that was killed");
    WriteWhole(folder / "keep.txt", "not ours");
    fs::create_directory(folder / "dir.tmp");
    PrivateFile live;
    ASSERT_TRUE(live.Create((folder / "live.tmp").string()));
    RemoveStaleFiles(folder.Text(), Stale);
    EXPECT_FALSE(fs::exists(folder / "left.tmp"));
    EXPECT_TRUE(fs::exists(folder / "live.tmp")) << "a live build's file stays";
    EXPECT_TRUE(fs::exists(folder / "keep.txt"));
    EXPECT_TRUE(fs::is_directory(folder / "dir.tmp"));
    live.Discard();
    EXPECT_FALSE(fs::exists(folder / "live.tmp"));
}

// The platform's steps, each recorded with what the target held when it
// ran; one step may be made to fail.
struct RecordedSteps {
    static inline std::vector<std::string> Seen;
    static inline std::string Target;
    static inline std::string FailAt;

    static bool Note(const char* step) {
        Seen.push_back(std::string(step) + ":" + ReadWhole(Target));
        return FailAt != step;
    }
    static bool FlushData(intptr_t handle) {
        return Note("flush") && PlatformPlacingSteps().FlushData(handle);
    }
    static bool Rename(intptr_t handle, const std::string& from, const std::string& to) {
        return Note("rename") && PlatformPlacingSteps().Rename(handle, from, to);
    }
    static bool FlushFolder(const std::string& folder) {
        const bool flushed = Note("folder") && PlatformPlacingSteps().FlushFolder(folder);
        EXPECT_TRUE(fs::equivalent(folder, fs::path(Target).parent_path())) << folder;
        return flushed;
    }
    static constexpr PlacingSteps kSteps = {FlushData, Rename, FlushFolder};
};

class PlacingOrder : public ::testing::Test {
protected:
    void SetUp() override {
        RecordedSteps::Seen.clear();
        RecordedSteps::FailAt.clear();
        RecordedSteps::Target = (Folder / "index").string();
        WriteWhole(Folder / "index", "old");
        // The platform's steps, with a folder step only where it has one.
        Steps = RecordedSteps::kSteps;
        if (PlatformPlacingSteps().FlushFolder == nullptr) Steps.FlushFolder = nullptr;
        SetPlacingSteps(&Steps);
    }
    void TearDown() override { SetPlacingSteps(nullptr); }

    TempFolder Folder;
    PlacingSteps Steps;
};

TEST_F(PlacingOrder, TheDataReachesTheDiskBeforeTheNameChanges) {
    {
        PrivateFile file;
        ASSERT_TRUE(file.Create((Folder / "new.tmp").string()));
        ASSERT_TRUE(file.Write("new", 3));
        EXPECT_TRUE(file.PutInPlace(RecordedSteps::Target));
    }
    std::vector<std::string> expected = {"flush:old", "rename:old"};
    if (Steps.FlushFolder != nullptr) expected.push_back("folder:new");
    EXPECT_EQ(RecordedSteps::Seen, expected);
    EXPECT_EQ(ReadWhole(Folder / "index"), "new");
    EXPECT_FALSE(fs::exists(Folder / "new.tmp"));
}

TEST_F(PlacingOrder, AFileThatCannotBeFlushedIsNeverPutInPlace) {
    RecordedSteps::FailAt = "flush";
    {
        PrivateFile file;
        ASSERT_TRUE(file.Create((Folder / "new.tmp").string()));
        ASSERT_TRUE(file.Write("new", 3));
        EXPECT_FALSE(file.PutInPlace(RecordedSteps::Target));
    }
    EXPECT_EQ(RecordedSteps::Seen, std::vector<std::string>{"flush:old"});
    EXPECT_EQ(ReadWhole(Folder / "index"), "old");
    EXPECT_FALSE(fs::exists(Folder / "new.tmp")) << "not put in place: removed";
}

TEST_F(PlacingOrder, AFolderThatCannotBeFlushedLeavesTheNewFileInPlace) {
    if (Steps.FlushFolder == nullptr) GTEST_SKIP() << "no folder step on this platform";
    RecordedSteps::FailAt = "folder";
    {
        PrivateFile file;
        ASSERT_TRUE(file.Create((Folder / "new.tmp").string()));
        ASSERT_TRUE(file.Write("new", 3));
        EXPECT_TRUE(file.PutInPlace(RecordedSteps::Target));
    }
    EXPECT_EQ(ReadWhole(Folder / "index"), "new");
}

}  // namespace
