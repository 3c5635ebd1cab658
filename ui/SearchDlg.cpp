#include "ui/SearchDlg.h"

#include <cstdio>

#include "framework/paint_dc.h"
#include "framework/services.h"
#include "framework/win_app.h"
#include "index/find_on_disk.h"
#include "index/index_line.h"
#include "platform/listing.h"
#include "platform/system_folder_win32.h"
#include "platform/wide_text_win32.h"
#include "resources/resource.h"
#include "search/search_run.h"
#include "ui/IndexDlg.h"
#include "ui/found_list_fill_win32.h"
#include "ui/search_layout.h"
#include "ui/shell_path.h"

const char kWebPageAddress[] = "http://ostrelzade.example/";

namespace {

// An entry of the real system folder under WoW64 is asked for in the form
// its shell request needs; false for every other path.
bool OpenInSystemFolder(const std::wstring& path) {
    SystemFolderRequest request;
    if (!SystemFolderShellRequest(path, request)) return false;
    if (request.Parameters.empty())
        ShellOpenWide(request.File.c_str());
    else
        ShellRunWide(request.File.c_str(), request.Parameters.c_str());
    return true;
}

}  // namespace

CSearchDlg::CSearchDlg(CWnd* parent) : CDialog(IDD_SEARCH_DIALOG, parent), QueryValue("") {
    WindowIcon = ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
}

CSearchDlg::~CSearchDlg() = default;

const MessageMap* CSearchDlg::GetMessageMap() const {
    static constexpr MessageMapEntry entries[] = {
        MapSysCommand<&CSearchDlg::OnSysCommand>(),
        MapPaint<&CSearchDlg::OnPaint>(),
        MapQueryDragIcon<&CSearchDlg::OnQueryDragIcon>(),
        MapCommand<&CSearchDlg::RunSearch>(BN_CLICKED, IDC_SEARCH),
        MapCommand<&CSearchDlg::OnQueryChange>(EN_CHANGE, IDC_QUERY),
        MapCommand<&CSearchDlg::OnOpenFound>(LBN_DBLCLK, IDC_FOUND_LIST),
        MapTimer<&CSearchDlg::OnTimer>(),
        MapCommand<&CSearchDlg::OnOpenFolder>(BN_CLICKED, IDC_OPEN_FOLDER),
        MapMenuCommand<&CSearchDlg::RunIndexUpdate>(ID_UPDATE_INDEX),
        MapSize<&CSearchDlg::OnSize>(),
        MapCommand<&CSearchDlg::OnTypeSelect>(LBN_SELCHANGE, IDC_TYPE_LIST),
        MapCommand<&CSearchDlg::OnSizeSelect>(LBN_SELCHANGE, IDC_SIZE_LIST),
        MapCommand<&CSearchDlg::OnWebPage>(BN_CLICKED, IDC_WEB_PAGE),
        MapMessage<&CSearchDlg::OnShowMaximised>(kShowMaximisedMessage),
        MapMessage<&CSearchDlg::OnDpiChanged>(kDpiChangedMessage),
    };
    static const MessageMap map = ChainMap(CDialog::ThisMessageMap(), entries);
    return &map;
}

void CSearchDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SEARCH, SearchButton);
    DDX_Control(dx, IDC_SIZE_LIST, SizeList);
    DDX_Control(dx, IDC_TYPE_LIST, TypeList);
    DDX_Control(dx, IDC_OPEN_FOLDER, OpenFolderButton);
    DDX_Control(dx, IDC_QUERY, QueryEdit);
    DDX_Control(dx, IDC_FOUND_LIST, FoundList);
    DDX_Control(dx, IDC_STATUS, StatusEdit);
    DDX_Text(dx, IDC_QUERY, QueryValue);
    DDV_MaxChars(dx, QueryValue, kQueryMaxChars);
}

