// The walk over scripted listings: the row-by-row example, dots, sizes,
// listings that fail, names that only the disk spells, mounts, folders met
// twice, and the read-ahead that must not change a thing.
#include "indexer/walk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <stdexcept>

#include "indexer/index_progress.h"
#include "tests/support/fake_listing.h"
#include "tests/support/test_files.h"
#include "tests/support/walk_record.h"

namespace {

using F = FakeListing;

using Row = ProgressSample;

Row Snapshot() {
    return SampleProgress();
}

class WalkTest : public ::testing::TestWithParam<FolderWalk::ReadAhead> {
protected:
    void SetUp() override {
        ResetIndexProgress();
        ASSERT_TRUE(Stream.Open((Folder / "index.txt").string().c_str()));
    }
    std::vector<std::string> Lines() {
        EXPECT_TRUE(Stream.Close());
        return IndexLines(Folder / "index.txt");
    }
    std::unique_ptr<FolderWalk> NewWalk() {
        return std::make_unique<FolderWalk>(Stream, GetParam());
    }

    FakeListing Listing;
    TempFolder Folder;
    IndexWriter Stream;
};

TEST_P(WalkTest, ExampleDriveRowByRow) {
    Listing.Folders[Sep("c:")] = {
        {F::File("boot.ini", 211), F::Folder("Program Files"), F::Folder("WINDOWS")}};
    Listing.Folders[Sep("c:\\Program Files")] = F::Listed({F::File("a.txt", 12)});
    Listing.Folders[Sep("c:\\WINDOWS")] =
        F::Listed({F::Folder("system32"), F::File("win.ini", 4096)});
    Listing.Folders[Sep("c:\\WINDOWS\\system32")] = F::Listed({});

    auto walk = NewWalk();
    // One row after every entry.
    std::vector<Row> rows;
    walk->AfterEntry = [&rows] { rows.push_back(Snapshot()); };
    std::vector<int32_t> results;
    std::vector<Row> afterCalls;
    results.push_back(walk->WalkFolder("c:"));
    afterCalls.push_back(Snapshot());
    for (int call = 0; call < 4; ++call) {
        results.push_back(walk->WalkFolder(nullptr));
        afterCalls.push_back(Snapshot());
    }

    const std::vector<Row> expected = {
        {1, 0, 0, 0, Sep("[1: 0/0] c:\\*")},
        {2, 0, 1, 0, Sep("[2: 0/1] c:\\Program Files")},
        {3, 0, 2, 0, Sep("[3: 0/2] c:\\WINDOWS")},
        {4, 1, 2, 50, Sep("[4: 1/2] c:\\Program Files\\*")},
        {5, 2, 3, 66, Sep("[5: 2/3] c:\\WINDOWS\\system32")},
        {6, 2, 3, 66, Sep("[6: 2/3] c:\\WINDOWS\\system32")},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(results, (std::vector<int32_t>{1, 1, 1, 1, 0}));
    const Row last = {6, 3, 3, 66, Sep("[6: 2/3] c:\\WINDOWS\\system32")};
    EXPECT_EQ(afterCalls[3], last) << "an empty folder leaves the status text";
    EXPECT_EQ(afterCalls[4], last) << "a call on a drained queue changes nothing";
    walk.reset();
    EXPECT_EQ(Listing.OpenListings(), 0);

    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           Sep("000000d3 c:\\boot.ini"),
                           Sep("00000000 c:\\Program?Files"),
                           Sep("00000000 c:\\WINDOWS"),
                           Sep("0000000c c:\\Program?Files\\a.txt"),
                           Sep("00000000 c:\\WINDOWS\\system32"),
                           Sep("00001000 c:\\WINDOWS\\win.ini"),
                       }));
}

TEST_P(WalkTest, OnlyTheExactDotNamesArePassedOver) {
    Listing.Folders["r"] = F::Listed({F::File("..."), F::File(".profile"), F::File(".. "),
                                      F::Folder(".hidden"), F::File("."), F::File("..")});
    Listing.Folders[Sep("r\\.hidden")] = F::Listed({F::File("x")});
    NewWalk()->WalkTree("r");
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           Sep("00000000 r\\..."),
                           Sep("00000000 r\\.profile"),
                           Sep("00000000 r\\..?"),
                           Sep("00000000 r\\.hidden"),
                           Sep("00000000 r\\.hidden\\x"),
                       }));
}

