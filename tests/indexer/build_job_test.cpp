// The build job over scripted drives: which drives, in which order, what is
// left on disk when the index cannot be written, and how a build ends.
#include "indexer/build_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "index/index_in_progress.h"
#include "index/index_writer.h"
#include "indexer/index_progress.h"
#include "platform/private_file.h"
#include "search/search_run.h"
#include "tests/support/fake_listing.h"
#include "tests/support/test_files.h"

namespace {

using F = FakeListing;

// The temporary files a build left in folder.
std::vector<std::string> Leftovers(const fs::path& folder) {
    // Only regular files that IsTemporaryIndexName takes for temporaries of index.txt count; Build
    // expects none after any build, whether stopped or failed.
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) {
        const std::string name = item.path().filename().string();
        if (item.is_regular_file() && IsTemporaryIndexName(name, "index.txt")) {
            names.push_back(name);
        }
    }
    return names;
}

// Holds the worker where a test wants it, until the test lets it go.
class Gate {
public:
    // The next Pass on the worker blocks; tests close the gate before starting the worker.
    void Close() {
        std::lock_guard<std::mutex> hold(Lock);
        Open = false;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> hold(Lock);
            Open = true;
        }
        // The waiters recheck Open under the lock, so notifying after the lock is released loses
        // no wakeup.
        Changed.notify_all();
    }
    // On the worker: waits while the gate is closed.
    void Pass() {
        std::unique_lock<std::mutex> hold(Lock);
        // Reached is raised before the wait, so AwaitArrival returns as soon as the worker is
        // held.
        Reached = true;
        Changed.notify_all();
        Changed.wait(hold, [this] { return Open; });
    }
    void AwaitArrival() {
        std::unique_lock<std::mutex> hold(Lock);
        Changed.wait(hold, [this] { return Reached; });
        // Reset, so a later AwaitArrival waits for a fresh arrival.
        Reached = false;
    }

private:
    std::mutex Lock;
    std::condition_variable Changed;
    bool Open = true;
    bool Reached = false;
};

// What a search lists and says, nothing shown.
class ListedPaths : public SearchView {
public:
    void EnableSearchButton(bool) override {}
    void ClearFoundList() override { Paths.clear(); }
    // Only the second argument, the recorded path, is kept; Summary holds the last status or
    // message.
    void AddFoundEntry(const char*, const char* recorded) override { Paths.push_back(recorded); }
    void SetStatusText(const char* text) override { Summary = text; }
    void ShowMessage(const char* text) override { Summary = text; }
    std::vector<std::string> Paths;
    std::string Summary;
};

class BuildJobTest : public ::testing::Test {
protected:
    // The step hook, the placing steps and the flush interval are process-wide, so each test's
    // changes are undone here.
    void TearDown() override {
        IndexBuilds().SetStepHook(nullptr);
        SetPlacingSteps(nullptr);
        IndexBuilds().SetFlushInterval(std::chrono::milliseconds(100));
    }
    // Starts the job the way the progress window does and waits for its end.
    void Build() {
        // Claim marks a build as running; BuildIndexInto runs on a worker, and after it ends the
        // claim must be released.
        ASSERT_TRUE(IndexBuilds().Claim());
        std::thread worker([this] { BuildIndexInto(Index.string().c_str()); });
        worker.join();
        // After every build: Done raised, the claim released, every listing closed and no
        // temporary file left.
        EXPECT_EQ(IndexProgress.Done, 1);
        EXPECT_FALSE(IndexBuilds().Running());
        EXPECT_EQ(Listing.OpenListings(), 0);
        EXPECT_EQ(Leftovers(Folder.Path), std::vector<std::string>());
    }
    // Every drive the job asked to list, in order.
    std::vector<std::string> Roots() const {
        std::vector<std::string> roots;
        for (const std::string& p : Listing.Patterns()) {
            // A four-character pattern is taken as a drive root's listing, and its first two
            // characters as the drive.
            if (p.size() == 4) roots.push_back(p.substr(0, 2));
        }
        return roots;
    }
    void Drive(const std::string& name, int type = kDriveFixed) {
        // The drive letter sets its bit in the mask, c: giving bit 2, and the root holds one file
        // named on- followed by the letter.
        Listing.DriveMask |= 1u << (name[0] - 'a');
        Listing.DriveTypes[name] = type;
        Listing.Folders[name] = {{F::File("on-" + name.substr(0, 1))}};
    }

    FakeListing Listing;
    TempFolder Folder;
    fs::path Index = Folder / "index.txt";
};

