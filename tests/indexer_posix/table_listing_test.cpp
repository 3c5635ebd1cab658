// A folder listed from a file table against the system's listing of the
// same folder on disk: names, sizes, what is walked, and what the system
// alone can tell (links, the system bit, entries made or removed since).
#include "indexer/table_listing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "tests/file_table/synthetic_volume.h"
#include "tests/support/test_files.h"

using namespace synthetic;

namespace {

constexpr uint32_t kRoot = FileTable::kRoot;

// Reads the table from the volume's image through a read callback that refuses any range beyond
// the image's end.
bool ReadTable(FileTable& table, Volume& volume) {
    const Bytes image = volume.Image();
    return table.Read(
        [&image](uint64_t offset, void* out, size_t length) {
            // offset is checked first, so image.size() - offset never wraps, and length is
            // compared without adding it to offset.
            if (offset > image.size() || length > image.size() - offset) return false;
            std::memcpy(out, image.data() + offset, length);
            return true;
        },
        nullptr);
}

// A ListedEntry copied into strings, so whole listings can be compared in order and printed on
// failure.
struct Entry {
    std::string Name, DiskName;
    uint32_t Size;
    bool Walked;
    bool operator==(const Entry& o) const {
        return Name == o.Name && DiskName == o.DiskName && Size == o.Size && Walked == o.Walked;
    }
};

// gtest finds this for Entry values, so a failed comparison shows names, sizes and the walked
// flag.
void PrintTo(const Entry& e, std::ostream* out) {
    *out << "{" << e.Name << " | " << e.DiskName << " | " << e.Size
         << (e.Walked ? " walked}" : "}");
}

std::vector<Entry> EntriesOf(const FolderListing& listing) {
    std::vector<Entry> entries;
    for (const ListedEntry& e : listing.Entries) {
        entries.push_back({std::string(listing.Name(e), e.NameLength),
                           e.DiskNameLength
                               ? std::string(listing.Names, e.DiskNameAt, e.DiskNameLength)
                               : std::string(),
                           e.Size, e.Walked});
    }
    return entries;
}

// The same folder on disk and in a table, with what only one of them holds.
class TableListingTest : public ::testing::Test {
protected:
    // Each entry is put both on disk and in the synthetic volume; they differ only where marked:
    // "system" is 5 bytes on disk but 999 in the table, gone.txt is in the table only and new.txt
    // on disk only.
    void SetUp() override {
        WriteWhole(Disk / "plain.txt", std::string(300, 'p'));
        Table.AddFile(kRoot, u"plain.txt", 300);
        WriteWhole(Disk / "line\nbreak", "lb");
        Table.AddFile(kRoot, u"line\nbreak", 2);
        WriteWhole(Disk / "Äiti 🙂", "abc");
        Table.AddFile(kRoot, u"Äiti 🙂", 3);
        fs::create_directory(Disk / "sub");
        // Kept for the record check in OnlyFoldersListedFromTheTableCarryTheirRecord.
        Sub = Table.AddFolder(kRoot, u"sub");
        WriteWhole(Disk / "sub" / "inner", "i");
        Table.AddFile(Sub, u"inner", 1);
        // A link: the table knows only that it is a reparse point.
        fs::create_directory_symlink("sub", Disk / "link");
        const uint32_t link = Table.AddFolder(kRoot, u"link");
        Table.At(link).Attributes.push_back(ReparsePoint());
        // The system bit: what a driver shows may not be what the table holds.
        WriteWhole(Disk / "system", "12345");
        const uint32_t system = Table.AddFile(kRoot, u"system", 999);
        Table.At(system).Attributes[0] = StandardInformation(0x24);
        // Removed, and made, since the table was read.
        Table.AddFile(kRoot, u"gone.txt", 7);
        WriteWhole(Disk / "new.txt", "n");
        // Read after every table entry is added, so the table holds gone.txt but never new.txt.
        ASSERT_TRUE(ReadTable(Read.Table, Table)) << Read.Table.Failure();
    }

    TempFolder Disk;
    Volume Table;
    TableDrive Read;
    uint32_t Sub = 0;
};

TEST_F(TableListingTest, ListsWhatTheSystemListsInItsOrder) {
    FolderListing walked, table;
    ListFolder(Disk.Text(), walked);
    ListTableFolder(Read, kRoot, Disk.Text(), table);
    ASSERT_TRUE(walked.Started);
    ASSERT_TRUE(table.Started);
    // The system's listing is the reference for order, names, disk names, sizes and walked flags,
    // so gone.txt must be absent and "system" and the link must read as the system reports them.
    std::vector<Entry> expected = EntriesOf(walked);
    // Made after the table was read: the table build never sees it.
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const Entry& e) { return e.Name == "new.txt"; }),
                   expected.end());
    EXPECT_EQ(EntriesOf(table), expected);
    EXPECT_EQ(table.Error, nullptr);
}

TEST_F(TableListingTest, OnlyFoldersListedFromTheTableCarryTheirRecord) {
    FolderListing table;
    ListTableFolder(Read, kRoot, Disk.Text(), table);
    for (const ListedEntry& e : table.Entries) {
        const std::string name(table.Name(e), e.NameLength);
        // Only "sub" carries its record; "link" is a folder in the table too but a reparse point,
        // and files carry 0.
        EXPECT_EQ(e.TableRecord, name == "sub" ? Sub : 0u) << name;
    }
}

