// The search window on a Japanese system (code page 932, the suite runs
// under a Japanese locale): names whose second bytes are 'A'-'Z', 0x5C or
// 0xC4 are listed as they are, a letter found only inside a character lists
// nothing, and Open folder cuts only at a backslash of its own.
#include <windows.h>

#include <algorithm>
#include <cctype>

#include "search/fold.h"
#include "tests/support/window_fixture.h"

namespace {

std::string Ansi(const std::wstring& wide) {
    char ansi[1024];
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr);
    return ansi;
}

// An entry of the tree, as the disk spells it and as the list must show it
// below the test's folder (932 bytes, single-byte letters small).
struct TreeEntry {
    std::wstring Disk;
    std::string Shown;
    bool Folder;
};

const TreeEntry kTree[] = {
    {L"Data", "data", true},
    {L"Data\\\u8868.txt", "data\\\x95\x5C.txt", false},         // table
    {L"\u30BD\u30D5\u30C8", "\x83\x5C\x83\x74\x83\x67", true},  // software
    {L"\u30BD\u30D5\u30C8\\\u30A2\u30A4\u30B9.TXT",             // ice
     "\x83\x5C\x83\x74\x83\x67\\\x83\x41\x83\x43\x83\x58.txt", false},
    {L"\u30AB\u30E1\u30E9", "\x83\x4A\x83\x81\x83\x89", true},  // camera
    {L"\u30AB\u30E1\u30E9\\\u30C6\u30B9\u30C8 Memo.JPG",        // test
     "\x83\x4A\x83\x81\x83\x89\\\x83\x65\x83\x58\x83\x67 memo.jpg", false},
    {L"\u8868\u8A08\u7B97.ODS", "\x95\x5C\x8C\x76\x8E\x5A.ods", false},          // spreadsheet
    {L"\u3066\u304C\u307F.txt", "\x82\xC4\x82\xAA\x82\xDD.txt", false},          // letter
    {L"\uFF84\uFF97\uFF8D\uFF9E\uFF99.doc", "\xC4\xD7\xCD\xDE\xD9.doc", false},  // travel
};

class JapaneseSearchWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // What the program learns at start.
        UseAnsiCodePage();
        ASSERT_EQ(GetACP(), 932u) << "run under LANG=ja_JP.UTF-8 (scripts/setup makes the locale)";
        ASSERT_TRUE(DoubleByteText);
        Here = Scratch.Path();
        Here[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(Here[0])));
        for (char c : Here)
            ShownHere += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The walk reaches the test's folder through its parents alone.
        std::string folder = Here.substr(0, 2);
        for (size_t at = 3; at <= Here.size(); ++at) {
            if (at < Here.size() && Here[at] != '\\') continue;
            const size_t start = folder.size() + 1;
            const std::string name = Here.substr(start, at - start);
            Listing.Folders[folder].Entries.push_back(FakeListing::Folder(name));
            folder += "\\" + name;
        }
        const std::wstring root(Here.begin(), Here.end());
        for (const TreeEntry& entry : kTree) {
            const std::wstring path = root + L"\\" + entry.Disk;
            if (entry.Folder) {
                ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
            } else {
                HANDLE file =
                    CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
                ASSERT_NE(file, INVALID_HANDLE_VALUE);
                CloseHandle(file);
            }
            // The listing hands the names as the system's ANSI calls do.
            const size_t cut = entry.Disk.rfind(L'\\');
            const std::string parent =
                Here + (cut == std::wstring::npos ? "" : "\\" + Ansi(entry.Disk.substr(0, cut)));
            const std::string name =
                Ansi(cut == std::wstring::npos ? entry.Disk : entry.Disk.substr(cut + 1));
            Listing.Folders[parent].Entries.push_back(entry.Folder ? FakeListing::Folder(name)
                                                                   : FakeListing::File(name, 1));
        }
    }
    void TearDown() override {
        WindowTest::TearDown();
        UseCodePage(0);
    }

    std::string Here, ShownHere;
};