struct DriveCase {
    const char* Name;
    std::vector<std::pair<std::string, int>> Drives;
    std::vector<std::string> Walked;
};

TEST_F(BuildJobTest, WalksEligibleDrivesInLetterOrder) {
    // Removable a: and b:, CD-ROM and network drives are skipped; every other type is walked in
    // letter order, whatever order the drives were added in.
    const DriveCase cases[] = {
        {"a: and c:", {{"a:", kDriveRemovable}, {"c:", kDriveFixed}}, {"c:"}},
        {"floppies only", {{"a:", kDriveRemovable}, {"b:", kDriveRemovable}}, {}},
        {"no drive at all", {}, {}},
        {"CD-ROM and network skipped",
         {{"c:", kDriveFixed}, {"d:", kDriveCdrom}, {"e:", kDriveRemote}, {"f:", kDriveFixed}},
         {"c:", "f:"}},
        {"every other type walked",
         {{"g:", kDriveUnknown},
          {"h:", kDriveNoRootDir},
          {"i:", kDriveRemovable},
          {"j:", kDriveRamdisk}},
         {"g:", "h:", "i:", "j:"}},
        {"c: to z:",
         {{"z:", kDriveFixed}, {"m:", kDriveFixed}, {"c:", kDriveFixed}},
         {"c:", "m:", "z:"}},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Listing.DriveMask = 0;
        Listing.ClearPatterns();
        Listing.Folders.clear();
        for (const auto& [name, type] : c.Drives) Drive(name, type);
        Build();
        EXPECT_EQ(Roots(), c.Walked);
        std::vector<std::string> expected;
        for (const std::string& d : c.Walked) {
            // Each walked drive yields one size-zero line for its single file.
            expected.push_back("00000000 " + d + kPathSeparator + "on-" + d.substr(0, 1));
        }
        EXPECT_EQ(IndexLines(Index), expected);
        EXPECT_TRUE(fs::exists(Index)) << "an empty index is still an index";
        EXPECT_EQ(IndexProgress.Failure, kBuildOk);
    }
}

TEST_F(BuildJobTest, DrivesShareOneQueueAndEachIsCompleteBeforeTheNext) {
    Listing.DriveMask = 1u << 2 | 1u << 3 | 1u << 4;  // c: d: e:
    Listing.Folders["c:"] = {{F::Folder("x"), F::File("y")}};
    Listing.Folders[Sep("c:\\x")] = F::Listed({F::Folder("deep")});
    Listing.Folders[Sep("c:\\x\\deep")] = F::Listed({F::File("z")});
    // d: has no medium: no lines, no halt.
    Listing.Folders["e:"] = {{F::Folder("w")}};
    Listing.Folders[Sep("e:\\w")] = F::Listed({});
    Build();
    // One queue, breadth first: c:'s root entries, then x's, then deep's, and only then e:; d: has
    // no folders entry and adds nothing.
    EXPECT_EQ(IndexLines(Index),
              (std::vector<std::string>{Sep("00000000 c:\\x"), Sep("00000000 c:\\y"),
                                        Sep("00000000 c:\\x\\deep"), Sep("00000000 c:\\x\\deep\\z"),
                                        Sep("00000000 e:\\w")}));
    EXPECT_EQ(IndexProgress.EntryCount, 5);
    // x, deep and w are queued; at the last entry 2 × 100 / 3 rounds down to 66.
    EXPECT_EQ(IndexProgress.QueueLength, 3);
    EXPECT_EQ(IndexProgress.ReadPos, 3);
    EXPECT_EQ(IndexProgress.Percent, 66) << "set with the last entry, e:\\w, at 2 of 3";
}

TEST_F(BuildJobTest, ANewIndexReplacesTheOldOneOnlyWhenComplete) {
    WriteWhole(Index, "00000001 c:\\old\r\n");
    Drive("c:");
    std::atomic<bool> sawOldIndexMidway{false};
    // Runs before every entry, so the old content must still be in place throughout the walk.
    Listing.BeforeEntry = [&] {
        if (ReadWhole(Index) == "00000001 c:\\old\r\n") sawOldIndexMidway = true;
    };
    Build();
    EXPECT_TRUE(sawOldIndexMidway) << "a search during the build reads the earlier index";
    EXPECT_EQ(IndexLines(Index), (std::vector<std::string>{Sep("00000000 c:\\on-c")}));
}

