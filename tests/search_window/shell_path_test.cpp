// Which paths may reach the shell, and how Open folder cuts a path.
#include "ui/shell_path.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/code_page.h"

namespace {

struct PathCase {
    const char* Path;
    bool Entry;   // IsLocalDrivePath
    bool Folder;  // IsLocalFolderPath
};

const PathCase kPaths[] = {
    {"c:\\dir\\name.ext", true, true},
    {"z:\\", true, true},
    {"c:", false, true},
    {"c:name", false, false},
    {"C:\\dir", false, false},
    {"", false, false},
    {"c", false, false},
    {"\\\\server\\share\\x.exe", false, false},
    {"http://example.org/", false, false},
    {"mailto:someone@example.org", false, false},
    {"\\dir\\name", false, false},
    {"1:\\dir", false, false},
    {"\xC4:\\dir", false, false},
};

TEST(ShellPath, OnlyTheIndexWritersFormReachesTheShell) {
    for (const PathCase& c : kPaths) {
        EXPECT_EQ(IsLocalDrivePath(c.Path), c.Entry) << c.Path;
        EXPECT_EQ(IsLocalFolderPath(c.Path), c.Folder) << c.Path;
    }
    EXPECT_FALSE(IsLocalDrivePath(nullptr));
    EXPECT_FALSE(IsLocalFolderPath(nullptr));
}

struct CutCase {
    const char* Path;
    const char* Folder;
};

const CutCase kCuts[] = {
    {"c:\\dir\\sub\\name.ext", "c:\\dir\\sub"},
    {"c:\\dir\\sub", "c:\\dir"},
    {"c:\\name.ext", "c:"},
    {"c:\\dir\\", "c:\\dir"},
    {"name", "name"},
    {"\\name", "\\name"},  // position 0 is never cut
    {"\\\\", "\\"},
    {"", ""},
};

TEST(ShellPath, FolderIsThePathCutAtItsLastBackslash) {
    for (const CutCase& c : kCuts) {
        std::string buffer(c.Path);
        buffer.push_back('\0');
        CutAtLastBackslash(&buffer[0]);
        EXPECT_STREQ(buffer.c_str(), c.Folder) << c.Path;
    }
}

struct CodePageCutCase {
    const char* Name;
    unsigned CodePage;
    const char* Path;
    const char* Folder;
};

void PrintTo(const CodePageCutCase& c, std::ostream* out) {
    *out << c.Name;
}

class CodePageCutTest : public ::testing::TestWithParam<CodePageCutCase> {};

// The second byte of a double-byte character may be 0x5C; only a backslash
// of its own is a separator.
TEST_P(CodePageCutTest, CutsAtTheLastBackslashCharacter) {
    CodePageScope page(GetParam().CodePage);
    std::string buffer(GetParam().Path);
    buffer.push_back('\0');
    CutAtLastBackslash(&buffer[0]);
    EXPECT_STREQ(buffer.c_str(), GetParam().Folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodePageCutTest,
    ::testing::Values(
        CodePageCutCase{"JaTableFile", 932, "d:\\data\\\x95\x5C.txt", "d:\\data"},
        CodePageCutCase{"JaTableFolder", 932, "d:\\data\\\x95\x5C", "d:\\data"},
        CodePageCutCase{"JaSoftwareFolder", 932, "d:\\\x83\x5C\x83\x74\x83\x67", "d:"},
        CodePageCutCase{"JaEveryTrailBackslash", 932, "d:\\\x94\x5C\x8F\x5C\\\x97\x5C\x81\x5C",
                        "d:\\\x94\x5C\x8F\x5C"},
        CodePageCutCase{"JaHalfWidthKatakana", 932, "d:\\\xC4\xD7\\x", "d:\\\xC4\xD7"},
        CodePageCutCase{"ZhTrailBackslash", 936, "d:\\\x81\x5C\\\xD6\xD0\x81\x5C", "d:\\\x81\x5C"},
        CodePageCutCase{"TwTrailBackslash", 950, "d:\\\xB3\x5C\xA5\x5C.txt", "d:"},
        CodePageCutCase{"KoTrailLetters", 949, "d:\\\xB9\xD9\xC5\xC1\\\x81\x41",
                        "d:\\\xB9\xD9\xC5\xC1"},
        CodePageCutCase{"WesternCutsAtEveryBackslash", 1252, "d:\\data\\\x95\x5C.txt",
                        "d:\\data\\\x95"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
