#include "ui/found_list_fill_win32.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/insertion_order.h"
#include "ui/list_collation_win32.h"

namespace {

bool DoubleByteCodePage() {
    CPINFO info;
    return ::GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
}

// The proven order, or false when there is none.
bool ProvenOrder(ListBoxCollation& collation, const FoundEntries& entries,
                 std::vector<uint32_t>& order) {
    if (!collation.Converted()) return false;
    if (SortedInsertionOrder(entries.Count(), collation, order)) return true;
    // A locale whose characters combine (a contraction) breaks composed keys only.
    if (!collation.ComposedKeys()) return false;
    collation.UseSystemKeys();
    return SortedInsertionOrder(entries.Count(), collation, order);
}

// Texts of a few pieces, so that most have equals under any locale's
// case-blind comparison and every count of equals meets the list's search;
// on a single-byte code page some of its own letters too (in Windows-1252:
// e and E with acute, sharp s, ae).
FoundEntries HardSet() {
    std::vector<std::string> pieces = {"a", "A", "b", "B", "-", "'", "0", " ", "ab", "ss"};
    if (!DoubleByteCodePage())
        for (const char* letter : {"\xe9", "\xc9", "\xdf", "\xe6"})
            if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, letter, 1, nullptr, 0) == 1)
                pieces.push_back(letter);
    FoundEntries set;
    uint32_t state = 2026;
    for (int i = 0; i < 240; ++i) {
        std::string text = "c:\\";
        const int count = 1 + static_cast<int>((state >> 16) % 3);
        for (int p = 0; p < count; ++p) {
            state = state * 1103515245u + 12345u;
            text += pieces[(state >> 16) % pieces.size()];
        }
        set.Add(text.c_str(), text.c_str());
    }
    return set;
}

}  // namespace

bool KeyOrderHolds(const CListBox& list) {
    static int holds = -1;
    if (holds >= 0) return holds == 1;
    const FoundEntries set = HardSet();
    std::vector<uint32_t> order, listed;
    ListBoxCollation collation(list.GetLocale(), set);
    const bool proven = ProvenOrder(collation, set, order);
    AddEachSorted(list, set, listed);
    const bool same =
        proven && listed == order && list.GetCount() == static_cast<int>(order.size());
    list.ResetContent();
    holds = same ? 1 : 0;
    return same;
}

void AddEachSorted(const CListBox& list, const FoundEntries& entries,
                   std::vector<uint32_t>& listed) {
    listed.clear();
    for (size_t entry = 0; entry < entries.Count(); ++entry) {
        const int item = list.AddString(entries.Shown(entry));
        if (item >= 0 && static_cast<size_t>(item) <= listed.size())
            listed.insert(listed.begin() + item, static_cast<uint32_t>(entry));
    }
}

FillWay FillSortedList(const CListBox& list, const FoundEntries& entries,
                       std::vector<uint32_t>& listed) {
    listed.clear();
    if (entries.Count() == 0) return FillWay::kKeyOrder;
    std::vector<uint32_t> order;
    ListBoxCollation collation(list.GetLocale(), entries);
    if (!KeyOrderHolds(list) || !ProvenOrder(collation, entries, order)) {
        AddEachSorted(list, entries, listed);
        return FillWay::kSortedInsertion;
    }
    const size_t bytes = entries.ShownBytes() * sizeof(wchar_t);
    list.InitStorage(static_cast<int>(order.size()),
                     bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes));
    listed.reserve(order.size());
    // A wide list is given the text as it would convert it, which it then keeps as it is.
    const bool wide = list.IsWindowUnicode();
    for (uint32_t entry : order) {
        const int item = wide ? list.InsertString(-1, collation.Wide(entry))
                              : list.InsertString(-1, entries.Shown(entry));
        if (item >= 0) listed.push_back(entry);
    }
    return FillWay::kKeyOrder;
}
