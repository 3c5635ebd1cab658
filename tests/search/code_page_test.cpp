// Names of the double-byte code pages (932, 936, 949): folding, matching and
// cutting step over their characters, whose second byte may be 'A'-'Z',
// '\\' or one of the Latin-1 capitals of the single-byte fold.
#include "tests/support/code_page.h"

#include <gtest/gtest.h>

#include <string>

#include "search/filters.h"
#include "search/fold.h"
#include "tests/reference/literal_search.h"

namespace {

// One row of the fold table: CodePage is made current for the test, Text is folded, and the result
// must equal Folded. Both strings are compared only up to their first NUL.
struct FoldCase {
    const char* Name;
    unsigned CodePage;
    std::string Text;
    std::string Folded;
};

// Google Test prints a parameter with PrintTo, so a failure shows the case's name rather than its
// raw high bytes.
void PrintTo(const FoldCase& c, std::ostream* out) {
    *out << c.Name;
}

class CodePageFoldTest : public ::testing::TestWithParam<FoldCase> {};

// Two folders run on separate copies of Text, FoldName from the product and LiteralFold from the
// reference search, while the case's code page is held by CodePageScope. Both must give Folded, so
// the reference and the product agree on each case.
TEST_P(CodePageFoldTest, FoldsOnlySingleByteLetters) {
    CodePageScope page(GetParam().CodePage);
    std::string buffer = GetParam().Text;
    // FoldName works in place on a NUL-ended buffer, so a NUL is pushed first. Reading back
    // through c_str stops at any NUL the fold wrote, which is how a trimmed tail such as the ".-"
    // of JaTrimAfterCharacter drops out.
    buffer.push_back('\0');
    FoldName(&buffer[0]);
    EXPECT_EQ(std::string(buffer.c_str()), GetParam().Folded);
    // The plain search folds by the same rule.
    std::string literal = GetParam().Text;
    literal.push_back('\0');
    LiteralFold(&literal[0]);
    EXPECT_EQ(std::string(literal.c_str()), GetParam().Folded);
}

// In the double-byte pages the byte after a lead byte stays as it is, even when it is 'A'-'Z' or
// 0xC4, while ASCII capitals outside characters fold. In JaLetterAfterCharacter, 0x41 after 0x83
// stays, "AB" becomes "ab", 0x58 stays and "Z" becomes "z". The literal is split there because a
// hex escape would otherwise swallow the following "AB". A lone lead byte at the end stays, and
// page 1252 folds 0xC4 0xD6 0xC5 by adding 0x20.
const FoldCase kFoldCases[] = {
    // Japanese (932): trail bytes 'A'-'Z', 0x5C and 0xC4 stay.
    {"JaIceTrailLetters", 932, "\x83\x41\x83\x43\x83\x58", "\x83\x41\x83\x43\x83\x58"},
    {"JaCameraTrailJ", 932, "\x83\x4A\x83\x81\x83\x89", "\x83\x4A\x83\x81\x83\x89"},
    {"JaTestTrailX", 932, "\x83\x65\x83\x58\x83\x67", "\x83\x65\x83\x58\x83\x67"},
    {"JaSpreadsheetTrailZ", 932, "\x95\x5C\x8C\x76\x8E\x5A", "\x95\x5C\x8C\x76\x8E\x5A"},
    {"JaLetterTrailC4", 932, "\x82\xC4\x82\xAA\x82\xDD", "\x82\xC4\x82\xAA\x82\xDD"},
    {"JaHalfWidthKatakanaStay", 932, "\xC4\xD7\xCD\xDE\xD9", "\xC4\xD7\xCD\xDE\xD9"},
    {"JaMixedAscii", 932, "C:\\Data\\README\x95\x5C.TXT", "c:\\data\\readme\x95\x5C.txt"},
    {"JaLetterAfterCharacter", 932,
     "\x83\x41"
     "AB\x83\x58Z",
     "\x83\x41"
     "ab\x83\x58z"},
    {"JaLoneLeadByteAtTheEnd", 932, "AB\x83", "ab\x83"},
    {"JaTrimAfterCharacter", 932, "\x83\x5C\x83\x74\x83\x67.-", "\x83\x5C\x83\x74\x83\x67"},
    // Simplified Chinese (936): 0xC4 and 0xD6 lead or trail there.
    {"ZhChinese", 936, "\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4"},
    {"ZhOf", 936, "\xB5\xC4", "\xB5\xC4"},
    {"ZhNewFolder", 936, "\xD0\xC2\xBD\xA8\xCE\xC4\xBC\xFE\xBC\xD0",
     "\xD0\xC2\xBD\xA8\xCE\xC4\xBC\xFE\xBC\xD0"},
    {"ZhMixedAscii", 936, "D:\\Docs\\\xD6\xD0\xCE\xC4 NOTES.DOC",
     "d:\\docs\\\xD6\xD0\xCE\xC4 notes.doc"},
    {"ZhTrailBackslashAndLetter", 936, "\x81\x5C\x81\x41X", "\x81\x5C\x81\x41x"},
    // Korean (949): trail letters and 0xC4/0xC5 leads.
    {"KoDesktop", 949, "\xB9\xD9\xC5\xC1 \xC8\xAD\xB8\xE9", "\xB9\xD9\xC5\xC1 \xC8\xAD\xB8\xE9"},
    {"KoComputer", 949, "\xC4\xC4\xC7\xBB\xC5\xCD", "\xC4\xC4\xC7\xBB\xC5\xCD"},
    {"KoTrailLetters", 949, "\x81\x41\x81\x5A.TXT", "\x81\x41\x81\x5A.txt"},
    // Single-byte pages keep the whole fold table.
    {"WesternKeepsLatinFold", 1252, "\xC4\xD6\xC5 ABC", "\xE4\xF6\xE5 abc"},
};

// The generator names each test after Name, so every Name must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CodePageFoldTest, ::testing::ValuesIn(kFoldCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Matches is the expected result of both MatchesText and LiteralText.
struct MatchCase {
    const char* Name;
    unsigned CodePage;
    std::string Path;  // as the index records it; folded by the test
    std::string Query;
    bool Matches;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << c.Name;
}

class CodePageMatchTest : public ::testing::TestWithParam<MatchCase> {};

// Path and Query are both folded under the case's code page before matching, so capital queries
// such as "V" or "MEMO\x83\x41" meet the folded path. The product and reference matchers must both
// return Matches.
TEST_P(CodePageMatchTest, MatchesOnlyWholeCharacters) {
    CodePageScope page(GetParam().CodePage);
    std::string path = GetParam().Path, query = GetParam().Query;
    path.push_back('\0');
    query.push_back('\0');
    FoldName(&path[0]);
    FoldName(&query[0]);
    EXPECT_EQ(MatchesText(path.c_str(), query.c_str()), GetParam().Matches);
    EXPECT_EQ(LiteralText(path.c_str(), query.c_str()), GetParam().Matches);
}

// A query byte that exists in the path only as a trail byte, or a query that starts inside a
// character, must not match. In JaTrailOfPu, "V" folds to "v", and 0x76 appears only after lead
// 0x83, so there is no match. JaLaterWholeMatch finds the lone "v" after the same character. In
// JaTrailBackslash, "\\.txt" fails because the only backslash before ".txt" is a trail byte. Page
// 1252 has no lead bytes, so WesternMatchesAnywhere finds that same 0x76.
const MatchCase kMatchCases[] = {
    {"JaTrailOfPlan", 932, "d:\\\x95\x5C\x8C\x76\x8E\x5A", "v", false},
    {"JaTrailOfPu", 932, "d:\\\x83\x76\x83\x8D", "V", false},
    {"JaTrailZ", 932, "d:\\\x95\x5C\x8C\x76\x8E\x5A", "z", false},
    {"JaCapitalTrailIsNoLetter", 932, "d:\\\x83\x41\x83\x43\x83\x58", "a", false},
    {"JaTrailBackslash", 932, "d:\\data\\\x95\x5C.txt", "\\.txt", false},
    {"JaRealBackslash", 932, "d:\\data\\\x95\x5C.txt", "a\\\x95\x5C", true},
    {"JaYuIsNotTe", 932, "d:\\\x82\xC4\x82\xAA\x82\xDD", "\x82\xE4", false},
    {"JaQueryStartsInsideCharacter", 932, "d:\\\x83\x65\x83\x58\x83\x67", "\x58\x83\x67", false},
    {"JaWholeCharacters", 932, "d:\\\x83\x65\x83\x58\x83\x67", "\x83\x58\x83\x67", true},
    {"JaLetterAfterCharacter", 932,
     "d:\\\x83\x41"
     "A.TXT",
     "a.txt", true},
    {"JaLaterWholeMatch", 932, "d:\\\x83\x76v", "v", true},
    {"JaQueryFoldsLikePath", 932, "d:\\Memo\x83\x41.TXT", "MEMO\x83\x41", true},
    {"JaHalfWidthKatakana", 932, "d:\\\xC4\xD7\xCD\xDE\xD9", "\xCD\xDE", true},
    {"ZhWuIsNotWen", 936, "d:\\\xD6\xD0\xCE\xC4", "\xCE\xE4", false},
    {"ZhStartsInsideCharacter", 936, "d:\\\xD6\xD0\xCE\xC4", "\xD0\xCE", false},
    {"ZhWholeCharacter", 936, "d:\\\xD0\xC2\xBD\xA8\xCE\xC4\xBC\xFE\xBC\xD0", "\xCE\xC4", true},
    {"KoStartsInsideCharacter", 949, "d:\\\xC4\xC4\xC7\xBB\xC5\xCD", "\xC4\xC7", false},
    {"KoTrailLetter", 949, "d:\\\x81\x41", "a", false},
    {"KoDesktop", 949, "d:\\\xB9\xD9\xC5\xC1 \xC8\xAD\xB8\xE9", "\xC5\xC1 \xC8\xAD", true},
    {"WesternMatchesAnywhere", 1252, "d:\\\x95\x5C\x8C\x76", "v", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, CodePageMatchTest, ::testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Both First and Last are offsets from the path's start, and both equal the path's length when no
// separator exists, as in JaNameOfTrailBackslashesOnly, which expects 8 and 8.
struct SeparatorCase {
    const char* Name;
    unsigned CodePage;
    std::string Path;
    size_t First;  // offset of the first separator; the length when none
    size_t Last;
};

void PrintTo(const SeparatorCase& c, std::ostream* out) {
    *out << c.Name;
}

class CodePageSeparatorTest : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(CodePageSeparatorTest, FindsOnlySeparatorCharacters) {
    CodePageScope page(GetParam().CodePage);
    // The path is passed as a begin-end range with no NUL, and the returned pointers are turned
    // back into offsets.
    const char* begin = GetParam().Path.c_str();
    const char* end = begin + GetParam().Path.size();
    EXPECT_EQ(static_cast<size_t>(FirstSeparator(begin, end, '\\') - begin), GetParam().First);
    EXPECT_EQ(static_cast<size_t>(LastSeparator(begin, end, '\\') - begin), GetParam().Last);
}

// In JaTableInName (932), the real backslashes sit at offsets 2 and 7. The 0x5C at offset 9
// follows lead 0x95, so Last is 7. In KoNoTrailBackslash (949), 0xD9 is the trail, so the
// backslash at 5 counts. Under 1252 the 0x5C at 4 is a separator.
const SeparatorCase kSeparatorCases[] = {
    {"JaTableInName", 932, "d:\\data\\\x95\x5C.txt", 2, 7},
    {"JaSoftwareFolder", 932, "d:\\\x83\x5C\x83\x74\x83\x67", 2, 2},
    {"JaNameOfTrailBackslashesOnly", 932, "\x95\x5C\x94\x5C\x8F\x5C\x97\x5C", 8, 8},
    {"JaLoneLeadBeforeSeparatorEnd", 932, "a\\\x95", 1, 1},
    {"ZhTrailBackslash", 936, "d:\\\x81\x5C\\x\x81\x5C", 2, 5},
    {"TwTrailBackslash", 950, "d:\\\xB3\x5C\xA5\x5C", 2, 2},
    {"KoNoTrailBackslash", 949, "d:\\\xB9\xD9\\x", 2, 5},
    {"WesternEveryBackslash", 1252, "d:\\\x95\x5C", 2, 4},
};

INSTANTIATE_TEST_SUITE_P(Cases, CodePageSeparatorTest, ::testing::ValuesIn(kSeparatorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CodePage, TableGivesTheLeadBytesOfEachPage) {
    {
        CodePageScope page(932);
        EXPECT_TRUE(DoubleByteText);
        // For 932 the row covers the endpoints of both lead ranges, 0x81-0x9F and 0xE0-0xFC.
        EXPECT_TRUE(IsLeadByte(0x81) && IsLeadByte(0x9F) && IsLeadByte(0xE0) && IsLeadByte(0xFC));
        // Half-width katakana are characters of one byte.
        EXPECT_FALSE(IsLeadByte(0xA1) || IsLeadByte(0xC4) || IsLeadByte(0xDF) || IsLeadByte(0x80));
    }
    for (unsigned codePage : {936u, 949u, 950u}) {
        CodePageScope page(codePage);
        // The other double-byte pages share lead bytes from 0x81 to 0xFE, including 0xC4, which is
        // one of the single-byte fold's capitals.
        EXPECT_TRUE(IsLeadByte(0x81) && IsLeadByte(0xC4) && IsLeadByte(0xFE)) << codePage;
        EXPECT_FALSE(IsLeadByte(0x80) || IsLeadByte(0xFF) || IsLeadByte('A')) << codePage;
    }
    // Single-byte pages and 0 are refused by UseCodePage, leave DoubleByteText false and make no
    // byte a lead. ASSERT stops at the first wrong byte rather than reporting up to 256 failures.
    for (unsigned codePage : {1250u, 1251u, 1252u, 1253u, 0u}) {
        EXPECT_FALSE(UseCodePage(codePage));
        EXPECT_FALSE(DoubleByteText);
        for (int c = 0; c < 256; ++c) ASSERT_FALSE(IsLeadByte(static_cast<unsigned char>(c)));
    }
}

TEST(CodePage, BytesBelow0x80NeverLead) {
    // A system that reported such a range must not split ASCII names.
    const LeadByteRange odd[] = {{0x20, 0x90}};
    // With the range 0x20-0x90 installed, only bytes from 0x80 upward inside it report as leads,
    // so '\\' and 'A' never start a character.
    UseLeadByteRanges(odd, 1);
    EXPECT_FALSE(IsLeadByte('\\') || IsLeadByte('A'));
    EXPECT_TRUE(IsLeadByte(0x85));
    // This test sets the table without a CodePageScope, so it puts back the single-byte state that
    // the test above shows UseCodePage(0) gives, before later tests run.
    UseCodePage(0);
}

}  // namespace
