// Builds under Wine of NTFS volumes on loop devices (see run_ntfs.sh): with
// the volume's device shown as e:: the build reads the file table; without
// it, it walks; the index is the same byte for byte either way.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "indexer/build_job.h"
#include "indexer/index_progress.h"
#include "platform/listing.h"
#include "tests/support/table_build.h"
#include "tests/support/test_files.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct Drive {
    const char* Root;
    const char* Holds;  // a line the filler's tree gives the index
};

void PrintTo(const Drive& drive, std::ostream* out) {
    *out << drive.Root;
}

class NtfsWineTest : public ::testing::TestWithParam<Drive> {};

// With the device shown, the table build against the walk, which the
// owner's switch forces; without it, the build walks by itself and writes
// what the table build wrote in the first run.
TEST_P(NtfsWineTest, TheTableBuildWritesTheWalksIndex) {
    const std::string root = GetParam().Root;
    const std::string saved = std::string("table-") + root[0] + ".txt";
    const std::string devices = Env("ZADE_NTFS_DEVICES");
    ASSERT_TRUE(devices == "shown" || devices == "hidden") << "run through run_ntfs.sh";
    const BuildResult table = Build(root, true);
    ASSERT_EQ(table.Failure, kBuildOk);
    EXPECT_NE(table.Index.find(GetParam().Holds), std::string::npos) << GetParam().Holds;
    if (devices == "shown") {
        EXPECT_EQ(table.TableDrives, 1) << "the build read the table of " << root;
        const BuildResult walked = Build(root, false);
        ASSERT_EQ(walked.Failure, kBuildOk);
        EXPECT_EQ(walked.TableDrives, 0);
        ExpectSameIndex(walked.Index, table.Index);
        WriteWhole(saved, table.Index);
    } else {
        EXPECT_EQ(table.TableDrives, 0) << "no device: " << root << " is walked";
        const std::string first = ReadWhole(saved);
        ASSERT_FALSE(first.empty()) << "the run with the devices shown saved " << saved;
        ExpectSameIndex(table.Index, first);
    }
}

INSTANTIATE_TEST_SUITE_P(Drives, NtfsWineTest,
                         ::testing::Values(Drive{"e:", " e:\\names\\Folder\r\n"},
                                           Drive{"f:", " f:\\big?folder\\entry?49999?jjjjj\r\n"}),
                         [](const ::testing::TestParamInfo<Drive>& info) {
                             return std::string(1, info.param.Root[0]);
                         });

// The one conversion of a file system's name: what the table build makes of
// a wide name is what the listing reports for the entry of that name.
TEST(WideNames, TheTablesNamesAreTheListingsNames) {
    const std::wstring names[] = {
        L"plain.txt",
        L"Äiti",
        L"Łódź",
        L"ﬁle",
        L"写真",
        L"Документы",
        L"Έγγραφα",
        L"emoji \U0001F642",
        L"a  two  spaces ",
        std::wstring(255, L'L'),
        L"caf\u00E9",
        L"\u00C4b",
    };
    TempFolder folder;
    const std::wstring wide = L"\\\\?\\" + folder.Path.wstring();
    for (const std::wstring& name : names) {
        SCOPED_TRACE(testing::Message() << "name of " << name.size() << " units");
        const std::wstring path = wide + L"\\" + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        ZadeFindData listed;
        ZadeListingHandle listing(
            ZadeFirstFileA(ListingPattern(DiskPathOf(folder.Path.string())).c_str(), &listed));
        ASSERT_TRUE(listing);
        ZadeFindData described;
        ASSERT_TRUE(DescribeWideName(reinterpret_cast<const uint16_t*>(name.data()), name.size(),
                                     &described));
        bool found = false;
        do {
            const bool same =
                std::strcmp(listed.DiskName[0] ? listed.DiskName : listed.Name,
                            described.DiskName[0] ? described.DiskName : described.Name) == 0;
            if (!same) continue;
            found = true;
            EXPECT_STREQ(listed.Name, described.Name);
            EXPECT_STREQ(listed.DiskName, described.DiskName);
        } while (ZadeNextFileA(listing.get(), &listed));
        EXPECT_TRUE(found) << "the listing gave no entry of that name";
        ASSERT_TRUE(DeleteFileW(path.c_str()));
    }
}

}  // namespace
