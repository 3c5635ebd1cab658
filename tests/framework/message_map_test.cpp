/*
 * Tests how a CDialog subclass's message map finds handlers. Chained maps are searched derived map
 * first, then the base map, then CDialog's. The first entry that matches the message wins, and for
 * commands it must also match the control id and notification code. A table of cases calls
 * DispatchMessageMap directly on CDerivedTarget, with no window, and checks which handler ran, by
 * the text it adds to Calls, and the result it gave. Further tests run a live dialog to check that
 * results reach the sender, that a throwing handler's exception stays inside the dialog procedure,
 * that Default processing runs, and that unhandled commands go to the application.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/dialog.h"
#include "framework/paint_dc.h"
#include "tests/framework/test_resource.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_app.h"

namespace {

// A middle class with a map of its own, chained to CDialog's.
class CBaseTarget : public CDialog {
public:
    CBaseTarget() : CDialog(IDD_PLAIN_TEST) {}
    // Each handler's text in call order, which the tests compare.
    std::vector<std::string> Calls;

    // OnOK only records, so a dispatched IDOK never ends the dialog. OnCancel records and then
    // calls the base.
    void OnOK() override { Calls.push_back("OnOK"); }
    void OnCancel() override {
        Calls.push_back("OnCancel");
        CDialog::OnCancel();
    }

protected:
    // Chained through CDialog::ThisMessageMap rather than a virtual call, so the base link stays
    // CDialog's own map, whose IDOK and IDCANCEL entries reach the virtuals above.
    const MessageMap* GetMessageMap() const override {
        static constexpr MessageMapEntry entries[] = {
            MapCommand<&CBaseTarget::OnBaseButton>(BN_CLICKED, IDC_TEST_BUTTON),
            MapCommand<&CBaseTarget::OnBaseList>(LBN_DBLCLK, IDC_TEST_LIST),
            MapTimer<&CBaseTarget::OnBaseTimer>(),
        };
        static const MessageMap map = ChainMap(CDialog::ThisMessageMap(), entries);
        return &map;
    }
    void OnBaseButton() { Calls.push_back("base button"); }
    void OnBaseList() { Calls.push_back("base list"); }
    void OnBaseTimer(unsigned) { Calls.push_back("base timer"); }
};

class CDerivedTarget : public CBaseTarget {
public:
    // An arbitrary value, never used as a real icon, that OnQueryDragIcon hands back so the test
    // can see it arrive unchanged as the result.
    HICON Icon = reinterpret_cast<HICON>(0x1234);

protected:
    // Both button entries match the same click, so only the first ever runs. The timer entry
    // likewise shadows the base's. The qualified, non-virtual call to CBaseTarget::GetMessageMap
    // chains the base map after these entries.
    const MessageMap* GetMessageMap() const override {
        static constexpr MessageMapEntry entries[] = {
            MapCommand<&CDerivedTarget::OnFirstButton>(BN_CLICKED, IDC_TEST_BUTTON),
            MapCommand<&CDerivedTarget::OnSecondButton>(BN_CLICKED, IDC_TEST_BUTTON),
            MapCommand<&CDerivedTarget::OnEditChange>(EN_CHANGE, IDC_TEST_EDIT),
            MapMenuCommand<&CDerivedTarget::OnMenu>(IDM_TEST_DO),
            MapTimer<&CDerivedTarget::OnTimer>(),
            MapSize<&CDerivedTarget::OnSize>(),
            MapSysCommand<&CDerivedTarget::OnSysCommand>(),
            MapQueryDragIcon<&CDerivedTarget::OnQueryDragIcon>(),
            MapMessage<&CDerivedTarget::OnApp>(WM_APP),
        };
        static const MessageMap map = ChainMap(CBaseTarget::GetMessageMap(), entries);
        return &map;
    }
    void OnFirstButton() { Calls.push_back("first button"); }
    void OnSecondButton() { Calls.push_back("second button"); }
    void OnEditChange() { Calls.push_back("edit change"); }
    void OnMenu() { Calls.push_back("menu"); }
    void OnTimer(unsigned id) { Calls.push_back("timer " + std::to_string(id)); }
    void OnSize(unsigned type, int cx, int cy) {
        Calls.push_back("size " + std::to_string(type) + " " + std::to_string(cx) + " " +
                        std::to_string(cy));
    }
    // The case sends 0x0010 as wParam and expects "syscommand 16 5".
    void OnSysCommand(unsigned id, LPARAM lParam) {
        Calls.push_back("syscommand " + std::to_string(id) + " " + std::to_string(lParam));
    }
    // The handle is the message result itself, so this handler adds nothing to Calls.
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Icon); }
    LRESULT OnApp(WPARAM wParam, LPARAM lParam) {
        Calls.push_back("app " + std::to_string(wParam) + " " + std::to_string(lParam));
        // This return value becomes the dispatch result.
        return 42;
    }
};

// One row of the dispatch table: the message, its parameters, the text the expected handler adds
// to Calls, and the expected result. An empty Handler means the message is handled but nothing is
// recorded.
struct DispatchCase {
    const char* Name;
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
    const char* Handler;  // nullptr: no entry matches
    LRESULT Result;
};

// gtest uses this overload to print a case by its name instead of its raw bytes.
void PrintTo(const DispatchCase& c, std::ostream* out) {
    *out << c.Name;
}

// SizeUnpacksSignedExtents packs 800 and 600 into the low and high words, and SIZE_MAXIMIZED is 2,
// giving "size 2 800 600". SizeBelowZero stores -16 and -128 as 16-bit words, which must be
// sign-extended back. In AcceleratorRunsTheMenuCommand, a high word of 1 marks an accelerator,
// which still reaches the menu handler.
const DispatchCase kDispatchCases[] = {
    {"FirstEntryOfTheDerivedMapWins", WM_COMMAND, MAKEWPARAM(IDC_TEST_BUTTON, BN_CLICKED), 0,
     "first button", 0},
    {"UnmatchedInDerivedGoesToBase", WM_COMMAND, MAKEWPARAM(IDC_TEST_LIST, LBN_DBLCLK), 0,
     "base list", 0},
    {"NotificationCodeMustMatch", WM_COMMAND, MAKEWPARAM(IDC_TEST_LIST, LBN_SELCHANGE), 0, nullptr,
     0},
    {"ControlMustMatch", WM_COMMAND, MAKEWPARAM(IDC_TEST_BUTTON + 50, BN_CLICKED), 0, nullptr, 0},
    {"EditChange", WM_COMMAND, MAKEWPARAM(IDC_TEST_EDIT, EN_CHANGE), 0, "edit change", 0},
    {"MenuCommand", WM_COMMAND, MAKEWPARAM(IDM_TEST_DO, 0), 0, "menu", 0},
    {"AcceleratorRunsTheMenuCommand", WM_COMMAND, MAKEWPARAM(IDM_TEST_DO, 1), 0, "menu", 0},
    {"OkThroughTheBaseMapToTheVirtual", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0, "OnOK", 0},
    {"CancelThroughTheBaseMapToTheVirtual", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0,
     "OnCancel", 0},
    {"TimerOfTheDerivedShadowsTheBase", WM_TIMER, 911, 0, "timer 911", 0},
    {"SizeUnpacksSignedExtents", WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(800, 600), "size 2 800 600",
     0},
    {"SizeBelowZero", WM_SIZE, SIZE_RESTORED, MAKELPARAM(-16, -128), "size 0 -16 -128", 0},
    {"SysCommand", WM_SYSCOMMAND, 0x0010, 5, "syscommand 16 5", 0},
    {"QueryDragIconResult", WM_QUERYDRAGICON, 0, 0, "", 0x1234},
    {"AnyMessageWithItsResult", WM_APP, 3, 4, "app 3 4", 42},
    {"UnmappedMessage", WM_MOUSEMOVE, 0, 0, nullptr, 0},
};

class DispatchTest : public ::testing::TestWithParam<DispatchCase> {};

}  // namespace

TEST_P(DispatchTest, FindsTheHandlerInMapOrder) {
    const DispatchCase& c = GetParam();
    CDerivedTarget target;
    // Starting at -1 means a handled case expecting 0 proves the dispatch wrote the result.
    LRESULT result = -1;
    const bool handled = target.DispatchMessageMap(c.Message, c.WParam, c.LParam, &result);
    if (!c.Handler) {
        EXPECT_FALSE(handled);
        EXPECT_TRUE(target.Calls.empty());
        return;
    }
    ASSERT_TRUE(handled);
    // An empty Handler marks a case that is handled without a recorded call, such as the drag-icon
    // query.
    if (*c.Handler) {
        EXPECT_EQ(target.Calls, std::vector<std::string>{c.Handler});
    } else {
        EXPECT_TRUE(target.Calls.empty());
    }
    EXPECT_EQ(result, c.Result);
}

// The last argument names each instantiation after its case.
INSTANTIATE_TEST_SUITE_P(Entries, DispatchTest, ::testing::ValuesIn(kDispatchCases),
                         [](const ::testing::TestParamInfo<DispatchCase>& info) {
                             return std::string(info.param.Name);
                         });

// WM_SIZE is mapped only in the derived class, so it goes unhandled here. The WM_TIMER with id 1
// reaches the base's timer handler.
TEST(MessageMap, BaseMapSeesOnlyItsOwnAndCDialogsEntries) {
    CBaseTarget target;
    LRESULT result;
    ASSERT_TRUE(
        target.DispatchMessageMap(WM_COMMAND, MAKEWPARAM(IDC_TEST_BUTTON, BN_CLICKED), 0, &result));
    ASSERT_TRUE(target.DispatchMessageMap(WM_TIMER, 1, 0, &result));
    EXPECT_FALSE(target.DispatchMessageMap(WM_SIZE, 0, 0, &result));
    EXPECT_EQ(target.Calls, (std::vector<std::string>{"base button", "base timer"}));
}

namespace {

// A live dialog whose handlers use the default processing.
class CDefaultDialog : public CDialog {
public:
    CDefaultDialog() : CDialog(IDD_PLAIN_TEST) {}
    int SysCommands = 0;
    int Paints = 0;
    bool PaintHadDc = false;

protected:
    const MessageMap* GetMessageMap() const override {
        static constexpr MessageMapEntry entries[] = {
            MapSysCommand<&CDefaultDialog::OnSysCommand>(),
            MapPaint<&CDefaultDialog::OnPaint>(),
            MapQueryDragIcon<&CDefaultDialog::OnQueryDragIcon>(),
            MapMessage<&CDefaultDialog::OnApp>(WM_APP),
            MapMessage<&CDefaultDialog::OnThrow>(WM_APP + 1),
        };
        static const MessageMap map = ChainMap(CDialog::ThisMessageMap(), entries);
        return &map;
    }
    // Default passes the message on to standard processing, so SC_CLOSE still closes the dialog.
    void OnSysCommand(unsigned, LPARAM) {
        ++SysCommands;
        Default();
    }
    void OnPaint() {
        ++Paints;
        // PaintHadDc records whether the paint wrapper obtained a device context.
        CPaintDC dc(*this);
        PaintHadDc = dc.Handle() != nullptr;
    }
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(0x5678); }
    LRESULT OnApp(WPARAM, LPARAM) { return 42; }
    // Throws from inside a handler. The live test expects SendMessage to return 0 and the window
    // to survive.
    LRESULT OnThrow(WPARAM, LPARAM) {
        throw std::runtime_error("must not leave the dialog procedure");
    }
};

}  // namespace

TEST(LiveDialog, ResultsReturnAndTheDefaultProcessingRunsOnce) {
    CDefaultDialog dialog;
    ModalDriver driver;
    driver.WaitFor("shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("send", [&](HWND d) {
            EXPECT_EQ(SendMessageA(d, WM_APP, 0, 0), 42) << "through DWLP_MSGRESULT";
            EXPECT_EQ(SendMessageA(d, WM_QUERYDRAGICON, 0, 0), 0x5678) << "returned directly";
            EXPECT_EQ(SendMessageA(d, WM_APP + 1, 0, 0), 0) << "a throwing handler";
            EXPECT_TRUE(IsWindow(d));
            // UpdateWindow sends WM_PAINT straight away for the invalidated window, so Paints is
            // already set for the checks that follow.
            InvalidateRect(d, nullptr, TRUE);
            UpdateWindow(d);
            EXPECT_GE(dialog.Paints, 1);
            EXPECT_TRUE(dialog.PaintHadDc);
            // Close through the handler's Default(): DefDlgProc turns it into IDCANCEL.
            PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
    EXPECT_EQ(driver.Run(dialog), IDCANCEL);
    EXPECT_EQ(driver.FailedStep, "");
    // One call shows that the posted SC_CLOSE reached the handler once and that its Default ended
    // the dialog.
    EXPECT_EQ(dialog.SysCommands, 1);
}

TEST(LiveDialog, CommandsNoWindowHandlesGoToTheApplication) {
    RecordedServices services;
    // TestApp is shared between tests, so its command record is cleared first. IDM_TEST_APP is not
    // in the dialog's map.
    TestApp.Commands.clear();
    CDefaultDialog dialog;
    ModalDriver driver;
    driver.WaitFor("shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("menu command, then leave", [](HWND d) {
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDM_TEST_APP, 0), 0);
            PostMessageA(d, WM_CLOSE, 0, 0);
        });
    EXPECT_EQ(driver.Run(dialog), IDCANCEL);
    EXPECT_EQ(TestApp.Commands, std::vector<std::string>{"app command"});
}
