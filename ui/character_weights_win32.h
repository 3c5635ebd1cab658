// Sort keys put together from each character's weights, for texts made only
// of the code page's single-byte characters whose keys this table knows, in
// the form LCMapStringW gives (LCMAP_SORTKEY | NORM_IGNORECASE): one primary
// weight per letter, digit or symbol; then the further levels, empty for
// these characters; among them the weights word sort gives marks (hyphen,
// apostrophe, control characters) apart from the letters, each with its
// place; a soft hyphen weighs nothing.
//
// Every character's weights are measured with LCMapStringW, and the whole
// form is held against it on sample texts, once per locale: where it does not
// hold, that kind of character is left to LCMapStringW. A key only proposes
// an order, which the list's own comparison then confirms.
#pragma once

#include <windows.h>

#include <string>

class CharacterWeights {
public:
    // The table of locale, measured at its first use; the window's thread only.
    static const CharacterWeights& Of(LCID locale);

    // Appends the key of text (zero-terminated, in the ANSI code page) when
    // the table knows every byte of it; otherwise false, keys unchanged.
    bool AppendKey(const unsigned char* text, std::string& keys) const;

    enum Kind : unsigned char { kUnknown, kWeight, kMark, kIgnored };

private:
    static constexpr size_t kLongestWeight = 4;
    static constexpr size_t kMarkWidth = 2;

    void Measure(LCID locale);
    bool HoldsAgainst(LCID locale, const std::string& text) const;

    size_t Width = 0;  // bytes of one primary weight; 0: nothing known
    Kind Kinds[256] = {};
    unsigned char Weight[256][kLongestWeight] = {};  // primary, or mark weight
    std::string Tail;                                // the key of no weight at all
};
