// Shifted distance between two 12 x 12 average hashes: the smallest mismatch
// count over the shifts 0..71 of either hash against the other, each scaled
// from its overlap to the full 144 cells.
//
// Two forms of the same kernel: the plain one (144 - k absolute differences
// per shift and direction) and a bit-packed one that is used in the tag
// request. Both give the same result for every input.
#ifndef VIMORATAG_SIMILARITY_HASH_DISTANCE_H
#define VIMORATAG_SIMILARITY_HASH_DISTANCE_H

#include <cstdint>

namespace QVVimoraTag {

constexpr int kHashDistanceShifts = 72;  // shifts 0..71, never 72 or more

// The plain form; a and b hold 144 cells each.
int32_t ShiftedHashDistanceReference(const int32_t* a, const int32_t* b);

// The fast form: packs the 0/1 cells into bits and counts mismatches with XOR
// and popcount. Any cell that is not 0 or 1 sends the pair to the plain form.
int32_t ShiftedHashDistance(const int32_t* a, const int32_t* b);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_SIMILARITY_HASH_DISTANCE_H
