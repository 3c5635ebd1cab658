/*
 * Tests that CDialog can: run a modal dialog from an extended template with a menu; route menu
 * commands through its message map; map its window back to the object; return -1 for a missing
 * template; centre a child dialog over its owner; keep a dialog maximised during initialisation;
 * and return the code given to EndDialog without showing the window. Most tests run under a
 * ModalDriver whose steps act on the live window and end it with Escape or WM_CLOSE. The owner
 * test nests a second DoModal inside one step, so the later WaitFor steps see the inner window
 * first and the owner again afterwards.
 */
#include "framework/dialog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "tests/framework/test_resource.h"
#include "tests/support/dialog_template.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_app.h"

namespace {

// Dialog over IDD_MENU_TEST that counts IDM_TEST_DO commands and notes that its OnInitDialog
// override ran.
class CMenuDialog : public CDialog {
public:
    explicit CMenuDialog(CWnd* parent = nullptr) : CDialog(IDD_MENU_TEST, parent) {}
    int MenuCommands = 0;
    bool InitRan = false;

protected:
    // Function statics build the map once and keep it alive beyond every dialog object. ChainMap
    // links these entries to CDialog's own map, which is searched when none of them match.
    const MessageMap* GetMessageMap() const override {
        static constexpr MessageMapEntry entries[] = {
            MapMenuCommand<&CMenuDialog::OnDoIt>(IDM_TEST_DO),
        };
        static const MessageMap map = ChainMap(CDialog::ThisMessageMap(), entries);
        return &map;
    }
    // Records the call, then defers to the base and returns its result.
    BOOL OnInitDialog() override {
        InitRan = true;
        return CDialog::OnInitDialog();
    }
    void OnDoIt() { ++MenuCommands; }
};

// Plain Win32 dialog procedure for a window that CDialog did not create. It answers TRUE only to
// WM_INITDIALOG and leaves every other message to the default handling.
INT_PTR CALLBACK ForeignProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

}  // namespace

TEST(Dialog, RunsAnExtendedTemplateWithAMenu) {
    // Reads the raw resource to confirm the preconditions: the template is extended and names its
    // menu by ordinal, written as "#" followed by the number.
    const DialogTemplate resource = ReadDialogTemplate(IDD_MENU_TEST);
    ASSERT_TRUE(resource.Extended);
    EXPECT_EQ(resource.Menu, "#" + std::to_string(IDR_TEST_MENU));
    CMenuDialog dialog;
    ModalDriver driver;
    driver.WaitFor("shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("use the menu, leave", [&](HWND d) {
            EXPECT_TRUE(dialog.InitRan);
            EXPECT_EQ(dialog.Handle(), d);
            EXPECT_EQ(dialog.GetTemplateId(), static_cast<UINT>(IDD_MENU_TEST));
            HMENU menu = GetMenu(d);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), static_cast<UINT>(IDM_TEST_DO));
            EXPECT_NE(GetWindowLongA(d, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
            // The high word 0 marks a menu command, which the map entry routes to OnDoIt.
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDM_TEST_DO, 0), 0);
            PressKey(d, VK_ESCAPE);
        });
    EXPECT_EQ(driver.Run(dialog), IDCANCEL);
    EXPECT_EQ(driver.FailedStep, "");
    EXPECT_EQ(dialog.MenuCommands, 1);
    EXPECT_EQ(dialog.Handle(), nullptr) << "the handle is gone with the window";
}

TEST(Dialog, IsFoundFromItsWindowAndNoOtherWindowIsTakenForOne) {
    CMenuDialog dialog;
    ModalDriver driver;
    driver.WaitFor("shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("look, leave", [&](HWND d) {
            EXPECT_EQ(CDialog::FromHandle(d), &dialog);
            // A child control of the dialog must not be taken for a dialog object.
            EXPECT_EQ(CDialog::FromHandle(GetDlgItem(d, IDC_TEST_EDIT)), nullptr);
            HWND foreign =
                CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PLAIN_TEST),
                                   nullptr, &ForeignProc, 0);
            ASSERT_NE(foreign, nullptr);
            // The foreign window is a dialog too, built from the same template, so FromHandle
            // cannot rely on the window class alone.
            EXPECT_EQ(CDialog::FromHandle(foreign), nullptr);
            DestroyWindow(foreign);
            EXPECT_EQ(CDialog::FromHandle(nullptr), nullptr);
            PressKey(d, VK_ESCAPE);
        });
    EXPECT_EQ(driver.Run(dialog), IDCANCEL);
    EXPECT_EQ(driver.FailedStep, "");
}

TEST(Dialog, AMissingTemplateGivesMinusOne) {
    // No driver is needed because no window ever appears.
    CDialog dialog(IDD_MISSING_TEST);
    EXPECT_EQ(dialog.DoModal(), -1);
}

