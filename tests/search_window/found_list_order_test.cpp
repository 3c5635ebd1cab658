// The found list filled at once lists exactly what the sorted list box lists
// when each entry is added on its own, item for item with the entry behind
// it: over hard sets of the ANSI code page, in real list boxes; and where the
// order cannot be proven, the fill falls back to that insertion. The suite
// runs twice: with the program's manifest, whose list boxes (Common Controls
// 6) take wide texts, and without, whose take 8-bit ones.
#include <gtest/gtest.h>
#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/sorted_list_box.h"
#include "ui/character_weights_win32.h"
#include "ui/list_collation_win32.h"
#include "ui/sort_key_win32.h"

namespace {

std::vector<std::string> Prefixed(const std::string& prefix,
                                  const std::vector<std::string>& names) {
    std::vector<std::string> texts;
    for (const std::string& name : names) texts.push_back(prefix + name);
    return texts;
}

// Pieces whose neighbours the comparison finds hard: case twins, the
// accented letters of Windows-1252 and their plain or expanded forms, word
// sort's hyphens and apostrophes, dashes, a soft hyphen, a no-break space,
// control characters it ignores, digits and fractions, spaces, punctuation.
const char* const kHardPieces[] = {
    "a",     "A",    "b",     "B",     "e",    "\xe9",    "\xc9",
    "\xe8",  "\xea", "ss",    "\xdf",  "ae",   "\xe6",    "\xc6",
    "oe",    "\x9c", "\x8c",  "o",     "\xf6", "\xd6",    "\xf8",
    "\xd8",  "n",    "\xf1",  "\xd1",  "y",    "\xff",    "\x9f",
    "s",     "\x9a", "\x8a",  "th",    "\xfe", "-",       "'",
    "\x96",  "\x97", "\x92",  "\x91",  "\xad", "\xa0",    " ",
    "  ",    ".",    "_",     "~",     "!",    "(",       ")",
    "[",     ",",    ";",     "=",     "+",    "&",       "#",
    "$",     "%",    "@",     "^",     "`",    "{",       "0",
    "1",     "9",    "10",    "01",    "\xb2", "\xb9",    "\xbd",
    "\xbc",  "\\",   "\x01",  "\x1f",  "\x7f", "\x81",    "\x8d",
    "co-op", "coop", "co'op", "don't", "dont", "python3", "dist-packages",
};

std::vector<std::string> RandomTexts(size_t count, unsigned seed, size_t longest) {
    const char* const kPrefixes[] = {"", "c:\\", "z:\\usr\\lib\\python3\\dist-packages\\",
                                     "z:\\usr\\lib\\python3\\dist-packages\\numpy\\core\\"};
    std::mt19937 random(seed);
    std::vector<std::string> texts;
    for (size_t i = 0; i < count; ++i) {
        std::string text = kPrefixes[random() % 4];
        const size_t pieces = 1 + random() % longest;
        for (size_t p = 0; p < pieces; ++p)
            text += kHardPieces[random() % (sizeof kHardPieces / sizeof kHardPieces[0])];
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> EqualTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i)
        texts.push_back(i % 3 == 0   ? "c:\\same"
                        : i % 3 == 1 ? "c:\\SAME"
                                     : "c:\\s" + std::to_string(i));
    return texts;
}

std::vector<std::string> LongPrefixes() {
    std::vector<std::string> texts;
    std::mt19937 random(9);
    const char* const kNames[] = {"__init__.py",   "__pycache__", "core",  "tests",    "_vendor",
                                  "pkg_resources", "LC_MESSAGES", "en_GB", "Test-Data"};
    for (int i = 0; i < 2000; ++i) {
        std::string text = "z:\\usr\\lib\\python3\\dist-packages";
        for (int depth = 1 + random() % 6; depth > 0; --depth)
            text += std::string("\\") + kNames[random() % 9];
        if (random() % 2) text += "\\" + std::to_string(random() % 50) + ".cpython-311.pyc";
        texts.push_back(text);
    }
    return texts;
}

struct HardSet {
    const char* Name;
    std::vector<std::string> Texts;
};

std::vector<HardSet> HardSets() {
    return {
        {"case twins", Prefixed("c:\\", {"Readme.TXT", "readme.txt", "README.txt", "b", "B", "a",
                                         "\xc9t\xe9", "\xe9t\xe9", "\xc9T\xc9", "x\xd6", "x\xf6"})},
        {"equal texts among others", EqualTexts()},
        {"accented letters and their plain forms",
         Prefixed("c:\\", {"\xe9", "e",    "f",    "\xe8", "\xea", "\xeb", "\xe0", "\xe1", "\xe2",
                           "\xe3", "\xe4", "\xe5", "a",    "\xe6", "ae",   "af",   "\xe7", "c",
                           "\xf1", "n",    "\xf6", "\xf8", "o",    "\xfc", "u",    "\xdf", "ss",
                           "st",   "\x9c", "oe",   "\xff", "y",    "\xfe", "th",   "\xf0", "d",
                           "\x9a", "s",    "\x9e", "z",    "\x83", "f"})},
        {"hyphens, apostrophes and dashes", Prefixed("c:\\", {"co-op",
                                                              "coop",
                                                              "co'op",
                                                              "co op",
                                                              "co-op2",
                                                              "coop2",
                                                              "co--op",
                                                              "-",
                                                              "--",
                                                              "'",
                                                              "a-",
                                                              "a",
                                                              "a'",
                                                              "-a",
                                                              "'a",
                                                              "a\x96"
                                                              "b",
                                                              "a\x97"
                                                              "b",
                                                              "a\x92"
                                                              "b",
                                                              "a\xad"
                                                              "b",
                                                              "ab",
                                                              "a-b",
                                                              "a'b",
                                                              "a b",
                                                              "a\xa0"
                                                              "b"})},
        {"punctuation", Prefixed("c:\\x", {"!", "#", "$", "%", "&", "(", ")", "*",  "+",  ",",
                                           ".", "/", ":", ";", "<", "=", ">", "@",  "[",  "]",
                                           "^", "_", "`", "{", "|", "}", "~", "\\", "\"", "?"})},
        {"digits", Prefixed("c:\\file", {"1", "10", "2", "01", "001", "1.txt", "10.txt", "9",
                                         "\xb2", "\xb9", "\xbd", "\xbc", "1a", "1A", "a1"})},
        {"spaces", Prefixed("c:\\", {"a b", "a  b", " a", "a ", "ab", "a", " ", "  ", "a\tb"})},
        {"ignored characters", Prefixed("c:\\", {"ab",
                                                 "a\x01"
                                                 "b",
                                                 "a\x7f"
                                                 "b",
                                                 "\x1f"
                                                 "ab",
                                                 "ab\x01", "a\x81", "a\x8d", "a"})},
        {"long common prefixes", LongPrefixes()},
        {"one entry", {"c:\\only"}},
        {"random pieces, short", RandomTexts(3000, 1, 2)},
        {"random pieces, long", RandomTexts(3000, 2, 8)},
        {"random pieces, many", RandomTexts(10000, 3, 5)},
    };
}

class FoundListOrder : public ::testing::Test {
protected:
    void SetUp() override {
        SortedListBox box;
        ASSERT_TRUE(KeyOrderHolds(box.List)) << "the list box places equal texts otherwise";
        ASSERT_EQ(box.List.GetCount(), 0) << "the check leaves the list empty";
    }
};

TEST_F(FoundListOrder, FilledAtOnceItListsWhatAddingOneByOneLists) {
    for (const HardSet& set : HardSets()) {
        FillWay way;
        const std::vector<ListItem> filled = FilledAtOnce(set.Texts, way);
        EXPECT_EQ(way, FillWay::kKeyOrder) << set.Name << ": the order was not proven";
        EXPECT_EQ(filled, AddedOneByOne(set.Texts)) << set.Name;
    }
}

TEST_F(FoundListOrder, AnOrderTheComparisonDoesNotConfirmIsNotUsed) {
    // The keys call c:\x and c:\X equal; a comparison that does not is a
    // system whose keys and comparison disagree.
    SetListCompareSeam([](LCID locale, const wchar_t* first, const wchar_t* second) {
        const int real = CompareStringW(locale, NORM_IGNORECASE, first, -1, second, -1);
        return real == CSTR_EQUAL && wcscmp(first, second) != 0 ? CSTR_LESS_THAN : real;
    });
    const std::vector<std::string> texts = {"c:\\b", "c:\\X", "c:\\a", "c:\\x", "c:\\c"};
    FillWay way;
    const std::vector<ListItem> filled = FilledAtOnce(texts, way);
    SetListCompareSeam(nullptr);
    EXPECT_EQ(way, FillWay::kSortedInsertion);
    EXPECT_EQ(filled, AddedOneByOne(texts));

    // Without the disagreement the same set is proven.
    FilledAtOnce(texts, way);
    EXPECT_EQ(way, FillWay::kKeyOrder);
}

TEST_F(FoundListOrder, ALocaleWhoseLettersCombineStillListsTheSame) {
    // Locales where two letters sort as one (Czech ch, Hungarian cs and dzs,
    // Danish aa), as LB_SETLOCALE may choose; keys put together from single
    // letters cannot know that, keys of the whole text can.
    const std::vector<std::string> texts =
        Prefixed("c:\\", {"ch", "cz", "h", "hz", "i", "c", "cs", "csz", "dz", "dzs", "d", "aa",
                          "ab", "az", "\xe5", "z", "Ch", "CH", "cH"});
    for (LCID locale : {0x0405u, 0x040Eu, 0x0406u, 0x041Fu, 0x0409u}) {
        SortedListBox once, each;
        ASSERT_NE(SendMessageA(once.List, LB_SETLOCALE, locale, 0), LB_ERR) << locale;
        SendMessageA(each.List, LB_SETLOCALE, locale, 0);
        std::vector<uint32_t> onceListed, eachListed;
        const FillWay way = FillSortedList(once.List, EntriesOf(texts), onceListed);
        AddEachSorted(each.List, EntriesOf(texts), eachListed);
        EXPECT_EQ(way, FillWay::kKeyOrder) << "locale " << locale;
        EXPECT_EQ(once.Items(&onceListed), each.Items(&eachListed)) << "locale " << locale;
    }
}

// Keys put together from character weights are the system's own keys, for
// every text they cover; and they cover the usual path.
TEST_F(FoundListOrder, ComposedKeysAreTheSystemsOwn) {
    const LCID locale = GetUserDefaultLCID();
    const CharacterWeights& weights = CharacterWeights::Of(locale);
    size_t composed = 0;
    std::vector<std::string> texts = RandomTexts(3000, 5, 6);
    for (const HardSet& set : HardSets())
        if (set.Texts.size() < 100) texts.insert(texts.end(), set.Texts.begin(), set.Texts.end());
    for (const std::string& text : texts) {
        std::string key;
        if (!weights.AppendKey(reinterpret_cast<const unsigned char*>(text.c_str()), key)) continue;
        ++composed;
        wchar_t wide[4096];
        const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, 4096) - 1;
        std::string system;
        ASSERT_TRUE(AppendSystemKey(locale, wide, length, system));
        EXPECT_EQ(key, system) << ListItem{text, 0};
    }
    EXPECT_GT(composed, texts.size() / 4);
    std::string key;
    EXPECT_TRUE(weights.AppendKey(reinterpret_cast<const unsigned char*>(
                                      "z:\\usr\\lib\\python3\\dist-packages\\don't stop~1.txt"),
                                  key));
}

}  // namespace
