// The scan kernels written once, over a vector type V that one CPU level
// provides (scan_sse2.cpp, scan_avx2.cpp; scan_kernels.cpp has the scalar
// level and the dispatch). V gives:
//   Vec, kWidth                   the vector and its width in bytes (0: no vectors,
//                                 the byte loops alone; nothing else is asked then)
//   Load(p), Store(p, v)          unaligned
//   Splat(byte), Zero()
//   Equal(a, b), And, Or, Xor     byte by byte; Equal gives 0xFF or 0
//   Within(v, low, high)          0xFF where low <= byte <= high, unsigned
//   Mask(v)                       the top bit of each byte, the first byte lowest
//   Any(v)                        whether any byte is set
//   Tally(lanes, equal)           lanes plus one where equal is set
//   Sum(lanes)                    the sum of the bytes of lanes
// Each level's file compiles its own instance with its own instruction set;
// all code that runs is a template over V, so no level shares code with
// another, and the rest is constants.
#pragma once

#include <cstddef>
#include <cstdint>

#include "index/index_line.h"
#include "search/fold.h"
#include "search/scan_kernels.h"

namespace scan {

// A run without '\n' of at least 2 * kQuietChunk - 1 bytes holds a whole
// aligned chunk of this size; a piece is longer than that.
inline constexpr size_t kQuietChunk = 1024;
static_assert(2 * kQuietChunk - 1 < kMaxLinePiece - 1, "a long run must hold a whole chunk");

// One CPU level's kernels, as the dispatch holds them.
struct ScanKernels {
    ScanLevel Level;
    size_t (*Count)(const char*, size_t, bool&);
    size_t (*Newlines)(const char*, size_t, uint32_t*);
    const char* (*FindCounting)(const char*, const char*, const QueryPattern&, size_t&,
                                const char*&, bool&);
    size_t (*Decode)(const char*, const char*, const char*, char*, char*, size_t);
};

extern const ScanKernels kSse2Kernels;
extern const ScanKernels kAvx2Kernels;

// A set of bytes as vectors test it: its longest run of neighbours as a
// range, the other bytes one by one.
struct ByteSet {
    static constexpr size_t kMaxSingles = 4;
    unsigned char First = 0;
    unsigned char Last = 0;
    unsigned char Singles[kMaxSingles] = {};
    size_t SingleCount = 0;
    bool Fits = true;  // no more singles than kMaxSingles
};

template <bool (*Holds)(unsigned char)>
constexpr ByteSet ByteSetOf() {
    ByteSet set;
    int runStart = -1, bestStart = -1, bestLength = 0;
    for (int c = 0; c <= 256; ++c) {
        const bool in = c < 256 && Holds(static_cast<unsigned char>(c));
        if (in && runStart < 0) runStart = c;
        if (!in && runStart >= 0) {
            if (c - runStart > bestLength) bestStart = runStart, bestLength = c - runStart;
            runStart = -1;
        }
    }
    set.First = static_cast<unsigned char>(bestStart);
    set.Last = static_cast<unsigned char>(bestStart + bestLength - 1);
    for (int c = 0; c < 256; ++c) {
        if (!Holds(static_cast<unsigned char>(c)) || (c >= set.First && c <= set.Last)) continue;
        if (set.SingleCount == ByteSet::kMaxSingles) set.Fits = false;
        if (set.Fits) set.Singles[set.SingleCount++] = static_cast<unsigned char>(c);
    }
    return set;
}

constexpr bool IsCapital(unsigned char c) {
    return FoldByte(c) != c;
}
constexpr bool IsFieldEnd(unsigned char c) {
    return EndsPathField(c);
}

inline constexpr ByteSet kCapitals = ByteSetOf<IsCapital>();
inline constexpr ByteSet kFieldEnds = ByteSetOf<IsFieldEnd>();
static_assert(kCapitals.Fits && kFieldEnds.Fits, "a byte set too scattered for the vectors");

// The bits folding sets in every capital; 0 when capitals differ otherwise.
constexpr unsigned char FoldBits() {
    int bits = -1;
    for (int c = 0; c < 256; ++c) {
        const int small = FoldByte(static_cast<unsigned char>(c));
        if (small == c) continue;
        if ((bits >= 0 && (c ^ small) != bits) || (c & (c ^ small)) != 0) return 0;
        bits = c ^ small;
    }
    return static_cast<unsigned char>(bits);
}
inline constexpr unsigned char kFoldBits = FoldBits();
static_assert(kFoldBits != 0, "folding must set the same bits in every capital");
// The capitals are tested on the raw bytes: decoding a space must not touch one.
static_assert(!IsCapital(kPathSpaceMark) && !IsCapital(' '), "the space mark folds");

// Per raw byte: whether it ends the path field, the byte it decodes to, and
// that byte folded. Data rather than calls, so each level keeps its own code.
struct FieldTables {
    bool Ends[256];
    unsigned char Decoded[256];
    unsigned char Folded[256];
    constexpr FieldTables() : Ends(), Decoded(), Folded() {
        for (int c = 0; c < 256; ++c) {
            const unsigned char u = static_cast<unsigned char>(c);
            Ends[c] = EndsPathField(u);
            Decoded[c] = static_cast<unsigned char>(UnmarkSpace(static_cast<char>(u)));
            Folded[c] = FoldByte(Decoded[c]);
        }
    }
};
inline constexpr FieldTables kField;

template <class V>
class Scan {
public:
    static size_t CountNewlines(const char* data, size_t size, bool& mayHoldLongPiece) {
        const char* p = data;
        const char* end = data + size;
        size_t count = 0;
        bool longRun = false;
        if constexpr (kWidth > 0) {
            // Each chunk is counted as a whole; a chunk without '\n' is what
            // any run longer than a piece must contain.
            const Vec nl = V::Splat('\n');
            for (; static_cast<size_t>(end - p) >= kQuietChunk; p += kQuietChunk) {
                Vec lanes = V::Zero();
                for (size_t i = 0; i < kQuietChunk; i += kStep) {
                    lanes = V::Tally(lanes, V::Equal(V::Load(p + i), nl));
                    lanes = V::Tally(lanes, V::Equal(V::Load(p + i + kWidth), nl));
                }
                const size_t chunkCount = V::Sum(lanes);
                if (chunkCount == 0) longRun = true;
                count += chunkCount;
            }
        }
        for (size_t run = 0; p < end; ++p) CountByte(*p, count, run, longRun);
        mayHoldLongPiece = longRun;
        return count;
    }

