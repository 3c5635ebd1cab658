// The application object: the sockets check, then the search window, modally;
// it also owns the About command, from the Help menu and the system menu alike.
#pragma once

#include "framework/win_app.h"

class CSearchApp : public CWinApp {
public:
    CSearchApp();
    ~CSearchApp() override;

    // Always false: the search window's modal run is the whole run of the process.
    bool InitInstance() override;

protected:
    const MessageMap* GetMessageMap() const override;
    void OnHelpAbout();
};

extern CSearchApp SearchApp;
