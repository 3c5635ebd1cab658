// The ANSI code page that every name, path and query is written in, and the
// character rules that follow from it: which bytes start a character, and
// where a path's separators are. Chosen once, at start, before any search or
// thread runs; the fold of names, the walk's, the windows' and the search's
// cuts of paths all ask here.
#pragma once

#include <cstddef>

// On a single-byte page (the start state) a character is a byte. On a
// double-byte page a lead byte and the byte after it are one character, and
// the trail byte may be 'A'-'Z' or '\\'; folding then changes only
// single-byte 'A'-'Z', a text matches only where it starts on a character,
// and paths are cut only at separators that are characters of their own.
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

// Whether text[at] is the second byte of a double-byte character. A byte
// after one that cannot lead always starts a character, so it is when the
// run of lead bytes before it, back to such a byte (or text), is odd.
// [text, text + at] holds no NUL.
inline bool IsSecondByte(const char* text, size_t at) {
    size_t run = 0;
    while (run < at && LeadBytes[static_cast<unsigned char>(text[at - 1 - run])]) ++run;
    return run % 2 == 1;
}

// The separator characters of [begin, end): the first, and the last; end
// when there is none. begin must start a character.
const char* FirstSeparator(const char* begin, const char* end, char separator);
const char* LastSeparator(const char* begin, const char* end, char separator);
