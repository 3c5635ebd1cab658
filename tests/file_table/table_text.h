// A table's names as UTF-8, for comparisons that print readably.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "indexer/file_table.h"

// Converts UTF-16 code units to UTF-8 so that mismatches print readably. A high surrogate followed
// by a low one becomes one code point. Any other unit, a lone surrogate included, is encoded by
// itself and takes the three-byte branch.
inline std::string Utf8(const char16_t* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // The ++i consumes the low surrogate. Example: 0xD83D then 0xDE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600, which then takes the four-byte branch.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline std::string Utf8(const std::u16string& text) {
    return Utf8(text.data(), text.size());
}

inline std::string Utf8(const FileTable::Name& name) {
    // Text is read as char16_t, and Length is passed on as the count of 16-bit units.
    return Utf8(reinterpret_cast<const char16_t*>(name.Text), name.Length);
}

// The names a folder lists, in the table's order.
inline std::vector<std::string> NamesIn(const FileTable& table, uint32_t folder) {
    std::vector<std::string> names;
    for (size_t i = 0; i < table.NameCount(folder); ++i)
        names.push_back(Utf8(table.NameAt(folder, i)));
    return names;
}

// The record a folder lists under name; ~0 when it lists none.
inline uint32_t RecordNamed(const FileTable& table, uint32_t folder, const std::string& name) {
    // Each name is compared by its UTF-8 form and the first match returns, so with duplicate names
    // the earlier one in table order wins.
    for (size_t i = 0; i < table.NameCount(folder); ++i) {
        if (Utf8(table.NameAt(folder, i)) == name) return table.NameAt(folder, i).Record;
    }
    // All bits set signals that no name matched.
    return ~0u;
}