TEST_P(WalkTest, LargeSizesReadAsAllOnes) {
    struct Case {
        uint64_t Size;
        const char* Field;
    };
    const Case cases[] = {
        {0, "00000000"},
        {1234, "000004d2"},
        {0xffffffffull, "ffffffff"},
        {0x100000000ull, "ffffffff"},  // 4 GiB
        {0x100000005ull, "ffffffff"},  // 4 GiB and 5 bytes
        {0x140000000ull, "ffffffff"},  // 5 GiB
        {~0ull, "ffffffff"},
    };
    FakeFolder root;
    for (const Case& c : cases) root.Entries.push_back(F::File(std::to_string(c.Size), c.Size));
    Listing.Folders["r"] = root;
    NewWalk()->WalkTree("r");
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i],
                  std::string(cases[i].Field) + " " + Sep("r\\") + std::to_string(cases[i].Size));
    }
}

TEST_P(WalkTest, LinksAndJunctionsGetALineButAreNotFollowedMountsAre) {
    FakeEntry mount = F::Folder("mounted");
    mount.Attributes |= kAttrReparsePoint;
    mount.MountPoint = true;
    Listing.Folders["r"] = {{F::Folder("real"),
                             {"link", kAttrFolder | kAttrReparsePoint, 0},
                             {"filelink", kAttrReparsePoint, 0},
                             mount}};
    Listing.Folders[Sep("r\\real")] = F::Listed({F::File("f")});
    Listing.Folders[Sep("r\\mounted")] = F::Listed({F::File("m")});
    // Were the link followed, it would lead back to r for ever.
    Listing.Folders[Sep("r\\link")] = Listing.Folders["r"];
    NewWalk()->WalkTree("r");
    EXPECT_EQ(IndexProgress.QueueLength, 2);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           Sep("00000000 r\\real"), Sep("00000000 r\\link"),
                           Sep("00000000 r\\filelink"), Sep("00000000 r\\mounted"),
                           Sep("00000000 r\\real\\f"), Sep("00000000 r\\mounted\\m")}));
}

TEST_P(WalkTest, ListingsThatCannotStartOrFailMidway) {
    Listing.Folders["r"] = {{F::Folder("gone"), F::Folder("half"), F::Folder("after")}};
    FakeFolder half = F::Listed({F::File("one"), F::File("two"), F::File("three")});
    half.FailAfter = 3;  // ".", "..", "one", then a failure
    Listing.Folders[Sep("r\\half")] = half;
    Listing.Folders[Sep("r\\after")] = F::Listed({F::File("last")});

    auto walk = NewWalk();
    EXPECT_EQ(walk->WalkFolder("r"), 1);
    EXPECT_EQ(walk->WalkFolder(nullptr), 1) << "r\\gone cannot be listed, two folders wait";
    EXPECT_EQ(IndexProgress.ReadPos, 1);
    EXPECT_EQ(walk->WalkFolder(nullptr), 1);
    EXPECT_EQ(walk->WalkFolder(nullptr), 1);
    EXPECT_EQ(walk->WalkFolder(nullptr), 0);
    walk.reset();
    EXPECT_EQ(Listing.OpenListings(), 0);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{Sep("00000000 r\\gone"), Sep("00000000 r\\half"),
                                        Sep("00000000 r\\after"), Sep("00000000 r\\half\\one"),
                                        Sep("00000000 r\\after\\last")}));
}

TEST_P(WalkTest, UnlistableLastFolderEndsTheDrive) {
    Listing.Folders["r"] = {{F::Folder("gone")}};
    auto walk = NewWalk();
    EXPECT_EQ(walk->WalkFolder("r"), 1);
    EXPECT_EQ(walk->WalkFolder(nullptr), 0) << "nothing waits behind the unlistable folder";
    EXPECT_EQ(walk->WalkFolder("missing"), 0);
    EXPECT_EQ(IndexProgress.EntryCount, 1);
}

TEST_P(WalkTest, SpacesStayInQueueAndStatusButNotInTheLine) {
    Listing.Folders["r"] = {{F::Folder(" My  Files ")}};
    Listing.Folders[Sep("r\\ My  Files ")] = F::Listed({F::File("Read Me.txt", 1234)});
    NewWalk()->WalkTree("r");
    char status[kStatusLineSize];
    IndexProgress.StatusLine.CopyTo(status, sizeof status);
    EXPECT_EQ(std::string(status), Sep("[2: 1/1] r\\ My  Files \\*"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{Sep("00000000 r\\?My??Files?"),
                                                 Sep("000004d2 r\\?My??Files?\\Read?Me.txt")}));
}

