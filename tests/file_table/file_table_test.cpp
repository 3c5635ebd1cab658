// The file table over volumes made in memory: the tree it builds, the order
// of names, and every way a table can fail to add up.
#include "indexer/file_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/file_table/synthetic_volume.h"
#include "tests/file_table/table_text.h"

using namespace synthetic;
using Names = std::vector<std::string>;

namespace {

// The root folder's record number, taken from FileTable itself so the tests use the same value the
// table checks against.
constexpr uint32_t kRoot = FileTable::kRoot;
// RecordNamed returns this when no listed name matches, as in the short-name case where a name
// only in the short space is not found.
constexpr uint32_t kNone = ~0u;

// Reads from an image held in memory; a read that breaks the alignment the
// reader promises fails the test.
struct ImageReader {
    // Must outlive every read. The closure from Read() holds `this`, and each read goes through
    // Image, so both the ImageReader and the image must stay alive until FileTable::Read returns.
    const Bytes* Image;
    // Optional hook that runs before each copy. Returning false makes the read fail, which lets
    // tests cause read errors or watch which offsets are read.
    std::function<bool(uint64_t offset, size_t length)> Before;

    VolumeRead Read() {
        // Uses EXPECT rather than ASSERT, so a misaligned read is recorded while the read still
        // goes ahead. The table's own result is then checked as usual.
        return [this](uint64_t offset, void* out, size_t length) {
            EXPECT_EQ(offset % 4096, 0u) << "read at " << offset;
            EXPECT_EQ(length % 4096, 0u) << "read of " << length;
            if (Before && !Before(offset, length)) return false;
            // Written as two comparisons so that offset + length is never computed and cannot
            // wrap. A read that reaches past the image fails instead of copying out of bounds.
            if (offset > Image->size() || length > Image->size() - offset) return false;
            std::memcpy(out, Image->data() + offset, length);
            return true;
        };
    }
};

// Builds the image once from the volume and reads it through an ImageReader on this stack frame.
// The table's Read finishes before either one goes away.
bool ReadTable(FileTable& table, Volume& volume, const std::atomic<bool>* stop = nullptr) {
    const Bytes image = volume.Image();
    ImageReader reader{&image, nullptr};
    // A null stop pointer means the read cannot be stopped.
    return table.Read(reader.Read(), stop);
}

// A small tree: docs/ with a.txt, and top.bin in the root.
struct SmallTree {
    // Three named records under the root. Tests that expect Entries() == 3 count these names:
    // docs, a.txt and top.bin.
    Volume V;
    uint32_t Docs, A, Top;
    // top.bin's size of 70000 is larger than a 1024-byte record. The DataLargerThanAllocated case
    // edits top.bin's data attribute rather than a.txt's.
    SmallTree() {
        Docs = V.AddFolder(kRoot, u"docs");
        A = V.AddFile(Docs, u"a.txt", 300);
        Top = V.AddFile(kRoot, u"top.bin", 70000);
    }
};

// Where record number's first attribute starts in the synthetic layout.
size_t FirstAttribute(const Bytes& record) {
    // A little-endian 16-bit value at byte 0x14. The record must hold at least 0x16 bytes.
    return size_t(record[0x14] | record[0x15] << 8);
}

// The root lists only the two names added here; record 11 lists none. Folders report size 0, and
// the attributes come from the standard information that AddFolder and AddFile write.
TEST(FileTable, ListsTheTreeWithoutTheVolumesOwnRecords) {
    SmallTree t;
    FileTable table;
    ASSERT_TRUE(ReadTable(table, t.V)) << table.Failure();
    EXPECT_EQ(NamesIn(table, kRoot), (Names{"docs", "top.bin"}));
    EXPECT_EQ(NamesIn(table, t.Docs), (Names{"a.txt"}));
    EXPECT_EQ(NamesIn(table, 11), Names{}) << "$Extend's children are the volume's own";
    // Entries() counts listed names: docs, top.bin and a.txt.
    EXPECT_EQ(table.Entries(), 3u);
    EXPECT_TRUE(table.IsFolder(t.Docs));
    EXPECT_FALSE(table.IsFolder(t.A));
    EXPECT_EQ(table.Size(t.A), 300u);
    EXPECT_EQ(table.Size(t.Top), 70000u);
    EXPECT_EQ(table.Size(t.Docs), 0u);
    EXPECT_EQ(table.Attributes(t.Docs), 0x30u);
    EXPECT_EQ(table.Attributes(t.A), 0x20u);
    EXPECT_STREQ(table.Failure(), "");
}

TEST(FileTable, ShortNamesAreNotListedApart) {
    Volume v;
    // The long name is given the Win32 space only. The line after adds its short DOS name to the
    // same record, so one record holds two names but appears once.
    const uint32_t file = v.AddFile(kRoot, u"Long File Name.txt", 5, kWin32);
    v.At(file).Attributes.push_back(FileName(v.Ref(kRoot), u"LONGFI~1.TXT", kDos));
    const uint32_t both = v.AddFile(kRoot, u"SHORT.TXT", 5, kWin32AndDos);
    const uint32_t posix = v.AddFile(kRoot, u"posix name", 5, kPosix);
    // A record whose only name is a short one is in no listing at all.
    const uint32_t dosOnly = v.AddFile(kRoot, u"ONLY~1", 5, kDos);
    FileTable table;
    ASSERT_TRUE(ReadTable(table, v)) << table.Failure();
    // The expected order compares without regard to case: "L" < "p" < "S" once both sides are
    // upper-cased.
    EXPECT_EQ(NamesIn(table, kRoot), (Names{"Long File Name.txt", "posix name", "SHORT.TXT"}));
    EXPECT_EQ(RecordNamed(table, kRoot, "Long File Name.txt"), file);
    EXPECT_EQ(RecordNamed(table, kRoot, "SHORT.TXT"), both);
    EXPECT_EQ(RecordNamed(table, kRoot, "posix name"), posix);
    // Streaming dosOnly means a failure message shows which record was expected to be absent.
    EXPECT_EQ(RecordNamed(table, kRoot, "ONLY~1"), kNone) << dosOnly;
}

TEST(FileTable, EachHardLinkIsListedInItsOwnFolder) {
    SmallTree t;
    // Each extra FileName attribute on a.txt's record is a hard link. One goes to the root and one
    // to docs, the folder a.txt is already in.
    t.V.At(t.A).Attributes.push_back(FileName(t.V.Ref(kRoot), u"link in root"));
    t.V.At(t.A).Attributes.push_back(FileName(t.V.Ref(t.Docs), u"second in docs"));
    FileTable table;
    ASSERT_TRUE(ReadTable(table, t.V)) << table.Failure();
    EXPECT_EQ(NamesIn(table, kRoot), (Names{"docs", "link in root", "top.bin"}));
    EXPECT_EQ(NamesIn(table, t.Docs), (Names{"a.txt", "second in docs"}));
    EXPECT_EQ(RecordNamed(table, kRoot, "link in root"), t.A);
    EXPECT_EQ(RecordNamed(table, t.Docs, "second in docs"), t.A);
    // Two more names than SmallTree's three, although no record was added. Entries() counts names,
    // not records.
    EXPECT_EQ(table.Entries(), 5u);
}

TEST(FileTable, NamesOfRecordsNotInUseOrReusedStayOut) {
    SmallTree t;
    const uint32_t gone = t.V.AddFile(kRoot, u"deleted file");
    // Flags = 0 marks the record as not in use, so its name is dropped.
    t.V.At(gone).Flags = 0;
    const uint32_t goneFolder = t.V.AddFolder(kRoot, u"deleted folder");
    t.V.AddFile(goneFolder, u"left inside");
    const uint32_t orphanFolder = t.V.AddFolder(goneFolder, u"folder left inside");
    t.V.AddFile(orphanFolder, u"deeper");
    // The deleted folder's record is freed after its children are made. Its children are still in
    // use, but they are reached only through a folder that is gone, so none of them is listed
    // anywhere.
    t.V.At(goneFolder).Flags = 0;
    // A name whose folder's record was reused since: the folder is not its folder.
    t.V.AddFile(t.Docs, u"stale parent");
    // Raising docs' sequence number to 7 makes every reference made before this line stale,
    // including the parent of "stale parent".
    t.V.At(t.Docs).Sequence = 7;
    // Gives a.txt's name attribute a fresh reference that carries the new sequence. a.txt stays
    // listed while "stale parent" drops out.
    t.V.At(t.A).Attributes[1] = FileName(t.V.Ref(t.Docs), u"a.txt");
    FileTable table;
    ASSERT_TRUE(ReadTable(table, t.V)) << table.Failure();
    EXPECT_EQ(NamesIn(table, kRoot), (Names{"docs", "top.bin"}));
    EXPECT_EQ(NamesIn(table, t.Docs), (Names{"a.txt"}));
    // orphanFolder's record is still in use, but its chain up to the root passes through the freed
    // folder. Nothing is listed under it.
    EXPECT_EQ(NamesIn(table, orphanFolder), Names{});
    EXPECT_EQ(table.Entries(), 3u);
    // A freed folder has no names of its own either.
    EXPECT_EQ(table.NameCount(goneFolder), 0u);
}

TEST(FileTable, ExtensionRecordsAddNamesAndSizesToTheirBase) {
    Volume v;
    const uint32_t docs = v.AddFolder(kRoot, u"docs");
    // An extension before its base in the table, and one after it.
    const uint32_t early = v.NextFree();
    // Claims the record before base is taken, so base gets a later number and early sits ahead of
    // its base in the table.
    v.At(early);
    const uint32_t base = v.NextFree();
    v.At(base).Attributes = {StandardInformation(0x20), FileName(v.Ref(kRoot), u"base name"),
                             LargeData(9000, 3)};
    const uint32_t late = v.NextFree();
    // The extensions point back to base by reference, and they carry names and a data attribute.
    // Their names are listed as base's, in the folders their references give.
    v.At(early).Base = v.Ref(base);
    v.At(early).Attributes = {FileName(v.Ref(docs), u"name in extension"), LargeData(5000000000)};
    v.At(late).Base = v.Ref(base);
    v.At(late).Attributes = {FileName(v.Ref(kRoot), u"another extension name")};
    // An extension left behind by an earlier life of the base record.
    const uint32_t stale = v.NextFree();
    // Sequence 99 does not match base's current reference, so this extension belongs to an earlier
    // use of the record and its name stays out.
    v.At(stale).Base = Reference(base, 99);
    v.At(stale).Attributes = {FileName(v.Ref(kRoot), u"stale extension name")};
    FileTable table;
    ASSERT_TRUE(ReadTable(table, v)) << table.Failure();
    EXPECT_EQ(NamesIn(table, kRoot), (Names{"another extension name", "base name", "docs"}));
    EXPECT_EQ(NamesIn(table, docs), (Names{"name in extension"}));
    EXPECT_EQ(RecordNamed(table, docs, "name in extension"), base);
    EXPECT_EQ(RecordNamed(table, kRoot, "another extension name"), base);
    // 5000000000 is larger than 32 bits, so sizes must be held as 64-bit values.
    EXPECT_EQ(table.Size(base), 5000000000u) << "the extent at cluster 0 gives the size";
}

// The size is taken from the unnamed data stream only. Named streams are ignored, and folders
// report 0 even with an unnamed stream.
TEST(FileTable, SizesComeFromTheUnnamedStream) {
    Volume v;
    const uint32_t empty = v.AddFile(kRoot, u"empty", 0);
    const uint32_t resident = v.AddFile(kRoot, u"resident", 300);
    // (5 << 30) + 3 = 5368709123. This is past 4 GiB, so the top bits must survive.
    const uint32_t large = v.AddFile(kRoot, u"large", (uint64_t(5) << 30) + 3);
    const uint32_t streams = v.AddFile(kRoot, u"with streams", 12);
    v.At(streams).Attributes.push_back(ResidentData(400, u"named"));
    const uint32_t folderWithStream = v.AddFolder(kRoot, u"folder with stream");
    // A folder given an unnamed stream still reports size 0.
    v.At(folderWithStream).Attributes.push_back(ResidentData(77));
    FileTable table;
    ASSERT_TRUE(ReadTable(table, v)) << table.Failure();
    EXPECT_EQ(table.Size(empty), 0u);
    EXPECT_EQ(table.Size(resident), 300u);
    EXPECT_EQ(table.Size(large), (uint64_t(5) << 30) + 3);
    EXPECT_EQ(table.Size(streams), 12u) << "named streams do not count";
    EXPECT_EQ(table.Size(folderWithStream), 0u) << "folders report 0";
}

// A folder is recognized by either of two marks. Reparse points are taken from the attribute, and
// the reported attribute bits are masked.
TEST(FileTable, FoldersAndReparsePointsAreFlagged) {
    Volume v;
    const uint32_t byFlag = v.AddFolder(kRoot, u"flag only");
    // Drops the folder's last attribute and keeps the record's flags. byFlag is a folder by its
    // flags alone.
    v.At(byFlag).Attributes.pop_back();
    const uint32_t byIndex = v.AddFolder(kRoot, u"index only");
    // Keeps only the in-use flag and clears the rest. byIndex is a folder only through the
    // attribute AddFolder gave it.
    v.At(byIndex).Flags = kInUse;
    const uint32_t link = v.AddFile(kRoot, u"link", 0);
    v.At(link).Attributes = {StandardInformation(0x20 | 0x400), FileName(v.Ref(kRoot), u"link"),
                             ReparsePoint()};
    const uint32_t junction = v.AddFolder(kRoot, u"junction");
    v.At(junction).Attributes.push_back(ReparsePoint());
    const uint32_t hidden = v.AddFile(kRoot, u"hidden", 1);
    // Input 0x10000026. The top bit is dropped and 0x26 is kept, as checked below.
    v.At(hidden).Attributes[0] = StandardInformation(0x02 | 0x04 | 0x20 | 0x10000000);
    FileTable table;
    ASSERT_TRUE(ReadTable(table, v)) << table.Failure();
    EXPECT_TRUE(table.IsFolder(byFlag));
    EXPECT_TRUE(table.IsFolder(byIndex));
    EXPECT_FALSE(table.IsReparsePoint(byIndex));
    EXPECT_TRUE(table.IsReparsePoint(link));
    EXPECT_FALSE(table.IsFolder(link));
    // 0x20 | 0x400 from the standard information passes through unchanged.
    EXPECT_EQ(table.Attributes(link), 0x420u);
    EXPECT_TRUE(table.IsReparsePoint(junction));
    EXPECT_TRUE(table.IsFolder(junction));
    // AddFolder writes 0x30 (see SmallTree's docs). The reparse attribute added here brings 0x400,
    // which gives 0x430 even though the standard information never set that bit.
    EXPECT_EQ(table.Attributes(junction), 0x430u) << "the reparse bit follows the attribute";
    EXPECT_EQ(table.Attributes(hidden), 0x26u) << "NTFS's own bits are not the listing's";
}

// The key is read from standard information's second argument. alike repeats shared's key, so
// equal keys are kept and not made unique.
TEST(FileTable, FoldersTellTheKeyOfTheirSecurityDescriptor) {
    Volume v;
    const uint32_t shared = v.AddFolder(kRoot, u"shared");
    v.At(shared).Attributes[0] = StandardInformation(0x10, 0x100);
    const uint32_t alike = v.AddFolder(shared, u"alike");
    v.At(alike).Attributes[0] = StandardInformation(0x10, 0x100);
    const uint32_t own = v.AddFolder(kRoot, u"own");
    v.At(own).Attributes[0] = StandardInformation(0x10, 0x2a7);
    const uint32_t old = v.AddFolder(kRoot, u"old");
    // Built with a third argument and key 0, so the table keeps 0.
    v.At(old).Attributes[0] = StandardInformation(0x10, 0, 0x30);
    FileTable table;
    ASSERT_TRUE(ReadTable(table, v)) << table.Failure();
    EXPECT_EQ(table.SecurityId(shared), 0x100u);
    EXPECT_EQ(table.SecurityId(alike), 0x100u);
    EXPECT_EQ(table.SecurityId(own), 0x2a7u);
    EXPECT_EQ(table.SecurityId(old), 0u) << "a volume before NTFS 3.0 keeps no key";
    // A record number far past the table returns 0 and does not fail.
    EXPECT_EQ(table.SecurityId(1u << 30), 0u);
}

// Folders without a key but with their own descriptor get a key the table makes. Equal descriptor
// bytes share one key; different bytes get different keys.
TEST(FileTable, FoldersKeepingTheirOwnDescriptorShareAKeyWhenItsBytesAreEqual) {
    Volume v;
    // Clears the volume's key and attaches a descriptor filled with fill. Folders given the same
    // fill have byte-equal descriptors.
    auto own = [&v](uint32_t folder, uint8_t fill) {
        v.At(folder).Attributes[0] = StandardInformation(0x10, 0, 0x30);
        v.At(folder).Attributes.push_back(OwnSecurityDescriptor(fill));
    };
    const uint32_t a = v.AddFolder(kRoot, u"a"), b = v.AddFolder(kRoot, u"b");
    const uint32_t c = v.AddFolder(a, u"c"), keyed = v.AddFolder(kRoot, u"keyed");
    own(a, 1);
    own(b, 2);
    own(c, 1);
    v.At(keyed).Attributes[0] = StandardInformation(0x10, 0x100);
    v.At(keyed).Attributes.push_back(OwnSecurityDescriptor(1));
    FileTable table;
    ASSERT_TRUE(ReadTable(table, v)) << table.Failure();
    // The made key is never 0. 0 is what a folder with no key at all reports.
    EXPECT_NE(table.SecurityId(a), 0u);
    EXPECT_EQ(table.SecurityId(a), table.SecurityId(c));
    EXPECT_NE(table.SecurityId(a), table.SecurityId(b));
    // keyed also holds descriptor bytes equal to a's. Its volume key 0x100 is still reported, not
    // the key made for a and c.
    EXPECT_EQ(table.SecurityId(keyed), 0x100u) << "the volume's own key comes first";
}

// One ordering case. Made gives the UTF-16 names in creation order, and Listed gives the expected
// listing as UTF-8.
struct OrderCase {
    const char* Name;
    std::vector<std::u16string> Made;  // in the order they are made
    Names Listed;
};

// Each OrderCase is used as a separate test, named after its Name field.
class FileTableOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(FileTableOrder, FolderListsInTheFileSystemsNameOrder) {
    Volume v;
    // Every name goes in the POSIX space, so names that differ only by case can share a folder.
    for (const std::u16string& name : GetParam().Made) v.AddFile(kRoot, name, 1, kPosix);
    FileTable table;
    ASSERT_TRUE(ReadTable(table, v)) << table.Failure();
    EXPECT_EQ(NamesIn(table, kRoot), GetParam().Listed);
}

// Names are compared after upper-casing, one UTF-16 code unit at a time, and ties are broken by
// raw value. CaseTwins: A and a both upper-case to 0x41, so 0x41 beats 0x61. ShorterPrefixFirst:
// after "AB", the next units are space 0x20, '.' 0x2E, 'C' 0x43 and '_' 0x5F.
// CodeUnitsNotCodePoints: U+1F642 is stored as 0xD83D 0xDE42, so it falls between 0x6587 and
// 0xFF21.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTableOrder,
    ::testing::Values(OrderCase{"CaseTwins", {u"a", u"A", u"b", u"B"}, {"A", "a", "B", "b"}},
                      OrderCase{"ShorterPrefixFirst",
                                {u"abc", u"AB_", u"ab.txt", u"ab c", u"ab", u"a"},
                                {"a", "ab", "ab c", "ab.txt", "abc", "AB_"}},
                      OrderCase{"PunctuationAgainstCapitals",
                                {u"~t", u"_x", u"z", u"Z", u"1z", u".hid", u"a2", u"B1"},
                                {".hid", "1z", "a2", "B1", "Z", "z", "_x", "~t"}},
                      OrderCase{"LettersPastAscii",
                                {u"\u00C4b", u"\u00E4", u"b", u"\u00FF", u"\u0178", u"z"},
                                {"b", "z", "\u00E4", "\u00C4b", "\u00FF", "\u0178"}},
                      OrderCase{"CodeUnitsNotCodePoints",
                                {u"\uFF21", u"\U0001F642", u"\u6587"},
                                {"\u6587", "\U0001F642", "\uFF21"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.Name; });

// The ordering is taken from the table stored in the volume, not from a fixed one.
TEST(FileTable, OrderFollowsTheVolumesOwnUpcaseTable) {
    Volume v;
    // A volume whose table upper-cases ä to A sorts it among the a's.
    v.Upcase[0xE4] = 'A';
    for (const char16_t* name : {u"ab", u"\u00E4", u"a", u"b"}) v.AddFile(kRoot, name, 1);
    FileTable table;
    ASSERT_TRUE(ReadTable(table, v)) << table.Failure();
    EXPECT_EQ(NamesIn(table, kRoot), (Names{"a", "\u00E4", "ab", "b"}));
}

// How the volume is laid out. MftPieces is how many pieces the table is split into, and MftListed
// says whether those pieces are recorded through an attribute list.
struct Geometry {
    const char* Name;
    uint32_t ClusterBytes;
    uint32_t RecordBytes;
    uint64_t MftCluster;
    uint32_t MftPieces;
    bool MftListed;
};

class FileTableGeometry : public ::testing::TestWithParam<Geometry> {};

// The same 61-record tree is read under each geometry. Names and sizes must come out the same
// wherever records fall.
TEST_P(FileTableGeometry, ReadsTheSameTree) {
    const Geometry& g = GetParam();
    Volume v;
    v.ClusterBytes = g.ClusterBytes;
    v.RecordBytes = g.RecordBytes;
    v.MftCluster = g.MftCluster;
    v.MftPieces = g.MftPieces;
    v.MftListed = g.MftListed;
    // 96 records leave room for the system records, docs and the 60 files.
    v.Records = 96;
    const uint32_t docs = v.AddFolder(kRoot, u"docs");
    // Names in records on both sides of every piece's edge.
    std::vector<uint32_t> files;
    // i gives the letter 'A' + i % 26 and the suffix 'a' + i / 26. So i = 25 is "file Za", i = 51
    // is "file Zb" and i = 59 is "file Hc".
    for (int i = 0; i < 60; ++i) {
        files.push_back(v.AddFile(docs,
                                  u"file " + std::u16string(1, char16_t('A' + i % 26)) +
                                      std::u16string(1, char16_t('a' + i / 26)),
                                  uint64_t(i) * 1000));
    }
    FileTable table;
    ASSERT_TRUE(ReadTable(table, v)) << table.Failure();
    ASSERT_EQ(table.NameCount(docs), 60u);
    EXPECT_EQ(Utf8(table.NameAt(docs, 0)), "file Aa");
    // Sorted by letter first, the last name is "file Zb". The suffix c only goes as far as H.
    EXPECT_EQ(Utf8(table.NameAt(docs, 59)), "file Zb");
    for (int i = 0; i < 60; ++i) EXPECT_EQ(table.Size(files[i]), uint64_t(i) * 1000) << i;
}

// SmallClustersOffAlignment puts the table at 33 × 512 = 16896 bytes, which is not a multiple of
// 4096. The reader still expects aligned reads, so the table is read from the aligned block around
// it. ListedPiecesOffAlignment does the same at 17 × 512 = 8704.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTableGeometry,
    ::testing::Values(Geometry{"Usual", 4096, 1024, 4, 1, false},
                      Geometry{"SmallClustersOffAlignment", 512, 1024, 33, 1, false},
                      Geometry{"RecordsSplitAcrossPieces", 512, 1024, 35, 7, false},
                      Geometry{"LargeRecords", 4096, 4096, 4, 1, false},
                      Geometry{"RecordOfTwoClusters", 2048, 4096, 9, 1, false},
                      Geometry{"LargeClusters", 65536, 1024, 1, 1, false},
                      Geometry{"TableInPieces", 4096, 1024, 4, 5, false},
                      Geometry{"TablePiecesThroughItsAttributeList", 4096, 1024, 4, 3, true},
                      Geometry{"ListedPiecesOffAlignment", 512, 1024, 17, 4, true}),
    [](const ::testing::TestParamInfo<Geometry>& info) { return info.param.Name; });

// Edits the first attribute of type in record's bytes.
void EditAttribute(Bytes& record, uint32_t type, const std::function<void(uint8_t*)>& edit) {
    // Walks the attributes by their 16-bit length from where FirstAttribute points. at + 8 <= size
    // keeps the type and length reads inside the record.
    size_t at = FirstAttribute(record);
    while (at + 8 <= record.size()) {
        const uint32_t t = uint32_t(record[at] | record[at + 1] << 8 | record[at + 2] << 16 |
                                    uint32_t(record[at + 3]) << 24);
        const uint32_t length = uint32_t(record[at + 4] | record[at + 5] << 8);
        if (t == type) {
            edit(record.data() + at);
            return;
        }
        // Stops at the end marker or at a zero length. A zero length would otherwise loop on the
        // same attribute forever.
        if (t == 0xFFFFFFFF || length == 0) break;
        at += length;
    }
    // Reached only when no attribute of that type comes before the end or the record runs out. The
    // edit is then skipped.
    ADD_FAILURE() << "no attribute " << type;
}

// Break damages a fresh SmallTree, and Why is the exact Failure() text the read must report.
struct BadCase {
    const char* Name;
    std::function<void(SmallTree&)> Break;
    const char* Why;
};

class FileTableRejects : public ::testing::TestWithParam<BadCase> {};

// Every rejection leaves the table as if never read: no names, no entries and no memory held.
TEST_P(FileTableRejects, AndHoldsNothing) {
    SmallTree t;
    GetParam().Break(t);
    FileTable table;
    EXPECT_FALSE(ReadTable(table, t.V));
    EXPECT_STREQ(table.Failure(), GetParam().Why);
    EXPECT_EQ(table.Entries(), 0u);
    EXPECT_EQ(table.NameCount(kRoot), 0u);
    EXPECT_EQ(table.MemoryBytes(), 0u);
}

// Assigns Tamper, so it replaces any earlier tamper on the tree. Only the record numbered which is
// edited.
void TamperRecord(SmallTree& t, uint32_t which, std::function<void(Bytes&)> edit) {
    t.V.Tamper = [which, edit](uint32_t record, Bytes& bytes) {
        if (record == which) edit(bytes);
    };
}

// Each case damages the tree one way and names the failure it expects. Record 0 is the table's own
// record, so "TableRecordUpdateSequence" breaks the table itself rather than a.txt.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTableRejects,
    ::testing::Values(
        BadCase{"SectorTailNotTheUpdateSequence",
                [](SmallTree& t) { TamperRecord(t, t.A, [](Bytes& b) { b[510] ^= 1; }); },
                "update sequence mismatch"},
        BadCase{"UpdateSequenceOfWrongLength",
                [](SmallTree& t) { TamperRecord(t, t.A, [](Bytes& b) { Put16(b, 6, 2); }); },
                "update sequence mismatch"},
        BadCase{"UpdateSequencePastRecord",
                [](SmallTree& t) { TamperRecord(t, t.A, [](Bytes& b) { Put16(b, 4, 1020); }); },
                "update sequence mismatch"},
        BadCase{"TableRecordUpdateSequence",
                [](SmallTree& t) { TamperRecord(t, 0, [](Bytes& b) { b[1022] ^= 0x40; }); },
                "update sequence mismatch"},
        BadCase{"UsedPastRecord",
                [](SmallTree& t) { TamperRecord(t, t.A, [](Bytes& b) { Put32(b, 0x18, 2000); }); },
                "record header out of range"},
        BadCase{"AllocatedNotTheRecordSize",
                [](SmallTree& t) { TamperRecord(t, t.A, [](Bytes& b) { Put32(b, 0x1C, 512); }); },
                "record header out of range"},
        BadCase{"FirstAttributeInsideHeader",
                [](SmallTree& t) { TamperRecord(t, t.A, [](Bytes& b) { Put16(b, 0x14, 0x10); }); },
                "record header out of range"},
        BadCase{"RecordNumberNotItsPlace",
                [](SmallTree& t) { TamperRecord(t, t.A, [](Bytes& b) { Put32(b, 0x2C, 40); }); },
                "record header out of range"},
        BadCase{"AttributeOfNoLength",
                [](SmallTree& t) {
                    // Sets the first attribute's length to 0.
                    TamperRecord(t, t.A, [](Bytes& b) { Put32(b, FirstAttribute(b) + 4, 0); });
                },
                "attribute lengths out of range"},
        BadCase{"AttributePastUsed",
                [](SmallTree& t) {
                    // The first attribute's length is made large enough to run past the bytes the
                    // record uses.
                    TamperRecord(t, t.A, [](Bytes& b) { Put32(b, FirstAttribute(b) + 4, 0x3F8); });
                },
                "attribute lengths out of range"},
        BadCase{"AttributeLengthOdd",
                [](SmallTree& t) {
                    TamperRecord(t, t.A, [](Bytes& b) { b[FirstAttribute(b) + 4] += 4; });
                },
                "attribute lengths out of range"},
        BadCase{"NoEndMarker", [](SmallTree& t) { t.V.At(t.A).EndMarker = false; },
                "attribute lengths out of range"},
        BadCase{"ValuePastAttribute",
                [](SmallTree& t) {
                    // The name attribute's value length is set to 0x400, more than the attribute
                    // holds.
                    TamperRecord(t, t.A, [](Bytes& b) {
                        EditAttribute(b, kAttrFileName,
                                      [](uint8_t* a) { Put32Raw(a + 0x10, 0x400); });
                    });
                },
                "attribute lengths out of range"},
        BadCase{"NameRunsOffItsRecord",
                [](SmallTree& t) {
                    TamperRecord(t, t.A, [](Bytes& b) {
                        // A name length of 250 code units runs past the end of its record.
                        EditAttribute(b, kAttrFileName, [](uint8_t* a) { a[0x18 + 0x40] = 250; });
                    });
                },
                "file name out of range"},
        BadCase{"NameOfNoLength",
                [](SmallTree& t) {
                    TamperRecord(t, t.A, [](Bytes& b) {
                        // A name of zero code units is rejected as out of range rather than being
                        // listed empty.
                        EditAttribute(b, kAttrFileName, [](uint8_t* a) { a[0x18 + 0x40] = 0; });
                    });
                },
                "file name out of range"},
        BadCase{"NameSpaceUnknown",
                [](SmallTree& t) {
                    TamperRecord(t, t.A, [](Bytes& b) {
                        // The name-space byte is set to 4, a value the table rejects.
                        EditAttribute(b, kAttrFileName, [](uint8_t* a) { a[0x18 + 0x41] = 4; });
                    });
                },
                "file name space unknown"},
        BadCase{"NameWithSlash", [](SmallTree& t) { t.V.AddFile(kRoot, u"a/b"); },
                "file name holds a separator"},
        BadCase{"NameWithNul", [](SmallTree& t) { t.V.AddFile(kRoot, std::u16string(u"a\0b", 3)); },
                "file name holds a separator"},
        BadCase{"NameDotDot", [](SmallTree& t) { t.V.AddFolder(t.Docs, u".."); },
                "file name is a dot"},
        BadCase{"ParentLoop",
                [](SmallTree& t) {
                    // one and two each name the other as parent. Walking up never reaches the
                    // root.
                    const uint32_t one = t.V.AddFolder(kRoot, u"one");
                    const uint32_t two = t.V.AddFolder(one, u"two");
                    // Attributes[1] is the record's name. Replacing it moves one under its own
                    // child two.
                    t.V.At(one).Attributes[1] = FileName(t.V.Ref(two), u"one");
                },
                "parent loop"},
        BadCase{"FolderItsOwnParent",
                [](SmallTree& t) {
                    const uint32_t self = t.V.AddFolder(kRoot, u"self");
                    // A folder whose parent reference is itself.
                    t.V.At(self).Attributes[1] = FileName(t.V.Ref(self), u"self");
                },
                "parent loop"},
        BadCase{"ParentIsAFile", [](SmallTree& t) { t.V.AddFile(t.A, u"under a file"); },
                "parent is not a folder"},
        BadCase{"FolderWithTwoNames",
                [](SmallTree& t) {
                    // A file may have several names, as in the hard-link test, but a folder may
                    // not.
                    t.V.At(t.Docs).Attributes.push_back(FileName(t.V.Ref(kRoot), u"docs again"));
                },
                "folder with two names"},
        BadCase{"EqualNamesInAFolder", [](SmallTree& t) { t.V.AddFile(t.Docs, u"a.txt"); },
                "two equal names in a folder"},
        BadCase{"FileWithoutData", [](SmallTree& t) { t.V.At(t.A).Attributes.pop_back(); },
                "file without a data stream"},
        BadCase{"TwoDataStreams",
                [](SmallTree& t) { t.V.At(t.A).Attributes.push_back(ResidentData(3)); },
                "two data streams"},
        BadCase{"DataLargerThanAllocated",
                [](SmallTree& t) {
                    // Grows the data size of top.bin's data attribute past what is allocated for
                    // it.
                    TamperRecord(t, t.Top, [](Bytes& b) {
                        EditAttribute(b, kAttrData,
                                      [](uint8_t* a) { Put32Raw(a + 0x30, 0x7FFFFFFF); });
                    });
                },
                "data size out of range"},
        BadCase{"StandardInformationTooShort",
                [](SmallTree& t) {
                    // An 8-byte standard information is too short to read the fields the table
                    // needs.
                    t.V.At(t.A).Attributes[0] = Resident(kAttrStandardInformation, Bytes(8));
                },
                "standard information out of range"},
        BadCase{"RecordMarkedBad",
                [](SmallTree& t) {
                    // Only the first four bytes of the record change.
                    TamperRecord(t, t.A, [](Bytes& b) { std::memcpy(b.data(), "BAAD", 4); });
                },
                "record marked bad"},
        BadCase{"ExtensionOfNoRecord",
                [](SmallTree& t) {
                    const uint32_t e = t.V.NextFree();
                    // Record 100000 is beyond the table, so the extension's base cannot be found.
                    t.V.At(e).Base = Reference(100000, 1);
                },
                "extension of no record"},
        BadCase{"ParentOutOfTheTable",
                [](SmallTree& t) {
                    const uint32_t f = t.V.AddFile(kRoot, u"far");
                    // The parent record number 1 << 30 is past the end of the table.
                    t.V.At(f).Attributes[1] = FileName(Reference(1 << 30, 1), u"far");
                },
                "parent out of the table"},
        BadCase{"RootNotAFolder",
                [](SmallTree& t) {
                    // Clearing the flags and the last attribute leaves the root with neither mark
                    // the folders test accepts.
                    t.V.At(kRoot).Flags = kInUse;
                    t.V.At(kRoot).Attributes.pop_back();
                },
                "root folder missing"},
        BadCase{"UpcaseTableMissing", [](SmallTree& t) { t.V.At(10).Flags = 0; },
                "upcase table out of range"},
        BadCase{"ListedExtentNotWhereTheListSays",
                [](SmallTree& t) {
                    // Splits the table into three pieces and lists them through an attribute list.
                    // Record 15's data attribute is then edited so it no longer matches where the
                    // list puts it.
                    t.V.MftPieces = 3;
                    t.V.MftListed = true;
                    TamperRecord(t, 15, [](Bytes& b) {
                        EditAttribute(b, kAttrData, [](uint8_t* a) { a[0x10] += 1; });
                    });
                },
                "table extent missing"},
        BadCase{"ListedExtentsWithAGap",
                [](SmallTree& t) {
                    t.V.MftPieces = 3;
                    t.V.MftListed = true;
                    // Record 0 holds the attribute list. Moving the second entry's first cluster
                    // by one leaves a gap in the listed runs.
                    TamperRecord(t, 0, [](Bytes& b) {
                        // The second entry of the attribute list: its first cluster.
                        EditAttribute(b, kAttrAttributeList,
                                      [](uint8_t* a) { a[0x18 + 0x28] += 1; });
                    });
                },
                "table runs out of order"},
        BadCase{"NotNtfs",
                [](SmallTree& t) {
                    // Overwrites the eight bytes at offset 3 in the boot sector, so the
                    // file-system name no longer matches.
                    t.V.TamperBoot = [](Bytes& s) { std::memcpy(s.data() + 3, "FAT32   ", 8); };
                },
                "not NTFS"},
        BadCase{"SectorSizeNotAPowerOfTwo",
                [](SmallTree& t) { t.V.TamperBoot = [](Bytes& s) { Put16(s, 0x0B, 600); }; },
                "not NTFS"},
        BadCase{"RecordSizeAbsurd",
                [](SmallTree& t) { t.V.TamperBoot = [](Bytes& s) { s[0x40] = uint8_t(-30); }; },
                "not NTFS"},
        BadCase{"TableOutsideTheVolume",
                [](SmallTree& t) { t.V.TamperBoot = [](Bytes& s) { Put64(s, 0x30, 1 << 20); }; },
                "not NTFS"},
        BadCase{"TableRunsOutsideTheVolume",
                [](SmallTree& t) { t.V.TamperBoot = [](Bytes& s) { Put64(s, 0x28, 8 * 8); }; },
                "table runs out of range"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.Name; });

// Reads below 16384 succeed and every later one fails. The failure is reported as "read error",
// not as a malformed table.
TEST(FileTable, ReadErrorFailsTheTable) {
    SmallTree t;
    const Bytes image = t.V.Image();
    // The hook looks only at the offset, so a read that starts below 16384 succeeds whatever its
    // length.
    ImageReader reader{&image, [](uint64_t offset, size_t) { return offset < 16384; }};
    FileTable table;
    EXPECT_FALSE(table.Read(reader.Read(), nullptr));
    EXPECT_STREQ(table.Failure(), "read error");
}

// A failed read clears what an earlier successful read held. Nothing from the earlier read
// survives.
TEST(FileTable, FailedReadEmptiesATableReadBefore) {
    SmallTree t;
    const Bytes image = t.V.Image();
    bool failing = false;
    ImageReader reader{&image, [&failing](uint64_t, size_t) { return !failing; }};
    FileTable table;
    ASSERT_TRUE(table.Read(reader.Read(), nullptr)) << table.Failure();
    ASSERT_EQ(table.Entries(), 3u);
    // The same reader and image now fail every read.
    failing = true;
    EXPECT_FALSE(table.Read(reader.Read(), nullptr));
    EXPECT_EQ(table.Entries(), 0u);
    EXPECT_EQ(table.NameCount(t.Docs), 0u);
    EXPECT_FALSE(table.IsFolder(t.Docs));
}

// Stop is checked between chunks. A stop set during the first 4 MiB read is seen before the second
// chunk is requested.
TEST(FileTable, StopEndsTheReadBeforeTheNextChunk) {
    // A table of two 4 MiB chunks; the stop comes while the first is read.
    Volume v;
    v.Records = 8192;
    v.AddFile(kRoot, u"file");
    const Bytes image = v.Image();
    // The byte offset where the table starts. Chunks are measured from here.
    const uint64_t mftStart = v.MftCluster * v.ClusterBytes;
    // 4 << 20 is 4194304 bytes, so the second chunk starts one chunk after mftStart.
    const uint64_t secondChunk = mftStart + (4 << 20);
    std::atomic<bool> stop{false};
    bool holdAtFirstChunk = true;
    bool secondRead = false;
    ImageReader reader{&image, [&](uint64_t offset, size_t length) {
                           if (offset >= secondChunk && offset < secondChunk + (4 << 20))
                               secondRead = true;
                           // Sets stop only during the first full 4 MiB read of the table.
                           if (holdAtFirstChunk && offset == mftStart && length == (4u << 20))
                               stop = true;
                           return true;
                       }};
    FileTable table;
    EXPECT_FALSE(table.Read(reader.Read(), &stop));
    EXPECT_STREQ(table.Failure(), "stopped");
    EXPECT_FALSE(secondRead);
    EXPECT_EQ(table.Entries(), 0u);

    // The same table is read again after a stop. A clean rerun must succeed.
    holdAtFirstChunk = false;
    stop = false;
    EXPECT_TRUE(table.Read(reader.Read(), &stop)) << table.Failure();
    stop = true;
    // A stop set before Read is called fails the read at once.
    EXPECT_FALSE(table.Read(reader.Read(), &stop)) << "a stop before the read";
}

// The cap is compared with the peak use during a read. Failing at peak - 1 and passing at peak
// shows the read fails only when it needs more than the cap.
TEST(FileTable, MemoryCapFailsTheTable) {
    Volume v;
    v.Records = 2048;
    for (int i = 0; i < 1500; ++i)
        v.AddFile(kRoot, u"file number " + std::u16string(1, char16_t(0x4E00 + i)));
    const Bytes image = v.Image();
    ImageReader reader{&image, nullptr};
    FileTable table;
    ASSERT_TRUE(table.Read(reader.Read(), nullptr)) << table.Failure();
    EXPECT_EQ(table.Entries(), 1500u);
    const size_t peak = table.PeakMemoryBytes();
    EXPECT_GE(peak, table.MemoryBytes());
    // One byte below what the earlier read needed at its peak.
    table.SetMemoryCap(peak - 1);
    EXPECT_FALSE(table.Read(reader.Read(), nullptr));
    EXPECT_STREQ(table.Failure(), "memory cap exceeded");
    // A cap equal to the peak is enough.
    table.SetMemoryCap(peak);
    EXPECT_TRUE(table.Read(reader.Read(), nullptr)) << table.Failure();
}

// The record count the volume claims must be checked against the cap before memory is allocated or
// reads go past the records written.
TEST(FileTable, ClaimOfAHugeTableFailsBeforeTakingMemory) {
    // 2^28 records of 1 KiB: a 256 GiB table on a volume that says it holds one.
    SmallTree t;
    // 2^28 records × 1 KiB is 256 GiB, far above the 1 GiB cap set below.
    t.V.ClaimedRecords = uint64_t(1) << 28;
    const Bytes image = t.V.Image();
    uint64_t furthest = 0;
    ImageReader reader{&image, [&furthest](uint64_t offset, size_t length) {
                           furthest = std::max<uint64_t>(furthest, offset + length);
                           return true;
                       }};
    FileTable table;
    // 1 << 30 bytes, 1 GiB.
    table.SetMemoryCap(size_t(1) << 30);
    EXPECT_FALSE(table.Read(reader.Read(), nullptr));
    EXPECT_STREQ(table.Failure(), "memory cap exceeded");
    // Under 8 MiB, so no memory was allocated for the claimed size.
    EXPECT_LT(table.PeakMemoryBytes(), size_t(8) << 20);
    EXPECT_LE(furthest, image.size()) << "nothing past the records written is read";
}

// XOR with 0xA5 changes each of a.txt's 1024 bytes in turn, one read each. Every outcome must be
// either a full success or a failure that leaves the table empty.
TEST(FileTable, NoChangedByteOfARecordCrashes) {
    // Each byte of a file's record changed in turn: the read either adds up
    // or fails, and a success still lists the rest of the tree.
    for (size_t at = 0; at < 1024; ++at) {
        SmallTree t;
        TamperRecord(t, t.A, [at](Bytes& b) { b[at] ^= 0xA5; });
        FileTable table;
        // On success the untouched top.bin must still be found in the root. A change to one record
        // must not damage the listing of another.
        if (ReadTable(table, t.V)) {
            EXPECT_EQ(RecordNamed(table, kRoot, "top.bin"), t.Top) << at;
        } else {
            EXPECT_EQ(table.Entries(), 0u) << at;
        }
    }
}

}  // namespace
