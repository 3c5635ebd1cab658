// The build's private file: never over another file, held against clean-ups
// while it lives, put in place in one step.
#include "platform/private_file.h"

#include <gtest/gtest.h>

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
    file.Close();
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

}  // namespace
