// The file table of real NTFS images, made with mkntfs and filled through
// ntfs-3g with the hard cases, held against the mounted volume: each
// folder's names, kinds and sizes as readdir and lstat give them, and the
// order of its names as the folder's own index (its $I30 B+ tree) keeps them
// and, where the index is all in its root, as readdir gives them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "indexer/file_table.h"
#include "indexer/ntfs_format.h"
#include "tests/file_table/support_dir.h"
#include "tests/file_table/table_text.h"

extern char** environ;

namespace {

const std::string kSupport = kTestSupportDir;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs argv without a shell, its output into out and its errors into errors;
// the exit code, or -1.
int RunProgram(const std::vector<std::string>& argv, const std::string& out,
               const std::string& errors) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t child;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct Seen {
    std::string Name;
    char Kind;  // d, f, l (a symbolic link: a reparse point here), o
    uint64_t Size;
};

// The traps every image test reads, and a volume with a folder of 50,000
// files whose index is a tree several levels deep.
struct Traps {
    static constexpr const char* Megabytes = "64";
    static constexpr const char* ClusterBytes = "4096";
    static std::vector<std::string> Parts() {
        return {"names",   "links",     "many-links", "dos",   "sizes",          "streams",
                "deleted", "fragments", "reparse",    "empty", "table-fragments"};
    }
};
struct BigFolder {
    static constexpr const char* Megabytes = "96";
    static constexpr const char* ClusterBytes = "4096";
    static std::vector<std::string> Parts() { return {"big"}; }
};
// Clusters smaller than a record, and far larger: the table's pieces then
// start off any 4096-byte boundary, or hold 64 records each.
struct SmallClusters {
    static constexpr const char* Megabytes = "48";
    static constexpr const char* ClusterBytes = "512";
    static std::vector<std::string> Parts() {
        return {"names", "many-links", "sizes", "fragments", "table-fragments"};
    }
};
struct LargeClusters {
    static constexpr const char* Megabytes = "128";
    static constexpr const char* ClusterBytes = "65536";
    static std::vector<std::string> Parts() {
        return {"names", "many-links", "sizes", "fragments", "table-fragments"};
    }
};

// One NTFS image per suite: made once, its listing taken once through a
// fresh read-only mount. The order of names is held against the folder's
// index, not against readdir: ntfs-3g's readdir gives the index root's
// entries first and then each index block in disk order, which is not the
// name order once a folder outgrows its root.
template <typename Recipe>
class MadeImage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/zade-ntfs-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (!mkdtemp(buffer.data())) {
            Problem = "cannot make a temporary folder";
            return;
        }
        Work = buffer.data();
        Image = Work + "/volume.img";
        const std::string log = Work + "/log", out = Work + "/out";
        std::vector<std::string> make{
            kSupport + "/make_ntfs_image", "-c", Recipe::ClusterBytes, Image, Recipe::Megabytes,
            kSupport + "/fill_ntfs_traps"};
        for (const std::string& part : Recipe::Parts()) make.push_back(part);
        if (RunProgram(make, out, log) != 0) {
            Problem = "making the NTFS image failed: " + ReadAll(log);
            return;
        }
        const std::string listing = Work + "/listing";
        if (RunProgram(
                {kSupport + "/make_ntfs_image", "-r", Image, kSupport + "/list_tree", listing}, out,
                log) != 0) {
            Problem = "listing the mounted image failed: " + ReadAll(log);
            return;
        }
        const std::string text = ReadAll(listing);
        std::vector<std::string> fields;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\0', at);
            if (end == std::string::npos) break;
            fields.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        for (size_t i = 0; i + 3 < fields.size(); i += 4) {
            Mounted[fields[i]].push_back(
                {fields[i + 1], fields[i + 2][0], std::stoull(fields[i + 3])});
        }
    }

    static void TearDownTestSuite() {
        if (!Work.empty()) {
            std::remove(Image.c_str());
            const std::string log = Work + "/log", out = Work + "/out", listing = Work + "/listing";
            std::remove(log.c_str());
            std::remove(out.c_str());
            std::remove(listing.c_str());
            rmdir(Work.c_str());
        }
    }

    void SetUp() override {
        ASSERT_TRUE(Problem.empty()) << Problem;
        const int fd = open(Image.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        const VolumeRead read = [fd](uint64_t offset, void* out, size_t length) {
            return pread(fd, out, length, off_t(offset)) == ssize_t(length);
        };
        const bool ok = Table.Read(read, nullptr);
        close(fd);
        ASSERT_TRUE(ok) << Table.Failure();
    }

    // The names of a folder as its index holds them, in the index's order:
    // the B+ tree walked in order, short (DOS) names left out.
    // rootOnly tells whether the whole index sits in its root.
    static std::vector<std::string> IndexOrder(uint32_t folder, bool& rootOnly,
                                               std::string& problem) {
        const std::string root = Work + "/root", blocks = Work + "/blocks", log = Work + "/log";
        const std::string inode = std::to_string(folder);
        const int ran =
            RunProgram({"ntfscat", "-a", "0x90", "-n", "$I30", "-i", inode, Image}, root, log);
        if (ran != 0) {
            problem = ran < 0 ? "cannot start ntfscat (Debian package ntfs-3g)"
                              : "ntfscat failed: " + ReadAll(log);
            return {};
        }
        std::string rootBytes = ReadAll(root);
        std::string blockBytes;
        if (RunProgram({"ntfscat", "-a", "0xA0", "-n", "$I30", "-i", inode, Image}, blocks, log) ==
            0) {
            blockBytes = ReadAll(blocks);
        }
        rootOnly = blockBytes.empty();
        std::remove(root.c_str());
        std::remove(blocks.c_str());
        if (rootBytes.size() < 0x20) {
            problem = "index root too short";
            return {};
        }
        auto* r = reinterpret_cast<uint8_t*>(rootBytes.data());
        const uint32_t blockSize = ntfs::Le32(r + 8);
        // Blocks found by the number each carries, fixed up.
        std::map<uint64_t, uint8_t*> byVcn;
        auto* b = reinterpret_cast<uint8_t*>(blockBytes.data());
        for (size_t at = 0; blockSize && at + blockSize <= blockBytes.size(); at += blockSize) {
            // ntfscat may hand blocks over with their update sequence undone already.
            uint32_t fixupEnd;
            if (std::memcmp(b + at, "INDX", 4) == 0) {
                ntfs::ApplyFixup(b + at, blockSize, fixupEnd);
                byVcn[ntfs::Le64(b + at + 0x10)] = b + at;
            }
        }
        std::vector<std::string> names;
        Walk(r + 0x10, byVcn, names, problem, 0);
        return names;
    }

    static void Walk(const uint8_t* header, const std::map<uint64_t, uint8_t*>& byVcn,
                     std::vector<std::string>& names, std::string& problem, int depth) {
        if (depth > 16) {
            problem = "index deeper than 16";
            return;
        }
        const uint8_t* entry = header + ntfs::Le32(header);
        const uint8_t* end = header + ntfs::Le32(header + 4);
        while (entry < end) {
            const uint16_t length = ntfs::Le16(entry + 8);
            const uint16_t flags = ntfs::Le16(entry + 12);
            if (length < 0x10) {
                problem = "index entry too short";
                return;
            }
            if (flags & 1) {
                auto child = byVcn.find(ntfs::Le64(entry + length - 8));
                if (child == byVcn.end()) {
                    problem = "index block missing: vcn " +
                              std::to_string(ntfs::Le64(entry + length - 8)) + " of " +
                              std::to_string(byVcn.size());
                    return;
                }
                Walk(child->second + 0x18, byVcn, names, problem, depth + 1);
            }
            if (flags & 2) return;
            const uint8_t* key = entry + 0x10;
            if (key[0x41] != 2) {
                std::u16string name;
                for (int i = 0; i < key[0x40]; ++i)
                    name += char16_t(ntfs::Le16(key + 0x42 + 2 * i));
                names.push_back(Utf8(name));
            }
            entry += length;
        }
    }

    void ExpectEveryFolderAsMounted();
    void ExpectEveryFolderInIndexOrder();
    size_t RootOnlyFolders = 0;

    static std::string Work, Image, Problem;
    static std::map<std::string, std::vector<Seen>> Mounted;
    FileTable Table;
};

