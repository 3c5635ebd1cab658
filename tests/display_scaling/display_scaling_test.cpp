// The windows at the DPI of the prefix the suite runs in (run_at_dpis.sh runs
// it at several): every control inside its window, none over another, every
// fixed text within its control in the control's own font, and the search
// window's resize layout as its rule gives it for the window's DPI.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/AboutDlg.h"
#include "tests/display_scaling/control_geometry.h"
#include "tests/support/window_fixture.h"
#include "ui/IndexDlg.h"
#include "ui/search_layout.h"

namespace {

// The DPI the runner set for the prefix; without a runner, the screen's.
int ExpectedDpi() {
    if (const char* dpi = std::getenv("ZADE_EXPECTED_DPI")) return std::atoi(dpi);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

bool Visible(HWND dialog) {
    return IsWindowVisible(dialog) != FALSE;
}

bool MovedByTheLayout(HWND control) {
    const int id = GetDlgCtrlID(control);
    return id == IDC_FOUND_LIST || id == IDC_OPEN_FOLDER || id == IDC_STATUS;
}

// The lowest edge of the controls the layout leaves where the template put them.
int TopRowBottom(HWND dialog) {
    int bottom = 0;
    for (const ControlSeen& control : VisibleControls(dialog))
        if (!MovedByTheLayout(control.Window) && control.Rect.bottom > bottom)
            bottom = control.Rect.bottom;
    return bottom;
}

std::vector<long> Box(const RECT& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::vector<long> Box(const LayoutBox& b) {
    return {b.X, b.Y, b.Width, b.Height};
}

// The search window as it was seen at one size.
struct SearchSeen {
    std::string Name;
    int Dpi = 0;
    RECT Client{}, List{}, Button{}, Status{};
    int TopRow = 0;
    std::vector<std::string> Faults;
};

SearchSeen LookAt(HWND dialog, const std::string& name) {
    SearchSeen seen;
    seen.Name = name;
    seen.Dpi = CWnd(dialog).GetDpi();
    GetClientRect(dialog, &seen.Client);
    seen.List = ChildRectInClient(dialog, GetDlgItem(dialog, IDC_FOUND_LIST));
    seen.Button = ChildRectInClient(dialog, GetDlgItem(dialog, IDC_OPEN_FOLDER));
    seen.Status = ChildRectInClient(dialog, GetDlgItem(dialog, IDC_STATUS));
    seen.TopRow = TopRowBottom(dialog);
    seen.Faults = LayoutFaults(dialog);
    return seen;
}

// Gives the window a client area of cx by cy pixels.
void SetClientSize(HWND window, int cx, int cy) {
    RECT frame{0, 0, cx, cy};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)),
                       GetMenu(window) != nullptr,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

using DisplayScaling = WindowTest;

TEST_F(DisplayScaling, SearchWindowMaximisedSmallAndMovedToAnotherDpi) {
    WriteIndex({});
    TestSearchDlg dialog;
    const int dpi = ExpectedDpi();
    std::vector<SearchSeen> seen;
    RECT suggested{};
    RECT afterDpiChange{};
    ModalDriver driver;
    driver
        .WaitFor("maximised, its timer ticking",
                 [&](HWND d) { return Visible(d) && IsZoomed(d) && dialog.FocusCountdown == 0; })
        .Do("maximised", [&](HWND d) { seen.push_back(LookAt(d, "maximised")); })
        .Do("restore", [](HWND d) { ShowWindow(d, SW_RESTORE); })
        .WaitFor("restored", [](HWND d) { return !IsZoomed(d); })
        .Do("restored", [&](HWND d) { seen.push_back(LookAt(d, "restored")); })
        .Do("small",
            [&](HWND d) {
                // Just wide enough for the top row, a few lines of list.
                int right = 0;
                for (const ControlSeen& control : VisibleControls(d))
                    if (!MovedByTheLayout(control.Window) && control.Rect.right > right)
                        right = control.Rect.right;
                SetClientSize(d, right + ScaleToDpi(24, dpi),
                              TopRowBottom(d) + ScaleToDpi(160, dpi));
                seen.push_back(LookAt(d, "small"));
            })
        .Do("moved to a monitor of another DPI",
            [&](HWND d) {
                RECT now;
                GetWindowRect(d, &now);
                suggested = {20, 30, 20 + (now.right - now.left) + ScaleToDpi(100, dpi),
                             30 + (now.bottom - now.top) + ScaleToDpi(60, dpi)};
                SendMessageA(d, kDpiChangedMessage, MAKEWPARAM(dpi, dpi),
                             reinterpret_cast<LPARAM>(&suggested));
                GetWindowRect(d, &afterDpiChange);
                seen.push_back(LookAt(d, "after WM_DPICHANGED"));
            })
        .Do("escape", [](HWND d) { PressKey(d, VK_ESCAPE); });
    EXPECT_EQ(RunWindow(driver, dialog), IDCANCEL) << driver.FailedStep;
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(Box(afterDpiChange), Box(suggested)) << "the window takes the suggested rectangle";

    for (const SearchSeen& s : seen) {
        SCOPED_TRACE(s.Name + " at " + std::to_string(dpi) + " DPI, client " + Describe(s.Client));
        EXPECT_EQ(s.Dpi, dpi);
        EXPECT_TRUE(s.Faults.empty()) << Lines(s.Faults);
        EXPECT_GE(s.List.top, s.TopRow) << "the list starts below the top row";
        const int cx = s.Client.right, cy = s.Client.bottom;
        const SearchLayout rule = LayOutSearchWindow(cx, cy, dpi, s.TopRow);
        EXPECT_EQ(Box(s.List), Box(rule.FoundList));
        EXPECT_EQ(Box(s.Button), Box(rule.OpenFolder));
        EXPECT_EQ(Box(s.Status), Box(rule.Status));
        if (dpi == kLayoutBaseDpi) {
            EXPECT_EQ(Box(s.List), (std::vector<long>{24, 64, cx - 48, cy - 128}));
            EXPECT_EQ(Box(s.Button), (std::vector<long>{24, cy - 48, 112, 24}));
            EXPECT_EQ(Box(s.Status), (std::vector<long>{164, cy - 48, cx - 188, 24}));
        }
    }
}

TEST_F(DisplayScaling, ProgressWindowWithEveryStateText) {
    ASSERT_FALSE(FileExists("index.txt"));  // so the search window runs a build first
    TestSearchDlg dialog;
    int windowDpi = 0;
    std::vector<std::string> faults;
    ModalDriver driver;
    driver.WaitFor("progress window", [](HWND d) { return TextOf(d) == "Updating index ..."; })
        .WaitFor("build done",
                 [](HWND d) { return IsWindowEnabled(GetDlgItem(d, IDC_RETURN)) != FALSE; })
        .Do("look and leave",
            [&](HWND d) {
                windowDpi = CWnd(d).GetDpi();
                faults = LayoutFaults(d);
                HWND state = GetDlgItem(d, IDC_SCAN_STATE);
                for (const char* text : {kIndexingText, kIndexDoneText, kIndexFailedText,
                                         kIndexNotWrittenText, kBuildNotStartedText}) {
                    const std::string fault = TextFault(state, text);
                    if (!fault.empty()) faults.push_back("state line: " + fault);
                }
                ClickButton(d, IDC_RETURN);
            })
        .WaitFor("search window", [&](HWND d) { return d == dialog.Handle() && Visible(d); })
        .Do("escape", [](HWND d) { PressKey(d, VK_ESCAPE); });
    EXPECT_EQ(RunWindow(driver, dialog), IDCANCEL) << driver.FailedStep;
    EXPECT_EQ(windowDpi, ExpectedDpi());
    EXPECT_TRUE(faults.empty()) << "at " << ExpectedDpi() << " DPI" << Lines(faults);
}

TEST_F(DisplayScaling, AboutBoxWithItsCreditLineAndAddress) {
    CAboutDlg about;
    int windowDpi = 0;
    std::vector<std::string> faults;
    std::vector<std::string> texts;
    ModalDriver driver;
    driver.WaitFor("shown", Visible).Do("look and leave", [&](HWND d) {
        windowDpi = CWnd(d).GetDpi();
        faults = LayoutFaults(d);
        for (const ControlSeen& control : VisibleControls(d))
            if (ShowsFixedText(control.Window)) texts.push_back(TextOf(control.Window));
        PressKey(d, VK_ESCAPE);
    });
    EXPECT_EQ(driver.Run(about), IDCANCEL) << driver.FailedStep;
    EXPECT_EQ(windowDpi, ExpectedDpi());
    EXPECT_TRUE(faults.empty()) << "at " << ExpectedDpi() << " DPI" << Lines(faults);
    // The product line, the credit line, OK and the address were all measured.
    EXPECT_EQ(texts.size(), 4u);
}

// The texts are measured as Wine draws the templates' font with its own fonts;
// a substitute is wider, and some texts of the templates no longer fit.
TEST(DisplayScalingFonts, TheTemplatesFontIsWinesOwn) {
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontA(-MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL,
                             FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    HGDIOBJ old = SelectObject(screen, font);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(screen, sizeof face, face);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    EXPECT_STREQ(face, "MS Sans Serif")
        << "\"MS Sans Serif\" is drawn with a substitute: Wine's own fonts are not installed "
           "(scripts/setup installs fonts-wine) or not in the prefix (scripts/wine-fonts)";
}

// The calls that tell a window's DPI came with Windows 10: the program asks
// for them at run time, so that it still loads on Vista.
TEST(DisplayScalingImports, NoDpiCallNewerThanVistaIsImported) {
    const auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(imports.VirtualAddress, 0u);
    std::vector<std::string> dlls, names;
    for (auto* entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name; ++entry) {
        dlls.push_back(reinterpret_cast<const char*>(base + entry->Name));
        const DWORD thunks =
            entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk;
        for (auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + thunks);
             thunk->u1.AddressOfData; ++thunk) {
            if (IMAGE_SNAP_BY_ORDINAL(thunk->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + thunk->u1.AddressOfData);
            names.push_back(reinterpret_cast<const char*>(byName->Name));
        }
    }
    EXPECT_GT(names.size(), 10u) << "the import table was not read";
    for (const std::string& dll : dlls) EXPECT_NE(lstrcmpiA(dll.c_str(), "shcore.dll"), 0) << dll;
    for (const std::string& name : names)
        EXPECT_TRUE(name.find("Dpi") == std::string::npos) << name << " is imported";
}

}  // namespace
