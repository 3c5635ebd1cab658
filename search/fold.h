// The one normalisation of names and queries; it follows the code page
// of platform/code_page.h.
#pragma once

#include <cstddef>

#include "platform/code_page.h"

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

// Cuts the trailing '.' and '-' (TrimmedLength of index/index_line.h), then
// folds every character, in place.
void FoldName(char* text);
// Folds the characters of [text, text + length), which holds no NUL, in
// place; no trim.
void FoldCharacters(char* text, size_t length);
// The first place at or after text's start where query occurs and starts a
// character; nullptr when there is none. An empty query is found at text.
const char* FindOnCharacter(const char* text, const char* query);