TEST_F(BuildJobTest, DoneIsRaisedOnlyOnceTheIndexIsClosedAndInPlace) {
    // The hook lambda captures nothing, so it reaches the gate and the step through statics.
    static Gate* gate;
    static std::atomic<int> heldAt;
    Gate here;
    gate = &here;
    WriteWhole(Index, "00000001 c:\\old\r\n");
    Drive("c:");
    // The worker is held once just before the new file replaces the old one and once just after;
    // Done is still 0 at both points.
    for (BuildStep step : {BuildStep::BeforeReplace, BuildStep::AfterReplace}) {
        SCOPED_TRACE(step == BuildStep::BeforeReplace ? "before the replace" : "after it");
        heldAt = static_cast<int>(step);
        IndexBuilds().SetStepHook([](BuildStep reached) {
            if (static_cast<int>(reached) == heldAt) gate->Pass();
        });
        here.Close();
        ASSERT_TRUE(IndexBuilds().Claim());
        std::thread worker([this] { BuildIndexInto(Index.string().c_str()); });
        here.AwaitArrival();
        EXPECT_EQ(IndexProgress.Done, 0);
        EXPECT_TRUE(IndexBuilds().Running());
        if (step == BuildStep::BeforeReplace) {
            EXPECT_EQ(ReadWhole(Index), "00000001 c:\\old\r\n");
            EXPECT_EQ(Leftovers(Folder.Path).size(), 1u) << "the new index, written whole";
        } else {
            EXPECT_EQ(IndexLines(Index), (std::vector<std::string>{Sep("00000000 c:\\on-c")}));
            EXPECT_EQ(Leftovers(Folder.Path).size(), 0u);
        }
        here.Release();
        worker.join();
        EXPECT_EQ(IndexProgress.Done, 1);
        EXPECT_EQ(IndexProgress.Failure, kBuildOk);
        // Restores the old index for the next round.
        WriteWhole(Index, "00000001 c:\\old\r\n");
    }
}

TEST_F(BuildJobTest, AFolderInTheWayOfATemporaryNameDoesNotStopTheBuild) {
    WriteWhole(Index, "0000002a c:\\old\r\n");
    Drive("c:");
    // The names an older build, and builds of this process, would take first.
    fs::create_directory(Folder / "index.txt.tmp");
    // Directories holding this process's temporary names 1 to 39 must be passed over without
    // failing the build.
    for (int n = 1; n < 40; ++n) {
        fs::create_directory(Folder / ("index.txt." + std::to_string(CurrentProcessNumber()) + "-" +
                                       std::to_string(n) + ".tmp"));
    }
    Build();
    EXPECT_EQ(IndexProgress.Failure, kBuildOk);
    EXPECT_EQ(IndexLines(Index), (std::vector<std::string>{Sep("00000000 c:\\on-c")}));
    EXPECT_TRUE(fs::is_directory(Folder / "index.txt.tmp")) << "only files are removed";
}

TEST_F(BuildJobTest, AnIndexThatCannotBeCreatedNamesNoOldIndexWhereThereWasNone) {
    Drive("c:");
    // The parent folder does not exist, so no temporary file can be made, and the build must not
    // create the folder.
    Index = Folder / "no such folder" / "index.txt";
    Build();
    EXPECT_EQ(IndexProgress.Failure, kBuildCannotCreate);
    EXPECT_EQ(IndexProgress.IndexKept, 0);
    EXPECT_FALSE(fs::exists(Folder / "no such folder"));
}

TEST_F(BuildJobTest, ANewIndexThatCannotReachTheDiskKeepsTheEarlierOne) {
    WriteWhole(Index, "00000001 c:\\old\r\n");
    Drive("c:");
    // Only flushing the new file fails; rename and folder flush stay the platform's. Static, so it
    // outlives the build until TearDown clears it.
    static const PlacingSteps failingFlush = {[](intptr_t) { return false; },
                                              PlatformPlacingSteps().Rename,
                                              PlatformPlacingSteps().FlushFolder};
    SetPlacingSteps(&failingFlush);
    Build();
    EXPECT_EQ(IndexProgress.Failure, kBuildReplaceFailed);
    EXPECT_EQ(IndexProgress.IndexKept, 1);
    EXPECT_EQ(ReadWhole(Index), "00000001 c:\\old\r\n");
}

