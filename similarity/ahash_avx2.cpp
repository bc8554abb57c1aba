// The AVX2 form of AHash12x12: the twelve blocks of a grid row summed
// together, 32 bytes at a time with the sum-of-absolute-differences
// instruction, which reads its unaligned operand straight from the row.
// Blocks 16 to 95 pixels wide; the others take the SSE2 form.
#include "core/simd.h"

#if VT_HAS_AVX2

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/constants.h"
#include "similarity/ahash.h"
#include "similarity/ahash_blocks.h"

namespace QVVimoraTag {

namespace {

// Bytes that keep the last n bytes of a 32-byte load: 32 zeros, 32 ones,
// read from offset n.
alignas(32) constexpr uint8_t kTailKeepMask32[64] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

constexpr int32_t kMinWidth = 16;  // narrower blocks: the SSE2 form
// Up to two chunks and a masked tail: every frame the crop check lets
// through (at most 1 333 pixels wide, blocks of at most 66).
constexpr int32_t kBandMaxWidth = 96;

using GridColumns = std::make_index_sequence<kHashGridSide>;

}  // namespace

VT_AVX2_BEGIN

namespace {

// |0 - b| is b: with the zero first, the load becomes the instruction's
// memory operand.
inline __m256i Chunk(const uint8_t* p, __m256i zero) {
  return _mm256_sad_epu8(zero, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

// The row's bytes of one block: its chunks added in a tree, then the last
// bw % 32 bytes through a load that ends at the block's last byte with the
// bytes counted already masked off, so nothing outside the block is read.
// The last bw % 32 bytes of a block's row: the 32 bytes that end at its last
// byte, the bytes counted already masked off. A block narrower than 32 bytes
// is that one load, which starts before the block: inside the image row,
// since the grid starts 20 % of the width in, more than 32 - bw bytes. For a
// width of a multiple of 32 the mask keeps nothing.
inline __m256i Tail(const uint8_t* p, int32_t bw, __m256i keep, __m256i zero) {
  const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + bw - 32));
  return _mm256_sad_epu8(zero, _mm256_and_si256(last, keep));
}

// One row of a block of kChunks whole chunks, and a masked tail with kTail.
template <int kChunks, bool kTail>
__m256i Row(const uint8_t* p, int32_t bw, __m256i keep, __m256i zero);

template <>
inline __m256i Row<0, true>(const uint8_t* p, int32_t bw, __m256i keep, __m256i zero) {
  return Tail(p, bw, keep, zero);
}

template <>
inline __m256i Row<1, false>(const uint8_t* p, int32_t, __m256i, __m256i zero) {
  return Chunk(p, zero);
}

template <>
inline __m256i Row<1, true>(const uint8_t* p, int32_t bw, __m256i keep, __m256i zero) {
  return _mm256_add_epi64(Chunk(p, zero), Tail(p, bw, keep, zero));
}

template <>
inline __m256i Row<2, true>(const uint8_t* p, int32_t bw, __m256i keep, __m256i zero) {
  return _mm256_add_epi64(_mm256_add_epi64(Chunk(p, zero), Chunk(p + 32, zero)), Tail(p, bw, keep, zero));
}

inline uint32_t Total(__m256i lanes) {
  const __m128i pair = _mm_add_epi64(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
  return static_cast<uint32_t>(_mm_cvtsi128_si64(_mm_add_epi64(pair, _mm_unpackhi_epi64(pair, pair))));
}

// The twelve running sums stay in registers while each image row of the
// band is read once from left to right.
template <int kChunks, bool kTail, std::size_t... kBlock>
void BandSums(const uint8_t* band, std::size_t pitch, int32_t bw, int32_t bh, uint32_t* sums,
              std::index_sequence<kBlock...>) {
  const __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kTailKeepMask32 + bw % 32));
  const __m256i zero = _mm256_setzero_si256();
  __m256i lanes[sizeof...(kBlock)] = {((void)kBlock, zero)...};
  const std::size_t width = static_cast<std::size_t>(bw);
  for (int32_t y = 0; y < bh; ++y, band += pitch) {
    ((lanes[kBlock] =
          _mm256_add_epi64(lanes[kBlock], Row<kChunks, kTail>(band + kBlock * width, bw, keep, zero))),
     ...);
  }
  ((sums[kBlock] = Total(lanes[kBlock])), ...);
}

// Blocks of 32 pixels (640 x 480 frames) exactly; the others with a masked
// tail, which for 64 keeps nothing.
void BandSumsAny(const uint8_t* band, std::size_t pitch, int32_t bw, int32_t bh, uint32_t* sums) {
  if (bw < 32) {
    return BandSums<0, true>(band, pitch, bw, bh, sums, GridColumns{});
  }
  if (bw == 32) {
    return BandSums<1, false>(band, pitch, bw, bh, sums, GridColumns{});
  }
  if (bw < 64) {
    return BandSums<1, true>(band, pitch, bw, bh, sums, GridColumns{});
  }
  return BandSums<2, true>(band, pitch, bw, bh, sums, GridColumns{});
}

// BlockValue of twelve sums, four at a time: each sum is below 2^24, so it
// converts to float exactly, the division rounds as the scalar one does, and
// the quotient (at most 255) truncates without saturating.
void BlockValuesOfSums(const uint32_t (&sums)[kHashGridSide], int64_t count, int32_t* values) {
  static_assert(kHashGridSide % 4 == 0, "whole vectors of four sums");
  const __m128 divisor = _mm_set1_ps(static_cast<float>(count));
  for (int32_t c = 0; c < kHashGridSide; c += 4) {
    const __m128 sum = _mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(sums + c)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values + c), _mm_cvttps_epi32(_mm_div_ps(sum, divisor)));
  }
}

void BlockValuesByBands(const uint8_t* src, int32_t width, const ahash_blocks::HashGrid& g, int32_t* values) {
  const int64_t count = ahash_blocks::PixelsPerBlock(g);
  const std::size_t pitch = static_cast<std::size_t>(width);
  for (int32_t r = 0; r < kHashGridSide; ++r) {
    const int64_t y0 = static_cast<int64_t>(g.top) + static_cast<int64_t>(r) * g.blockH;
    alignas(16) uint32_t sums[kHashGridSide];
    BandSumsAny(ahash_blocks::RowAt(src, width, y0) + g.left, pitch, g.blockW, g.blockH, sums);
    BlockValuesOfSums(sums, count, values + r * kHashGridSide);
  }
}

}  // namespace

int32_t AHash12x12BlockValues_AVX2(const uint8_t* src, int32_t width, int32_t height, int32_t* values) {
  if (!ahash_blocks::CheckPlane(src, width, height)) {
    return -1;
  }
  const ahash_blocks::HashGrid grid = ahash_blocks::GridOf(width, height);
  if (ahash_blocks::PixelsPerBlock(grid) <= ahash_blocks::kExactBlockPixels && grid.blockW >= kMinWidth &&
      grid.blockW < kBandMaxWidth) {
    BlockValuesByBands(src, width, grid, values);
    return 0;
  }
  return AHash12x12BlockValues_SSE2(src, width, height, values);
}

VT_AVX2_END

int32_t AHash12x12_AVX2(const uint8_t* src, int32_t width, int32_t height, int32_t* out) {
  return ahash_blocks::HashFromBlockValues<AHash12x12BlockValues_AVX2>(src, width, height, out);
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_AVX2
