/*
 * Tests the application object and its help path: its name, the help file derived from the
 * executable, the entry routine, and string and icon loading from its own resources. The help
 * tests run a modal dialog under ModalDriver, which performs scripted steps while DoModal is in
 * its loop. The F1 help that the dialog triggers is read back from RecordedServices' static lists
 * after the dialog ends. The last test starts a companion program to prove that the library's
 * WinMain drives the application object.
 */
#include "framework/win_app.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "framework/dialog.h"
#include "framework/services.h"
#include "tests/framework/test_resource.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_app.h"

namespace {

// F1 on a control of dialog: the focus goes there, and the control asks for help.
void PressF1On(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    SetFocus(control);
    // The record names the control by id and handle, with no context id and a zero mouse position;
    // it can live on this frame because SendMessageA delivers synchronously.
    HELPINFO info{sizeof info, HELPINFO_WINDOW, id, control, 0, {0, 0}};
    SendMessageA(control, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

// Full path of the running test program, cut at MAX_PATH; the help file path and the companion
// entry program are both derived from it.
std::string ExecutablePath() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

// A dialog with nothing added, so help and modality come from CDialog alone; the template defaults
// to IDD_PLAIN_TEST.
class CPlainDialog : public CDialog {
public:
    explicit CPlainDialog(UINT id = IDD_PLAIN_TEST) : CDialog(id) {}
};

}  // namespace

TEST(Application, NameAndHelpFileComeFromTheExecutable) {
    // TestApp is the one application object this program defines, and both the member and the free
    // AppName must report its name.
    EXPECT_EQ(CWinApp::Current(), &TestApp);
    EXPECT_STREQ(TestApp.AppName(), "framework_tests");
    EXPECT_STREQ(AppName(), "framework_tests");
    std::string help = ExecutablePath();
    // Everything from the last dot is swapped for .HLP, so framework_tests.exe becomes
    // framework_tests.HLP in the same folder.
    help.replace(help.rfind('.'), std::string::npos, ".HLP");
    EXPECT_EQ(TestApp.HelpFilePath(), help);
}

TEST(Application, AGivenNameWinsAndOnlyTheFirstObjectIsTheApplication) {
    // A second object takes the name passed in but leaves Current on the first one built.
    CWinApp second("Other");
    EXPECT_STREQ(second.AppName(), "Other");
    EXPECT_EQ(CWinApp::Current(), &TestApp);
}

TEST(Application, EntryRunsInitInstanceAfterTurningCriticalErrorBoxesOff) {
    // Clearing the mode first makes the later check prove that RunApplication set
    // SEM_FAILCRITICALERRORS itself; SetErrorMode returns the mode it replaces, which is how the
    // second call reads it.
    SetErrorMode(0);
    TestApp.InitCalls = 0;
    // With InitInstance returning false, the entry must return ExitCode at once without entering a
    // message loop, which would otherwise hang the test.
    TestApp.InitResult = false;
    EXPECT_EQ(RunApplication(), TestApp.ExitCode) << "no message loop after false";
    EXPECT_EQ(TestApp.InitCalls, 1);
    const UINT mode = SetErrorMode(0);
    EXPECT_EQ(mode & SEM_FAILCRITICALERRORS, static_cast<UINT>(SEM_FAILCRITICALERRORS));
}

TEST(Application, LoadsStringsAndIconsFromItsOwnResources) {
    EXPECT_EQ(TestApp.LoadString(IDS_TEST_TEXT), "A test string.");
    // An id with no string gives an empty text from the returning form and false from the form
    // that fills a CString; the same id gives no icon.
    EXPECT_EQ(TestApp.LoadString(9999), "");
    CString text;
    EXPECT_TRUE(TestApp.LoadString(IDS_TEST_TEXT, text));
    EXPECT_EQ(text, "A test string.");
    EXPECT_FALSE(TestApp.LoadString(9999, text));
    EXPECT_NE(TestApp.LoadIcon(IDI_TEST), nullptr);
    EXPECT_EQ(TestApp.LoadIcon(9999), nullptr);
}

TEST(Help, AsksForTheTopicOfTheDialogWithTheFocus) {
    // While this object lives, help requests and message boxes are recorded in its static lists,
    // which the checks read after the dialog has ended.
    RecordedServices services;
    CPlainDialog dialog;
    ModalDriver driver;
    // WaitFor polls until its test holds on the dialog handle, and Do acts once; the steps run in
    // order while DoModal is inside its loop.
    driver.WaitFor("shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("F1",
            [](HWND d) {
                BringToFront(d);
                PressF1On(d, IDC_TEST_LIST);
            })
        .Do("leave", [](HWND d) { PressKey(d, VK_ESCAPE); });
    EXPECT_EQ(driver.Run(dialog), IDCANCEL);
    ASSERT_EQ(RecordedServices::HelpRequests.size(), 1u);
    const HelpRequestSeen& request = RecordedServices::HelpRequests[0];
    EXPECT_EQ(request.File, TestApp.HelpFilePath());
    EXPECT_EQ(request.Command, static_cast<UINT>(HELP_CONTEXT));
    // The topic is the dialog's resource id plus 0x20000, so 200 gives 0x200C8, even though the
    // focus sat on the list control; no recorded message box means help started.
    EXPECT_EQ(request.Data, 0x20000u + IDD_PLAIN_TEST);
    EXPECT_TRUE(RecordedServices::Messages.empty());
}

TEST(Help, ANestedDialogOwnedByTheMainWindowGivesItsOwnTopic) {
    RecordedServices services;
    CPlainDialog main;
    // Making the dialog the main window lets a parentless inner dialog take it as owner.
    TestApp.MainWindow = &main;
    HWND mainHandle = nullptr;
    bool mainDisabled = false;
    HWND innerOwner = nullptr;
    INT_PTR innerResult = 0;
    ModalDriver driver;
    driver.WaitFor("main shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("open the inner dialog",
            [&](HWND d) {
                mainHandle = d;
                CPlainDialog inner(IDD_MENU_TEST);  // no parent: owned by the main window
                // DoModal returns only when the inner dialog closes, so the driver's later steps
                // run inside this call, and this step is the last to end.
                innerResult = inner.DoModal();      // the next steps run inside it
            })
        .WaitFor("inner shown", [&](HWND d) { return d != mainHandle && IsWindowVisible(d); })
        .Do("F1 in the inner dialog",
            [&](HWND d) {
                // Owner and disabled state are read while the inner dialog is up, because the main
                // window is enabled again once it closes.
                innerOwner = GetWindow(d, GW_OWNER);
                mainDisabled = !IsWindowEnabled(mainHandle);
                BringToFront(d);
                PressF1On(d, IDC_TEST_EDIT);
                PostMessageA(d, WM_CLOSE, 0, 0);
            })
        .WaitFor("back in main", [&](HWND d) { return d == mainHandle; })
        .Do("leave main", [&](HWND d) {
            EXPECT_TRUE(IsWindowEnabled(d)) << "the owner is enabled again";
            PostMessageA(d, WM_CLOSE, 0, 0);
        });
    EXPECT_EQ(driver.Run(main), IDCANCEL);
    // An empty FailedStep means every WaitFor was met before its time ran out.
    EXPECT_EQ(driver.FailedStep, "");
    EXPECT_EQ(innerResult, IDCANCEL);
    EXPECT_EQ(innerOwner, mainHandle);
    EXPECT_TRUE(mainDisabled);
    ASSERT_EQ(RecordedServices::HelpRequests.size(), 1u);
    EXPECT_EQ(RecordedServices::HelpRequests[0].Data, 0x20000u + IDD_MENU_TEST);
    // The request goes out for the owner, the main window, not for the inner dialog that has the
    // focus.
    EXPECT_EQ(RecordedServices::HelpRequests[0].Owner, mainHandle);
    EXPECT_EQ(TestApp.MainWindow, nullptr) << "cleared when the main window was destroyed";
}

TEST(Help, TheF1KeyAsksForHelp) {
    RecordedServices services;
    CPlainDialog dialog;
    ModalDriver driver;
    driver.WaitFor("shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("F1",
            [](HWND d) {
                HWND list = GetDlgItem(d, IDC_TEST_LIST);
                SetFocus(list);
                // A real key goes to the foreground window, which another suite
                // sharing the display may hold; then the key's message stands in.
                if (SetForegroundWindow(d) && GetForegroundWindow() == d) {
                    INPUT keys[2] = {};
                    keys[0].type = keys[1].type = INPUT_KEYBOARD;
                    keys[0].ki.wVk = keys[1].ki.wVk = VK_F1;
                    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
                    // F1 down, then F1 up, are queued in one call; the input arrives later, so the
                    // next step waits up to 3000 for a recorded request.
                    SendInput(2, keys, sizeof(INPUT));
                } else {
                    HELPINFO info{sizeof info, HELPINFO_WINDOW, IDC_TEST_LIST, list, 0, {0, 0}};
                    SendMessageA(list, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
                }
            })
        .WaitFor(
            "help asked for", [](HWND) { return !RecordedServices::HelpRequests.empty(); }, 3000)
        .Do("leave", [](HWND d) { PressKey(d, VK_ESCAPE); });
    EXPECT_EQ(driver.Run(dialog), IDCANCEL);
    EXPECT_EQ(driver.FailedStep, "");
    ASSERT_EQ(RecordedServices::HelpRequests.size(), 1u);
    EXPECT_EQ(RecordedServices::HelpRequests[0].Data, 0x20000u + IDD_PLAIN_TEST);
}

TEST(Help, AHelpEngineThatCannotStartGivesTheLibrarysMessage) {
    RecordedServices services;
    // With HelpStarts false, the recorded help engine reports a failed start, and the library
    // answers with exactly one message box.
    RecordedServices::HelpStarts = false;
    CPlainDialog dialog;
    ModalDriver driver;
    driver.WaitFor("shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("F1", [](HWND d) {
            // WM_HELP sent to the dialog itself, with no HELPINFO, still yields one request for
            // the dialog's topic.
            SendMessageA(d, WM_HELP, 0, 0);
            PressKey(d, VK_ESCAPE);
        });
    EXPECT_EQ(driver.Run(dialog), IDCANCEL);
    ASSERT_EQ(RecordedServices::HelpRequests.size(), 1u);
    ASSERT_EQ(RecordedServices::Messages.size(), 1u);
    EXPECT_EQ(RecordedServices::Messages[0].Text, "Failed to launch help.");
    // The caption is the application's name.
    EXPECT_EQ(RecordedServices::Messages[0].Caption, "framework_tests");
    EXPECT_EQ(RecordedServices::Messages[0].Type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
}

TEST(Application, TheLibrarysWinMainRunsTheApplicationObject) {
    std::string program = ExecutablePath();
    // The entry program lies beside this test program; everything after the last backslash is
    // replaced.
    program.replace(program.rfind('\\') + 1, std::string::npos, "framework_entry_app.exe");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << program;
    // Thirty seconds bound the wait, so a child stuck in a message loop fails the test instead of
    // hanging it.
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    // 99 stays in place if GetExitCodeProcess fails, so a failed read can never pass as 0.
    DWORD code = 99;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 0u) << "2: error mode, 4: name, 8: InitInstance not run once";
}
