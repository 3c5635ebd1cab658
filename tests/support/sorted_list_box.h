// A sorted list box with the found list's styles, on a hidden window of its
// own, and what it lists: each item's text and the number of the entry
// behind it. The reference fill is the list box's own: each text added by
// LB_ADDSTRING, its number as the item's data.
#pragma once

#include <windows.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "framework/controls.h"
#include "ui/found_entries.h"
#include "ui/found_list_fill_win32.h"

struct ListItem {
    std::string Text;
    size_t Entry;
    bool operator==(const ListItem& other) const {
        return Text == other.Text && Entry == other.Entry;
    }
};

inline std::ostream& operator<<(std::ostream& out, const ListItem& item) {
    out << item.Entry << " \"";
    for (unsigned char c : item.Text) {
        if (c >= 0x20 && c < 0x7F && c != '\\')
            out << c;
        else
            out << "\\x"
                << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
    }
    return out << '"';
}

class SortedListBox {
public:
    SortedListBox() {
        Parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                 nullptr, nullptr);
        List.Attach(CreateWindowExA(WS_EX_NOPARENTNOTIFY, "LISTBOX", "",
                                    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY |
                                        LBS_SORT | LBS_NOINTEGRALHEIGHT,
                                    0, 0, 400, 300, Parent, nullptr, nullptr, nullptr));
        List.SetRedraw(false);
    }
    ~SortedListBox() { DestroyWindow(Parent); }
    SortedListBox(const SortedListBox&) = delete;
    SortedListBox& operator=(const SortedListBox&) = delete;

    // Each item's text with the entry number from its data, or from entries.
    std::vector<ListItem> Items(const std::vector<uint32_t>* entries = nullptr) const {
        std::vector<ListItem> items;
        for (int i = 0; i < List.GetCount(); ++i) {
            CString text;
            List.GetText(i, text);
            const size_t entry = entries == nullptr                         ? List.GetItemData(i)
                                 : static_cast<size_t>(i) < entries->size() ? (*entries)[i]
                                                                            : SIZE_MAX;
            items.push_back({text.GetString(), entry});
        }
        return items;
    }

    HWND Parent;
    CListBox List;
};

inline FoundEntries EntriesOf(const std::vector<std::string>& texts) {
    FoundEntries entries;
    for (const std::string& text : texts) entries.Add(text.c_str(), text.c_str());
    return entries;
}

// The list box's own fill, message by message.
inline std::vector<ListItem> AddedOneByOne(const std::vector<std::string>& texts) {
    SortedListBox box;
    for (size_t i = 0; i < texts.size(); ++i) {
        const LRESULT item =
            SendMessageA(box.List, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i].c_str()));
        SendMessageA(box.List, LB_SETITEMDATA, item, static_cast<LPARAM>(i));
    }
    return box.Items();
}

// The fill under test, and the way it took.
inline std::vector<ListItem> FilledAtOnce(const std::vector<std::string>& texts, FillWay& way) {
    SortedListBox box;
    std::vector<uint32_t> listed;
    way = FillSortedList(box.List, EntriesOf(texts), listed);
    if (listed.size() != static_cast<size_t>(box.List.GetCount())) listed.clear();
    return box.Items(&listed);
}
