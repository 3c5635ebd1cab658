// The three tests a found entry must pass, and the filter positions.
#pragma once

#include <cstddef>
#include <cstdint>

// Positions of the type list, which sorts its labels.
enum TypeFilterPosition { kTypeAll = 0, kTypeArchive, kTypeAudio, kTypePicture, kTypeVideo };
// Positions of the size list, in insertion order.
enum SizeFilterPosition { kSizeAny = 0, kSize1MB, kSize10MB, kSize100MB, kSize600MB };
inline constexpr int kFilterPositions = 5;
static_assert(kTypeAll == 0 && kSizeAny == 0, "the first position of each list passes all");

// Whether a filter position narrows the results: "ALL" and "ANY" do not, nor
// does a position outside the lists, which counts as them.
inline bool FilterNarrows(int position) {
    return position > 0 && position < kFilterPositions;
}

// The query that lets every text pass; an empty query is read as it.
inline constexpr char kEveryTextQuery[] = "*";
inline bool LetsEveryTextPass(const char* foldedQuery) {
    return foldedQuery[0] == '\0' || (foldedQuery[0] == '*' && foldedQuery[1] == '\0');
}

// A path passes a category but "ALL" only when it is at least this long.
inline constexpr size_t kShortestTypedPath = 5;
// No ending is longer, so a path's last kLongestTypeEnding bytes decide its type.
inline constexpr size_t kLongestTypeEnding = 5;

// The endings of a type position, in the order they are tried, ending with
// nullptr; for "ALL" (and positions outside the list) an empty list.
const char* const* TypeEndings(int typeFilter);

bool MatchesSize(uint32_t size, int sizeFilter);
bool MatchesType(const char* foldedPath, int typeFilter);
// MatchesType for a path whose length is already known.
bool MatchesTypeEnding(const char* foldedPath, size_t length, int typeFilter);
bool MatchesText(const char* foldedPath, const char* foldedQuery);
