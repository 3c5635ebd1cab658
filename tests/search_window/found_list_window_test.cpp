// The whole window: a search lists the same entries, with the same recorded
// paths behind them, whichever way the found list is filled.
#include <windows.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/window_fixture.h"

namespace {

// Paths of hard names: case twins, accented letters, hyphens, apostrophes,
// punctuation, digits and spaces below folders that share long beginnings.
std::vector<std::string> IndexLines(size_t count) {
    const char* const kPieces[] = {
        "a", "A", "b", "\xe9", "\xc9", "ss",   "\xdf",  "-",    "'",     "\x96",
        " ", ".", "_", "0",    "10",   "\xbd", "co-op", "coop", "don't", "dist-packages",
        "\\"};
    std::mt19937 random(4);
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i) {
        std::string path = random() % 2 ? "c:\\usr\\lib\\python3\\dist-packages\\" : "c:\\";
        for (size_t p = 1 + random() % 4; p > 0; --p)
            path += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
        if (path.back() == '\\') path += "x";
        for (char& c : path)
            if (c == ' ') c = '?';
        lines.push_back("00000001 " + path);
    }
    lines.push_back("00000001 c:\\Docs\\Readme.TXT");
    lines.push_back("00000001 c:\\docs\\readme.txt");
    return lines;
}

using FoundListInTheWindow = WindowTest;

TEST_F(FoundListInTheWindow, ASearchListsTheSameEitherWay) {
    WriteIndex(IndexLines(4000));
    TestSearchDlg dialog;
    std::vector<std::pair<std::string, std::string>> eachWay[2];
    size_t itemsWithData = 0;
    std::string twinPaths[2];
    ModalDriver driver;
    driver.WaitFor("visible", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("search both ways", [&](HWND d) {
            CListBox list;
            list.Attach(GetDlgItem(d, IDC_FOUND_LIST));
            for (int way = 0; way < 2; ++way) {
                dialog.FillBySortedInsertion = way == 0;
                Command(d, IDC_SEARCH, BN_CLICKED);
                for (int i = 0; i < list.GetCount(); ++i) {
                    CString text;
                    list.GetText(i, text);
                    const size_t entry = dialog.EntryAt(i);
                    eachWay[way].push_back({text.GetString(), entry < dialog.Found.Count()
                                                                  ? dialog.Found.Recorded(entry)
                                                                  : "none"});
                    if (way == 1 && list.GetItemData(i) != 0) ++itemsWithData;
                }
            }
            // What Open asks for: the twins' own paths, through the selection.
            const int twin =
                static_cast<int>(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>("c:\\docs\\readme.txt")));
            for (int k = 0; k < 2; ++k) {
                list.SetCurSel(twin + k);
                twinPaths[k] = dialog.SelectedRecordedPath();
            }
            PressKey(d, VK_ESCAPE);
        });
    EXPECT_EQ(RunWindow(driver, dialog), IDCANCEL) << driver.FailedStep;
    ASSERT_GT(eachWay[0].size(), 3000u);
    EXPECT_EQ(eachWay[1], eachWay[0]);
    EXPECT_EQ(itemsWithData, 0u) << "each would cost a message when the list is emptied";
    // Names that differ only in case are listed as one text; behind each is its own path.
    std::vector<std::string> twins = {twinPaths[0], twinPaths[1]};
    std::sort(twins.begin(), twins.end());
    EXPECT_EQ(twins, (std::vector<std::string>{"c:\\Docs\\Readme.TXT", "c:\\docs\\readme.txt"}));
}

}  // namespace