    static size_t FindNewlines(const char* data, size_t size, uint32_t* offsets) {
        size_t n = 0;
        size_t i = 0;
        if constexpr (kWidth > 0) {
            const Vec nl = V::Splat('\n');
            for (; i + kStep <= size; i += kStep) {
                const uint32_t low = V::Mask(V::Equal(V::Load(data + i), nl));
                const uint32_t high = V::Mask(V::Equal(V::Load(data + i + kWidth), nl));
                if constexpr (kStep <= 32) {  // one mask for both where it fits
                    EmitOffsets(low | high << kWidth, i, offsets, n);
                } else {
                    EmitOffsets(low, i, offsets, n);
                    EmitOffsets(high, i + kWidth, offsets, n);
                }
            }
        }
        for (; i < size; ++i)
            if (data[i] == '\n') offsets[n++] = static_cast<uint32_t>(i);
        return n;
    }

    static const char* FindQueryCounting(const char* from, const char* end, const QueryPattern& q,
                                         size_t& newlines, const char*& scannedTo, bool& quiet) {
        const char* p = from;
        if constexpr (kWidth > 0) {
            if (static_cast<size_t>(end - from) >= q.Length + kStep - 1) {
                const char* last = end - q.Length;
                const Vec nl = V::Splat('\n');
                const Vec or1 = V::Splat(q.Or[q.First]), to1 = V::Splat(q.Target[q.First]);
                const Vec or2 = V::Splat(q.Or[q.Second]), to2 = V::Splat(q.Target[q.Second]);
                Vec lanes = V::Zero();
                size_t steps = 0;
                for (; p + kStep - 1 <= last; p += kStep) {
                    const Vec hit0 = V::And(V::Equal(V::Or(V::Load(p + q.First), or1), to1),
                                            V::Equal(V::Or(V::Load(p + q.Second), or2), to2));
                    const Vec hit1 =
                        V::And(V::Equal(V::Or(V::Load(p + q.First + kWidth), or1), to1),
                               V::Equal(V::Or(V::Load(p + q.Second + kWidth), or2), to2));
                    // Both probes hold rarely: the scan goes on straight.
                    if (__builtin_expect(V::Any(V::Or(hit0, hit1)), 0)) {
                        const char* at = FirstVerified(p, V::Mask(hit0), q);
                        if (at == nullptr) at = FirstVerified(p + kWidth, V::Mask(hit1), q);
                        if (at != nullptr) {
                            newlines += V::Sum(lanes);
                            scannedTo = p;
                            return at;
                        }
                    }
                    lanes = V::Tally(lanes, V::Equal(V::Load(p), nl));
                    lanes = V::Tally(lanes, V::Equal(V::Load(p + kWidth), nl));
                    if (++steps == kQuietChunk / kStep) {
                        const size_t chunk = V::Sum(lanes);
                        if (chunk == 0) quiet = true;
                        newlines += chunk;
                        lanes = V::Zero();
                        steps = 0;
                    }
                }
                newlines += V::Sum(lanes);
            }
        }
        const char* last = static_cast<size_t>(end - p) >= q.Length ? end - q.Length : nullptr;
        for (size_t run = 0; p < end; ++p) {
            if (last != nullptr && p <= last && ProbesHold(p, q) && Verify(p, q)) {
                scannedTo = p;
                return p;
            }
            CountByte(*p, newlines, run, quiet);
        }
        scannedTo = end;
        return nullptr;
    }

