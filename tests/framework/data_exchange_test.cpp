/*
 * Tests that a dialog's DoDataExchange binds the edit, list box and button wrappers to the
 * template's controls, loads the text into the edit, caps it at 100 characters and, on OK, refuses
 * a longer text with one message. Each test runs CQueryDialog modally under a ModalDriver. The
 * driver's chained WaitFor and Do steps run against the live window once it is visible. The steps
 * end the dialog by Escape, Return or a sent command, and the test then checks Run's return value
 * and FailedStep. The last test drives the CListBox and CEdit wrappers directly on the live
 * controls.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "tests/framework/test_resource.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_app.h"

namespace {

// Dialog over IDD_PLAIN_TEST whose exchange binds three controls and the QueryValue text, which
// starts as "start". Exchanges counts how often the exchange ran.
class CQueryDialog : public CDialog {
public:
    CQueryDialog() : CDialog(IDD_PLAIN_TEST), QueryValue("start") {}

    CEdit Query;
    CListBox List;
    CButton Press;
    CString QueryValue;
    int Exchanges = 0;

protected:
    // The controls are bound before DDX_Text and DDV_MaxChars act on the edit. The tests show that
    // loading puts QueryValue into the edit with a 100-character limit, and that saving a longer
    // text shows a message and keeps the dialog open.
    void DoDataExchange(CDataExchange* dx) override {
        ++Exchanges;
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_TEST_EDIT, Query);
        DDX_Control(dx, IDC_TEST_LIST, List);
        DDX_Control(dx, IDC_TEST_BUTTON, Press);
        DDX_Text(dx, IDC_TEST_EDIT, QueryValue);
        DDV_MaxChars(dx, QueryValue, 100);
    }
};

// EM_GETLIMITTEXT returns the edit's current character limit, which the tests compare with the
// DDV_MaxChars bound.
int LimitOf(HWND edit) {
    return static_cast<int>(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0));
}

}  // namespace

TEST(DataExchange, LoadingBindsControlsSetsTheTextAndLimitsTheEdit) {
    CQueryDialog dialog;
    ModalDriver driver;
    driver.WaitFor("shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("look, leave", [&](HWND d) {
            HWND edit = GetDlgItem(d, IDC_TEST_EDIT);
            EXPECT_EQ(dialog.Query.Handle(), edit);
            EXPECT_EQ(dialog.List.Handle(), GetDlgItem(d, IDC_TEST_LIST));
            EXPECT_EQ(dialog.Press.Handle(), GetDlgItem(d, IDC_TEST_BUTTON));
            EXPECT_EQ(TextOf(edit), "start");
            EXPECT_EQ(LimitOf(edit), 100);
            // At this point only the loading exchange has run.
            EXPECT_EQ(dialog.Exchanges, 1);
            PressKey(d, VK_ESCAPE);
        });
    EXPECT_EQ(driver.Run(dialog), IDCANCEL);
    EXPECT_EQ(driver.FailedStep, "");
    EXPECT_EQ(dialog.QueryValue, "start") << "Escape saves nothing";
}

// The same C++ object is run twice and each run creates a new window, so the wrappers must hold
// the second run's control handles, not the first run's.
TEST(DataExchange, ADialogObjectRunTwiceBindsTheNewControls) {
    CQueryDialog dialog;
    for (int run = 0; run < 2; ++run) {
        ModalDriver driver;
        driver.WaitFor("shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
            .Do("look, leave", [&](HWND d) {
                EXPECT_EQ(dialog.Query.Handle(), GetDlgItem(d, IDC_TEST_EDIT)) << "run " << run;
                PressKey(d, VK_ESCAPE);
            });
        EXPECT_EQ(driver.Run(dialog), IDCANCEL);
    }
}

TEST(DataExchange, TypingAndPastingStopAt100Characters) {
    CQueryDialog dialog;
    ModalDriver driver;
    driver.WaitFor("shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("type and paste", [](HWND d) {
            HWND edit = GetDlgItem(d, IDC_TEST_EDIT);
            SetWindowTextA(edit, "");
            // 150 WM_CHAR messages cycle through 'a' to 'z', and the limit should stop the text at
            // 100.
            for (int i = 0; i < 150; ++i) SendMessageA(edit, WM_CHAR, 'a' + i % 26, 1);
            EXPECT_EQ(GetWindowTextLengthA(edit), 100) << "typing";
            SetWindowTextA(edit, "");
            const std::string pasted(150, 'p');
            // With TRUE the replacement can be undone, and a 150-character replacement is cut to
            // the limit as well.
            SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
            EXPECT_EQ(GetWindowTextLengthA(edit), 100) << "a replacement";
            PressKey(d, VK_ESCAPE);
        });
    EXPECT_EQ(driver.Run(dialog), IDCANCEL);
    EXPECT_EQ(driver.FailedStep, "");
}

TEST(DataExchange, SavingRefusesALongerTextWithAMessageAndKeepsTheDialog) {
    // RecordedServices captures the message boxes shown, so the step can read the refusal's text.
    RecordedServices services;
    CQueryDialog dialog;
    ModalDriver driver;
    driver.WaitFor("shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("to the front", [](HWND d) { BringToFront(d); })
        .Do("too long, OK",
            [](HWND d) {
                // WM_SETTEXT is not limited, so a program can still put more there.
                SetDlgItemTextA(d, IDC_TEST_EDIT, std::string(120, 'x').c_str());
                // Sending the click runs the OK path directly, and its validation should fail
                // because 120 exceeds 100.
                SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            })
        .Do("still open, fix, OK", [](HWND d) {
            ASSERT_EQ(RecordedServices::Messages.size(), 1u);
            EXPECT_EQ(RecordedServices::Messages[0].Text, "Enter no more than 100 characters.");
            // After the refusal, focus is expected on the edit that failed.
            EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_TEST_EDIT));
            SetDlgItemTextA(d, IDC_TEST_EDIT, "fine");
            // Return now saves "fine", which is within the limit, so Run returns IDOK.
            PressKey(d, VK_RETURN);
        });
    EXPECT_EQ(driver.Run(dialog), IDOK);
    EXPECT_EQ(driver.FailedStep, "");
    EXPECT_EQ(dialog.QueryValue, "fine");
    // There is still one message, so the second, valid save showed none.
    EXPECT_EQ(RecordedServices::Messages.size(), 1u);
}

TEST(Controls, ListBoxAndEditMessages) {
    CQueryDialog dialog;
    ModalDriver driver;
    driver.WaitFor("shown", [](HWND d) { return IsWindowVisible(d) != FALSE; })
        .Do("drive the controls", [&](HWND d) {
            CListBox& list = dialog.List;
            list.ResetContent();
            EXPECT_EQ(list.AddString("c:\\one"), 0);
            EXPECT_EQ(list.AddString("c:\\two"), 1);
            EXPECT_EQ(list.GetCount(), 2);
            // Nothing is selected after ResetContent and the two adds, so GetCurSel gives LB_ERR,
            // and GetText with that index is expected to clear text rather than keep "left over".
            EXPECT_EQ(list.GetCurSel(), LB_ERR);
            CString text("left over");
            list.GetText(list.GetCurSel(), text);
            EXPECT_EQ(text, "") << "no selection reads as an empty text";
            list.SetCurSel(1);
            EXPECT_EQ(list.GetCurSel(), 1);
            // "c:\\two" is six characters, because the escaped backslash is a single character.
            EXPECT_EQ(list.GetTextLen(1), 6);
            list.GetText(1, text);
            EXPECT_EQ(text, "c:\\two");
            list.SetItemData(1, 77);
            EXPECT_EQ(list.GetItemData(1), 77u);

            CEdit& edit = dialog.Query;
            edit.ReplaceText("replaced", 256, true);
            EXPECT_EQ(TextOf(edit.Handle()), "replaced");
            // The true passed to ReplaceText is what this check expects to make the replacement
            // undoable.
            EXPECT_NE(edit.Send(EM_CANUNDO), 0) << "an undoable replacement";
            CString read;
            dialog.GetDlgItemText(IDC_TEST_EDIT, read);
            EXPECT_EQ(read, "replaced");

            dialog.Press.EnableWindow(false);
            EXPECT_FALSE(dialog.Press.IsWindowEnabled());
            PressKey(d, VK_ESCAPE);
        });
    EXPECT_EQ(driver.Run(dialog), IDCANCEL);
    EXPECT_EQ(driver.FailedStep, "");
}