template <typename Recipe>
std::string MadeImage<Recipe>::Work;
template <typename Recipe>
std::string MadeImage<Recipe>::Image;
template <typename Recipe>
std::string MadeImage<Recipe>::Problem;
template <typename Recipe>
std::map<std::string, std::vector<Seen>> MadeImage<Recipe>::Mounted;

using NtfsImage = MadeImage<Traps>;
using NtfsBigFolderImage = MadeImage<BigFolder>;
using NtfsSmallClusterImage = MadeImage<SmallClusters>;
using NtfsLargeClusterImage = MadeImage<LargeClusters>;

template <typename Recipe>
void MadeImage<Recipe>::ExpectEveryFolderAsMounted() {
    // Folders in the table, walked from the root as the index build walks.
    std::vector<std::pair<uint32_t, std::string>> folders{{FileTable::kRoot, ""}};
    size_t compared = 0;
    for (size_t f = 0; f < folders.size(); ++f) {
        const auto [folder, path] = folders[f];
        SCOPED_TRACE("folder '" + path + "'");
        std::vector<Seen> table;
        for (size_t i = 0; i < Table.NameCount(folder); ++i) {
            const FileTable::Name name = Table.NameAt(folder, i);
            const std::string text = Utf8(name);
            const bool reparse = Table.IsReparsePoint(name.Record);
            const bool isFolder = Table.IsFolder(name.Record);
            table.push_back({text, reparse ? 'l' : isFolder ? 'd' : 'f', Table.Size(name.Record)});
            if (isFolder && !reparse)
                folders.push_back({name.Record, path.empty() ? text : path + "/" + text});
            if (isFolder) {
                EXPECT_EQ(Table.Attributes(name.Record) & 0x10, 0x10u) << text;
            }
        }
        std::vector<Seen> seen = Mounted[path];
        auto byName = [](const Seen& a, const Seen& b) { return a.Name < b.Name; };
        std::vector<Seen> sortedTable = table;
        std::sort(sortedTable.begin(), sortedTable.end(), byName);
        std::sort(seen.begin(), seen.end(), byName);
        ASSERT_EQ(sortedTable.size(), seen.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(sortedTable[i].Name, seen[i].Name);
            EXPECT_EQ(sortedTable[i].Kind, seen[i].Kind) << seen[i].Name;
            // A link's size is its target's text as ntfs-3g shows it.
            if (seen[i].Kind == 'f') {
                EXPECT_EQ(sortedTable[i].Size, seen[i].Size) << seen[i].Name;
            }
        }
        compared += seen.size();
    }
    EXPECT_EQ(compared, Table.Entries()) << "every name in the table sits in a listed folder";
}

