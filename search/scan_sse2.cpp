// The scan kernels at the SSE2 level; this file is compiled for SSE2.
#include <immintrin.h>

#include "search/scan_kernels_generic.h"

namespace {

struct Sse2Vector {
    using Vec = __m128i;
    static constexpr size_t kWidth = 16;
    static Vec Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const Vec*>(p)); }
    static void Store(char* p, Vec v) { _mm_storeu_si128(reinterpret_cast<Vec*>(p), v); }
    static Vec Splat(unsigned char c) { return _mm_set1_epi8(static_cast<char>(c)); }
    static Vec Zero() { return _mm_setzero_si128(); }
    static Vec Equal(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
    static Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
    static Vec Xor(Vec a, Vec b) { return _mm_xor_si128(a, b); }
    static Vec Within(Vec v, Vec low, Vec high) {
        // SSE2 has no unsigned byte compare, so max(v, low) equals v exactly when v >= low, and
        // min(v, high) equals v when v <= high; with v 0x50 and low 0x41, max gives 0x50, so that
        // half holds.
        return And(Equal(_mm_max_epu8(v, low), v), Equal(_mm_min_epu8(v, high), v));
    }
    static uint32_t Mask(Vec v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }
    static bool Any(Vec v) { return Mask(v) != 0; }
    // An equal lane is 0xFF, which is -1 as a byte, so subtracting it adds one; an unequal lane
    // subtracts 0.
    static Vec Tally(Vec lanes, Vec equal) { return _mm_sub_epi8(lanes, equal); }
    static size_t Sum(Vec lanes) {
        // The sum of absolute differences against zero adds each 8-byte half into the low bits of
        // its 64-bit lane; the two lane sums are then added.
        const Vec sums = _mm_sad_epu8(lanes, Zero());
        return static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
};

}  // namespace

namespace scan {
const ScanKernels kSse2Kernels = KernelsOf<Sse2Vector>(ScanLevel::kSse2);
}
