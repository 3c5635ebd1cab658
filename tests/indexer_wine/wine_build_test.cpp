// Real builds under Wine over a prepared Linux tree (see run_with_tree.sh):
// every entry gets one line, whatever its name or depth; lines that an ANSI
// walk could write are the same bytes; mounts are walked or kept out of by
// their file system; links are never followed.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "index/index_line.h"
#include "indexer/build_job.h"
#include "indexer/folder_listing.h"
#include "indexer/index_progress.h"
#include "platform/listing.h"
#include "tests/support/test_files.h"
#include "tests/support/walk_record.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::string> Lines(const std::string& file) {
    return CrlfLines(ReadWhole(file));
}

// The ANSI form of a UTF-8 name, as the code page's listing reports it.
std::string Ansi(const std::string& utf8) {
    wchar_t wide[512];
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide, 512);
    char ansi[1024];
    WideCharToMultiByte(CP_ACP, 0, wide, length, ansi, sizeof ansi, nullptr, nullptr);
    return ansi;
}

// The part of a line below root (as lines spell it), or the whole line
// when it does not lie there.
std::string Below(const std::string& line, const std::string& root) {
    const size_t start = 9;  // the size field and its space
    if (line.compare(start, root.size(), root) != 0) return line;
    return line.substr(start + root.size());
}

// The walk of old, through the ANSI calls: the lines it reaches.
std::set<std::string> AnsiWalk(const std::string& root) {
    std::set<std::string> lines;
    std::deque<std::string> folders = {root};
    while (!folders.empty()) {
        const std::string folder = folders.front();
        folders.pop_front();
        WIN32_FIND_DATAA found;
        HANDLE listing = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (listing == INVALID_HANDLE_VALUE) continue;
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            char line[8192];
            const uint64_t size = uint64_t{found.nFileSizeHigh} << 32 | found.nFileSizeLow;
            const size_t length =
                FormatIndexLine(folder.c_str(), name.c_str(), IndexedSize(size), line, sizeof line);
            lines.insert(std::string(line, length - 2));
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                folders.push_back(folder + "\\" + name);
            }
        } while (FindNextFileA(listing, &found));
        FindClose(listing);
    }
    return lines;
}

class WineBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tree = Env("ZADE_TREE_DOS");
        if (Tree.empty()) GTEST_SKIP() << "run through run_with_tree.sh";
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        Index =
            std::string(temp) + "zade-wine-index-" + std::to_string(GetCurrentProcessId()) + ".txt";
        DeleteFileA(Index.c_str());
    }
    void TearDown() override {
        DeleteFileA(Index.c_str());
        SetListingService(nullptr);
    }
    template <typename Job>
    void Build(Job job) {
        ASSERT_TRUE(IndexBuilds().Claim());
        std::thread worker(job);
        worker.join();
        EXPECT_EQ(IndexProgress.Done, 1);
        EXPECT_EQ(IndexProgress.Failure, kBuildOk);
    }
    // Checks the tree's lines under root.
    void ExpectTree(const std::string& folder) {
        // Lines hold the folder with its spaces marked.
        const std::string root = Marked(folder);
        const std::vector<std::string> lines = Lines(Index);
        // Two folders whose names the code page spells alike get alike lines.
        const std::string twins = "00000000 " + root + "\\twins\\" + Ansi("音楽");
        std::set<std::string> unique;
        for (const std::string& line : lines) {
            EXPECT_TRUE(unique.insert(line).second || line == twins) << "listed twice: " << line;
        }
        EXPECT_EQ(lines.size(), std::stoul(Env("ZADE_TREE_ENTRIES"))) << "every entry once";
        EXPECT_EQ(IndexProgress.EntryCount, static_cast<int32_t>(lines.size()));

        // Breadth-first: no line is shallower than the one before it.
        auto depth = [&](const std::string& line) {
            size_t d = 0;
            for (size_t i = 9 + root.size(); i < line.size(); ++i) d += line[i] == '\\';
            return d;
        };
        for (size_t i = 1; i < lines.size(); ++i) {
            ASSERT_LE(depth(lines[i - 1]), depth(lines[i])) << lines[i];
        }

        // What the ANSI walk wrote is still there byte for byte; the rest is new.
        const std::set<std::string> old = AnsiWalk(folder);
        for (const std::string& line : old) EXPECT_EQ(unique.count(line), 1u) << line;
        EXPECT_GT(unique.size(), old.size() + 20);

        const std::string r = "00000000 " + root + "\\";
        const std::vector<std::string> expected = {
            r + "My?Files",
            r + "sub",
            "00000003 " + root + "\\\xc4iti",
            "ffffffff " + root + "\\big.bin",
            "00000005 " + root + "\\My?Files\\Read?Me.txt",
            r + "sub\\up",
            "00000005 " + root + "\\sub\\file?link",
            r + "sub\\deep\\root",
            r + Ansi("写真"),
            "00000003 " + root + "\\" + Ansi("写真") + "\\a.jpg",
            "00000001 " + root + "\\" + Ansi("Документы") + "\\" + Ansi("глубже") + "\\x",
            "00000001 " + root + "\\" + Ansi("Έγγραφα") + "\\f",
            "00000001 " + root + "\\" + Marked(Ansi("📷 photos")) + "\\p.png",
            "00000001 " + root + "\\" + Ansi("Łódź") + "\\l",
            "00000001 " + root + "\\" + Ansi("ﬁles") + "\\q",
            "00000001 " + root + "\\caf?\\inner",
            "00000001 " + root + "\\a??b???c\\??two??spaces.txt",
            "00000001 " + root + "\\twins\\" + Ansi("音楽") + "\\same.txt",
            "00000002 " + root + "\\twins\\" + Ansi("漫画") + "\\same.txt",
            r + "link?to?photos",
        };
        for (const std::string& line : expected)
            EXPECT_EQ(unique.count(line), 1u) << "missing: " << line;
        EXPECT_EQ(Ansi("写真"), "??") << "the code page holds no Japanese";
        EXPECT_EQ(Ansi("漫画"), Ansi("音楽"));
        EXPECT_EQ(Ansi("Łódź"),
                  "L\xf3"
                  "dz")
            << "a best-fit letter";

        size_t longest = 0;
        bool chainLeaf = false;
        for (const std::string& line : lines) {
            longest = std::max(longest, line.size());
            // Only the part below the tree: the checkout's own path may hold any name.
            const std::string below = Below(line, root);
            chainLeaf |= below.find("\\c59\\c60\\leaf") != std::string::npos;
            // Links are never followed.
            EXPECT_EQ(below.find("\\link?to?photos\\"), std::string::npos) << line;
            EXPECT_EQ(below.find("\\sub\\up\\"), std::string::npos) << line;
            EXPECT_EQ(below.find("\\root\\"), std::string::npos) << line;
        }
        EXPECT_GT(longest, 1000u) << "a path past 1,000 characters";
        EXPECT_TRUE(chainLeaf) << "the end of a chain of 60 folders";

        if (Env("ZADE_TREE_MOUNTS") != "1") {
            std::printf("note: no mounts on this machine; mounted file systems not tested\n");
            return;
        }
        EXPECT_EQ(unique.count(r + "mnt"), 1u);
        EXPECT_EQ(unique.count("00000001 " + root + "\\mnt\\onmount"), 1u) << "a tmpfs is walked";
        EXPECT_EQ(unique.count("00000001 " + root + "\\mnt\\m\\inner\\file"), 1u);
        EXPECT_EQ(unique.count(r + "procfs"), 1u);
        for (const std::string& line : lines) {
            EXPECT_EQ(Below(line, root).find("\\procfs\\"), std::string::npos)
                << "a proc file system is not: " << line;
        }
    }

    std::string Tree, Index;
};

TEST_F(WineBuildTest, AFolderThroughZ) {
    Build([this] { BuildFolderIndex(Tree.c_str(), Index.c_str()); });
    ExpectTree(Tree);
}

uint32_t OnlyTheTreeDrive() {
    return 1u << (Env("ZADE_TREE_DRIVE")[0] - 'a');
}

