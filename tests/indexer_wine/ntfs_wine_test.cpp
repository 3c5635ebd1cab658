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
#include "tests/support/test_files.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct BuildResult {
    std::string Index;
    int32_t TableDrives;
    int32_t Failure;
};

BuildResult Build(const std::string& root, bool tables) {
    TempFolder out;
    const fs::path index = out / "index.txt";
    IndexBuildOwner& owner = IndexBuilds();
    owner.SetTables(tables);
    EXPECT_TRUE(owner.Claim());
    std::thread worker([&] { BuildFolderIndex(root.c_str(), index.string().c_str()); });
    worker.join();
    owner.SetTables(true);
    return {ReadWhole(index), owner.TableDrives(), IndexProgress.Failure};
}

std::vector<std::string> Lines(const std::string& index) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; start < index.size(); start = end + 2) {
        end = index.find("\r\n", start);
        if (end == std::string::npos) end = index.size();
        lines.push_back(index.substr(start, end - start));
    }
    return lines;
}

void ExpectSame(const std::string& walked, const std::string& table) {
    const std::vector<std::string> a = Lines(walked), b = Lines(table);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        ASSERT_EQ(a[i], b[i]) << "line " << i + 1;
    }
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(walked == table);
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
        ExpectSame(walked.Index, table.Index);
        WriteWhole(saved, table.Index);
    } else {
        EXPECT_EQ(table.TableDrives, 0) << "no device: " << root << " is walked";
        const std::string first = ReadWhole(saved);
        ASSERT_FALSE(first.empty()) << "the run with the devices shown saved " << saved;
        ExpectSame(table.Index, first);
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