TEST_F(JapaneseSearchWindow, FirstStartListsTheNamesQueriesMatchWholeCharactersAndFoldersOpen) {
    ASSERT_FALSE(FileExists("index.txt"));
    TestSearchDlg dialog;
    std::vector<std::string> all, ice, memo, insideOnly;
    std::string insideQuery, insideSummary;
    std::vector<ShellRequest> tableFolder, softwareFolder, spreadsheetFolder, tableFile;
    ModalDriver driver;
    driver.WaitFor("progress window", [](HWND d) { return TextOf(d) == "Updating index ..."; })
        .WaitFor("build done",
                 [](HWND d) { return IsWindowEnabled(GetDlgItem(d, IDC_RETURN)) != FALSE; })
        .Do("leave it", [](HWND d) { ClickButton(d, IDC_RETURN); })
        .WaitFor("search window",
                 [&](HWND d) { return d == dialog.Handle() && IsWindowVisible(d); })
        .Do("search and open", [&](HWND d) {
            HWND query = GetDlgItem(d, IDC_QUERY);
            HWND list = GetDlgItem(d, IDC_FOUND_LIST);
            auto search = [&](const std::string& text) {
                SetWindowTextA(query, text.c_str());
                Command(d, IDC_SEARCH, BN_CLICKED);
                return ListTexts(list);
            };
            all = search("");
            ice = search("\x83\x58");  // the character "su", whose second byte is 'X'
            memo = search("MEMO");
            // A letter that is the second byte of a character here ('v' of
            // "kei", 'Z' of "san"), and in nothing else the test walks.
            for (const char* letter : {"v", "z"}) {
                if (ShownHere.find(letter) == std::string::npos) {
                    insideQuery = letter;
                    break;
                }
            }
            insideOnly = search(insideQuery);
            insideSummary = TextOf(GetDlgItem(d, IDC_STATUS));
            search("");
            auto open = [&](const std::string& shown, int id, int code) {
                ShellRequests.clear();
                if (!SelectFound(d, ShownHere + "\\" + shown)) return std::vector<ShellRequest>();
                Command(d, id, code);
                return ShellRequests;
            };
            tableFolder = open(kTree[1].Shown, IDC_OPEN_FOLDER, BN_CLICKED);
            softwareFolder = open(kTree[2].Shown, IDC_OPEN_FOLDER, BN_CLICKED);
            spreadsheetFolder = open(kTree[6].Shown, IDC_OPEN_FOLDER, BN_CLICKED);
            tableFile = open(kTree[1].Shown, IDC_FOUND_LIST, LBN_DBLCLK);
            PressKey(d, VK_ESCAPE);
        });
    EXPECT_EQ(RunWindow(driver, dialog), IDCANCEL) << driver.FailedStep;

    // Every name of the tree, as it is on disk with its single-byte letters small.
    std::vector<std::string> expected, listed;
    for (const TreeEntry& entry : kTree) expected.push_back(ShownHere + "\\" + entry.Shown);
    for (const std::string& text : all)
        if (text.compare(0, ShownHere.size() + 1, ShownHere + "\\") == 0) listed.push_back(text);
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);

    std::vector<std::string> iceExpected = {ShownHere + "\\" + kTree[3].Shown,
                                            ShownHere + "\\" + kTree[5].Shown};
    std::sort(ice.begin(), ice.end());
    std::sort(iceExpected.begin(), iceExpected.end());
    EXPECT_EQ(ice, iceExpected);
    EXPECT_EQ(memo, std::vector<std::string>{ShownHere + "\\" + kTree[5].Shown});

    ASSERT_FALSE(insideQuery.empty()) << "every candidate letter is in " << ShownHere;
    EXPECT_TRUE(insideOnly.empty()) << insideQuery << " listed " << insideOnly.size();
    EXPECT_EQ(insideSummary.rfind("Found 0 results.", 0), 0u) << insideSummary;

    // Open folder reaches the shell with the folder itself, cut at a backslash of its own.
    ASSERT_EQ(tableFolder.size(), 1u);
    EXPECT_EQ(tableFolder[0].File, Here + "\\Data");
    ASSERT_EQ(softwareFolder.size(), 1u);
    EXPECT_EQ(softwareFolder[0].File, Here);
    ASSERT_EQ(spreadsheetFolder.size(), 1u);
    EXPECT_EQ(spreadsheetFolder[0].File, Here);
    ASSERT_EQ(tableFile.size(), 1u);
    EXPECT_EQ(tableFile[0].File, Here + "\\Data\\\x95\x5C.txt");
    EXPECT_TRUE(Messages.empty());
}

}  // namespace