TEST_P(WalkTest, DeepPathsCutTheStatusTextNotTheLines) {
    std::string folder = "r";
    std::string name(200, 'n');
    for (int depth = 0; depth < 30; ++depth) {
        Listing.Folders[folder] = F::Listed({F::Folder(name)});
        folder += kPathSeparator + name;
    }
    Listing.Folders[folder] = F::Listed({F::File("leaf")});
    NewWalk()->WalkTree("r");
    char status[kStatusLineSize];
    EXPECT_EQ(IndexProgress.StatusLine.CopyTo(status, sizeof status), kStatusLineSize - 1);
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines.back(), "00000000 " + folder + kPathSeparator + "leaf");
}

// Names the recorded form cannot spell (characters outside the code page
// arrive as '?' or a best-fit letter) are listed by their disk names, all the
// way down, while lines and status show the recorded form.
TEST_P(WalkTest, FoldersAreReachedByTheirDiskNames) {
    Listing.Folders["r"] = {{F::Folder("??", "\xe5\x86\x99\xe7\x9c\x9f"),
                             F::Folder("Lodz", "\xc5\x81\xc3\xb3\x64\xc5\xba"),
                             F::Folder("plain")}};
    const std::string photos = Sep("r\\\xe5\x86\x99\xe7\x9c\x9f");
    Listing.Folders[photos] = F::Listed({F::Folder("?", "\xce\xb1"), F::File("a b.jpg")});
    Listing.Folders[photos + Sep("\\\xce\xb1")] = F::Listed({F::File("deep")});
    Listing.Folders[Sep("r\\\xc5\x81\xc3\xb3\x64\xc5\xba")] = F::Listed({F::File("x")});
    Listing.Folders[Sep("r\\plain")] = F::Listed({F::Folder("sub")});
    Listing.Folders[Sep("r\\plain\\sub")] = F::Listed({F::File("y")});
    // What the recorded names spell names nothing on disk.
    auto walk = NewWalk();
    std::vector<std::string> statuses;
    walk->AfterEntry = [&statuses] { statuses.push_back(Snapshot().Status); };
    walk->WalkTree("r");
    walk.reset();
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           Sep("00000000 r\\??"), Sep("00000000 r\\Lodz"), Sep("00000000 r\\plain"),
                           Sep("00000000 r\\??\\?"), Sep("00000000 r\\??\\a?b.jpg"),
                           Sep("00000000 r\\Lodz\\x"), Sep("00000000 r\\plain\\sub"),
                           Sep("00000000 r\\??\\?\\deep"), Sep("00000000 r\\plain\\sub\\y")}));
    for (const std::string& status : statuses) {
        EXPECT_EQ(status.find('\xe5'), std::string::npos) << "the status shows the recorded form";
    }
    EXPECT_EQ(statuses.at(3), Sep("[4: 1/4] r\\??\\?"));
}

TEST_P(WalkTest, AFolderMetAgainIsNotListedTwice) {
    // Two mounts of one file system, and one that holds its own parent.
    FakeEntry once = F::Folder("once");
    FakeEntry again = F::Folder("again");
    Listing.Folders["r"] = {{once, again, F::File("f")}};
    Listing.Folders["r"].Identity = FolderIdentity{1, 1};
    Listing.Folders[Sep("r\\once")] = F::Listed({F::Folder("parent"), F::File("inside")});
    Listing.Folders[Sep("r\\once")].Identity = FolderIdentity{2, 7};
    Listing.Folders[Sep("r\\again")] = Listing.Folders[Sep("r\\once")];
    Listing.Folders[Sep("r\\once\\parent")] = Listing.Folders["r"];
    auto walk = NewWalk();
    walk->WalkTree("r");
    EXPECT_EQ(IndexProgress.QueueLength, 3);
    EXPECT_EQ(IndexProgress.ReadPos, 3);
    walk.reset();
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           Sep("00000000 r\\once"), Sep("00000000 r\\again"), Sep("00000000 r\\f"),
                           Sep("00000000 r\\once\\parent"), Sep("00000000 r\\once\\inside")}));
}

