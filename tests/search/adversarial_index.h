// Index files meant to trip a fast search up: pieces around the 3,999-byte
// cut, '?' runs, long trailing '.' and '-' runs, capitals, the Latin-1
// letters that fold (\xC4 \xD6 \xC5 and their small forms) and one that does not,
// lines that hold no path, and (where the C library's reading of them is the
// reference) odd size fields.
#pragma once

#include <cstdio>
#include <random>
#include <string>

enum class LongLines {
    kNone,          // every line short, so that blocks take the fast way
    kAroundTheCut,  // some lines a few bytes short of or past one piece
    kManyPieces,    // and lines of several pieces
};

inline std::string AdversarialIndex(std::mt19937& random, size_t lineCount, bool oddSizes,
                                    LongLines longLines = LongLines::kManyPieces) {
    const bool aroundTheCut = longLines != LongLines::kNone;
    const bool manyPieces = longLines == LongLines::kManyPieces;
    static const char* const words[] = {
        "Holiday",      "HOLIDAY",      "holiday", "My?Pictures", "a",      "\xC4iti",
        "\xE4iti",      "\xC9t\xE9",    "\xD6ljy", "\xF6LJY",     "\xC5ke", "\xE5KE",
        "\xC5\xD6\xC4", "\xE5\xF6\xE4", "Work",    "x-",          "a*b",    "data.",
        "AxB",          "???",          "?",       "Pics",        "README", "e"};
    static const char* const endings[] = {".jpg", ".JPG", ".jpeg", ".tiff", ".ra",   ".rar",
                                          ".RAR", ".zip", ".Zip",  ".it",   ".mpeg", ".rm",
                                          ".mp3", ".txt", "",      ".",     "-",     ".-"};
    auto pick = [&](auto& table) { return table[random() % (sizeof table / sizeof table[0])]; };
    auto path = [&]() {
        std::string p = random() % 4 == 0 ? "C:" : "c:";
        const unsigned depth = 1 + random() % 5;
        for (unsigned i = 0; i < depth; ++i) p += std::string("\\") + pick(words);
        p += pick(endings);
        return p;
    };
    auto size = [&]() {
        static const unsigned sizes[] = {0,         1,           1048575,    1048576,
                                         10485760,  104857599,   104857600,  629145599,
                                         629145600, 2147483648u, 4294967295u};
        char digits[16];
        snprintf(digits, sizeof digits, random() % 3 == 0 ? "%.8X" : "%.8x",
                 random() % 2 ? sizes[random() % 11] : static_cast<unsigned>(random()));
        return std::string(digits);
    };
    auto lineEnd = [&]() { return random() % 5 == 0 ? std::string("\n") : std::string("\r\n"); };

    std::string bytes;
    for (size_t n = 0; n < lineCount; ++n) {
        const unsigned kind = random() % 20;
        if (kind < 11) {
            bytes += size() + " " + path() + lineEnd();
        } else if (kind == 11) {  // a trailing run of 99 to 102 trim bytes
            std::string tail;
            const unsigned count = 99 + random() % 4;
            for (unsigned i = 0; i < count; ++i) tail += random() % 2 ? '.' : '-';
            bytes += size() + " " + path() + (random() % 2 ? ".zip" : "") + tail + lineEnd();
        } else if (kind == 12 && aroundTheCut) {  // a line whose length sits at the piece cut
            std::string p = size() + " " + path();
            const size_t target = 3985 + random() % 30;
            while (p.size() < target) p += random() % 7 == 0 ? "\\Holiday" : "?a";
            p.resize(target);
            bytes += p + lineEnd();
        } else if (kind == 13 && manyPieces) {  // a long line whose later pieces parse on their own
            std::string p = size() + " " + path();
            while (p.size() < 3999) p += "\\x";
            p.resize(3999);
            p += random() % 2 ? "1 c:\\Holiday.JPG" : " 2 c:\\second\\piece";
            if (random() % 3 == 0) p += std::string(4000, 'q') + "Holiday";
            bytes += p + lineEnd();
        } else if (kind == 14) {  // lines without a path, and stray bytes
            static const char* const odd[] = {"",
                                              "zz c:\\x",
                                              "0000",
                                              "   ",
                                              "\t\t",
                                              "\r",
                                              "4D2 c:\\x",
                                              "1ac:\\holiday",
                                              "\tff\tc:\\t ab",
                                              "g1 c:\\x",
                                              "00000001 c:\\a\rb",
                                              "00000001\xC4"};
            bytes += std::string(pick(odd)) + lineEnd();
        } else if (kind == 15) {  // a NUL inside the line
            std::string p = size() + " " + path();
            p[random() % p.size()] = '\0';
            bytes += p + lineEnd();
        } else if (kind == 16 && oddSizes) {
            static const char* const heads[] = {
                "-1", "+0x10", "0x", "0Xg", "123456789abcdef0", "10000000000000000", "-0", " +ff"};
            bytes += std::string(pick(heads)) + " " + path() + lineEnd();
        } else if (kind == 17) {  // several separators, and spaces in the path region
            bytes += size() + "  \t" + path() + " " + path() + lineEnd();
        } else {
            bytes += size() + " " + path() + lineEnd();
        }
    }
    if (random() % 2 == 0 && !bytes.empty() && bytes.back() == '\n') {
        bytes.pop_back();
        if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    }
    return bytes;
}

