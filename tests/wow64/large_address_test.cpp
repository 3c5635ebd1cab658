// A 32-bit process working above the 2 GB line, as the large-address-aware
// program does on 64-bit Windows. The address space below the line is taken
// first and every C++ allocation comes from a heap made after that, so what
// the index build, a drive's file table and a search hold can only lie above
// it; the results are held against the walk and the plain search.
// run_large_address.sh runs the suite in the 64-bit prefix, CTest also in the
// 32-bit one, where Wine on a 64-bit kernel gives the same 4 GB.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "index/index_line.h"
#include "index/index_writer.h"
#include "indexer/build_job.h"
#include "indexer/index_progress.h"
#include "indexer/table_listing.h"
#include "indexer/table_memory.h"
#include "indexer/walk.h"
#include "platform/memory_room.h"
#include "search/search_run.h"
#include "tests/file_table/synthetic_volume.h"
#include "tests/reference/literal_search.h"
#include "tests/support/recording_view.h"
#include "tests/support/test_files.h"

namespace {

constexpr uintptr_t kLine = uintptr_t(1) << 31;
constexpr uint64_t kGiB = uint64_t(1) << 30;

bool AboveTheLine(const void* p) {
    return reinterpret_cast<uintptr_t>(p) >= kLine;
}

// Every C++ allocation carries the heap it came from, in front of its bytes:
// the process heap until the space below the line is taken, then one made
// after, which can only lie above it.
constexpr size_t kHeader = 16;
std::atomic<HANDLE> AboveHeap{nullptr};
// While Watching: allocations made, and those that lay below the line.
std::atomic<bool> Watching{false};
std::atomic<size_t> Allocations{0};
std::atomic<size_t> BelowTheLine{0};

void* Allocate(size_t size) {
    HANDLE above = AboveHeap.load();
    HANDLE heap = above ? above : GetProcessHeap();
    auto* block = static_cast<char*>(HeapAlloc(heap, 0, size + kHeader));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &heap, sizeof heap);
    if (Watching.load(std::memory_order_relaxed)) {
        ++Allocations;
        if (!AboveTheLine(block)) ++BelowTheLine;
    }
    return block + kHeader;
}

void Release(void* bytes) {
    if (!bytes) return;
    char* block = static_cast<char*>(bytes) - kHeader;
    HANDLE heap;
    std::memcpy(&heap, block, sizeof heap);
    HeapFree(heap, 0, block);
}

}  // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void operator delete(void* bytes) noexcept {
    Release(bytes);
}
void operator delete[](void* bytes) noexcept {
    Release(bytes);
}
void operator delete(void* bytes, size_t) noexcept {
    Release(bytes);
}
void operator delete[](void* bytes, size_t) noexcept {
    Release(bytes);
}

namespace {

using namespace synthetic;

// Bytes of the address space in regions of the given state, below the line
// or in all.
uint64_t RegionBytes(DWORD state, bool belowTheLineOnly) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const auto last = reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress);
    uint64_t bytes = 0;
    MEMORY_BASIC_INFORMATION region;
    for (uintptr_t at = reinterpret_cast<uintptr_t>(system.lpMinimumApplicationAddress);
         at <= last && (!belowTheLineOnly || at < kLine) &&
         VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region) != 0;) {
        const uintptr_t end = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        const uintptr_t counted = belowTheLineOnly ? std::min<uintptr_t>(end, kLine) : end;
        if (region.State == state) bytes += counted - at;
        if (end <= at) break;
        at = end;
    }
    return bytes;
}

// Takes every range below the line that could still be handed out: the free
// regions, and then, since Wine hands out areas of its own that VirtualQuery
// shows as reserved, whatever reservations without an address still get,
// largest first, until none is left; those above the line are given back.
// Returns the bytes taken below the line, which stay taken.
uint64_t TakeEverythingBelowTheLine() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const uintptr_t unit = system.dwAllocationGranularity;
    uint64_t taken = 0;
    MEMORY_BASIC_INFORMATION region;
    for (uintptr_t at = unit;
         at < kLine && VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region) != 0;) {
        const uintptr_t end = std::min<uintptr_t>(
            reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize, kLine);
        const uintptr_t from = (at + unit - 1) / unit * unit;
        if (region.State == MEM_FREE && end > from &&
            VirtualAlloc(reinterpret_cast<void*>(from), end - from, MEM_RESERVE, PAGE_NOACCESS))
            taken += end - from;
        at = end;
    }
    // Room for every piece beforehand: nothing is left to grow into meanwhile.
    std::vector<void*> above;
    above.reserve(size_t(1) << 17);
    for (size_t size = size_t(256) << 20; size >= unit; size /= 2) {
        while (void* piece = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) {
            if (AboveTheLine(piece))
                above.push_back(piece);
            else
                taken += size;
            if (above.size() == above.capacity()) break;
        }
    }
    for (void* piece : above) VirtualFree(piece, 0, MEM_RELEASE);
    return taken;
}

