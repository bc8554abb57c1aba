// Shifted distance between two 12 x 12 average hashes: the smallest mismatch
// count over the shifts 0..71 of either hash against the other, each scaled
// from its overlap to the full 144 cells.
//
// ShiftedHashDistance is the entry point, used in the tag request: it packs
// the cells into bits. ShiftedHashDistance_C is the plain form (144 - k
// absolute differences per shift and direction). Both are portable C and give
// the same result for every input; the tests compare them.
#ifndef VIMORATAG_SIMILARITY_HASH_DISTANCE_H
#define VIMORATAG_SIMILARITY_HASH_DISTANCE_H

#include <cstdint>

namespace QVVimoraTag {

constexpr int kHashDistanceShifts = 72;  // shifts 0..71, never 72 or more

// a and b hold 144 cells each. Packs the 0/1 cells into bits and counts
// mismatches with XOR and popcount; any cell that is not 0 or 1 sends the pair
// to the plain form.
[[nodiscard]] int32_t ShiftedHashDistance(const int32_t* a, const int32_t* b);

// The plain form.
[[nodiscard]] int32_t ShiftedHashDistance_C(const int32_t* a, const int32_t* b);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_SIMILARITY_HASH_DISTANCE_H
