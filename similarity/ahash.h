// 12 x 12 average hash of a luminance plane: one cell per block of the
// central 60 % of the image, 1 where the block is strictly brighter than the
// mean of all blocks.
#ifndef VIMORATAG_SIMILARITY_AHASH_H
#define VIMORATAG_SIMILARITY_AHASH_H

#include <cstdint>

namespace QVVimoraTag {

// Plain form: block sums accumulated in single precision, pixel by pixel.
// `src` is addressed with a row pitch of `width`. Writes 144 cells (0 or 1)
// to `out` and returns 0; returns -1 and leaves `out` untouched for a null
// plane or a width or height below 12.
int32_t AHash12x12(const uint8_t* src, int32_t width, int32_t height, int32_t* out);

// Same contract and the same output, bit for bit: while a block's sum cannot
// reach 2^24 every float partial sum is an exact integer, so integer sums give
// the same values in any order (block widths of a multiple of 8 are summed
// row by row across the whole grid); larger blocks take the plain path.
int32_t AHash12x12Fast(const uint8_t* src, int32_t width, int32_t height, int32_t* out);

// The first stage of each form: the 144 block values, before the comparison
// with their mean. Same checks and return values; the two agree bit for bit.
int32_t AHash12x12BlockValues(const uint8_t* src, int32_t width, int32_t height, int32_t* values);
int32_t AHash12x12BlockValuesFast(const uint8_t* src, int32_t width, int32_t height, int32_t* values);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_SIMILARITY_AHASH_H
