// A recorded path found on disk one name at a time, over scripted folders.
#include "index/find_on_disk.h"

#include <gtest/gtest.h>

#include "platform/path_form.h"
#include "tests/support/code_page.h"
#include "tests/support/fake_listing.h"
#include "tests/support/test_files.h"

namespace {

using F = FakeListing;

struct FindCase {
    const char* Name;
    const char* Recorded;
    const char* Found;  // nullptr: nothing is opened
};

void PrintTo(const FindCase& c, std::ostream* out) {
    *out << c.Recorded;
}

class FindOnDiskTest : public ::testing::TestWithParam<FindCase> {
protected:
    void SetUp() override {
        // Recorded names as the code page spells them; disk names as the disk does.
        Listing.Folders["c:"] = {{F::Folder("??", "photos-jp"), F::Folder("Lodz", "Lodz-pl"),
                                  F::Folder("My Files"), F::Folder("twins"),
                                  F::Folder("a?b", "a-heart-b"), F::Folder("a b"), F::File("x")}};
        Listing.Folders[Sep("c:\\photos-jp")] =
            F::Listed({F::File("a.jpg"), F::Folder("?", "alpha")});
        Listing.Folders[Sep("c:\\photos-jp\\alpha")] = F::Listed({F::File("??.txt", 0)});
        Listing.Folders[Sep("c:\\photos-jp\\alpha")].Entries.back().DiskName = "uv.txt";
        Listing.Folders[Sep("c:\\Lodz-pl")] = F::Listed({F::File("l")});
        Listing.Folders[Sep("c:\\My Files")] = F::Listed({F::File("Read Me.txt")});
        Listing.Folders[Sep("c:\\twins")] =
            F::Listed({F::Folder("??", "music"), F::Folder("??", "comics")});
        Listing.Folders[Sep("c:\\twins\\music")] = F::Listed({F::File("same.txt")});
    }
    FakeListing Listing;
};

TEST_P(FindOnDiskTest, FindsTheOneNameThatReadsAsEachComponent) {
    std::string found = "unchanged";
    const bool ok = FindOnDisk(Sep(GetParam().Recorded), found);
    if (GetParam().Found == nullptr) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(found, "unchanged");
    } else {
        ASSERT_TRUE(ok);
        EXPECT_EQ(found, Sep(GetParam().Found));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FindOnDiskTest,
    ::testing::Values(
        FindCase{"QuestionMarksReadAsSpaces", "c:\\  \\a.jpg", "c:\\photos-jp\\a.jpg"},
        FindCase{"AllTheWayDown", "c:\\  \\ \\  .txt", "c:\\photos-jp\\alpha\\uv.txt"},
        FindCase{"TheFolderItself", "c:\\  \\ ", "c:\\photos-jp\\alpha"},
        FindCase{"BestFitLetters", "c:\\Lodz\\l", "c:\\Lodz-pl\\l"},
        FindCase{"PlainNamesStay", "c:\\My Files\\Read Me.txt", "c:\\My Files\\Read Me.txt"},
        FindCase{"TwoNamesReadAlike", "c:\\twins\\  \\same.txt", nullptr},
        FindCase{"ASpaceAndAQuestionMarkReadAlike", "c:\\a b", nullptr},
        FindCase{"NoSuchName", "c:\\  \\b.jpg", nullptr},
        FindCase{"NoSuchFolder", "c:\\gone\\x", nullptr},
        FindCase{"AFileIsNoFolder", "c:\\x\\y", nullptr},
        FindCase{"NoParentsOrEmptyNames", "c:\\..\\x", nullptr},
        FindCase{"EmptyComponent", "c:\\\\x", nullptr}, FindCase{"NoRoot", "x", nullptr},
        FindCase{"CaseCounts", "c:\\my files\\Read Me.txt", nullptr}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.Name); });

// Recorded names of the Japanese code page whose second bytes are 0x5C: the
// path splits only at separator characters.
TEST(FindOnDisk, SplitsOnlyAtSeparatorCharacters) {
    CodePageScope page(932);
    FakeListing listing;
    const std::string table = "\x95\x5C", software = "\x83\x5C\x83\x74\x83\x67";
    listing.Folders["c:"] = {{F::Folder(table, "hyou"), F::Folder("\x95")}};
    listing.Folders[Sep("c:\\hyou")] = F::Listed({F::Folder(software, "sofuto")});
    listing.Folders[Sep("c:\\hyou\\sofuto")] = F::Listed({F::File(table + ".txt", 1)});
    listing.Folders[Sep("c:\\hyou\\sofuto")].Entries.back().DiskName = "hyou.txt";
    const std::string s(1, kPathSeparator);
    std::string found;
    ASSERT_TRUE(FindOnDisk("c:" + s + table + s + software + s + table + ".txt", found));
    EXPECT_EQ(found, Sep("c:\\hyou\\sofuto\\hyou.txt"));
}

// Every request to open an entry: the recorded path where it reaches the
// entry as it stands, else the disk path found name by name.
TEST_F(FindOnDiskTest, ResolvesToTheRecordedPathWhereItReachesElseToTheOneFound) {
    TempFolder real;
    std::string path;
    PathSpelling spelling = PathSpelling::kDisk;
    ASSERT_TRUE(ResolveOnDisk(real.Text(), path, spelling));
    EXPECT_EQ(path, real.Text());
    EXPECT_EQ(spelling, PathSpelling::kRecorded);
    ASSERT_TRUE(ResolveOnDisk(Sep("c:\\  \\a.jpg"), path, spelling));
    EXPECT_EQ(path, Sep("c:\\photos-jp\\a.jpg"));
    EXPECT_EQ(spelling, PathSpelling::kDisk);
    EXPECT_FALSE(ResolveOnDisk(Sep("c:\\twins\\  \\same.txt"), path, spelling));
}

}  // namespace
