// The search window: query, filters, found list, summary and shell requests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/controls.h"
#include "framework/cstring.h"
#include "framework/dialog.h"
#include "search/search_view.h"
#include "ui/found_entries.h"

inline constexpr UINT FOCUS_TIMER_ID = 911;
inline constexpr UINT kFocusPeriodMs = 50;
inline constexpr int kQueryMaxChars = 100;
// The summary is replaced by selecting characters 0 to this.
inline constexpr int kSummaryReplaceEnd = 1000;
// Open folder cuts the path in a buffer of this size.
inline constexpr size_t kFolderBufferSize = 4096;

// Maximises again once the modal loop runs: some dialog managers restore a
// dialog that was maximised while it initialised, when they first show it.
inline constexpr UINT kShowMaximisedMessage = WM_APP + 0x11;

// WM_DPICHANGED: the window moved to a monitor of another DPI (per-monitor
// awareness); the headers for Vista do not name it.
inline constexpr UINT kDpiChangedMessage = 0x02E0;

extern const char kWebPageAddress[];

class CSearchDlg : public CDialog, public SearchView {
public:
    explicit CSearchDlg(CWnd* parent = nullptr);
    ~CSearchDlg() override;

    // The search run over the index, with the current query and filters.
    void RunSearch();
    // Runs the indexing progress window modally; returns once it has closed.
    void RunIndexUpdate();

    // What a search run does to the window.
    void EnableSearchButton(bool enable) override;
    void ClearFoundList() override;
    void AddFoundEntry(const char* shown, const char* recorded) override;
    void EndFoundList() override;
    void SetStatusText(const char* text) override;
    void ShowMessage(const char* text) override;

protected:
    const MessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter: a search instead of the end of the dialog.
    void OnOK() override;

    void OnSysCommand(unsigned id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnQueryChange();
    void OnOpenFound();
    void OnTimer(unsigned timerId);
    void OnOpenFolder();
    void OnSize(unsigned type, int cx, int cy);
    void OnTypeSelect();
    void OnSizeSelect();
    void OnWebPage();
    LRESULT OnShowMaximised(WPARAM, LPARAM);
    LRESULT OnDpiChanged(WPARAM, LPARAM suggestedRect);

    // The resize layout for a client area of cx by cy pixels.
    void LayOutControls(int cx, int cy);
    // The lowest edge of the controls the layout leaves in place, in client pixels.
    int TopRowBottom() const;

    // The number in Found of the entry listed at position; Found.Count() for none.
    size_t EntryAt(int position) const;
    // The path the index recorded for the selected entry; empty when none is selected.
    std::string SelectedRecordedPath() const;
    // Asks the shell to open what recorded names on disk, if anything.
    void OpenOnDisk(const std::string& recorded);

    int ResultLimit = 0;
    int SizeFilter = 0;
    int TypeFilter = 0;
    int FocusCountdown = 0;
    CButton SearchButton;
    CListBox SizeList;
    CListBox TypeList;
    CButton OpenFolderButton;
    CEdit QueryEdit;
    CListBox FoundList;
    CEdit StatusEdit;
    CString QueryValue;
    HICON WindowIcon;

    // The entries of the last search, and the entry at each position of the list.
    FoundEntries Found;
    std::vector<uint32_t> Listed;
    // Each entry is added to the list as it is found, the list placing it
    // and its item data holding the entry's number, instead of all at once
    // when the search ends: the way benchmarks compare.
    bool FillBySortedInsertion = false;
    bool RedrawSuspended = false;
    // From the maximised showing until the first timer tick: a restore in
    // that time is the dialog manager's first showing, not the user's.
    bool KeepMaximised = false;
};