TEST_F(TableListingTest, AFolderThatCannotBeOpenedIsNotStarted) {
    FolderListing table;
    // The table has the root record, but no such folder is on disk, so nothing is listed.
    ListTableFolder(Read, kRoot, (Disk / "no such folder").string(), table);
    EXPECT_FALSE(table.Started);
    EXPECT_TRUE(table.Entries.empty());
}

// What the system was asked, and what it answers, by folder path.
struct AskedOpener {
    static std::vector<std::string> Asked;
    static bool Open(const std::string& diskPath, std::string& order) {
        Asked.push_back(diskPath);
        order = "kept";  // not handed on where the answer comes from the cache
        return diskPath.find("refused") == std::string::npos;
    }
};
std::vector<std::string> AskedOpener::Asked;

TEST(FolderOpenings, AskOncePerDescriptorThatOpensAndEveryTimeForOneThatDoesNot) {
    AskedOpener::Asked.clear();
    // With true, answers are kept by descriptor: 0x100 is asked once, while the refused 0x200 and
    // the key 0 are asked on every call.
    FolderOpenings openings(true, AskedOpener::Open);
    std::string order;
    EXPECT_TRUE(openings.Opens(0x100, "a", order));
    EXPECT_TRUE(openings.Opens(0x100, "b", order));
    EXPECT_EQ(order, "") << "an answer from the cache gives the name order";
    EXPECT_FALSE(openings.Opens(0x200, "refused 1", order));
    EXPECT_FALSE(openings.Opens(0x200, "refused 2", order)) << "a refusal is not kept";
    EXPECT_TRUE(openings.Opens(0, "unknown 1", order));
    EXPECT_TRUE(openings.Opens(0, "unknown 2", order)) << "no key: asked every time";
    EXPECT_EQ(AskedOpener::Asked,
              (std::vector<std::string>{"a", "refused 1", "refused 2", "unknown 1", "unknown 2"}));
}

TEST(FolderOpenings, WhereTheListingHasAnOrderOfItsOwnEveryFolderIsAsked) {
    AskedOpener::Asked.clear();
    // With false nothing is kept: both calls on 0x100 reach the opener and its order is passed on.
    FolderOpenings openings(false, AskedOpener::Open);
    std::string order;
    EXPECT_TRUE(openings.Opens(0x100, "a", order));
    EXPECT_TRUE(openings.Opens(0x100, "b", order));
    EXPECT_EQ(order, "kept");
    EXPECT_EQ(AskedOpener::Asked, (std::vector<std::string>{"a", "b"}));
}

TEST(TableNames, WideNamesTheListingGivesAndTheirForms) {
    // Listable is what both WideNameListable and DescribeWideName must return; Recorded, where
    // given, is the Name written and Disk the DiskName.
    struct Case {
        std::u16string Name;
        bool Listable;
        const char* Recorded;
        const char* Disk;  // "" when the recorded name reaches it
    };
    // Tab and carriage return are recorded as '?' with the true name kept as DiskName; 255 units
    // is listable and 256 not; an empty name, '/', an embedded NUL and the last three, whose
    // surrogate units do not form pairs, are refused.
    const Case cases[] = {
        {u"plain", true, "plain", ""},
        {u"a\tb\r", true, "a?b?", "a\tb\r"},
        {u"Äiti", true, "\xC3\x84iti", ""},
        {u"写真 🙂", true, "\xE5\x86\x99\xE7\x9C\x9F \xF0\x9F\x99\x82", ""},
        {u"back\\slash", true, "back\\slash", ""},
        {std::u16string(255, u'L'), true, nullptr, ""},
        {std::u16string(256, u'L'), false, nullptr, ""},
        {u"", false, nullptr, ""},
        {u"a/b", false, nullptr, ""},
        {std::u16string(u"a\0b", 3), false, nullptr, ""},
        {u"lone \xD83D", false, nullptr, ""},
        {u"\xDE42 low first", false, nullptr, ""},
        {u"\xD83D\x0041 broken pair", false, nullptr, ""},
    };
    for (const Case& c : cases) {
        // char16_t and uint16_t have the same size, so the units are passed as they are.
        const auto* units = reinterpret_cast<const uint16_t*>(c.Name.data());
        SCOPED_TRACE(testing::Message() << "case with " << c.Name.size() << " units");
        EXPECT_EQ(WideNameListable(units, c.Name.size()), c.Listable);
        ZadeFindData data;
        // Preset so the check below shows DescribeWideName clears DiskName when the recorded name
        // reaches the file.
        std::strcpy(data.DiskName, "stale");
        ASSERT_EQ(DescribeWideName(units, c.Name.size(), &data), c.Listable);
        // Recorded is nullptr for the 255-unit name, whose text is not compared.
        if (!c.Listable || c.Recorded == nullptr) continue;
        EXPECT_STREQ(data.Name, c.Recorded);
        EXPECT_STREQ(data.DiskName, c.Disk);
    }
}

TEST(TableNames, ATableWithANameTheListingCannotGiveIsNotWalked) {
    // One name that cannot be listed makes the whole table unlistable; a proper surrogate pair
    // does not.
    for (const bool broken : {false, true}) {
        Volume volume;
        const uint32_t folder = volume.AddFolder(kRoot, u"folder");
        volume.AddFile(folder, broken ? u"lone \xD800 surrogate" : u"pair \xD83D\xDE42");
        FileTable table;
        ASSERT_TRUE(ReadTable(table, volume)) << table.Failure();
        EXPECT_EQ(TableNamesListable(table), !broken) << (broken ? "broken" : "sound");
    }
}

}  // namespace
