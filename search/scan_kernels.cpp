// How a search skips lines. A folded query is looked for in the raw bytes
// of a block: the two rarest query bytes are tested first, a vector of
// positions at a time, and where both stand for their query bytes the whole
// query is checked there; the search then takes the line around that place
// and runs the full tests on it. The newlines passed on the way are counted in
// the same pass, so that the lines skipped still count toward the total.
//
// The kernels are written once (scan_kernels_generic.h) and compiled per CPU
// level (scan_sse2.cpp, scan_avx2.cpp, the scalar level here); the dispatch
// picks the best level the CPU has.
#include "search/scan_kernels.h"

#include <cstdint>
#include <cstring>

#include "search/scan_kernels_generic.h"

namespace {

using scan::ScanKernels;

// Bytes of typical paths from common to rare; a byte not listed is rarer still.
constexpr char kCommonToRare[] = "\\.e?aitsonrlcdm-pu_0123hgbfw4567y89kvxjqz";

int Rarity(unsigned char target) {
    const char* hit = strchr(kCommonToRare, static_cast<char>(target));
    return (hit != nullptr && target != 0) ? static_cast<int>(hit - kCommonToRare) : 1000;
}

// Per folded byte: the bits in which the raw bytes that fold to it differ
// from it, so that raw r stands for it when (r | bits) == it.
struct RawBits {
    unsigned char Or[256];
    constexpr RawBits() : Or() {
        for (int c = 0; c < 256; ++c) {
            const unsigned char folded = FoldByte(static_cast<unsigned char>(c));
            Or[folded] = static_cast<unsigned char>(Or[folded] | (c ^ folded));
        }
    }
};
constexpr RawBits kRawBits;

// Whether (r | bits) == it holds for the raw bytes that fold to it and no others.
constexpr bool RawBitsExact() {
    int sources[256] = {};
    for (int c = 0; c < 256; ++c) ++sources[FoldByte(static_cast<unsigned char>(c))];
    for (int c = 0; c < 256; ++c) {
        const int bits = kRawBits.Or[c];
        if (FoldByte(static_cast<unsigned char>(c)) != c) continue;  // never in a folded query
        if ((c & bits) != bits || sources[c] != 1 << __builtin_popcount(bits)) return false;
    }
    return true;
}
static_assert(RawBitsExact(), "a folded byte whose raw forms one OR cannot tell");

// Without vectors: the byte loops alone.
struct NoVector {
    using Vec = unsigned char;
    static constexpr size_t kWidth = 0;
};
constexpr ScanKernels kScalarKernels = scan::KernelsOf<NoVector>(ScanLevel::kScalar);

ScanKernels KernelsFor(ScanLevel level) {
#if ZADE_VECTOR_SCAN
    if (level == ScanLevel::kAvx2) return scan::kAvx2Kernels;
    if (level == ScanLevel::kSse2) return scan::kSse2Kernels;
#endif
    return kScalarKernels;
}

ScanLevel BestLevel() {
    if (ScanLevelSupported(ScanLevel::kAvx2)) return ScanLevel::kAvx2;
    if (ScanLevelSupported(ScanLevel::kSse2)) return ScanLevel::kSse2;
    return ScanLevel::kScalar;
}

ScanKernels& Active() {
    static ScanKernels kernels = KernelsFor(BestLevel());
    return kernels;
}

}  // namespace

bool ScanLevelSupported(ScanLevel level) {
    if (level == ScanLevel::kScalar) return true;
#if ZADE_VECTOR_SCAN
    __builtin_cpu_init();
    if (level == ScanLevel::kSse2) return __builtin_cpu_supports("sse2");
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
           __builtin_cpu_supports("bmi");
#else
    return false;
#endif
}

void ForceScanLevel(ScanLevel level) {
    Active() = KernelsFor(level);
}

ScanLevel CurrentScanLevel() {
    return Active().Level;
}

const char* ScanLevelName(ScanLevel level) {
    return level == ScanLevel::kAvx2 ? "AVX2" : level == ScanLevel::kSse2 ? "SSE2" : "scalar";
}

bool BuildQueryPattern(const char* foldedQuery, QueryPattern& pattern) {
    const size_t length = strlen(foldedQuery);
    if (length == 0 || length >= kQueryTextSize) return false;
    pattern.Length = length;
    for (size_t j = 0; j < length; ++j) {
        const unsigned char c = static_cast<unsigned char>(foldedQuery[j]);
        // A path decodes the mark to a space, is folded, and holds no byte
        // that ends its field; a query space stands for the mark alone. On a
        // double-byte page a capital may be a trail byte, which stays.
        const bool folded = FoldByte(c) == c;
        const bool inPaths = c != static_cast<unsigned char>(kPathSpaceMark) &&
                             (folded || DoubleByteText) && (c == ' ' || !EndsPathField(c));
        if (!inPaths) return false;
        pattern.Or[j] = c == ' ' || !folded ? 0 : kRawBits.Or[c];
        pattern.Target[j] = static_cast<unsigned char>(MarkSpace(static_cast<char>(c)));
    }
    size_t first = 0;
    for (size_t j = 1; j < length; ++j)
        if (Rarity(pattern.Target[j]) > Rarity(pattern.Target[first])) first = j;
    // The second probe prefers a byte other than the first's: the same byte
    // at another offset rejects little in a run of it ("aaaa"), and among
    // equals the rarer one rejects more. A query of one byte probes it twice.
    size_t second = first;
    for (size_t j = 0; j < length; ++j) {
        if (j == first) continue;
        const bool sameByte = pattern.Target[j] == pattern.Target[first];
        const bool secondSame = second == first || pattern.Target[second] == pattern.Target[first];
        if (second == first || (secondSame && !sameByte) ||
            (sameByte == secondSame && Rarity(pattern.Target[j]) > Rarity(pattern.Target[second])))
            second = j;
    }
    pattern.First = first;
    pattern.Second = second;
    return true;
}

const char* FindQuery(const char* from, const char* end, const QueryPattern& pattern) {
    size_t newlines = 0;
    const char* scannedTo = nullptr;
    bool quiet = false;
    return Active().FindCounting(from, end, pattern, newlines, scannedTo, quiet);
}

size_t CountNewlines(const char* data, size_t size, bool& mayHoldLongPiece) {
    return Active().Count(data, size, mayHoldLongPiece);
}

size_t FindNewlines(const char* data, size_t size, uint32_t* offsets) {
    return Active().Newlines(data, size, offsets);
}

const char* FindQueryCounting(const char* from, const char* end, const QueryPattern& pattern,
                              size_t& newlines, const char*& scannedTo, bool& quiet) {
    return Active().FindCounting(from, end, pattern, newlines, scannedTo, quiet);
}

size_t DecodePathField(const char* p, const char* stop, const char* readable, char* path,
                       char* folded, size_t capacity) {
    return Active().Decode(p, stop, readable, path, folded, capacity);
}
