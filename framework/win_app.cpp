#include "framework/win_app.h"

#include <commctrl.h>

#include <cstring>

#include "framework/internal.h"
#include "platform/code_page.h"
#include "platform/error_mode_win32.h"

namespace {

CWinApp* TheApp = nullptr;

// The executable's full path.
CString ModulePath() {
    CString path;
    for (DWORD size = MAX_PATH;; size *= 2) {
        char* buffer = path.GetBuffer(static_cast<int>(size));
        const DWORD length = ::GetModuleFileNameA(nullptr, buffer, size);
        if (length < size || size >= 32768) {
            path.ReleaseBuffer(static_cast<int>(length < size ? length : size - 1));
            return path;
        }
    }
}

// Offset of the file name within path; a separator is a character of its
// own, never the second byte of a double-byte one.
size_t FileNameStart(const char* path) {
    size_t start = 0;
    for (size_t i = 0; path[i]; i += CharacterLength(path + i))
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':') start = i + 1;
    return start;
}

// Offset of the extension's dot within path, or its length when there is none.
size_t ExtensionStart(const char* path) {
    const size_t name = FileNameStart(path);
    const char* dot = std::strrchr(path + name, '.');
    return dot ? static_cast<size_t>(dot - path) : std::strlen(path);
}

// The executable's file name without its extension, worked out once.
const CString& ExecutableName() {
    static const CString name = [] {
        const CString path = ModulePath();
        const size_t start = FileNameStart(path);
        return CString(path.GetString() + start, ExtensionStart(path) - start);
    }();
    return name;
}

}  // namespace

void RegisterCommonControls() {
    static bool registered = false;
    if (registered) return;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
    registered = ::InitCommonControlsEx(&controls) != FALSE;
}

void InitFrameworkServices() {
    // A drive without a medium must not raise a system prompt while it is listed.
    QuietDriveErrors();
    RegisterCommonControls();
}

int RunApplication() {
    InitFrameworkServices();
    CWinApp* app = CWinApp::Current();
    if (!app) return -1;
    if (app->InitInstance()) return app->Run();
    return app->ExitInstance();
}

const char* AppName() {
    return TheApp ? TheApp->AppName() : ExecutableName().GetString();
}

CString LoadResourceString(UINT id) {
    char buffer[1024];
    const int length = ::LoadStringA(::GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
    return CString(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

CWinApp::CWinApp(const char* appName) : Name(appName) {
    if (!TheApp) TheApp = this;
}

CWinApp::~CWinApp() {
    if (TheApp == this) TheApp = nullptr;
}

CWinApp* CWinApp::Current() {
    return TheApp;
}

const MessageMap* CWinApp::ThisMessageMap() {
    static const MessageMap map{CCmdTarget::ThisMessageMap(), nullptr, 0};
    return &map;
}

bool CWinApp::InitInstance() {
    return true;
}

int CWinApp::Run() {
    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    return 0;
}

const char* CWinApp::AppName() const {
    return Name.IsEmpty() ? ExecutableName().GetString() : Name.GetString();
}

const char* CWinApp::HelpFilePath() const {
    if (HelpPath.IsEmpty()) {
        const CString path = ModulePath();
        CString help(path.GetString(), ExtensionStart(path));
        HelpPath = (std::string(help.GetString()) + ".HLP").c_str();
    }
    return HelpPath;
}

HINSTANCE CWinApp::Instance() const {
    return ::GetModuleHandleA(nullptr);
}

HICON CWinApp::LoadIcon(UINT id) const {
    return ::LoadIconA(Instance(), MAKEINTRESOURCEA(id));
}

CString CWinApp::LoadString(UINT id) const {
    return LoadResourceString(id);
}

bool CWinApp::LoadString(UINT id, CString& text) const {
    text = LoadString(id);
    return !text.IsEmpty();
}