// Names of a double-byte code page (932, 936, 949 or 950) mixed with ASCII:
// real words of the page, and random characters whose trail byte is often
// 'A'-'Z', '\\', '?' neighbours or a Latin-1 capital of the single-byte
// fold; lone lead bytes before a trim character or the line's end.
inline std::string DoubleByteIndex(std::mt19937& random, size_t lineCount, unsigned codePage) {
    static const char* const japanese[] = {"\x83\x41\x83\x43\x83\x58",  // ice
                                           "\x83\x4A\x83\x81\x83\x89",  // camera
                                           "\x83\x65\x83\x58\x83\x67",  // test
                                           "\x95\x5C\x8C\x76\x8E\x5A",  // spreadsheet
                                           "\x82\xC4\x82\xAA\x82\xDD",  // letter
                                           "\xC4\xD7\xCD\xDE\xD9",      // half-width "travel"
                                           "\x83\x5C\x83\x74\x83\x67",  // software
                                           "\x83\x66\x81\x5B\x83\x5E",  // data
                                           "\x8E\xCA\x90\x5E",          // photo
                                           "\x94\x5C\x97\xCD",          // ability
                                           "\x82\xE4"};                 // yu
    static const char* const chinese[] = {
        "\xD6\xD0\xCE\xC4", "\xB5\xC4",         "\xD0\xC2\xBD\xA8\xCE\xC4\xBC\xFE\xBC\xD0",
        "\xCE\xE4",         "\xD7\xC0\xC3\xE6", "\x81\x5C",
        "\xCD\xBC\xC6\xAC"};
    static const char* const korean[] = {"\xB9\xD9\xC5\xC1?\xC8\xAD\xB8\xE9",
                                         "\xC4\xC4\xC7\xBB\xC5\xCD", "\xB9\xAE\xBC\xAD",
                                         "\xBB\xE7\xC1\xF8", "\x81\x41\x81\x5A"};
    static const char* const ascii[] = {"Holiday", "README", "a",    "AxB",
                                        "v",       "Z",      "data", "My?Files"};
    static const char* const endings[] = {".jpg", ".JPG", ".txt", ".zip", "", ".", "-", ".-"};
    static const unsigned char trails[] = {'A',  'Z',  'V',  'X',  0x5C, 0x40, 0x7E, 0x80,
                                           0xC4, 0xC5, 0xD6, 0xE4, 0xFC, 0xFE, 'a',  'z'};
    const bool japaneseLeads = codePage == 932;
    auto pick = [&](auto& table) { return table[random() % (sizeof table / sizeof table[0])]; };
    auto word = [&]() -> std::string {
        const unsigned kind = random() % 6;
        if (kind == 0) return pick(ascii);
        if (kind == 1) {  // random characters
            std::string w;
            for (unsigned n = 1 + random() % 3; n > 0; --n) {
                const unsigned lead =
                    japaneseLeads ? (random() % 2 ? 0x81 + random() % 31 : 0xE0 + random() % 29)
                                  : 0x81 + random() % 126;
                w += static_cast<char>(lead);
                w += static_cast<char>(pick(trails));
            }
            return w;
        }
        if (codePage == 932) return pick(japanese);
        if (codePage == 949) return pick(korean);
        return pick(chinese);
    };
    std::string bytes;
    for (size_t n = 0; n < lineCount; ++n) {
        char size[16];
        snprintf(size, sizeof size, "%.8x", static_cast<unsigned>(random()));
        std::string p = random() % 4 == 0 ? "D:" : "d:";
        for (unsigned depth = 1 + random() % 4; depth > 0; --depth) {
            p += '\\';
            for (unsigned parts = 1 + random() % 3; parts > 0; --parts) p += word();
        }
        if (random() % 8 == 0) p += static_cast<char>(japaneseLeads ? 0x95 : 0xCE);  // a lone lead
        p += pick(endings);
        bytes += std::string(size) + " " + p + (random() % 3 ? "\r\n" : "\n");
    }
    return bytes;
}
