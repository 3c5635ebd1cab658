/*
 * Tests the three search filters. MatchesSize is checked against five thresholds at their exact
 * boundaries. MatchesType and its length-taking twin MatchesTypeEnding are checked on file endings
 * per category, with the endings listed in the test itself, so a changed product table shows up as
 * failures. MatchesText is checked as an exact byte substring test in which "*" and "" pass every
 * path.
 */
#include "search/filters.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

namespace {

struct SizeCase {
    uint32_t Size;
    // The thresholds are 1048576, 10485760, 104857600 and 629145600 bytes.
    bool Passes[kFilterPositions];  // ANY, 1 MB, 10 MB, 100 MB, 600 MB
};

// Each threshold is inclusive: 1048575 fails position 1 and 1048576 passes it. Sizes 2147483648
// and 4294967295 show that values above the int range pass every threshold.
TEST(MatchesSize, ThresholdsAtTheBoundary) {
    const SizeCase cases[] = {
        {0, {true, false, false, false, false}},
        {1048575, {true, false, false, false, false}},
        {1048576, {true, true, false, false, false}},
        {10485759, {true, true, false, false, false}},
        {10485760, {true, true, true, false, false}},
        {104857599, {true, true, true, false, false}},
        {104857600, {true, true, true, true, false}},
        {629145599, {true, true, true, true, false}},
        {629145600, {true, true, true, true, true}},
        {2147483647u, {true, true, true, true, true}},
        {2147483648u, {true, true, true, true, true}},
        {4294967295u, {true, true, true, true, true}},
    };
    for (const SizeCase& c : cases)
        for (int position = 0; position < kFilterPositions; ++position)
            EXPECT_EQ(MatchesSize(c.Size, position), c.Passes[position])
                << "size " << c.Size << " at position " << position;
}

struct TypeCase {
    const char* Path;
    int Position;
    bool Passes;
};

void PrintTo(const TypeCase& c, std::ostream* out) {
    *out << c.Path << " at " << c.Position;
}

class MatchesTypeTest : public ::testing::TestWithParam<TypeCase> {};

// The NUL-ended and the length-taking forms must give the same answer on each row.
TEST_P(MatchesTypeTest, ByEnding) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(MatchesType(c.Path, c.Position), c.Passes) << c.Path << " at " << c.Position;
    const std::string path = c.Path;
    EXPECT_EQ(MatchesTypeEnding(path.c_str(), path.size(), c.Position), c.Passes);
}

// Matching is byte-exact on folded paths, so ".JPG" fails, and an ending must end the path, so a
// trailing space fails. By these rows a four-byte path fails every category even when it is all
// ending (".jpg", "a.it"), while five bytes can pass (".tiff", "ab.it").
const TypeCase kTypeCases[] = {
    {"", kTypeAll, true},
    {"c:\\x", kTypeAll, true},
    {"c:\\pics\\a.jpg", kTypePicture, true},
    {"c:\\pics\\a.jpeg", kTypePicture, false},
    {"c:\\pics\\a.tiff", kTypePicture, true},
    {"c:\\pics\\a.tif", kTypePicture, true},
    {"c:\\pics\\a.JPG", kTypePicture, false},  // the tests see folded paths only
    {"c:\\v\\film.mpeg", kTypeVideo, true},
    {"c:\\v\\film.rm", kTypeVideo, true},
    {"c:\\v\\film.rmx", kTypeVideo, false},
    {"c:\\backup.zip", kTypeArchive, true},
    {"c:\\a.ace", kTypeArchive, true},
    {"c:\\a.jar", kTypeArchive, true},
    {"c:\\a.rar", kTypeAudio, false},  // ".ra" is no ending of ".rar"
    {"c:\\a.ra", kTypeAudio, true},
    {"c:\\a.rar", kTypeArchive, true},
    {"c:\\a.s3m", kTypeAudio, true},
    {"c:\\a.au", kTypeAudio, true},
    {"c:\\a.mp3", kTypeArchive, false},
    {"a.it", kTypeAudio, false},    // four bytes: too short for any category
    {"ab.it", kTypeAudio, true},    // five bytes
    {".jpg", kTypePicture, false},  // the ending alone, four bytes
    {"x.jpg", kTypePicture, true},
    {".tiff", kTypePicture, true},  // five bytes, all of them the ending
    {"c:\\jpg", kTypePicture, false},
    {"c:\\a.jpg ", kTypePicture, false},
};