uint64_t TotalAddressSpace() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    return status.ullTotalVirtual;
}

class LargeAddress : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Taken = TakeEverythingBelowTheLine();
        AboveHeap = HeapCreate(0, 0, 0);
    }

    static uint64_t Taken;
};

uint64_t LargeAddress::Taken = 0;

TEST_F(LargeAddress, TheProcessHasFourGigabytesAndNothingFreeBelowTheLine) {
    ASSERT_GT(TotalAddressSpace(), 3 * kGiB) << "the header's large-address flag took no effect";
    if (std::getenv("ZADE_EXPECT_WOW64")) {
        BOOL wow64 = FALSE;
        ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
        EXPECT_TRUE(wow64) << "a 32-bit process in the 64-bit prefix";
    }
    EXPECT_GT(Taken, kGiB) << "the space below the line was free to take";
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    EXPECT_LT(RegionBytes(MEM_FREE, true), 64u * system.dwAllocationGranularity)
        << "only pieces smaller than an allocation unit stay free below the line";
    void* reserved = VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_NOACCESS);
    EXPECT_TRUE(AboveTheLine(reserved)) << reserved;
    VirtualFree(reserved, 0, MEM_RELEASE);
    ASSERT_NE(AboveHeap.load(), nullptr);
    EXPECT_TRUE(AboveTheLine(AboveHeap.load()));

    // The file table may take far more than a 2 GB process could give it.
    EXPECT_GT(TableMemoryCap(ProcessMemoryRoom()), size_t(1) << 30);
}

// Files and folders on disk, and the same tree as an NTFS volume's table.
struct Tree {
    TempFolder Disk;
    Volume Table;
    std::set<std::string> Lines;  // the index lines the tree calls for

    Tree() {
        AddFile(FileTable::kRoot, "", "read me.txt", 1234);
        for (int f = 0; f < 30; ++f) {
            const std::string folder = "folder " + Two(f);
            const uint32_t record = AddFolder(FileTable::kRoot, "", folder);
            for (int m = 0; m < 40; ++m)
                AddFile(record, folder, "file " + Two(f) + "-" + Two(m) + ".txt",
                        (f * 40 + m) * 13 % 5000);
            if (f % 5 == 0) {
                const std::string inner = folder + "\\inner";
                const uint32_t innerRecord = AddFolder(record, folder, "inner");
                for (int m = 0; m < 5; ++m)
                    AddFile(innerRecord, inner, "deep " + Two(m) + ".jpg", 100 + m);
            }
        }
        Table.Records = (Table.NextFree() + 3) / 4 * 4;
    }

    std::string Root() const { return Disk.Text(); }

private:
    static std::string Two(int n) {
        return std::string(1, char('0' + n / 10)) + char('0' + n % 10);
    }
    static std::u16string Wide(const std::string& ascii) {
        return std::u16string(ascii.begin(), ascii.end());
    }
    std::string Parent(const std::string& folder) const {
        return folder.empty() ? Root() : Root() + "\\" + folder;
    }
    void Expect(const std::string& folder, const std::string& name, uint64_t size) {
        char line[4096];
        const size_t length = FormatIndexLine(Parent(folder).c_str(), name.c_str(),
                                              IndexedSize(size), line, sizeof line);
        Lines.insert(std::string(line, length - 2));
    }
    uint32_t AddFolder(uint32_t parent, const std::string& in, const std::string& name) {
        fs::create_directory(fs::path(Parent(in)) / name);
        Expect(in, name, 0);
        return Table.AddFolder(parent, Wide(name));
    }
    void AddFile(uint32_t parent, const std::string& in, const std::string& name, int size) {
        WriteWhole(fs::path(Parent(in)) / name, std::string(size_t(size), 'x'));
        Expect(in, name, uint64_t(size));
        Table.AddFile(parent, Wide(name), uint64_t(size));
    }
};

// The lines of an index, line ends removed, as a set; count: how many.
std::set<std::string> LineSet(const std::string& index, size_t& count) {
    const std::vector<std::string> lines = CrlfLines(index);
    count = lines.size();
    return std::set<std::string>(lines.begin(), lines.end());
}