BOOL CSearchDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (HMENU systemMenu = GetSystemMenu(false)) {
        const CString about = LoadResourceString(IDS_ABOUTBOX);
        if (!about.IsEmpty()) {
            ::AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuA(systemMenu, MF_STRING, IDM_ABOUTBOX, about);
        }
    }

    SetIcon(WindowIcon, true);
    SetIcon(WindowIcon, false);

    TypeList.ResetContent();
    for (const char* label : {"ALL", "AUDIO", "VIDEO", "PICTURE", "ARCHIVE"})
        TypeList.AddString(label);
    TypeList.SetCurSel(0);

    SizeList.ResetContent();
    for (const char* label : {"ANY", "1 MB", "10 MB", "100 MB", "600 MB"})
        SizeList.AddString(label);
    SizeList.SetCurSel(0);

    if (!IndexPresent()) RunIndexUpdate();

    FocusCountdown = 1;
    SetTimer(FOCUS_TIMER_ID, kFocusPeriodMs);

    TypeFilter = 0;
    SizeFilter = 0;
    ResultLimit = kDefaultResultLimit;

    ShowWindow(SW_SHOWMAXIMIZED);
    KeepMaximised = true;
    return TRUE;
}

LRESULT CSearchDlg::OnShowMaximised(WPARAM, LPARAM) {
    KeepMaximised = false;
    ShowWindow(SW_SHOWMAXIMIZED);
    return 0;
}

void CSearchDlg::OnOK() {
    RunSearch();
}

void CSearchDlg::RunSearch() {
    // Thousands of sorted insertions would each repaint the list otherwise.
    FoundList.SetRedraw(false);
    RedrawSuspended = true;
    ::RunSearch(*this, TypeFilter, SizeFilter, ResultLimit);
    if (RedrawSuspended) {
        RedrawSuspended = false;
        FoundList.SetRedraw(true);
        FoundList.Invalidate();
    }
}

void CSearchDlg::RunIndexUpdate() {
    CIndexDlg progress;
    progress.DoModal();
}

void CSearchDlg::EnableSearchButton(bool enable) {
    SearchButton.EnableWindow(enable);
}

void CSearchDlg::ClearFoundList() {
    FoundList.ResetContent();
    Found.Clear();
    Listed.clear();
}

void CSearchDlg::AddFoundEntry(const char* shown, const char* recorded) {
    if (!FillBySortedInsertion) {
        Found.Add(shown, recorded ? recorded : shown);
        return;
    }
    const int item = FoundList.AddString(shown);
    if (item < 0) return;
    Found.Add(shown, recorded ? recorded : shown);
    FoundList.SetItemData(item, Found.Count() - 1);
}

void CSearchDlg::EndFoundList() {
    if (!FillBySortedInsertion) FillSortedList(FoundList, Found, Listed);
}

void CSearchDlg::SetStatusText(const char* text) {
    StatusEdit.ReplaceText(text, kSummaryReplaceEnd, false);
}

void CSearchDlg::ShowMessage(const char* text) {
    // The list has to paint behind the message box.
    if (RedrawSuspended) {
        RedrawSuspended = false;
        FoundList.SetRedraw(true);
        FoundList.Invalidate();
    }
    ShowMessageBox(text);
}

size_t CSearchDlg::EntryAt(int position) const {
    if (FillBySortedInsertion) return FoundList.GetItemData(position);
    return static_cast<size_t>(position) < Listed.size() ? Listed[position] : Found.Count();
}

std::string CSearchDlg::SelectedRecordedPath() const {
    const int selected = FoundList.GetCurSel();
    if (selected == LB_ERR) return std::string();
    const size_t entry = EntryAt(selected);
    if (entry < Found.Count()) return Found.Recorded(entry);
    CString shown;
    FoundList.GetText(selected, shown);
    return shown.GetString();
}

void CSearchDlg::OnOpenFound() {
    const std::string path = SelectedRecordedPath();
    if (path.empty())
        ShellOpen("");
    else if (IsLocalDrivePath(path.c_str()))
        OpenOnDisk(path);
}