    static size_t DecodePathField(const char* from, const char* stop, const char* readable,
                                  char* path, char* folded, size_t capacity) {
        const char* p = from;
        size_t n = 0;
        if constexpr (kWidth > 0) {
            // UnmarkSpace a vector at a time: a mark XOR markToSpace is a space.
            const Vec mark = V::Splat(kPathSpaceMark);
            const Vec markToSpace = V::Splat(kPathSpaceMark ^ ' ');
            const Vec foldBits = V::Splat(kFoldBits);
            const InSet<kCapitals> capital;
            const InSet<kFieldEnds> ends;
            while (p < stop && static_cast<size_t>(readable - p) >= kWidth &&
                   n + kWidth < capacity) {
                const Vec v = V::Load(p);
                const Vec decoded = V::Xor(v, V::And(V::Equal(v, mark), markToSpace));
                V::Store(path + n, decoded);
                V::Store(folded + n, V::Or(decoded, V::And(capital.Holds(v), foldBits)));
                uint32_t mask = V::Mask(ends.Holds(v));
                if (static_cast<size_t>(stop - p) < kWidth)
                    mask |= 1u << (stop - p);  // the field ends with its piece
                if (mask != 0) return n + static_cast<size_t>(__builtin_ctz(mask));
                p += kWidth;
                n += kWidth;
            }
        }
        for (; p < stop && n + 1 < capacity; ++p, ++n) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (kField.Ends[c]) break;
            path[n] = static_cast<char>(kField.Decoded[c]);
            folded[n] = static_cast<char>(kField.Folded[c]);
        }
        return n;
    }

private:
    static constexpr size_t kWidth = V::kWidth;
    // Two vectors a step; a chunk's newline count per lane stays below 256.
    static constexpr size_t kStep = 2 * kWidth;
    static_assert(kWidth == 0 || (kQuietChunk % kStep == 0 && kQuietChunk / kStep < 256),
                  "chunks must be whole steps");
    // The byte loops flag a run this long: after vectors, a long run may have
    // begun before them, so a chunk's length; alone, the run is all theirs.
    static constexpr size_t kLongRun = kWidth > 0 ? kQuietChunk : kMaxLinePiece - 1;

    using Vec = typename V::Vec;

    // The members of one byte set, as vectors made once per call.
    template <const ByteSet& Set>
    struct InSet {
        Vec First = V::Splat(Set.First);
        Vec Last = V::Splat(Set.Last);
        Vec Singles[Set.SingleCount > 0 ? Set.SingleCount : 1];
        InSet() {
            for (size_t i = 0; i < Set.SingleCount; ++i) Singles[i] = V::Splat(Set.Singles[i]);
        }
        Vec Holds(Vec v) const {
            Vec in = V::Within(v, First, Last);
            for (size_t i = 0; i < Set.SingleCount; ++i) in = V::Or(in, V::Equal(v, Singles[i]));
            return in;
        }
    };

    // One byte of a byte loop's count: newlines, and runs of kLongRun bytes without one.
    static void CountByte(char c, size_t& newlines, size_t& run, bool& longRun) {
        if (c == '\n') {
            ++newlines;
            run = 0;
        } else if (++run >= kLongRun) {
            longRun = true;
        }
    }

    static void EmitOffsets(uint32_t mask, size_t base, uint32_t* offsets, size_t& n) {
        while (mask != 0) {
            offsets[n++] = static_cast<uint32_t>(base) + static_cast<uint32_t>(__builtin_ctz(mask));
            mask &= mask - 1;
        }
    }

    static bool Verify(const char* at, const QueryPattern& q) {
        const unsigned char* u = reinterpret_cast<const unsigned char*>(at);
        for (size_t j = 0; j < q.Length; ++j)
            if ((u[j] | q.Or[j]) != q.Target[j]) return false;
        return true;
    }

    static bool ProbesHold(const char* at, const QueryPattern& q) {
        const unsigned char a = static_cast<unsigned char>(at[q.First]);
        const unsigned char b = static_cast<unsigned char>(at[q.Second]);
        return (a | q.Or[q.First]) == q.Target[q.First] &&
               (b | q.Or[q.Second]) == q.Target[q.Second];
    }

    // The first position of mask, counted from at, where the whole query stands.
    static const char* FirstVerified(const char* at, uint32_t mask, const QueryPattern& q) {
        for (; mask != 0; mask &= mask - 1) {
            const char* candidate = at + __builtin_ctz(mask);
            if (Verify(candidate, q)) return candidate;
        }
        return nullptr;
    }
};

// A level's table, from its instance.
template <class V>
constexpr ScanKernels KernelsOf(ScanLevel level) {
    return {level, &Scan<V>::CountNewlines, &Scan<V>::FindNewlines, &Scan<V>::FindQueryCounting,
            &Scan<V>::DecodePathField};
}

}  // namespace scan
