/*
 * Writes and reads the index's lines. A written line is a hex size field, a folder part shared by
 * a folder's entries, and the name with spaces marked. FormatIndexLine joins those steps in a
 * bounded, zero-terminated buffer, and ParseIndexLine reads a line back as "%x %s" would, undoing
 * the marks.
 */
#include "index/index_line.h"

#include <cstdio>
#include <cstring>

namespace {

inline int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline const char kHexDigits[] = "0123456789abcdef";

}  // namespace

// For folder "a b" (length 3), out holds " a?b" and the separator, 5 bytes.
void EncodeFolderPart(const char* folder, size_t length, std::string& out) {
    out.resize(length + 2);
    out[0] = ' ';
    for (size_t i = 0; i < length; ++i) out[1 + i] = MarkSpace(folder[i]);
    out[1 + length] = kPathSeparator;
}

size_t FormatEntryLine(uint32_t size, const std::string& folderPart, const char* name,
                       size_t nameLength, char* out) {
    char* p = out;
    // Shifts run from 28 down to 0 in steps of 4, giving the eight nibbles high to low: size 0x1a
    // gives 0000001a.
    for (int shift = 4 * static_cast<int>(kSizeFieldDigits - 1); shift >= 0; shift -= 4)
        *p++ = kHexDigits[(size >> shift) & 0xF];
    std::memcpy(p, folderPart.data(), folderPart.size());
    p += folderPart.size();
    for (size_t i = 0; i < nameLength; ++i) p[i] = MarkSpace(name[i]);
    p += nameLength;
    *p++ = '\r';
    *p++ = '\n';
    return static_cast<size_t>(p - out);
}

size_t FormatIndexLine(const char* folder, const char* name, uint32_t size, char* out,
                       size_t outSize) {
    const size_t nameLength = strlen(name);
    std::string folderPart;
    EncodeFolderPart(folder, strlen(folder), folderPart);
    const size_t lineLength = EntryLineLength(folderPart.size(), nameLength);
    // The check comes before any write, so a short buffer stays untouched; the +1 is the
    // terminator's room.
    if (out == nullptr || lineLength + 1 > outSize) return 0;
    FormatEntryLine(size, folderPart, name, nameLength, out);
    out[lineLength] = '\0';
    return lineLength;
}

bool ParseIndexLine(const char* line, size_t length, IndexEntry& entry, size_t* pathLength) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
    const unsigned char* end = p + length;
    // A NUL ends the text as it would end a C string.
    auto at = [&](const unsigned char* q) -> unsigned char { return q < end ? *q : 0; };

    while (IsFieldSpace(at(p))) ++p;

    bool negative = false;
    if (at(p) == '+' || at(p) == '-') {
        negative = at(p) == '-';
        ++p;
    }
    // The value is taken as an unsigned long of 64 bits, saturating on
    // overflow, then cut to 32 bits, as the C library's "%x" does.
    uint64_t value = 0;
    bool overflow = false;
    size_t digits = 0;
    if (at(p) == '0') {
        ++p;
        ++digits;
        if (at(p) == 'x' || at(p) == 'X') ++p;  // the prefix is taken even without digits after it
    }
    for (int v; (v = HexValue(at(p))) >= 0; ++p, ++digits) {
        // Flags a shift that would drop set bits, but keeps consuming digits so that p ends after
        // all of them.
        if (value > (UINT64_MAX >> 4)) overflow = true;
        value = (value << 4) | static_cast<uint64_t>(v);
    }
    // The '0' before an "x" counts as a digit, so "0x" alone parses as size 0.
    if (digits == 0) return false;
    // A leading '-' negates modulo 2^64: "-1" gives UINT64_MAX, cut to 0xffffffff.
    if (overflow)
        value = UINT64_MAX;
    else if (negative)
        value = 0 - value;
    entry.Size = static_cast<uint32_t>(value);

    while (IsFieldSpace(at(p))) ++p;
    if (at(p) == 0) return false;

    size_t n = 0;
    // The path stops at white space or NUL, or after kEntryPathSize - 1 bytes, which leaves room
    // for the terminator.
    while (!EndsPathField(at(p)) && n < kEntryPathSize - 1) {
        const char c = static_cast<char>(*p++);
        entry.Path[n++] = UnmarkSpace(c);
    }
    entry.Path[n] = '\0';
    if (pathLength != nullptr) *pathLength = n;
    return true;
}

bool ParseIndexLine(const char* line, IndexEntry& entry) {
    return ParseIndexLine(line, strlen(line), entry, nullptr);
}

bool IndexPresent(const char* fileName) {
    FILE* file = fopen(fileName, "rb");
    if (file == nullptr) return false;
    fclose(file);
    return true;
}