void CSearchDlg::OnOpenFolder() {
    char folder[kFolderBufferSize];
    std::snprintf(folder, sizeof folder, "%s", SelectedRecordedPath().c_str());
    CutAtLastBackslash(folder);
    if (folder[0] == '\0')
        ShellOpen("");
    else if (IsLocalFolderPath(folder))
        OpenOnDisk(folder);
}

void CSearchDlg::OpenOnDisk(const std::string& recorded) {
    std::string path;
    PathSpelling spelling;
    if (!ResolveOnDisk(recorded, path, spelling)) return;
    if (spelling == PathSpelling::kRecorded) {
        if (!OpenInSystemFolder(AnsiToWide(path))) ShellOpen(path.c_str());
    } else {
        const std::wstring wide = DiskToWide(path.data(), path.size());
        if (!OpenInSystemFolder(wide)) ShellOpenWide(wide.c_str());
    }
}

void CSearchDlg::OnWebPage() {
    ShellOpen(kWebPageAddress);
}

void CSearchDlg::OnSysCommand(unsigned id, LPARAM) {
    // The system menu's About item is the Help menu's command, which the application handles.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        Send(WM_COMMAND, ID_HELP_ABOUT);
    } else {
        Default();
    }
}

void CSearchDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(*this);
    Send(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.Handle()), 0);
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(&client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    ::DrawIcon(dc, x, y, WindowIcon);
}

HCURSOR CSearchDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(WindowIcon);
}

void CSearchDlg::OnQueryChange() {
    CString text;
    GetDlgItemText(IDC_QUERY, text);
    std::snprintf(QueryText, kQueryTextSize, "%s", text.GetString());
}

void CSearchDlg::OnTimer(unsigned) {
    // By the first tick the dialog manager has shown the window.
    KeepMaximised = false;
    if (FocusCountdown != 0) {
        --FocusCountdown;
        QueryEdit.SetFocus();
    }
    Default();
}

void CSearchDlg::OnSize(unsigned type, int cx, int cy) {
    Default();
    if (type == SIZE_RESTORED && KeepMaximised) Post(kShowMaximisedMessage);
    LayOutControls(cx, cy);
}

LRESULT CSearchDlg::OnDpiChanged(WPARAM, LPARAM suggestedRect) {
    // The dialog manager scales the template's controls and font (per-monitor
    // awareness, Windows 10 1703 and later); the window takes the size the
    // system suggests, and the layout follows both.
    Default();
    const RECT& r = *reinterpret_cast<const RECT*>(suggestedRect);
    ::SetWindowPos(Hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(&client);
    LayOutControls(client.right, client.bottom);
    return 0;
}

void CSearchDlg::LayOutControls(int cx, int cy) {
    // Sizes that come while the window is being created find no controls yet.
    if (!FoundList.Handle()) return;
    const SearchLayout layout = LayOutSearchWindow(cx, cy, GetDpi(), TopRowBottom());
    auto place = [](const CWnd& control, const LayoutBox& box) {
        control.MoveWindow(box.X, box.Y, box.Width, box.Height, true);
    };
    place(FoundList, layout.FoundList);
    place(OpenFolderButton, layout.OpenFolder);
    place(StatusEdit, layout.Status);
}

int CSearchDlg::TopRowBottom() const {
    int bottom = 0;
    for (HWND child = ::GetWindow(Hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (child == FoundList || child == OpenFolderButton || child == StatusEdit) continue;
        RECT r;
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, Hwnd, reinterpret_cast<POINT*>(&r), 2);
        if (r.bottom > bottom) bottom = r.bottom;
    }
    return bottom;
}

void CSearchDlg::OnTypeSelect() {
    TypeFilter = TypeList.GetCurSel();
}

void CSearchDlg::OnSizeSelect() {
    SizeFilter = SizeList.GetCurSel();
}
