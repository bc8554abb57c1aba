// 12 x 12 average hash of a luminance plane: one cell per block of the
// central 60 % of the image, 1 where the block is strictly brighter than the
// mean of all blocks.
//
// AHash12x12 is the entry point; it runs the fastest form this build has.
// AHash12x12_C is the plain form, which follows the defining arithmetic
// (block sums accumulated in single precision, pixel by pixel); the processor
// forms (_SSE2 in ahash_sse2.cpp, _AVX2 in ahash_avx2.cpp, _NEON in ahash_neon.cpp) give the same
// output bit for bit, and the tests compare each of them with the plain one.
#ifndef VIMORATAG_SIMILARITY_AHASH_H
#define VIMORATAG_SIMILARITY_AHASH_H

#include <cstdint>

#include "core/simd.h"

namespace QVVimoraTag {

// `src` is addressed with a row pitch of `width`. Writes 144 cells (0 or 1)
// to `out` and returns 0; returns -1 and leaves `out` untouched for a null
// plane or a width or height below 12.
[[nodiscard]] int32_t AHash12x12(const uint8_t* src, int32_t width, int32_t height, int32_t* out);
[[nodiscard]] int32_t AHash12x12_C(const uint8_t* src, int32_t width, int32_t height, int32_t* out);

// The first stage of each form: the 144 block values, before the comparison
// with their mean. Same checks and return values; all forms agree bit for bit.
[[nodiscard]] int32_t AHash12x12BlockValues(const uint8_t* src, int32_t width, int32_t height,
                                            int32_t* values);
[[nodiscard]] int32_t AHash12x12BlockValues_C(const uint8_t* src, int32_t width, int32_t height,
                                              int32_t* values);

// The processor forms sum the bytes of a block as integers. While a block's
// sum cannot reach 2^24 every float partial sum of the plain form is an exact
// integer, so integer sums give the same values in any order (blocks of 16
// pixels or wider are summed one by one in registers, 16 bytes at a time with
// a masked last load, narrower ones a chunk and a byte at a time); larger
// blocks take the plain path.
#if VT_HAS_SSE2
[[nodiscard]] int32_t AHash12x12_SSE2(const uint8_t* src, int32_t width, int32_t height, int32_t* out);
[[nodiscard]] int32_t AHash12x12BlockValues_SSE2(const uint8_t* src, int32_t width, int32_t height,
                                                 int32_t* values);
#endif
#if VT_HAS_AVX2
// Blocks 16 to 95 pixels wide 32 bytes at a time; other sizes take the SSE2
// form. Only for processors where CpuHasAvx2().
[[nodiscard]] int32_t AHash12x12_AVX2(const uint8_t* src, int32_t width, int32_t height, int32_t* out);
[[nodiscard]] int32_t AHash12x12BlockValues_AVX2(const uint8_t* src, int32_t width, int32_t height,
                                                 int32_t* values);
#endif
#if VT_HAS_NEON
[[nodiscard]] int32_t AHash12x12_NEON(const uint8_t* src, int32_t width, int32_t height, int32_t* out);
[[nodiscard]] int32_t AHash12x12BlockValues_NEON(const uint8_t* src, int32_t width, int32_t height,
                                                 int32_t* values);
#endif

}  // namespace QVVimoraTag

#endif  // VIMORATAG_SIMILARITY_AHASH_H
