// The found list filled at once on a Japanese system (code page 932, the
// suite runs under a Japanese locale) lists what adding each entry on its own
// lists, item for item with the entry behind it; texts the code page does not
// define are added one by one. With the program's manifest and without, as
// the suite of the ANSI code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/sorted_list_box.h"

namespace {

// Characters the comparison finds hard: hiragana, katakana and their small,
// voiced and half-width forms, the long vowel and iteration marks, full-width
// letters and digits beside ASCII ones, second bytes that are 'A'-'Z' or a
// backslash, the ideographic space, and two codes of one kanji (NEC and IBM
// rows), which convert to the same character.
const char* const kHardPieces[] = {
    "\x82\xa0", "\x82\x9f", "\x82\xa9", "\x82\xaa", "\x83\x41", "\x83\x40", "\x83\x4a",
    "\x83\x4b", "\x83\x94", "\x81\x5b", "\x81\x52", "\x81\x54", "\xb1",     "\xb6",
    "\xde",     "\xb0",     "\x82\x60", "\x82\x81", "\x82\x4f", "\x81\x5f", "\x95\x5c",
    "\x97\x5c", "\x83\x5c", "\x8f\x5c", "\x83\x58", "\x83\x43", "\x81\x40", "\x81\x60",
    "\x81\x45", "\xed\x40", "\xfa\x5c", "a",        "A",        "b",        "B",
    "-",        "'",        " ",        "\\",       "1",        "x",        "X",
};

std::vector<std::string> RandomTexts(size_t count, unsigned seed, size_t longest) {
    std::mt19937 random(seed);
    std::vector<std::string> texts;
    for (size_t i = 0; i < count; ++i) {
        std::string text = random() % 2 ? "c:\\Users\\\x93\x63\x92\x86\\" : "c:\\";
        const size_t pieces = 1 + random() % longest;
        for (size_t p = 0; p < pieces; ++p)
            text += kHardPieces[random() % (sizeof kHardPieces / sizeof kHardPieces[0])];
        texts.push_back(text);
    }
    return texts;
}

class JapaneseFoundListOrder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 932u) << "run under LANG=ja_JP.UTF-8 (scripts/setup makes the locale)";
        SortedListBox box;
        ASSERT_TRUE(KeyOrderHolds(box.List));
    }
};

TEST_F(JapaneseFoundListOrder, FilledAtOnceItListsWhatAddingOneByOneLists) {
    const struct {
        const char* Name;
        std::vector<std::string> Texts;
    } kSets[] = {
        {"kana forms",
         {"c:\\\x82\xa0", "c:\\\x83\x41", "c:\\\xb1", "c:\\\x82\x9f", "c:\\\x83\x40",
          "c:\\\x82\xa9", "c:\\\x82\xaa", "c:\\\x83\x4a", "c:\\\x83\x4b", "c:\\\xb6\xde",
          "c:\\\xb6", "c:\\\x83\x4a\x81\x5b", "c:\\\x83\x4a\xb0", "c:\\\x83\x4a\x83\x4a",
          "c:\\\x83\x4a\x81\x52"}},
        {"full-width and ASCII",
         {"c:\\\x82\x60", "c:\\A", "c:\\a", "c:\\\x82\x81", "c:\\\x82\x4f", "c:\\0", "c:\\1",
          "c:\\\x81\x5f", "c:\\\\", "c:\\\x81\x40", "c:\\ ", "c:\\\x81\x60", "c:\\~"}},
        {"one kanji, two codes", {"c:\\\xed\x40", "c:\\\xfa\x5c", "c:\\\xed\x40", "c:\\x"}},
        {"random pieces, short", RandomTexts(3000, 1, 2)},
        {"random pieces, long", RandomTexts(3000, 2, 8)},
    };
    for (const auto& set : kSets) {
        FillWay way;
        const std::vector<ListItem> filled = FilledAtOnce(set.Texts, way);
        EXPECT_EQ(way, FillWay::kKeyOrder) << set.Name << ": the order was not proven";
        EXPECT_EQ(filled, AddedOneByOne(set.Texts)) << set.Name;
    }
}

TEST_F(JapaneseFoundListOrder, TextsTheCodePageDoesNotDefineAreAddedOneByOne) {
    const struct {
        const char* Text;
        bool Listed;  // the list holds the same text each time it is given it
    } kUndefined[] = {
        {"c:\\\x83\x20space after a lead", true},
        {"c:\\\x85\x40row without characters", true},
        // Wine's list box converts a lead byte at the very end into characters
        // that differ from one time to the next: only the way is held.
        {"c:\\lead at the end\x83", false},
    };
    for (const auto& undefined : kUndefined) {
        std::vector<std::string> texts = RandomTexts(200, 3, 3);
        texts.insert(texts.begin() + 50, undefined.Text);
        FillWay way;
        const std::vector<ListItem> filled = FilledAtOnce(texts, way);
        EXPECT_EQ(way, FillWay::kSortedInsertion) << undefined.Text;
        if (undefined.Listed) EXPECT_EQ(filled, AddedOneByOne(texts)) << undefined.Text;
    }
}

}  // namespace
