#include "ui/list_collation_win32.h"

#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr DWORD kListCompareFlags = NORM_IGNORECASE;
constexpr size_t kLongestWeight = 4;

ListCompareFn CompareSeam = nullptr;

// The locale's sort key of length characters of text, appended to keys.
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

std::string SystemKey(LCID locale, const std::wstring& text) {
    std::string key;
    if (!AppendSystemKey(locale, text.data(), static_cast<int>(text.size()), key)) key.clear();
    return key;
}

}  // namespace

// A text of plain characters has the key of their weights in turn, then the
// tail every such key ends with (the empty further levels).
struct CharacterWeights {
    size_t Width = 0;  // bytes of one weight; 0 when the locale has no plain characters
    bool Plain[256] = {};
    unsigned char Weight[256][kLongestWeight] = {};
    std::string Tail;
};

namespace {

// A byte is plain when it is a character of its own (no lead byte), its key
// is one weight and the tail, and twice that character is twice the weight.
std::unique_ptr<CharacterWeights> MeasureWeights(LCID locale) {
    auto weights = std::make_unique<CharacterWeights>();
    // x: a letter no locale joins with itself (as Danish joins aa).
    const std::string one = SystemKey(locale, L"x");
    const std::string two = SystemKey(locale, L"xx");
    if (one.empty() || two.size() <= one.size()) return weights;
    const size_t width = two.size() - one.size();
    if (width > kLongestWeight || width >= one.size()) return weights;
    const std::string tail = one.substr(width);
    for (int byte = 1; byte < 256; ++byte) {
        if (::IsDBCSLeadByte(static_cast<BYTE>(byte))) continue;
        const char text = static_cast<char>(byte);
        wchar_t wide[2];
        if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &text, 1, wide, 1) != 1) continue;
        wide[1] = wide[0];
        const std::string single = SystemKey(locale, std::wstring(wide, 1));
        if (single.size() != one.size() || single.compare(width, std::string::npos, tail) != 0)
            continue;
        const std::string weight = single.substr(0, width);
        if (SystemKey(locale, std::wstring(wide, 2)) != weight + weight + tail) continue;
        weights->Plain[byte] = true;
        memcpy(weights->Weight[byte], weight.data(), width);
    }
    weights->Width = width;
    weights->Tail = tail;
    return weights;
}

// Measured once per locale; only the window's thread asks.
const CharacterWeights* WeightsOf(LCID locale) {
    static std::vector<std::pair<LCID, std::unique_ptr<CharacterWeights>>> measured;
    for (const auto& entry : measured)
        if (entry.first == locale) return entry.second.get();
    measured.emplace_back(locale, MeasureWeights(locale));
    return measured.back().second.get();
}

}  // namespace

ListBoxCollation::ListBoxCollation(LCID locale, const FoundEntries& entries)
    : Entries(entries), Locale(locale), Weights(WeightsOf(locale)) {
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

bool ListBoxCollation::AppendComposedKey(const unsigned char* text, std::string& keys) const {
    const size_t length = strlen(reinterpret_cast<const char*>(text));
    const size_t width = Weights->Width;
    const size_t start = keys.size();
    keys.resize(start + length * width + Weights->Tail.size());
    char* out = &keys[start];
    for (size_t i = 0; i < length; ++i, out += width) {
        if (!Weights->Plain[text[i]]) {
            keys.resize(start);
            return false;
        }
        memcpy(out, Weights->Weight[text[i]], width);
    }
    memcpy(out, Weights->Tail.data(), Weights->Tail.size());
    return true;
}

bool ListBoxCollation::AppendSortKey(size_t entry, std::string& keys) {
    if (!SystemKeysOnly && Weights->Width != 0 &&
        AppendComposedKey(reinterpret_cast<const unsigned char*>(Entries.Shown(entry)), keys)) {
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
