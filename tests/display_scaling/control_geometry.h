// How a dialog's controls lie on the screen: each one inside the client area,
// none over another, and each fixed text within its control, measured in the
// control's own font. A fault comes back as a line that names the control.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/dialog_template.h"
#include "tests/support/modal_driver.h"

struct ControlSeen {
    HWND Window;
    std::string Name;  // class, identifier and text, for the messages
    RECT Rect;         // in the dialog's client coordinates
};

// The dialog's visible child controls in their z order.
inline std::vector<ControlSeen> VisibleControls(HWND dialog) {
    std::vector<ControlSeen> seen;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        const std::string name = ClassOf(child) + " " + std::to_string(GetDlgCtrlID(child)) +
                                 " \"" + TextOf(child) + "\"";
        seen.push_back({child, name, ChildRectInClient(dialog, child)});
    }
    return seen;
}

inline std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (" +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// The size text takes in the control's own font.
inline SIZE TextExtent(HWND control, const std::string& text) {
    SIZE size{};
    HDC dc = GetDC(control);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

// Where a control draws its text: a static its whole client area, a push
// button inside its 3-D frame, an edit its formatting rectangle.
inline RECT TextRoom(HWND control) {
    RECT room;
    GetClientRect(control, &room);
    const std::string kind = ClassOf(control);
    if (lstrcmpiA(kind.c_str(), "Button") == 0) {
        InflateRect(&room, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    } else if (lstrcmpiA(kind.c_str(), "Edit") == 0) {
        SendMessageA(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    }
    return room;
}

// Empty when text fits the control's room; else what it needs and what it has.
inline std::string TextFault(HWND control, const std::string& text) {
    const SIZE need = TextExtent(control, text);
    const RECT room = TextRoom(control);
    if (need.cx > 0 && need.cx <= room.right - room.left && need.cy <= room.bottom - room.top)
        return "";
    return "\"" + text + "\" needs " + std::to_string(need.cx) + " x " + std::to_string(need.cy) +
           ", has " + std::to_string(room.right - room.left) + " x " +
           std::to_string(room.bottom - room.top);
}

// Controls whose text is fixed: buttons and text statics (not pictures).
inline bool ShowsFixedText(HWND control) {
    const std::string kind = ClassOf(control);
    if (lstrcmpiA(kind.c_str(), "Button") == 0) return true;
    if (lstrcmpiA(kind.c_str(), "Static") != 0) return false;
    const DWORD type = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & SS_TYPEMASK;
    return type != SS_BITMAP && type != SS_ICON;
}

// Every fault of the dialog's layout, one line each.
inline std::vector<std::string> LayoutFaults(HWND dialog) {
    std::vector<std::string> faults;
    RECT client;
    GetClientRect(dialog, &client);
    const std::vector<ControlSeen> controls = VisibleControls(dialog);
    for (size_t i = 0; i < controls.size(); ++i) {
        const ControlSeen& a = controls[i];
        RECT inside;
        if (!IntersectRect(&inside, &a.Rect, &client) || !EqualRect(&inside, &a.Rect))
            faults.push_back(a.Name + " at " + Describe(a.Rect) + " leaves the client area " +
                             Describe(client));
        for (size_t j = i + 1; j < controls.size(); ++j) {
            RECT common;
            if (IntersectRect(&common, &a.Rect, &controls[j].Rect))
                faults.push_back(a.Name + " at " + Describe(a.Rect) + " overlaps " +
                                 controls[j].Name + " at " + Describe(controls[j].Rect));
        }
        if (ShowsFixedText(a.Window)) {
            const std::string fault = TextFault(a.Window, TextOf(a.Window));
            if (!fault.empty()) faults.push_back(a.Name + ": " + fault);
        }
    }
    return faults;
}

inline std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += "\n  " + line;
    return all;
}