TEST_F(BuildJobTest, StaleTemporaryFilesAreRemovedAndNothingElse) {
    Drive("c:");
    // Stale names are index.txt.tmp and index.txt.N-M.tmp with digits on both sides; any other
    // shape, including an empty or negative part, is left alone.
    const std::vector<std::string> stale = {"index.txt.tmp", "index.txt.4242-1.tmp",
                                            "index.txt.1-17.tmp"};
    const std::vector<std::string> kept = {"index.txt.notes.tmp", "index.txt.1-.tmp",
                                           "index.txt.4242-1.tmp.bak", "other.txt.1-1.tmp",
                                           "index.txt.-1.tmp"};
    for (const auto& name : stale) WriteWhole(Folder / name, "00000000 c:\\half");
    for (const auto& name : kept) WriteWhole(Folder / name, "mine");
    Build();
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(Folder / name)) << name;
    for (const auto& name : kept) EXPECT_EQ(ReadWhole(Folder / name), "mine") << name;
}

struct FailureCase {
    const char* Name;
    std::function<void()> Throw;
    IndexBuildFailure Failure;
};

TEST_F(BuildJobTest, WhateverTheWalkThrowsEndsTheBuildAsAReportedFailure) {
    // bad_alloc maps to kBuildOutOfMemory, and any other throw, even an int, to kBuildFailed.
    const FailureCase cases[] = {
        {"memory", [] { throw std::bad_alloc(); }, kBuildOutOfMemory},
        {"a runtime error", [] { throw std::runtime_error("broken"); }, kBuildFailed},
        {"anything", [] { throw 42; }, kBuildFailed},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string old = "00000001 c:\\old\r\n";
        WriteWhole(Index, old);
        Listing.DriveMask = 1u << 2;
        Listing.Folders["c:"] = {{F::Folder("a"), F::Folder("b"), F::Folder("c")}};
        Listing.Folders[Sep("c:\\a")] = F::Listed({F::File("1")});
        Listing.Folders[Sep("c:\\b")] = F::Listed({F::File("2")});
        std::atomic<int> entries{0};
        Listing.BeforeEntry = [&] {
            // Throws at the sixth entry, in the middle of the walk.
            if (++entries == 6) c.Throw();
        };
        Build();
        EXPECT_EQ(IndexProgress.Failure, c.Failure);
        EXPECT_EQ(IndexProgress.IndexKept, 1);
        EXPECT_EQ(ReadWhole(Index), old);
        Listing.BeforeEntry = nullptr;
    }
}

TEST_F(BuildJobTest, AFirstBuildIsSearchedWhileItRunsAndLeavesNoIndexWhenStopped) {
    // A zero flush interval puts each line on disk as soon as it is written, so the search below
    // sees it.
    IndexBuilds().SetFlushInterval(std::chrono::milliseconds(0));
    IndexBuilds().SetReadAhead(false);  // b is listed at its turn, after a's lines
    Listing.DriveMask = 1u << 2;
    Listing.Folders["c:"] = {{F::Folder("a"), F::Folder("b")}};
    Listing.Folders[Sep("c:\\a")] = F::Listed({F::File("1")});
    Listing.Folders[Sep("c:\\b")] = F::Listed({F::File("2")});
    Gate gate;
    std::atomic<bool> holding{true};
    Listing.BeforeEntry = [&] {
        // Held once ReadPos reaches 2; by then a, b and a\1 are written, as the search result
        // shows.
        if (holding && IndexProgress.ReadPos.load() == 2) gate.Pass();
    };
    gate.Close();
    ASSERT_TRUE(IndexBuilds().Claim());
    std::thread worker([this] { BuildIndexInto(Index.string().c_str()); });
    gate.AwaitArrival();
    // With no earlier index, IndexInProgress names the file being built, while the index itself
    // does not exist yet.
    const std::string building = IndexInProgress(Index.string());
    ASSERT_NE(building, "") << "no index was there: a search reads the lines written so far";
    EXPECT_FALSE(fs::exists(Index));
    ListedPaths view;
    // An empty query lists every line.
    QueryText[0] = '\0';
    RunSearch(view, 0, 0, kDefaultResultLimit, Index.string().c_str());
    EXPECT_EQ(view.Paths, (std::vector<std::string>{Sep("c:\\a"), Sep("c:\\b"), Sep("c:\\a\\1")}));
    EXPECT_EQ(view.Summary, "Found 3 results. Database contains total 3 files.");

    EXPECT_FALSE(IndexBuilds().Stop(std::chrono::milliseconds(0))) << "asked; it still runs";
    holding = false;
    gate.Release();
    worker.join();
    IndexBuilds().SetReadAhead(true);
    EXPECT_TRUE(IndexBuilds().Stop(std::chrono::milliseconds(0)));
    EXPECT_EQ(IndexProgress.Done, 1);
    EXPECT_EQ(IndexProgress.Failure, kBuildStopped);
    EXPECT_EQ(IndexProgress.IndexKept, 0);
    EXPECT_FALSE(fs::exists(Index)) << "the next start builds again";
    EXPECT_FALSE(fs::exists(building));
    EXPECT_EQ(IndexInProgress(Index.string()), "");
}