TEST_F(WineBuildTest, TheDriveLoopOverAPrefixDrive) {
    ListingService drives = PlatformListingService();
    EXPECT_FALSE(drives.SingleRootDrive);
    const std::string drive = Env("ZADE_TREE_DRIVE") + ":";
    EXPECT_NE(drives.LogicalDrives() & OnlyTheTreeDrive(), 0u) << "the prefix has " << drive;
    EXPECT_EQ(drives.DriveType(drive.c_str()), kDriveFixed);
    drives.LogicalDrives = OnlyTheTreeDrive;  // the real listing, one drive
    SetListingService(&drives);
    for (bool readAhead : {true, false}) {
        SCOPED_TRACE(readAhead ? "read ahead" : "one thread");
        IndexBuilds().SetReadAhead(readAhead);
        Build([this] { BuildIndexInto(Index.c_str()); });
        ExpectTree(drive);
    }
    IndexBuilds().SetReadAhead(true);
}

TEST_F(WineBuildTest, ReadAheadGivesTheLinesAndProgressOfOneThread) {
    ExpectReadAheadChangesNothing(Env("ZADE_TREE_DRIVE") + ":", Index);
}

// Names as the ANSI listing spells them, folder by folder, for what it can list.
TEST_F(WineBuildTest, EachNameIsTheAnsiListingsOwnSpelling) {
    const std::string root = Env("ZADE_TREE_DRIVE") + ":";
    for (const std::string& folder : {root, root + "\\twins", root + "\\sub"}) {
        std::multiset<std::string> ansi, ours;
        WIN32_FIND_DATAA found;
        HANDLE listing = FindFirstFileA((folder + "\\*").c_str(), &found);
        ASSERT_NE(listing, INVALID_HANDLE_VALUE);
        do ansi.insert(found.cFileName);
        while (FindNextFileA(listing, &found));
        FindClose(listing);
        FolderListing listed;
        ListFolder(folder, listed);
        ASSERT_TRUE(listed.Started);
        for (const ListedEntry& entry : listed.Entries) ours.insert(listed.Name(entry));
        ansi.erase(".");
        ansi.erase("..");
        EXPECT_EQ(ours, ansi) << folder;
    }
}

TEST_F(WineBuildTest, ASearchHoldingTheIndexOpenOnlyDelaysTheReplace) {
    {
        std::ofstream old(Index, std::ios::binary);
        old << "00000001 c:\\old\r\n";
    }
    HANDLE reader = CreateFileA(Index.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // The search lets go a moment after the build first tries to replace the
    // index, well inside the time the build keeps trying.
    static HANDLE held;
    static std::thread search;
    held = reader;
    IndexBuilds().SetStepHook([](BuildStep step) {
        if (step != BuildStep::BeforeReplace) return;
        search = std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            CloseHandle(held);
        });
    });
    Build([this] { BuildFolderIndex(Tree.c_str(), Index.c_str()); });
    IndexBuilds().SetStepHook(nullptr);
    ASSERT_TRUE(search.joinable()) << "the build never came to its replace";
    search.join();
    ExpectTree(Tree);
}

TEST_F(WineBuildTest, AnIndexHeldOpenForLongKeepsTheEarlierOne) {
    const std::string old = "00000001 c:\\old\r\n";
    {
        std::ofstream out(Index, std::ios::binary);
        out << old;
    }
    HANDLE reader = CreateFileA(Index.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(IndexBuilds().Claim());
    std::thread worker([this] { BuildFolderIndex(Tree.c_str(), Index.c_str()); });
    worker.join();
    CloseHandle(reader);
    EXPECT_EQ(IndexProgress.Done, 1);
    EXPECT_EQ(IndexProgress.Failure, kBuildReplaceFailed);
    EXPECT_EQ(IndexProgress.IndexKept, 1);
    EXPECT_EQ(ReadWhole(Index), old);
}

TEST_F(WineBuildTest, AnIndexThatCannotBeCreated) {
    const std::string missing = Index + ".missing\\index.txt";
    ASSERT_TRUE(IndexBuilds().Claim());
    std::thread worker([&] { BuildFolderIndex(Tree.c_str(), missing.c_str()); });
    worker.join();
    EXPECT_EQ(IndexProgress.Done, 1);
    EXPECT_EQ(IndexProgress.Failure, kBuildCannotCreate);
}

}  // namespace
