// The scan kernels at the AVX2 level; this file is compiled for AVX2.
#include <immintrin.h>

#include "search/scan_kernels_generic.h"

namespace {

// Supplies the operations that KernelsOf needs, each on 32 bytes at once through AVX2 intrinsics;
// loads and stores are unaligned.
struct Avx2Vector {
    using Vec = __m256i;
    static constexpr size_t kWidth = 32;
    static Vec Load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const Vec*>(p)); }
    static void Store(char* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<Vec*>(p), v); }
    static Vec Splat(unsigned char c) { return _mm256_set1_epi8(static_cast<char>(c)); }
    static Vec Zero() { return _mm256_setzero_si256(); }
    static Vec Equal(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
    static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    static Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
    // An unsigned range test without an unsigned compare: v lies in [low, high] exactly when
    // max(v, low) == v and min(v, high) == v, and such lanes become 0xFF.
    static Vec Within(Vec v, Vec low, Vec high) {
        return And(Equal(_mm256_max_epu8(v, low), v), Equal(_mm256_min_epu8(v, high), v));
    }
    static uint32_t Mask(Vec v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }
    static bool Any(Vec v) { return !_mm256_testz_si256(v, v); }
    // Equal lanes hold 0xFF, that is -1, so subtracting adds one to each matching lane's count; a
    // lane wraps after 255 additions.
    static Vec Tally(Vec lanes, Vec equal) { return _mm256_sub_epi8(lanes, equal); }
    // SAD against zero sums each 8-byte group into four 64-bit lanes. The 128-bit halves are
    // added, then their two 64-bit sums; at most 32 × 255 = 8160.
    static size_t Sum(Vec lanes) {
        const Vec sums = _mm256_sad_epu8(lanes, Zero());
        const __m128i half =
            _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        return static_cast<size_t>(_mm_cvtsi128_si32(half)) +
               static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(half, 8)));
    }
};

}  // namespace

namespace scan {
// Built during static initialisation from the generic kernels with kWidth 32.
const ScanKernels kAvx2Kernels = KernelsOf<Avx2Vector>(ScanLevel::kAvx2);
}