TEST_F(BuildJobTest, AnEarlierIndexIsWhatASearchReadsDuringABuild) {
    WriteWhole(Index, "00000001 c:\\old\r\n");
    Drive("c:");
    std::string seen = "unset";
    Listing.BeforeEntry = [&] {
        // With an earlier index in place, no in-progress file is offered to searches.
        if (seen == "unset") seen = IndexInProgress(Index.string());
    };
    Build();
    EXPECT_EQ(seen, "");
}

TEST_F(BuildJobTest, OneBuildAtATime) {
    ASSERT_TRUE(IndexBuilds().Claim());
    EXPECT_TRUE(IndexBuilds().Running());
    EXPECT_FALSE(IndexBuilds().Claim()) << "a second request watches the running build";
    IndexBuilds().Release();
    EXPECT_FALSE(IndexBuilds().Running());
    EXPECT_TRUE(IndexBuilds().Stop(std::chrono::milliseconds(0))) << "nothing runs to stop";
}

// More than a million folders, made up as they are asked for.
struct ManyFolders {
    // The pattern's depth decides what a listing yields. The root gives folders 0 to 1000. Each of
    // those gives . and .. and then folders 2 to 1000, and deeper folders give only . and .. for
    // 1001 + 1001 × 999 = 1,001,000 folders.
    static constexpr int kTop = 1001, kBelow = 999;
    static inline std::atomic<int> Listings{0};
    struct Cursor {
        int Depth, Next;
    };
    static ZadeListing* First(const char* pattern, ZadeFindData* data) {
        ++Listings;
        int depth = 0;
        // Depth is the count of separators in the pattern, which is one for the drive root.
        for (const char* p = pattern; *p; ++p) depth += *p == kPathSeparator;
        auto* cursor = new Cursor{depth, 0};
        // The cursor pointer serves as the listing handle, and Close deletes it.
        auto* listing = reinterpret_cast<ZadeListing*>(cursor);
        // A listing with no first entry is reported as null, with its cursor freed.
        if (!Next(listing, data)) {
            delete cursor;
            return nullptr;
        }
        return listing;
    }
    static bool Next(ZadeListing* listing, ZadeFindData* data) {
        auto* cursor = reinterpret_cast<Cursor*>(listing);
        const int count = cursor->Depth == 1 ? kTop : cursor->Depth == 2 ? kBelow + 2 : 2;
        if (cursor->Next >= count) return false;
        int i = cursor->Next++;
        data->Attributes = kAttrFolder;
        data->Size = 0;
        if (cursor->Depth > 1 && i < 2) {
            std::snprintf(data->Name, sizeof data->Name, "%s", i == 0 ? "." : "..");
        } else {
            std::snprintf(data->Name, sizeof data->Name, "%d", i);
        }
        return true;
    }
    static void Close(ZadeListing* listing) { delete reinterpret_cast<Cursor*>(listing); }
    static uint32_t Drives() { return 1u << 2; }
    static int Type(const char*) { return kDriveFixed; }
};

TEST_F(BuildJobTest, MoreThanAMillionFoldersAreAllListed) {
    const ListingService many = {ManyFolders::First,  ManyFolders::Next, ManyFolders::Close,
                                 ManyFolders::Drives, ManyFolders::Type, false};
    SetListingService(&many);
    ManyFolders::Listings = 0;
    Build();
    const int32_t folders = ManyFolders::kTop + ManyFolders::kTop * ManyFolders::kBelow;
    ASSERT_GT(folders, 1000000);
    EXPECT_EQ(IndexProgress.Failure, kBuildOk);
    EXPECT_EQ(IndexProgress.QueueLength, folders);
    EXPECT_EQ(IndexProgress.ReadPos, folders);
    EXPECT_EQ(IndexProgress.EntryCount, folders);
    // The root's listing is the extra one.
    EXPECT_EQ(ManyFolders::Listings, folders + 1) << "each folder listed once";
    const std::string bytes = ReadWhole(Index);
    size_t lines = 0;
    for (size_t at = 0; (at = bytes.find('\n', at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(folders));
    // The last line is the last folder under the last top folder, c:\1000\1000.
    const std::string last =
        Sep("00000000 c:\\1000\\") + std::to_string(ManyFolders::kBelow + 1) + "\r\n";
    EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last);
}

}  // namespace