TEST_P(WalkTest, AMountWhoseEntryCarriesItsIdentityIsNotListedTwice) {
    // As Windows lists mounts: the folder's identity comes with its entry in
    // the parent's listing, and the root has none.
    auto mount = [](const char* name, FolderIdentity identity) {
        FakeEntry entry = F::Folder(name);
        entry.MountIdentity = identity;
        return entry;
    };
    Listing.Folders["r"] = {{mount("once", {2, 7}), mount("again", {2, 7}), F::File("f")}};
    Listing.Folders[Sep("r\\once")] =
        F::Listed({mount("parent", {1, 1}), F::Folder("plain"), F::File("inside")});
    Listing.Folders[Sep("r\\again")] = Listing.Folders[Sep("r\\once")];
    Listing.Folders[Sep("r\\once\\plain")] = F::Listed({});
    Listing.Folders[Sep("r\\once\\parent")] = Listing.Folders["r"];
    auto walk = NewWalk();
    walk->WalkTree("r");
    walk.reset();
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{
                  Sep("00000000 r\\once"), Sep("00000000 r\\again"), Sep("00000000 r\\f"),
                  Sep("00000000 r\\once\\parent"), Sep("00000000 r\\once\\plain"),
                  Sep("00000000 r\\once\\inside"), Sep("00000000 r\\once\\parent\\once"),
                  Sep("00000000 r\\once\\parent\\again"), Sep("00000000 r\\once\\parent\\f")}));
}

TEST_P(WalkTest, WhatAListingThrowsReachesTheWalkAtThatFolder) {
    Listing.Folders["r"] = {{F::Folder("a"), F::Folder("b"), F::Folder("c")}};
    Listing.Folders[Sep("r\\a")] = F::Listed({F::File("1")});
    Listing.Folders[Sep("r\\b")] = F::Listed({F::File("2")});
    Listing.Folders[Sep("r\\b")].Throws = true;  // on whichever thread lists it
    Listing.Folders[Sep("r\\c")] = F::Listed({F::File("3")});
    auto walk = NewWalk();
    EXPECT_THROW(walk->WalkTree("r"), std::runtime_error);
    EXPECT_EQ(IndexProgress.ReadPos, 2) << "at b's turn";
    walk.reset();
    EXPECT_EQ(Listing.OpenListings(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{Sep("00000000 r\\a"), Sep("00000000 r\\b"),
                                                 Sep("00000000 r\\c"), Sep("00000000 r\\a\\1")}));
}

INSTANTIATE_TEST_SUITE_P(Walks, WalkTest,
                         ::testing::Values(FolderWalk::kNoReadAhead, FolderWalk::kReadAhead),
                         [](const ::testing::TestParamInfo<FolderWalk::ReadAhead>& info) {
                             return info.param == FolderWalk::kReadAhead ? "ReadAhead"
                                                                         : "OneThread";
                         });

// A tree of realistic shape, made up from a seed: folders of a few to a few
// dozen entries, now and then a crowded one, some that cannot be listed.
void MakeTree(FakeListing& listing, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::pair<std::string, int>> waiting = {{"r", 0}};
    int made = 0;
    while (!waiting.empty() && made < 4000) {
        auto [path, depth] = waiting.back();
        waiting.pop_back();
        if (random() % 40 == 0) continue;  // cannot be listed
        FakeFolder folder = F::Listed({});
        const int files = random() % 100 == 0 ? 300 : random() % 25;
        for (int i = 0; i < files; ++i) {
            folder.Entries.push_back(F::File("f " + std::to_string(made++), random() % 100000));
        }
        const int folders = depth < 3 ? 2 + random() % 4 : depth >= 12 ? 0 : random() % 4;
        for (int i = 0; i < folders; ++i) {
            const std::string name = "d" + std::to_string(made++);
            folder.Entries.insert(folder.Entries.begin() + random() % folder.Entries.size(),
                                  F::Folder(name));
            waiting.push_back({path + kPathSeparator + name, depth + 1});
        }
        listing.Folders[path] = folder;
    }
}

TEST(ReadAhead, GivesTheLinesAndProgressOfAWalkOnOneThread) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        FakeListing listing;
        MakeTree(listing, seed);
        TempFolder folder;
        ExpectReadAheadChangesNothing("r", (folder / "index.txt").string());
    }
}

// No line is too long for the writer: its buffer grows rather than drop one.
TEST(IndexWriter, WritesLinesLongerThanItsBufferWhole) {
    TempFolder folder;
    IndexWriter stream;
    ASSERT_TRUE(stream.Open((folder / "index.txt").string().c_str()));
    const std::string small = "00000000 c:\\x\r\n";
    const std::string huge = "00000000 c:\\" + std::string(600 * 1024, 'n') + "\r\n";
    for (const std::string* line : {&small, &huge, &small}) {
        char* room = stream.Reserve(line->size());
        ASSERT_NE(room, nullptr);
        std::memcpy(room, line->data(), line->size());
        stream.Commit(line->size());
    }
    stream.Write(huge.data(), huge.size());
    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(ReadWhole(folder / "index.txt"), small + huge + small + huge);
}

}  // namespace
