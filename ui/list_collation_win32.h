// How a sorted list box (LBS_SORT) compares this program's ANSI texts:
// CompareStringW in the list's locale with NORM_IGNORECASE, on each text as
// the list holds it, converted from the ANSI code page. Word sort: case, and
// hyphens and apostrophes nearly, count for little; a soft hyphen for nothing.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/found_entries.h"
#include "ui/insertion_order.h"

class CharacterWeights;

class ListBoxCollation : public ListCollation {
public:
    ListBoxCollation(LCID locale, const FoundEntries& entries);

    // False when a text holds bytes the code page does not define as
    // characters: how the list would convert it is not known.
    bool Converted() const { return AllConverted; }
    // Whether a key so far was put together from character weights.
    bool ComposedKeys() const { return Composed; }
    // From now on every key comes from LCMapStringW.
    void UseSystemKeys() { SystemKeysOnly = true; }

    // The key LCMapStringW gives with the list's locale and flags, or the
    // same put together from character weights (character_weights_win32.h).
    bool AppendSortKey(size_t entry, std::string& keys) override;
    int Compare(size_t first, size_t second) override;

    // The entry's text as the list holds it; only when Converted().
    const wchar_t* Wide(size_t entry) const { return WideTexts.data() + WideStart[entry]; }

private:
    const FoundEntries& Entries;
    LCID Locale;
    const CharacterWeights& Weights;  // keys of most texts, put together
    std::wstring WideTexts;           // back to back, each with its terminator
    std::vector<uint32_t> WideStart;
    bool AllConverted = true;
    bool SystemKeysOnly = false;
    bool Composed = false;
};

// Tests: replaces the list's comparison of two texts while an order is
// proven, as a system whose keys and comparison disagree would; nullptr
// gives the list's own again. Returns a CompareStringW result.
using ListCompareFn = int (*)(LCID locale, const wchar_t* first, const wchar_t* second);
void SetListCompareSeam(ListCompareFn fn);
