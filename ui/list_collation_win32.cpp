#include "ui/list_collation_win32.h"

#include <cwchar>

#include "ui/character_weights_win32.h"
#include "ui/sort_key_win32.h"

namespace {

ListCompareFn CompareSeam = nullptr;

}  // namespace

ListBoxCollation::ListBoxCollation(LCID locale, const FoundEntries& entries)
    : Entries(entries), Locale(locale), Weights(CharacterWeights::Of(locale)) {
    const size_t count = entries.Count();
    WideStart.reserve(count);
    // Every byte is at most one character.
    WideTexts.resize(entries.ShownBytes());
    size_t used = 0;
    for (size_t entry = 0; entry < count && AllConverted; ++entry) {
        WideStart.push_back(static_cast<uint32_t>(used));
        const int room = static_cast<int>(WideTexts.size() - used);
        const int written = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS,
                                                  entries.Shown(entry), -1, &WideTexts[used], room);
        if (written == 0) AllConverted = false;
        used += static_cast<size_t>(written);
    }
    WideTexts.resize(used);
}

bool ListBoxCollation::AppendSortKey(size_t entry, std::string& keys) {
    if (!SystemKeysOnly &&
        Weights.AppendKey(reinterpret_cast<const unsigned char*>(Entries.Shown(entry)), keys)) {
        Composed = true;
        return true;
    }
    const wchar_t* text = Wide(entry);
    return AppendSystemKey(Locale, text, static_cast<int>(wcslen(text)), keys);
}

int ListBoxCollation::Compare(size_t first, size_t second) {
    const int result = CompareSeam ? CompareSeam(Locale, Wide(first), Wide(second))
                                   : ::CompareStringW(Locale, kListCompareFlags, Wide(first), -1,
                                                      Wide(second), -1);
    // A failed comparison orders nothing, so no order is proven with it.
    return result == 0 ? 2 : result - CSTR_EQUAL;
}

void SetListCompareSeam(ListCompareFn fn) {
    CompareSeam = fn;
}