template <typename Recipe>
void MadeImage<Recipe>::ExpectEveryFolderInIndexOrder() {
    std::vector<std::pair<uint32_t, std::string>> folders{{FileTable::kRoot, ""}};
    for (size_t f = 0; f < folders.size(); ++f) {
        const auto [folder, path] = folders[f];
        std::vector<std::string> names;
        for (size_t i = 0; i < Table.NameCount(folder); ++i) {
            const FileTable::Name name = Table.NameAt(folder, i);
            names.push_back(Utf8(name));
            if (Table.IsFolder(name.Record) && !Table.IsReparsePoint(name.Record)) {
                folders.push_back(
                    {name.Record, path.empty() ? names.back() : path + "/" + names.back()});
            }
        }
        std::string problem;
        bool rootOnly = false;
        std::vector<std::string> index = IndexOrder(folder, rootOnly, problem);
        ASSERT_TRUE(problem.empty()) << path << ": " << problem;
        if (folder == FileTable::kRoot) {
            // The root's index also holds the volume's own files ($MFT, ...).
            index.erase(
                std::remove_if(index.begin(), index.end(),
                               [](const std::string& n) { return n[0] == '$' || n == "."; }),
                index.end());
        }
        EXPECT_EQ(names, index) << "folder '" << path << "'";
        if (rootOnly && folder != FileTable::kRoot) {
            // A folder whose index is all in its root: readdir gives the name order too.
            std::vector<std::string> readdir;
            for (const Seen& seen : Mounted[path]) readdir.push_back(seen.Name);
            EXPECT_EQ(names, readdir) << "folder '" << path << "'";
            ++RootOnlyFolders;
        }
    }
}

