#include "framework/wnd.h"

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);

// Looked up at run time: older systems lack it, and the program still loads there.
GetDpiForWindowFunction SystemGetDpiForWindow() {
    static const GetDpiForWindowFunction function =
        reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    return function;
}

}  // namespace

const MessageMap* CWnd::ThisMessageMap() {
    static const MessageMap map{CCmdTarget::ThisMessageMap(), nullptr, 0};
    return &map;
}

int CWnd::GetWindowText(CString& text) const {
    const int length = GetWindowTextLength();
    char* buffer = text.GetBuffer(length + 1);
    const int copied = ::GetWindowTextA(Hwnd, buffer, length + 1);
    text.ReleaseBuffer(copied > 0 ? copied : 0);
    return text.GetLength();
}

int CWnd::GetDpi() const {
    if (GetDpiForWindowFunction getDpi = SystemGetDpiForWindow())
        if (const UINT dpi = getDpi(Hwnd)) return static_cast<int>(dpi);
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    return GetDlgItem(id).GetWindowText(text);
}

LRESULT CWnd::DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(Hwnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    if (!Current || !Hwnd) return 0;
    CurrentMessage* message = Current;
    message->DefaultResult = DefaultProcessing(message->Message, message->WParam, message->LParam);
    message->DefaultDone = true;
    return message->DefaultResult;
}
