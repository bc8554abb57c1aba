// Shifted distance between two 12 x 12 average hashes: the smallest mismatch
// count over the shifts 0..71 of either hash against the other, each scaled
// from its overlap to the full 144 cells.
//
// ShiftedHashDistance is the entry point, used in the tag request; it runs
// the fastest form this build has. ShiftedHashDistance_C is the plain form
// (144 - k absolute differences per shift and direction). The bit forms pack
// the cells into bits and count mismatches with XOR and a population count:
// ShiftedHashDistanceBits in portable C, _NEON two shifts in a vector with
// the processor's own count (hash_distance_neon.cpp), _AVX2 four shifts at a time with a population
// count by nibble look-ups (hash_distance_avx2.cpp, chosen at run time on
// processors with AVX2). _SSE2 (the x86-64 baseline has no population
// count) takes the mismatches from the correlation of the two hashes, all
// shifts in one pass over the set cells (hash_distance_sse2.cpp). All give the
// same result for every input; the tests compare each with the plain form.
#ifndef VIMORATAG_SIMILARITY_HASH_DISTANCE_H
#define VIMORATAG_SIMILARITY_HASH_DISTANCE_H

#include <cstdint>

#include "core/simd.h"

namespace QVVimoraTag {

constexpr int kHashDistanceShifts = 72;  // shifts 0..71, never 72 or more

// a and b hold 144 cells each. Packs the 0/1 cells into bits and counts
// mismatches with XOR and popcount; any cell that is not 0 or 1 sends the pair
// to the plain form.
[[nodiscard]] int32_t ShiftedHashDistance(const int32_t* a, const int32_t* b);

// The plain form.
[[nodiscard]] int32_t ShiftedHashDistance_C(const int32_t* a, const int32_t* b);

// The bit forms; any cell that is not 0 or 1 sends the pair to the plain form.
[[nodiscard]] int32_t ShiftedHashDistanceBits(const int32_t* a, const int32_t* b);
#if VT_HAS_SSE2
[[nodiscard]] int32_t ShiftedHashDistance_SSE2(const int32_t* a, const int32_t* b);
#endif
#if VT_HAS_AVX2
// Only for processors where CpuHasAvx2().
[[nodiscard]] int32_t ShiftedHashDistance_AVX2(const int32_t* a, const int32_t* b);
#endif
#if VT_HAS_NEON
[[nodiscard]] int32_t ShiftedHashDistance_NEON(const int32_t* a, const int32_t* b);
#endif

}  // namespace QVVimoraTag

#endif  // VIMORATAG_SIMILARITY_HASH_DISTANCE_H
