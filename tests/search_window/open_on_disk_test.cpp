// Opening entries whose names the code page cannot spell: the recorded path
// names nothing on disk, and the window finds the entry name by name.
#include <windows.h>

#include <cctype>

#include "index/index_line.h"
#include "platform/listing.h"
#include "tests/support/window_fixture.h"

namespace {

// A file under a folder named in another script, and how the index records it.
struct OddEntry {
    const char* Name;
    std::vector<std::wstring> Folders;  // below the test's folder, as the disk spells them
    std::wstring File;
    bool Opens;  // false where two names read alike
};

std::string Ansi(const std::wstring& wide) {
    char ansi[1024];
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr);
    return ansi;
}

std::wstring Wide(const std::string& ansi) {
    wchar_t wide[1024];
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide, 1024);
    return wide;
}

std::wstring LongName(int i) {
    return L"a folder name of fifty characters to pass the limit " + std::to_wstring(i);
}

class OpenOnDisk : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SetListingService(nullptr);  // the real listing finds the names on disk
        // The index records the drive letter in small.
        Here = Scratch.Path();
        Here[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(Here[0])));
        Root = Wide(Here);
        std::vector<std::wstring> deep;
        for (int i = 0; i < 6; ++i) deep.push_back(LongName(i));  // past 260 characters
        Entries = {
            {"japanese", {L"\u5199\u771f"}, L"jp-a.jpg", true},
            {"cyrillic",
             {L"\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b"},
             L"cy-report.txt",
             true},
            {"emoji and spaces", {L"\U0001F4F7  photos"}, L"em-p.png", true},
            {"best fit", {L"\u0141\u00f3d\u017a"}, L"pl-l.txt", true},
            {"ligature",
             {L"\ufb01les", L"\u0395\u03b3\u03b3\u03c1\u03b1\u03c6\u03b1"},
             L"lig-q.txt",
             true},
            {"name in the file", {L"plain"}, L"\u03b1\u03b2 file.txt", true},
            {"long path", deep, L"long-bottom.txt", true},
            {"twins", {L"twins", L"\u97f3\u697d"}, L"same-a.txt", false},
        };
        // The twin that makes the name read two ways.
        MakeFile({L"twins", L"\u6f2b\u753b"}, L"same-a.txt");
        std::vector<std::string> lines;
        for (const OddEntry& entry : Entries) {
            MakeFile(entry.Folders, entry.File);
            char line[4096];
            const size_t length = FormatIndexLine(Recorded(entry.Folders).c_str(),
                                                  Ansi(entry.File).c_str(), 1, line, sizeof line);
            lines.push_back(std::string(line, length - 2));
        }
        WriteIndex(lines);
    }

    void MakeFile(const std::vector<std::wstring>& folders, const std::wstring& file) {
        std::wstring path = L"\\\\?\\" + Root;
        for (const std::wstring& folder : folders) {
            path += L"\\" + folder;
            CreateDirectoryW(path.c_str(), nullptr);
        }
        HANDLE handle = CreateFileW((path + L"\\" + file).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        CloseHandle(handle);
    }

    // The folder as the index records it: names in the code page's form.
    std::string Recorded(const std::vector<std::wstring>& folders) const {
        std::string path = Here;
        for (const std::wstring& folder : folders) path += "\\" + Ansi(folder);
        return path;
    }
    std::wstring OnDisk(const std::vector<std::wstring>& folders) const {
        std::wstring path = Root;
        for (const std::wstring& folder : folders) path += L"\\" + folder;
        return path;
    }

    std::string Here;
    std::wstring Root;
    std::vector<OddEntry> Entries;
};

TEST_F(OpenOnDisk, EntriesUnderOddNamesOpenThroughTheWideCallAndAmbiguousOnesNot) {
    TestSearchDlg dialog;
    struct Seen : OpenRequests {
        int Listed;
    };
    std::vector<Seen> seen;
    ModalDriver driver;
    driver.WaitFor("visible", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("open each", [&](HWND d) {
            HWND query = GetDlgItem(d, IDC_QUERY);
            HWND list = GetDlgItem(d, IDC_FOUND_LIST);
            for (const OddEntry& entry : Entries) {
                // The file's own name finds it alone ('?' read as ' ').
                std::string name = Ansi(entry.File);
                for (char& c : name) c = c == '?' ? ' ' : c;
                SetWindowTextA(query, name.c_str());
                Command(d, IDC_SEARCH, BN_CLICKED);
                Seen now;
                now.Listed = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
                static_cast<OpenRequests&>(now) = OpenFirstFound(d);
                seen.push_back(now);
            }
            PressKey(d, VK_ESCAPE);
        });
    EXPECT_EQ(RunWindow(driver, dialog), IDCANCEL) << driver.FailedStep;
    ASSERT_EQ(seen.size(), Entries.size());
    for (size_t i = 0; i < Entries.size(); ++i) {
        const OddEntry& entry = Entries[i];
        SCOPED_TRACE(entry.Name);
        EXPECT_EQ(seen[i].Listed, 1);
        if (!entry.Opens) {
            EXPECT_TRUE(seen[i].Entry.empty()) << "two names read alike: nothing is opened";
            EXPECT_TRUE(seen[i].Folder.empty());
            continue;
        }
        if (seen[i].Entry.size() != 1u || seen[i].Folder.size() != 1u) {
            ADD_FAILURE() << "requests: " << seen[i].Entry.size() << " and "
                          << seen[i].Folder.size();
            continue;
        }
        const ShellRequest& file = seen[i].Entry[0];
        const ShellRequest& folder = seen[i].Folder[0];
        EXPECT_EQ(file.Verb, "open");
        EXPECT_EQ(file.Show, SW_SHOWNORMAL);
        // What the code page spells is opened as recorded, as before; the
        // rest through the wide call, by the names on disk.
        const std::string recorded = Recorded(entry.Folders);
        const std::wstring onDisk = OnDisk(entry.Folders);
        const std::string recordedFile = recorded + "\\" + Ansi(entry.File);
        const std::wstring onDiskFile = onDisk + L"\\" + entry.File;
        if (Wide(recordedFile) == onDiskFile) {
            EXPECT_EQ(file.File, recordedFile);
        } else {
            EXPECT_EQ(file.WideFile, onDiskFile);
            EXPECT_EQ(file.File, "");
        }
        if (Wide(recorded) == onDisk) {
            EXPECT_EQ(folder.File, recorded);
        } else {
            EXPECT_EQ(folder.WideFile, onDisk);
        }
    }
}

TEST_F(OpenOnDisk, APathThatExistsAsRecordedOpensAsBefore) {
    MakeFile({L"My Files"}, L"Read Me.txt");
    WriteIndex({"00000001 " + Here + "\\My?Files\\Read?Me.txt"});
    TestSearchDlg dialog;
    std::vector<ShellRequest> entry, folder;
    ModalDriver driver;
    driver.WaitFor("visible", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("open", [&](HWND d) {
            Command(d, IDC_SEARCH, BN_CLICKED);
            const OpenRequests opened = OpenFirstFound(d);
            entry = opened.Entry;
            folder = opened.Folder;
            PressKey(d, VK_ESCAPE);
        });
    EXPECT_EQ(RunWindow(driver, dialog), IDCANCEL) << driver.FailedStep;
    ASSERT_EQ(entry.size(), 1u);
    EXPECT_EQ(entry[0].File, Here + "\\My Files\\Read Me.txt");
    EXPECT_EQ(entry[0].WideFile, L"");
    ASSERT_EQ(folder.size(), 1u);
    EXPECT_EQ(folder[0].File, Here + "\\My Files");
}

}  // namespace
