// The one normalisation of names and queries, and the code page it follows.
#pragma once

#include <cstddef>

// The capitals that folding changes and their small letters, pair by pair:
// A-Z and the Latin-1 capitals A with diaeresis, O with diaeresis and A with
// ring (0xC4, 0xD6, 0xC5).
inline constexpr char kFoldCapitals[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC4\xD6\xC5";
inline constexpr char kFoldSmalls[] = "abcdefghijklmnopqrstuvwxyz\xE4\xF6\xE5";

// Every byte's folded form, made from the pairs above.
struct FoldTable {
    unsigned char To[256];
    constexpr FoldTable() : To() {
        for (int i = 0; i < 256; ++i) To[i] = static_cast<unsigned char>(i);
        for (int i = 0; kFoldCapitals[i] != '\0'; ++i)
            To[static_cast<unsigned char>(kFoldCapitals[i])] =
                static_cast<unsigned char>(kFoldSmalls[i]);
    }
};
inline constexpr FoldTable kFoldTable;

// The fold of a byte on a single-byte code page.
constexpr unsigned char FoldByte(unsigned char c) {
    return kFoldTable.To[c];
}

// The ANSI code page whose text every name and query is. On a single-byte
// page (the start state) a character is a byte. On a double-byte page a lead
// byte and the byte after it are one character, and the trail byte may be
// 'A'-'Z' or '\\'; folding then changes only single-byte 'A'-'Z', a text
// matches only where it starts on a character, and paths are cut only at
// separators that are characters of their own. Chosen once, at start,
// before any search or thread runs.
struct LeadByteRange {
    unsigned char First;
    unsigned char Last;
};
// Lead bytes from ranges; none (count 0) makes the page single-byte.
void UseLeadByteRanges(const LeadByteRange* ranges, size_t count);
// The lead bytes of the double-byte pages 932, 936, 949 and 950 from a
// table; any other page is single-byte. True when the page is double-byte.
bool UseCodePage(unsigned codePage);
// The lead bytes of the system's ANSI code page (on Windows; elsewhere the
// page stays single-byte).
void UseAnsiCodePage();

extern bool DoubleByteText;  // any lead byte in use
extern bool LeadBytes[256];  // by byte: whether it leads a character

inline bool IsLeadByte(unsigned char c) {
    return LeadBytes[c];
}

// The byte length of the character at p: 2 for a lead byte followed by a
// byte other than NUL, else 1. end, when given, bounds the character.
inline size_t CharacterLength(const char* p, const char* end = nullptr) {
    return LeadBytes[static_cast<unsigned char>(p[0])] && p[1] != '\0' &&
                   (end == nullptr || p + 1 < end)
               ? 2
               : 1;
}

// Cuts the trailing '.' and '-' (TrimmedLength of index/index_line.h), then
// folds every character, in place.
void FoldName(char* text);
// Folds the characters of [text, text + length), which holds no NUL, in
// place; no trim.
void FoldCharacters(char* text, size_t length);
// Whether text[at] is the second byte of a double-byte character. A byte
// after one that cannot lead always starts a character, so it is when the
// run of lead bytes before it, back to such a byte (or text), is odd.
// [text, text + at] holds no NUL.
inline bool IsSecondByte(const char* text, size_t at) {
    size_t run = 0;
    while (run < at && LeadBytes[static_cast<unsigned char>(text[at - 1 - run])]) ++run;
    return run % 2 == 1;
}

// The first place at or after text's start where query occurs and starts a
// character; nullptr when there is none. An empty query is found at text.
const char* FindOnCharacter(const char* text, const char* query);

// The separator characters of [begin, end): the first, and the last; end
// when there is none. begin must start a character.
const char* FirstSeparator(const char* begin, const char* end, char separator);
const char* LastSeparator(const char* begin, const char* end, char separator);
