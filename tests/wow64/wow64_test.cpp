// A 32-bit process on 64-bit Windows (run through run_wow64.sh in a 64-bit
// prefix): the build of c: lists the real system32 under its own name and
// syswow64 once, and the search window opens entries found only in the real
// system32 in the form each shell request needs.
#include <gtest/gtest.h>
#include <windows.h>
// shellapi.h needs what windows.h declares.
#include <shellapi.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "index/index_line.h"
#include "indexer/build_job.h"
#include "indexer/index_progress.h"
#include "platform/listing.h"
#include "platform/system_folder_win32.h"
#include "tests/support/window_fixture.h"

namespace {

const char kMarker[] = "zade-wow64-marker.txt";
const char kOnlyFolder[] = "zade-wow64-folder";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The Windows folder as the system names it.
std::string WindowsFolder() {
    char folder[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryA(folder, MAX_PATH);
    return std::string(folder, length);
}

// The same as the index records it: the walk names drives with a small letter.
std::string IndexedWindowsFolder() {
    std::string path = WindowsFolder();
    path[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
    return path;
}

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The index lines the disk calls for below folder, from the prefix's own
// files as Linux lists them ("type size path", path with '/').
std::set<std::string> DiskLines(const std::string& list, const std::string& folder) {
    std::set<std::string> lines;
    std::ifstream in(list);
    EXPECT_TRUE(in) << list;
    std::string row;
    while (std::getline(in, row)) {
        std::istringstream fields(row);
        std::string type;
        uint64_t size = 0;
        fields >> type >> size;
        std::string path;
        std::getline(fields, path);
        path = path.substr(1);
        for (char& c : path) c = c == '/' ? '\\' : c;
        const size_t cut = path.rfind('\\');
        const std::string parent =
            cut == std::string::npos ? folder : folder + "\\" + path.substr(0, cut);
        const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
        char line[4096];
        const size_t length = FormatIndexLine(
            parent.c_str(), name.c_str(), IndexedSize(type == "d" ? 0 : size), line, sizeof line);
        lines.insert(std::string(line, length - 2));
    }
    return lines;
}

// Lines of the index whose path lies below folder.
std::set<std::string> LinesBelow(const std::vector<std::string>& lines, const std::string& folder) {
    std::set<std::string> below;
    const std::string start = folder + "\\";
    for (const std::string& line : lines) {
        if (line.compare(9, start.size(), start) == 0) below.insert(line);
    }
    return below;
}

uint32_t DriveCAlone() {
    return 1u << 2;
}

// Whether the file at path is a 64-bit program.
bool Is64BitProgram(const std::wstring& path) {
    char header[4096] = {};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD read = 0;
    ReadFile(file, header, sizeof header, &read, nullptr);
    CloseHandle(file);
    const uint32_t peAt = *reinterpret_cast<const uint32_t*>(header + 0x3c);
    if (peAt + 6 > sizeof header || std::memcmp(header + peAt, "PE\0\0", 4) != 0) return false;
    return *reinterpret_cast<const uint16_t*>(header + peAt + 4) == IMAGE_FILE_MACHINE_AMD64;
}

// The shell's "open" without any window of its own; its result code.
INT_PTR OpenQuietly(const std::wstring& file) {
    SHELLEXECUTEINFOW open = {};
    open.cbSize = sizeof open;
    open.fMask = SEE_MASK_FLAG_NO_UI;
    open.lpVerb = L"open";
    open.lpFile = file.c_str();
    open.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&open);
    return reinterpret_cast<INT_PTR>(open.hInstApp);
}

class Wow64Test : public WindowTest {
protected:
    void SetUp() override {
        if (Env("ZADE_SYSTEM32_LIST").empty()) GTEST_SKIP() << "run through run_wow64.sh";
        ASSERT_TRUE(RunsUnderWow64()) << "a 32-bit process in a 64-bit prefix";
        WindowTest::SetUp();
        Windows = IndexedWindowsFolder();
        System32 = Windows + "\\system32";
        Drives = PlatformListingService();
        Drives.LogicalDrives = DriveCAlone;
        SetListingService(&Drives);
    }

    // The real build of c: into the test's folder, which lies on c: too.
    std::vector<std::string> BuildDriveC() {
        EXPECT_TRUE(IndexBuilds().Claim());
        std::thread worker([] { BuildIndexInto("index.txt"); });
        worker.join();
        EXPECT_EQ(IndexProgress.Failure, kBuildOk);
        std::vector<std::string> lines;
        std::istringstream in(ReadFile("index.txt"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.size() - 1));
        return lines;
    }

    ListingService Drives;
    std::string Windows, System32;
};

TEST_F(Wow64Test, TheIndexHoldsTheRealSystemFolderAndSyswow64OnceEach) {
    const std::vector<std::string> lines = BuildDriveC();
    std::set<std::string> unique;
    for (const std::string& line : lines) EXPECT_TRUE(unique.insert(line).second) << line;

    const std::set<std::string> system32 = LinesBelow(lines, System32);
    const std::set<std::string> syswow64 = LinesBelow(lines, Windows + "\\syswow64");
    const std::set<std::string> onDisk32 = DiskLines(Env("ZADE_SYSTEM32_LIST"), System32);
    const std::set<std::string> onDisk64 =
        DiskLines(Env("ZADE_SYSWOW64_LIST"), Windows + "\\syswow64");
    EXPECT_EQ(system32, onDisk32) << "names and sizes of the 64-bit folder";
    EXPECT_EQ(syswow64, onDisk64);
    EXPECT_NE(system32, syswow64);
    std::printf("system32: %zu lines, %zu on disk; syswow64: %zu lines, %zu on disk\n",
                system32.size(), onDisk32.size(), syswow64.size(), onDisk64.size());
    EXPECT_EQ(unique.count("00000000 " + Windows + "\\sysnative"), 0u) << "an alias, no folder";

    // Nothing of the build's own: its file was beside the index while it ran.
    bool indexSeen = false;
    for (const std::string& line : lines) {
        const size_t cut = line.rfind('\\');
        const std::string name = line.substr(cut + 1);
        EXPECT_FALSE(IsTemporaryIndexName(name, "index.txt")) << line;
        indexSeen |= name == "index.txt";
    }
    EXPECT_FALSE(indexSeen) << "a first build: no index.txt while it ran";
}

TEST_F(Wow64Test, EntriesOfTheRealSystemFolderAreFoundAndOpened) {
    BuildDriveC();
    const std::string marker = System32 + "\\" + kMarker;
    const std::string only = System32 + "\\" + kOnlyFolder;
    const std::wstring native = Wide(WindowsFolder()) + L"\\Sysnative";
    struct Seen : OpenRequests {
        std::vector<std::string> Found;
    };
    std::map<std::string, Seen> seen;
    TestSearchDlg dialog;
    ModalDriver driver;
    driver.WaitFor("visible", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("open each", [&](HWND d) {
            for (const char* query : {kMarker, kOnlyFolder}) {
                SetWindowTextA(GetDlgItem(d, IDC_QUERY), query);
                Command(d, IDC_SEARCH, BN_CLICKED);
                Seen& now = seen[query];
                now.Found = ListTexts(GetDlgItem(d, IDC_FOUND_LIST));
                static_cast<OpenRequests&>(now) = OpenFirstFound(d);
            }
            PressKey(d, VK_ESCAPE);
        });
    EXPECT_EQ(RunWindow(driver, dialog), IDCANCEL) << driver.FailedStep;

    // The marker, once, under the name the user knows.
    const Seen& file = seen[kMarker];
    EXPECT_EQ(file.Found.size(), 1u);
    if (!file.Found.empty()) {
        EXPECT_EQ(file.Found[0], marker);
    }
    ASSERT_EQ(file.Entry.size(), 1u);
    // A file opens through the 32-bit shell, which reaches it through Sysnative.
    EXPECT_EQ(file.Entry[0].WideFile, native + L"\\" + Wide(kMarker));
    EXPECT_FALSE(file.Entry[0].HasParameters);
    EXPECT_TRUE(Exists(file.Entry[0].WideFile));
    // Its folder opens in the 64-bit shell's window, which knows no Sysnative.
    ASSERT_EQ(file.Folder.size(), 1u);
    const std::wstring shell = Wide(WindowsFolder()) + L"\\explorer.exe";
    EXPECT_EQ(file.Folder[0].WideFile, shell);
    EXPECT_EQ(file.Folder[0].WideParameters, L"\"" + Wide(System32) + L"\"");
    EXPECT_TRUE(Is64BitProgram(shell));

    // A folder found only in the real system32 opens in that window too, and
    // Open folder on it opens the system folder.
    const Seen& folder = seen[kOnlyFolder];
    EXPECT_EQ(folder.Found, (std::vector<std::string>{only, only + "\\inner.txt"}));
    ASSERT_EQ(folder.Entry.size(), 1u);
    EXPECT_EQ(folder.Entry[0].WideFile, shell);
    EXPECT_EQ(folder.Entry[0].WideParameters, L"\"" + Wide(only) + L"\"");
    EXPECT_TRUE(IsFolder(native + L"\\" + Wide(kOnlyFolder))) << "what the 64-bit shell finds";
    EXPECT_FALSE(Exists(Wide(only))) << "what a 32-bit process does not";
    ASSERT_EQ(folder.Folder.size(), 1u);
    EXPECT_EQ(folder.Folder[0].WideParameters, L"\"" + Wide(System32) + L"\"");
}

// The real shell: a file of the real system32 is found by the 32-bit shell
// through Sysnative alone; a folder's window is a 64-bit program that is
// handed the path as the user knows it.
TEST(Wow64Shell, EachRequestFormReachesTheRealSystemFolder) {
    if (Env("ZADE_SYSTEM32_LIST").empty()) GTEST_SKIP() << "run through run_wow64.sh";
    const std::wstring system32 = Wide(WindowsFolder()) + L"\\system32";

    SystemFolderRequest file;
    ASSERT_TRUE(SystemFolderShellRequest(system32 + L"\\" + Wide(kMarker), file));
    EXPECT_TRUE(file.Parameters.empty());
    // A text file has no program in a new prefix: "no association" says the
    // shell found it, where the redirected name is not found at all.
    const INT_PTR found = OpenQuietly(file.File);
    EXPECT_TRUE(found > 32 || found == SE_ERR_NOASSOC) << found;
    EXPECT_EQ(OpenQuietly(system32 + L"\\" + Wide(kMarker)), SE_ERR_FNF);

    SystemFolderRequest folder;
    ASSERT_TRUE(SystemFolderShellRequest(system32 + L"\\" + Wide(kOnlyFolder), folder));
    SHELLEXECUTEINFOW run = {};
    run.cbSize = sizeof run;
    run.fMask = SEE_MASK_NOCLOSEPROCESS;
    run.lpVerb = L"open";
    run.lpFile = folder.File.c_str();
    run.lpParameters = folder.Parameters.c_str();
    run.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteExW(&run));
    ASSERT_NE(run.hProcess, nullptr);
    BOOL wow64 = TRUE;
    EXPECT_TRUE(IsWow64Process(run.hProcess, &wow64));
    EXPECT_FALSE(wow64) << "the folder window is the 64-bit shell's";
    TerminateProcess(run.hProcess, 0);
    WaitForSingleObject(run.hProcess, 5000);
    CloseHandle(run.hProcess);

    // Outside the system folder nothing changes.
    SystemFolderRequest other;
    EXPECT_FALSE(SystemFolderShellRequest(Wide(WindowsFolder()) + L"\\syswow64", other));
    EXPECT_FALSE(SystemFolderShellRequest(system32 + L"x\\file", other));
    EXPECT_FALSE(SystemFolderShellRequest(L"d:\\windows\\system32\\file", other));
}

}  // namespace