TEST_F(LargeAddress, TheBuildTheFileTableAndASearchWorkAboveTheLine) {
    Tree tree;
    const std::string root = tree.Root();
    const Bytes image = tree.Table.Image();
    ASSERT_TRUE(AboveTheLine(image.data()));
    TempFolder out;
    const std::string walkedIndex = (out / "walked.txt").string();
    const std::string tableIndex = (out / "table.txt").string();

    Allocations = 0;
    BelowTheLine = 0;
    Watching = true;

    // The build job walks the tree on a worker, whose stack lies above the line too.
    IndexBuildOwner& owner = IndexBuilds();
    owner.SetTables(false);
    ASSERT_TRUE(owner.Claim());
    const void* workerStack = nullptr;
    std::thread worker([&] {
        int local = 0;
        workerStack = &local;
        BuildFolderIndex(root.c_str(), walkedIndex.c_str());
    });
    worker.join();
    owner.SetTables(true);
    const int32_t failure = IndexProgress.Failure;

    // The same tree from its file table, read and walked.
    auto drive = std::make_shared<TableDrive>();
    drive->Table.SetMemoryCap(TableMemoryCap(ProcessMemoryRoom()));
    const bool tableRead = drive->Table.Read(
        [&image](uint64_t offset, void* bytes, size_t length) {
            if (offset > image.size() || length > image.size() - offset) return false;
            std::memcpy(bytes, image.data() + offset, length);
            return true;
        },
        nullptr);
    bool tableWritten = false;
    if (tableRead) {
        IndexWriter stream(std::chrono::milliseconds(0));
        if (stream.Open(tableIndex.c_str())) {
            {
                FolderWalk walker(stream);
                walker.WalkTree(root.c_str(), drive);
            }
            tableWritten = stream.Close();
        }
    }

    // Searches over the walked index, each by the program's run.
    struct Query {
        const char* Text;
        int Type, Size, Limit;
    } const queries[] = {
        {"", 0, 0, kDefaultResultLimit},
        {"file 1", 0, 0, kDefaultResultLimit},
        {"FOLDER 2", 0, 0, 50},
        {"inner", 3, 0, kDefaultResultLimit},
        {"read me", 0, 0, kDefaultResultLimit},
        {".txt", 0, 1, kDefaultResultLimit},
    };
    std::vector<RecordingView> found(std::size(queries));
    for (size_t i = 0; i < std::size(queries); ++i) {
        std::strcpy(QueryText, queries[i].Text);
        RunSearch(found[i], queries[i].Type, queries[i].Size, queries[i].Limit,
                  walkedIndex.c_str());
    }
    Watching = false;

    EXPECT_GT(Allocations.load(), 1000u) << "the allocations were watched";
    EXPECT_EQ(BelowTheLine.load(), 0u) << "of " << Allocations.load() << " allocations";
    EXPECT_TRUE(AboveTheLine(workerStack)) << workerStack;

    ASSERT_EQ(failure, kBuildOk);
    size_t walkedCount = 0;
    const std::string walked = ReadWhole(walkedIndex);
    EXPECT_EQ(LineSet(walked, walkedCount), tree.Lines);
    EXPECT_EQ(walkedCount, tree.Lines.size());

    ASSERT_TRUE(tableRead) << drive->Table.Failure();
    EXPECT_EQ(drive->Table.Entries(), tree.Lines.size());
    ASSERT_GT(drive->Table.NameCount(FileTable::kRoot), 0u);
    EXPECT_TRUE(AboveTheLine(drive->Table.NameAt(FileTable::kRoot, 0).Text));
    ASSERT_TRUE(tableWritten);
    EXPECT_EQ(ReadWhole(tableIndex), walked) << "the table's index is the walk's";

    for (size_t i = 0; i < std::size(queries); ++i) {
        SCOPED_TRACE(queries[i].Text);
        RecordingView plain;
        char query[kQueryTextSize];
        std::strcpy(query, queries[i].Text);
        LiteralRunSearch(plain, query, queries[i].Type, queries[i].Size, queries[i].Limit,
                         walkedIndex.c_str());
        EXPECT_EQ(found[i].Calls, plain.Calls);
        EXPECT_EQ(found[i].Shown, plain.Shown);
        EXPECT_EQ(found[i].Recorded, plain.Recorded);
        EXPECT_EQ(found[i].Status, plain.Status);
        if (!found[i].Recorded.empty()) {
            EXPECT_TRUE(AboveTheLine(found[i].Recorded[0].data()));
        }
    }
    EXPECT_EQ(found[0].Shown.size(), tree.Lines.size()) << "the empty query finds every entry";

    EXPECT_GT(RegionBytes(MEM_RESERVE, false) + RegionBytes(MEM_COMMIT, false), 2 * kGiB)
        << "the process holds more than 2 GB";
}

}  // namespace
