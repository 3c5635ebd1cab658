// F1 help: the dialogs turn WM_HELP into ID_HELP, the application asks the help engine.
#include "framework/dialog.h"
#include "framework/internal.h"
#include "framework/services.h"
#include "framework/win_app.h"

DWORD CWinApp::HelpTopicOfFocus() const {
    // GetParent climbs from a control to its dialog and from a popup to its owner.
    for (HWND window = ::GetFocus(); window; window = ::GetParent(window))
        if (CDialog* dialog = CDialog::FromHandle(window))
            return kHelpTopicBase + dialog->GetTemplateId();
    if (CDialog* asking = CDialog::FromHandle(HelpAskedBy))
        return kHelpTopicBase + asking->GetTemplateId();
    if (auto* main = dynamic_cast<CDialog*>(MainWindow))
        return kHelpTopicBase + main->GetTemplateId();
    return 0;
}

void CWinApp::OnHelp() {
    const DWORD topic = HelpTopicOfFocus();
    HelpAskedBy = nullptr;
    HWND owner = MainWindow ? MainWindow->Handle() : nullptr;
    if (!RequestHelp(owner, HelpFilePath(), HELP_CONTEXT, topic))
        ShowMessageBox("Failed to launch help.");
}