TEST_F(NtfsImage, EveryFolderListsWhatTheMountedVolumeShows) {
    ExpectEveryFolderAsMounted();
    EXPECT_GT(Table.Entries(), 5000u);
}

TEST_F(NtfsImage, EveryFolderKeepsItsIndexOrder) {
    ExpectEveryFolderInIndexOrder();
    EXPECT_GT(RootOnlyFolders, 10u) << "folders small enough for readdir to give their order";
}

TEST_F(NtfsBigFolderImage, ListsTheBigFolderAsMountedInIndexOrder) {
    ExpectEveryFolderAsMounted();
    ExpectEveryFolderInIndexOrder();
    EXPECT_EQ(Table.NameCount(RecordNamed(Table, FileTable::kRoot, "big folder")), 50000u);
}

TEST_F(NtfsImage, HardTrapsAreRead) {
    const uint32_t names = RecordNamed(Table, FileTable::kRoot, "names");
    const uint32_t sizes = RecordNamed(Table, FileTable::kRoot, "sizes");
    const uint32_t many = RecordNamed(Table, FileTable::kRoot, "many links");
    const uint32_t dos = RecordNamed(Table, FileTable::kRoot, "dos");
    ASSERT_NE(names, ~0u);
    // Case twins in the POSIX namespace, each its own record.
    EXPECT_NE(RecordNamed(Table, names, "A"), RecordNamed(Table, names, "a"));
    EXPECT_NE(RecordNamed(Table, names, std::string(255, 'L')), ~0u);
    EXPECT_EQ(Table.Size(RecordNamed(Table, sizes, "sparse 5G")), uint64_t(5) << 30);
    const uint32_t compressed = RecordNamed(Table, sizes, "compressed");
    EXPECT_EQ(Table.Size(RecordNamed(Table, compressed, "text.txt")), 12u * 20000);
    EXPECT_EQ(Table.Attributes(RecordNamed(Table, compressed, "text.txt")) & 0x800, 0x800u);
    EXPECT_EQ(Table.Attributes(RecordNamed(Table, sizes, "hidden and system")) & 0x06, 0x06u);
    // 201 names of one record, most of them in its extension records.
    const uint32_t base =
        RecordNamed(Table, many, "base file with a rather long name to fill records.bin");
    size_t links = 0;
    for (uint32_t folder : {many, RecordNamed(Table, many, "elsewhere")}) {
        for (size_t i = 0; i < Table.NameCount(folder); ++i)
            links += Table.NameAt(folder, i).Record == base;
    }
    EXPECT_EQ(links, 201u);
    EXPECT_EQ(Table.Size(base), 5000u);
    EXPECT_EQ(NamesIn(Table, dos),
              (std::vector<std::string>{"another long name.html", "Folder With Long Name",
                                        "Long File Name.text", "SHORT.TXT"}));
    EXPECT_EQ(NamesIn(Table, RecordNamed(Table, FileTable::kRoot, "deleted")).size(), 20u);
}

TEST_F(NtfsSmallClusterImage, EveryFolderAsMountedInIndexOrder) {
    ExpectEveryFolderAsMounted();
    ExpectEveryFolderInIndexOrder();
}

TEST_F(NtfsLargeClusterImage, EveryFolderAsMountedInIndexOrder) {
    ExpectEveryFolderAsMounted();
    ExpectEveryFolderInIndexOrder();
}

}  // namespace
