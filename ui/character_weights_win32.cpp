#include "ui/character_weights_win32.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "ui/sort_key_win32.h"

namespace {

// The system's key of a text in the ANSI code page; empty when there is none.
std::string KeyOf(LCID locale, const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int length = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(),
                                             static_cast<int>(text.size()), &wide[0],
                                             static_cast<int>(wide.size()));
    std::string key;
    if (length <= 0 || !AppendSystemKey(locale, wide.data(), length, key)) key.clear();
    return key;
}

// Where a mark weight stands: the primary weights before it, counted down
// from 0xFFFF, high byte first.
void AppendPlace(size_t weightsBefore, std::string& key) {
    const unsigned place = 0xFFFFu - static_cast<unsigned>(weightsBefore);
    key += static_cast<char>(place >> 8);
    key += static_cast<char>(place & 0xFF);
}

std::string Place(size_t weightsBefore) {
    std::string place;
    AppendPlace(weightsBefore, place);
    return place;
}

}  // namespace

const CharacterWeights& CharacterWeights::Of(LCID locale) {
    static std::vector<std::pair<LCID, std::unique_ptr<CharacterWeights>>> measured;
    for (const auto& entry : measured)
        if (entry.first == locale) return *entry.second;
    auto weights = std::make_unique<CharacterWeights>();
    weights->Measure(locale);
    measured.emplace_back(locale, std::move(weights));
    return *measured.back().second;
}

void CharacterWeights::Measure(LCID locale) {
    // x: a letter no locale joins with itself (as Danish joins aa).
    const std::string one = KeyOf(locale, "x");
    const std::string two = KeyOf(locale, "xx");
    if (one.empty() || two.size() <= one.size()) return;
    const size_t width = two.size() - one.size();
    if (width > kLongestWeight || width >= one.size()) return;
    const std::string x = one.substr(0, width);
    const std::string tail = one.substr(width);
    if (two != x + x + tail) return;
    // Mark weights stand before the tail's last byte.
    const std::string head = tail.substr(0, tail.size() - 1);
    const char last = tail.back();

    for (int byte = 1; byte < 256; ++byte) {
        if (::IsDBCSLeadByte(static_cast<BYTE>(byte))) continue;
        const std::string c(1, static_cast<char>(byte));
        const std::string single = KeyOf(locale, c);
        if (single.empty()) continue;
        if (single.size() == one.size() && single.compare(width, std::string::npos, tail) == 0) {
            // Twice the character is twice its weight: it joins with nothing like itself.
            const std::string weight = single.substr(0, width);
            if (KeyOf(locale, c + c) != weight + weight + tail) continue;
            Kinds[byte] = kWeight;
            memcpy(Weight[byte], weight.data(), width);
        } else if (single == tail) {
            if (KeyOf(locale, "x" + c) == one) Kinds[byte] = kIgnored;
        } else if (single.size() == tail.size() + 2 + kMarkWidth &&
                   single.compare(0, head.size(), head) == 0 &&
                   single.compare(head.size(), 2, Place(0)) == 0 && single.back() == last) {
            const std::string weight = single.substr(head.size() + 2, kMarkWidth);
            if (KeyOf(locale, "x" + c) != x + head + Place(1) + weight + last) continue;
            Kinds[byte] = kMark;
            memcpy(Weight[byte], weight.data(), kMarkWidth);
        }
    }
    Width = width;
    Tail = tail;

    // Mark weights far along, several, of different characters, next to a
    // weightless one: where the form does not hold, those are left out.
    std::string marks, ignored;
    for (int byte = 1; byte < 256; ++byte) {
        if (Kinds[byte] == kMark && marks.size() < 2) marks += static_cast<char>(byte);
        if (Kinds[byte] == kIgnored && ignored.empty()) ignored += static_cast<char>(byte);
    }
    if (marks.empty()) return;
    const std::string h = marks.substr(0, 1);
    const std::string other = marks.substr(marks.size() - 1);
    std::vector<std::string> samples = {h + h, "x" + h + h + "x", h + "x" + other + "xx" + h,
                                        "xyz" + other + "0" + h};
    for (size_t before : {2, 127, 128, 255, 256, 300, 1000})
        samples.push_back(std::string(before, 'x') + h + "x" + other);
    if (!ignored.empty()) {
        samples.push_back("x" + ignored + h + "x");
        samples.push_back(h + ignored + "x" + ignored);
    }
    for (const std::string& sample : samples) {
        if (HoldsAgainst(locale, sample)) continue;
        for (Kind& kind : Kinds)
            if (kind == kMark || kind == kIgnored) kind = kUnknown;
        return;
    }
}

bool CharacterWeights::HoldsAgainst(LCID locale, const std::string& text) const {
    std::string composed;
    return AppendKey(reinterpret_cast<const unsigned char*>(text.c_str()), composed) &&
           composed == KeyOf(locale, text);
}

bool CharacterWeights::AppendKey(const unsigned char* text, std::string& keys) const {
    if (Width == 0) return false;
    const size_t start = keys.size();
    const size_t length = strlen(reinterpret_cast<const char*>(text));
    keys.resize(start + length * Width);
    char* out = &keys[start];
    size_t weights = 0;
    // The mark weights, each with the number of primary weights before it.
    constexpr size_t kMostMarks = 64;
    uint16_t before[kMostMarks];
    unsigned char mark[kMostMarks];
    size_t marks = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char byte = text[i];
        switch (Kinds[byte]) {
            case kWeight:
                memcpy(out, Weight[byte], Width);
                out += Width;
                ++weights;
                break;
            case kMark:
                if (marks == kMostMarks || weights > 0xFFFF) {
                    keys.resize(start);
                    return false;
                }
                before[marks] = static_cast<uint16_t>(weights);
                mark[marks++] = byte;
                break;
            case kIgnored:
                break;
            case kUnknown:
                keys.resize(start);
                return false;
        }
    }
    keys.resize(start + weights * Width);
    keys.append(Tail, 0, Tail.size() - 1);
    for (size_t s = 0; s < marks; ++s) {
        AppendPlace(before[s], keys);
        keys.append(reinterpret_cast<const char*>(Weight[mark[s]]), kMarkWidth);
    }
    keys += Tail.back();
    return true;
}
