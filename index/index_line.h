// The index file: one line per file or folder, nothing else.
//
// A line on disk is "%.8x %s" and CR LF: the entry's size as eight lower-case
// hexadecimal digits (low 32 bits), one space, and the entry's full path with
// every space turned into '?', so that the path holds no white space. The
// reader turns every '?' back into a space. No header, no count, no trailer:
// a file of zero bytes is a valid, empty index.
//
// How it works: the build's worker writes the file through IndexWriter into
// a file of its own that takes the index's place when complete; a search, on
// the window's thread, reads it through IndexReader while a build may replace
// it; the search window finds an entry the file names on disk again with
// ResolveOnDisk (find_on_disk.h). This header is the format both sides share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/path_form.h"

// The size field: this many hexadecimal digits, then one space.
inline constexpr size_t kSizeFieldDigits = 8;

// The size a line records: sizes of 4 GiB and more read ffffffff, so that
// they still pass every minimum size.
constexpr uint32_t IndexedSize(uint64_t size) {
    return size > 0xffffffffu ? 0xffffffffu : static_cast<uint32_t>(size);
}

// The byte that stands for a space in the path field: the writer marks each
// space so that the reader's "%s" takes the path whole, and the reader turns
// each mark back into a space.
inline constexpr char kPathSpaceMark = '?';
constexpr char MarkSpace(char c) {
    return c == ' ' ? kPathSpaceMark : c;
}
constexpr char UnmarkSpace(char c) {
    return c == kPathSpaceMark ? ' ' : c;
}

// White space of the C locale, which "%x %s" skips before each field.
constexpr bool IsFieldSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The bytes that end a path field: white space, or the NUL that ends the text.
constexpr bool EndsPathField(unsigned char c) {
    return c == '\0' || IsFieldSpace(c);
}

// A path is shown and compared without its trailing '.' and '-', of which at
// most kMaxTrim are cut.
inline constexpr size_t kMaxTrim = 100;

constexpr bool IsTrimmed(char c) {
    return c == '.' || c == '-';
}

// The length of text[0, length) once its trailing '.' and '-' are cut.
constexpr size_t TrimmedLength(const char* text, size_t length) {
    for (size_t cut = 0; cut < kMaxTrim && length > 0 && IsTrimmed(text[length - 1]); ++cut)
        --length;
    return length;
}

// Relative: the index lives in the process's current directory.
inline constexpr char kIndexFileName[] = "index.txt";

// A read takes at most this many bytes of a line, its newline included;
// longer lines arrive in pieces, each handled and counted as a line.
inline constexpr size_t kLineBufferSize = 4000;
inline constexpr size_t kMaxLinePiece = kLineBufferSize - 1;

inline constexpr size_t kEntryPathSize = 4096;

struct IndexEntry {
    uint32_t Size;              // low 32 bits of the size in bytes
    char Path[kEntryPathSize];  // full path, spaces restored
};

// Writes the on-disk bytes of the line for folder + separator + name into
// out, CR LF included and zero-terminated, and returns their count (without
// the terminator); returns 0 and writes nothing when the line and its
// terminator do not fit in outSize bytes.
size_t FormatIndexLine(const char* folder, const char* name, uint32_t size, char* out,
                       size_t outSize);

// What the lines of one folder's entries share after the size field: a space,
// the folder's encoded path and the separator. Made once per folder.
void EncodeFolderPart(const char* folder, size_t length, std::string& out);
// The bytes of an entry's line (not zero-terminated) from the folder part:
// out has room for EntryLineLength bytes. Returns their count.
inline size_t EntryLineLength(size_t folderPartLength, size_t nameLength) {
    return kSizeFieldDigits + folderPartLength + nameLength + 2;
}
size_t FormatEntryLine(uint32_t size, const std::string& folderPart, const char* name,
                       size_t nameLength, char* out);

// Parses one line piece as read (zero-terminated, at most kMaxLinePiece
// bytes) the way sscanf(line, "%x %s") would, then restores the spaces.
// Returns false when no path could be parsed; entry then holds nothing useful.
bool ParseIndexLine(const char* line, IndexEntry& entry);
// The same over length bytes of line (a NUL among them still ends the text);
// pathLength, when given, receives the length of entry.Path.
bool ParseIndexLine(const char* line, size_t length, IndexEntry& entry, size_t* pathLength);

// The index counts as present when it can be opened for reading.
bool IndexPresent(const char* fileName = kIndexFileName);