TEST(Dialog, OpensCentredOverAVisibleOwner) {
    CMenuDialog owner;
    RECT ownerRect{}, innerRect{};
    HWND ownerHandle = nullptr;
    ModalDriver driver;
    driver.WaitFor("owner shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("make room, open a child dialog",
            [&](HWND d) {
                ownerHandle = d;
                // The owner is moved and sized first so the child fits inside it for the centring
                // check.
                MoveWindow(d, 100, 80, 600, 400, TRUE);
                GetWindowRect(d, &ownerRect);
                // inner lives on this step's stack with &owner as its parent. Its DoModal runs a
                // nested loop, so this step returns only after the inner dialog closes, and the
                // next steps run while that loop is active.
                CDialog inner(IDD_PLAIN_TEST, &owner);
                inner.DoModal();
            })
        .WaitFor("inner shown", [&](HWND d) { return d != ownerHandle && IsWindowVisible(d); })
        .Do("measure, close",
            [&](HWND d) {
                GetWindowRect(d, &innerRect);
                EXPECT_EQ(GetWindow(d, GW_OWNER), ownerHandle);
                PostMessageA(d, WM_CLOSE, 0, 0);
            })
        .WaitFor("back", [&](HWND d) { return d == ownerHandle; })
        .Do("leave", [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); });
    EXPECT_EQ(driver.Run(owner), IDCANCEL);
    EXPECT_EQ(driver.FailedStep, "");
    // Equal margins on both sides, to within one pixel, mean the window is centred. The tolerance
    // covers an odd difference in widths, which splits into, for example, 150 and 151.
    EXPECT_NEAR(innerRect.left - ownerRect.left, ownerRect.right - innerRect.right, 1);
    EXPECT_NEAR(innerRect.top - ownerRect.top, ownerRect.bottom - innerRect.bottom, 1);
}

namespace {

// Maximised while it initialises, as the search window is.
class CSizableDialog : public CDialog {
public:
    CSizableDialog() : CDialog(IDD_SIZABLE_TEST) {}
    // The client size from each WM_SIZE, in arrival order, so the last entry is the most recent.
    std::vector<SIZE> Sizes;

protected:
    const MessageMap* GetMessageMap() const override {
        static constexpr MessageMapEntry entries[] = {
            MapSize<&CSizableDialog::OnSize>(),
        };
        static const MessageMap map = ChainMap(CDialog::ThisMessageMap(), entries);
        return &map;
    }
    // Maximises from inside initialisation, before the modal loop first shows the window. The test
    // checks that nothing afterwards restores the window.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        ShowWindow(SW_SHOWMAXIMIZED);
        return TRUE;
    }
    void OnSize(unsigned, int cx, int cy) {
        // The standard handling runs before the size is recorded.
        Default();
        Sizes.push_back({cx, cy});
    }
};

}  // namespace

TEST(Dialog, AVisibleTemplateMaximisedWhileItInitialisesStaysMaximised) {
    CSizableDialog dialog;
    RECT client{};
    // The tick count when the dialog was first seen. The unsigned subtraction in the wait stays
    // correct across a GetTickCount wrap.
    DWORD since = 0;
    ModalDriver driver;
    driver.WaitFor("shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("note", [&](HWND) { since = GetTickCount(); })
        // Long enough for the queue to have gone empty many times.
        .WaitFor("a while", [&](HWND) { return GetTickCount() - since > 300; })
        .Do("measure, leave", [&](HWND d) {
            EXPECT_TRUE(IsZoomed(d));
            GetClientRect(d, &client);
            PostMessageA(d, WM_CLOSE, 0, 0);
        });
    EXPECT_EQ(driver.Run(dialog), IDCANCEL);
    EXPECT_EQ(driver.FailedStep, "");
    ASSERT_FALSE(dialog.Sizes.empty());
    EXPECT_EQ(dialog.Sizes.back().cx, client.right) << "the last WM_SIZE has the maximised size";
    EXPECT_EQ(dialog.Sizes.back().cy, client.bottom);
}

namespace {

class CEndsAtOnceDialog : public CDialog {
public:
    CEndsAtOnceDialog() : CDialog(IDD_PLAIN_TEST) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // Ending here, before OnInitDialog returns, means DoModal should give back 77 with the
        // window never shown.
        EndDialog(77);
        return TRUE;
    }
};

}  // namespace

TEST(Dialog, EndedWhileItInitialisesReturnsWithoutBeingShown) {
    CEndsAtOnceDialog dialog;
    EXPECT_EQ(dialog.DoModal(), 77);
    // An empty ThreadDialogs means no dialog of this thread is still registered.
    EXPECT_TRUE(ThreadDialogs().empty()) << "the window is destroyed";
}
