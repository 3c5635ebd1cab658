#include "ui/sort_key_win32.h"

#include <vector>

bool AppendSystemKey(LCID locale, const wchar_t* text, int length, std::string& keys) {
    // A key takes a few bytes per character; a long path may need more room.
    static std::vector<char> room(16384);
    int bytes =
        ::LCMapStringW(locale, LCMAP_SORTKEY | kListCompareFlags, text, length,
                       reinterpret_cast<LPWSTR>(room.data()), static_cast<int>(room.size()));
    if (bytes == 0) {
        const int needed =
            ::LCMapStringW(locale, LCMAP_SORTKEY | kListCompareFlags, text, length, nullptr, 0);
        if (needed <= 0) return false;
        room.resize(static_cast<size_t>(needed));
        bytes = ::LCMapStringW(locale, LCMAP_SORTKEY | kListCompareFlags, text, length,
                               reinterpret_cast<LPWSTR>(room.data()), needed);
        if (bytes == 0) return false;
    }
    keys.append(room.data(), static_cast<size_t>(bytes));
    return true;
}
