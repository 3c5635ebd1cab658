// The one normalisation of names and queries.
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

constexpr unsigned char FoldByte(unsigned char c) {
    return kFoldTable.To[c];
}

// Cuts the trailing '.' and '-' (TrimmedLength of index/index_line.h), then
// folds every byte, in place.
void FoldName(char* text);
