/*
 * Holds the three tests a found entry must pass. Each type position has a table of endings, each
 * size position a minimum size, and the text test uses FindOnCharacter. FilterNarrows screens
 * every position first, so tables are indexed only at positions 1 to 4 and every other position
 * passes.
 */
#include "search/filters.h"

#include <cstring>

#include "search/fold.h"

namespace {

// Each list ends with nullptr; the order is the order the endings are tried in.
constexpr const char* kArchiveEndings[] = {".jar", ".rar", ".zip", ".ace", nullptr};
constexpr const char* kAudioEndings[] = {".mp3", ".mp2", ".wav", ".ra", ".xm",
                                         ".mod", ".it",  ".s3m", ".au", nullptr};
constexpr const char* kPictureEndings[] = {".tif", ".tiff", ".gif", ".png", ".jpg",
                                           ".tga", ".bmp",  ".psp", ".psd", nullptr};
constexpr const char* kVideoEndings[] = {".avi", ".mpg", ".mpeg", ".mov", ".rm", nullptr};

constexpr const char* kNoEndings[] = {nullptr};

// Indexed by type position; the kTypeAll slot is the empty list.
constexpr const char* const* kEndingsByPosition[kFilterPositions] = {
    kNoEndings, kArchiveEndings, kAudioEndings, kPictureEndings, kVideoEndings};

// Smallest size that passes, by size position; one megabyte is 1,048,576 bytes.
constexpr uint32_t kMinimumSize[kFilterPositions] = {0, 1u << 20, 10u << 20, 100u << 20,
                                                     600u << 20};

constexpr bool EndingsFit(const char* const* endings) {
    for (; *endings != nullptr; ++endings) {
        size_t n = 0;
        while ((*endings)[n] != '\0') ++n;
        if (n > kLongestTypeEnding) return false;
    }
    return true;
}
// Checked at compile time, so comparing a path's last n bytes never reads before the start of a
// path at least kShortestTypedPath long.
static_assert(EndingsFit(kArchiveEndings) && EndingsFit(kAudioEndings) &&
                  EndingsFit(kPictureEndings) && EndingsFit(kVideoEndings),
              "an ending longer than kLongestTypeEnding");

}  // namespace

const char* const* TypeEndings(int typeFilter) {
    if (!FilterNarrows(typeFilter)) return kNoEndings;
    return kEndingsByPosition[typeFilter];
}

bool MatchesSize(uint32_t size, int sizeFilter) {
    if (!FilterNarrows(sizeFilter)) return true;
    return size >= kMinimumSize[sizeFilter];
}

bool MatchesTypeEnding(const char* foldedPath, size_t length, int typeFilter) {
    if (!FilterNarrows(typeFilter)) return true;
    // Shorter paths fail before any comparison, while "a.zip" (5 bytes) passes the archive test.
    if (length < kShortestTypedPath) return false;
    for (const char* const* ending = TypeEndings(typeFilter); *ending != nullptr; ++ending) {
        const size_t n = strlen(*ending);
        // Only the end of the path is compared, so "a.zip.txt" fails; a path already folded
        // matches the lowercase endings.
        if (memcmp(foldedPath + length - n, *ending, n) == 0) return true;
    }
    return false;
}

bool MatchesType(const char* foldedPath, int typeFilter) {
    return MatchesTypeEnding(foldedPath, strlen(foldedPath), typeFilter);
}

bool MatchesText(const char* foldedPath, const char* foldedQuery) {
    if (LetsEveryTextPass(foldedQuery)) return true;
    // An empty query or "*" passes every path.
    return FindOnCharacter(foldedPath, foldedQuery) != nullptr;
}