// Google Test names need letters, digits and underscores. Letters and digits are kept, each run of
// other bytes becomes one underscore, and leading ones are dropped. The position and the row index
// are appended, which keeps names unique and gives the empty path a name. For example, row 2,
// "c:\\pics\\a.jpg", becomes "c_pics_a_jpg_at_" followed by its position and "_2".
INSTANTIATE_TEST_SUITE_P(Cases, MatchesTypeTest, ::testing::ValuesIn(kTypeCases),
                         [](const ::testing::TestParamInfo<TypeCase>& info) {
                             // The path's letters and the position: "c_PICS_A_JPG_at_3".
                             std::string name;
                             for (const char* p = info.param.Path; *p; ++p) {
                                 // The cast to unsigned char keeps isalnum defined for bytes above
                                 // 0x7F.
                                 const bool letter = std::isalnum(static_cast<unsigned char>(*p));
                                 if (letter)
                                     name += *p;
                                 else if (!name.empty() && name.back() != '_')
                                     name += '_';
                             }
                             return name + "_at_" + std::to_string(info.param.Position) + "_" +
                                    std::to_string(info.index);
                         });

// Every category's endings, written out here rather than taken from the product.
const char* const kEndings[kFilterPositions][10] = {
    {nullptr},
    {".jar", ".rar", ".zip", ".ace", nullptr},
    {".mp3", ".mp2", ".wav", ".ra", ".xm", ".mod", ".it", ".s3m", ".au", nullptr},
    {".tif", ".tiff", ".gif", ".png", ".jpg", ".tga", ".bmp", ".psp", ".psd", nullptr},
    {".avi", ".mpg", ".mpeg", ".mov", ".rm", nullptr},
};

// Each ending, appended to "c:\\f", must pass exactly at kTypeAll and at its own row, so no ending
// belongs to two categories. Row 0 stands for kTypeAll and is skipped, and each row ends at
// nullptr.
TEST(MatchesType, EveryCategoryOnItsEndings) {
    for (int owner = 1; owner < kFilterPositions; ++owner)
        for (int i = 0; kEndings[owner][i] != nullptr; ++i) {
            const std::string path = std::string("c:\\f") + kEndings[owner][i];
            for (int position = 0; position < kFilterPositions; ++position) {
                const bool expected = position == kTypeAll || position == owner;
                EXPECT_EQ(MatchesType(path.c_str(), position), expected)
                    << path << " at " << position;
            }
        }
}

TEST(MatchesType, AnEndingNeedsItsDot) {
    // "c:\dir\libra" ends in the letters of ".ra" but holds no dot in its
    // name, so it ends in no ending of any category.
    for (int owner = 1; owner < kFilterPositions; ++owner)
        for (int i = 0; kEndings[owner][i] != nullptr; ++i) {
            // Adding 1 skips the ending's dot, so ".ra" gives "c:\\dir\\libra" and ".tiff" gives
            // "c:\\dir\\libtiff".
            const std::string path = std::string("c:\\dir\\lib") + (kEndings[owner][i] + 1);
            for (int position = 0; position < kFilterPositions; ++position) {
                EXPECT_EQ(MatchesType(path.c_str(), position), position == kTypeAll)
                    << path << " at " << position;
                EXPECT_EQ(MatchesTypeEnding(path.c_str(), path.size(), position),
                          position == kTypeAll)
                    << path << " at " << position;
            }
        }
}

struct TextCase {
    const char* Path;
    const char* Query;
    bool Passes;
};

// Only "*" alone and "" pass everything. "**" is compared literally, and "?" and an inner "*" are
// plain bytes, so "y?p" fails and "a*b" finds only "a*b". Case and high bytes are compared as they
// are, so 0xC9 does not meet 0xE9.
TEST(MatchesText, Cases) {
    const TextCase cases[] = {
        {"", "*", true},
        {"c:\\a", "*", true},
        {"", "", true},
        {"c:\\a", "", true},
        {"c:\\my pictures\\holiday 1.jpg", "holiday", true},
        {"c:\\my pictures\\holiday 1.jpg", "y p", true},
        {"c:\\my pictures\\holiday 1.jpg", "y?p", false},
        {"c:\\my pictures\\holiday 1.jpg", "Holiday", false},  // bytes, not letters
        {"c:\\a*b", "a*b", true},
        {"c:\\axb", "a*b", false},
        {"c:\\a", "**", false},
        {"c:\\a", "c:\\a", true},
        {"c:\\a", "c:\\ab", false},
        {"\xC9t\xE9", "\xC9t", true},
        {"\xE9t\xE9", "\xC9t", false},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(MatchesText(c.Path, c.Query), c.Passes) << c.Path << " / " << c.Query;
}

}  // namespace
