#include "app/SearchApp.h"

#include "app/AboutDlg.h"
#include "framework/services.h"
#include "indexer/build_job.h"
#include "resources/resource.h"
#include "platform/code_page.h"
#include "ui/SearchDlg.h"

CSearchApp SearchApp;

CSearchApp::CSearchApp() : CWinApp(nullptr) {}

CSearchApp::~CSearchApp() = default;

const MessageMap* CSearchApp::GetMessageMap() const {
    static constexpr MessageMapEntry entries[] = {
        MapMenuCommand<&CWinApp::OnHelp>(ID_HELP),
        MapMenuCommand<&CSearchApp::OnHelpAbout>(ID_HELP_ABOUT),
    };
    static const MessageMap map = ChainMap(CWinApp::ThisMessageMap(), entries);
    return &map;
}

bool CSearchApp::InitInstance() {
    // Names and queries are text of the ANSI code page; learn its lead bytes once.
    UseAnsiCodePage();
    if (!StartSockets()) {
        ShowResourceMessage(IDS_SOCKETS_INIT_FAILED);
        return false;
    }
    EnableControlContainer();
    Enable3dControlsStatic();

    CSearchDlg dialog;
    MainWindow = &dialog;
    dialog.DoModal();
    // Normally cleared as the window goes; not when it could not be created.
    MainWindow = nullptr;
    // A build still running ends now, leaving the index as it was, rather
    // than be cut off by the process end (which it would also survive).
    IndexBuilds().Stop(kBuildStopWait);
    return false;
}

void CSearchApp::OnHelpAbout() {
    CAboutDlg about;
    about.DoModal();
}
