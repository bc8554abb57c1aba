// The SSE2 form of AHash12x12: block sums as integers, 16 bytes at a time
// with the sum-of-absolute-differences instruction.
#include "core/simd.h"

#if VT_HAS_SSE2

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/constants.h"
#include "similarity/ahash.h"
#include "similarity/ahash_blocks.h"

namespace QVVimoraTag {

namespace {

// Running byte sum of one block; two 64-bit lanes cannot overflow for any
// block the integer sums are used for.
class ChunkSumSse2 {
 public:
  void Add16(const uint8_t* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    mLanes = _mm_add_epi64(mLanes, _mm_sad_epu8(bytes, _mm_setzero_si128()));
  }
  uint32_t Total() const {
    uint64_t halves[2];
    std::memcpy(halves, &mLanes, sizeof(halves));
    return static_cast<uint32_t>(halves[0] + halves[1]);
  }

 private:
  __m128i mLanes = _mm_setzero_si128();
};

// One block's rows, summed in two 64-bit lanes held in registers.
struct BlockSumSse2 {
  // Bytes summed with the sum of absolute differences against zero; the
  // zero is passed in so that it is made once per block, not per chunk.
  static __m128i Chunk(const uint8_t* p, __m128i zero) {
    return _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero);
  }
  // The last `tail` bytes of the 16 that end at p + 16.
  static __m128i Tail(const uint8_t* p, __m128i keep, __m128i zero) {
    return _mm_sad_epu8(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), keep), zero);
  }
  static uint32_t Total(__m128i lanes) {
    uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof(halves));
    return static_cast<uint32_t>(halves[0] + halves[1]);
  }
  static __m128i KeepMask(int32_t bw) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(ahash_blocks::kTailKeepMask + bw % 16));
  }

  // One row of a block: its chunks added in a tree, then to the running sum.
  template <int kChunks, bool kTail>
  static __m128i Row(const uint8_t* p, int32_t bw, __m128i keep, __m128i zero) {
    __m128i row = Chunk(p, zero);
    if constexpr (kChunks > 1) {
      for (int j = 1; j < kChunks; ++j) {
        row = _mm_add_epi64(row, Chunk(p + 16 * j, zero));
      }
    }
    if constexpr (kTail) {
      row = _mm_add_epi64(row, Tail(p + bw - 16, keep, zero));
    }
    return row;
  }

  template <int kChunks, bool kTail>
  static uint32_t Sum(const uint8_t* p, std::size_t pitch, int32_t bw, int32_t bh) {
    const __m128i keep = KeepMask(bw);
    const __m128i zero = _mm_setzero_si128();
    __m128i lanes = zero;
    int32_t y = 0;
    for (; y + 1 < bh; y += 2, p += 2 * pitch) {
      lanes = _mm_add_epi64(lanes, _mm_add_epi64(Row<kChunks, kTail>(p, bw, keep, zero),
                                                 Row<kChunks, kTail>(p + pitch, bw, keep, zero)));
    }
    if (y < bh) {
      lanes = _mm_add_epi64(lanes, Row<kChunks, kTail>(p, bw, keep, zero));
    }
    return Total(lanes);
  }

  static uint32_t SumAny(const uint8_t* p, std::size_t pitch, int32_t bw, int32_t bh) {
    const __m128i keep = KeepMask(bw);
    const __m128i zero = _mm_setzero_si128();
    const int32_t chunks = bw / 16;
    __m128i lanes = _mm_setzero_si128();
    for (int32_t y = 0; y < bh; ++y, p += pitch) {
      for (int32_t j = 0; j < chunks; ++j) {
        lanes = _mm_add_epi64(lanes, Chunk(p + 16 * j, zero));
      }
      if (bw % 16 != 0) {
        lanes = _mm_add_epi64(lanes, Tail(p + bw - 16, keep, zero));
      }
    }
    return Total(lanes);
  }
};

// The twelve blocks of one grid row summed together, each image row of the
// band read once from left to right, the twelve running sums in registers:
// the loop over the rows is paid once per band, not once per block.
template <int kChunks, bool kTail, std::size_t... kBlock>
void BandSums(const uint8_t* band, std::size_t pitch, int32_t bw, int32_t bh, uint32_t* sums,
              std::index_sequence<kBlock...>) {
  const __m128i keep = BlockSumSse2::KeepMask(bw);
  const __m128i zero = _mm_setzero_si128();
  __m128i lanes[sizeof...(kBlock)] = {((void)kBlock, zero)...};
  const std::size_t width = static_cast<std::size_t>(bw);
  for (int32_t y = 0; y < bh; ++y, band += pitch) {
    ((lanes[kBlock] = _mm_add_epi64(
          lanes[kBlock], BlockSumSse2::Row<kChunks, kTail>(band + kBlock * width, bw, keep, zero))),
     ...);
  }
  ((sums[kBlock] = BlockSumSse2::Total(lanes[kBlock])), ...);
}

using GridColumns = std::make_index_sequence<kHashGridSide>;

// Blocks 16 to 79 pixels wide (one to four chunks and a masked tail).
constexpr int32_t kBandMaxWidth = 80;

void BandSumsAny(const uint8_t* band, std::size_t pitch, int32_t bw, int32_t bh, uint32_t* sums) {
  switch ((bw / 16) * 2 + (bw % 16 != 0 ? 1 : 0)) {
    case 2:
      return BandSums<1, false>(band, pitch, bw, bh, sums, GridColumns{});
    case 3:
      return BandSums<1, true>(band, pitch, bw, bh, sums, GridColumns{});
    case 4:
      return BandSums<2, false>(band, pitch, bw, bh, sums, GridColumns{});
    case 5:
      return BandSums<2, true>(band, pitch, bw, bh, sums, GridColumns{});
    case 6:
      return BandSums<3, false>(band, pitch, bw, bh, sums, GridColumns{});
    case 7:
      return BandSums<3, true>(band, pitch, bw, bh, sums, GridColumns{});
    case 8:
      return BandSums<4, false>(band, pitch, bw, bh, sums, GridColumns{});
    default:
      return BandSums<4, true>(band, pitch, bw, bh, sums, GridColumns{});
  }
}

void BlockValuesByBands(const uint8_t* src, int32_t width, const ahash_blocks::HashGrid& g, int32_t* values) {
  const int64_t count = ahash_blocks::PixelsPerBlock(g);
  const std::size_t pitch = static_cast<std::size_t>(width);
  for (int32_t r = 0; r < kHashGridSide; ++r) {
    const int64_t y0 = static_cast<int64_t>(g.top) + static_cast<int64_t>(r) * g.blockH;
    uint32_t sums[kHashGridSide];
    BandSumsAny(ahash_blocks::RowAt(src, width, y0) + g.left, pitch, g.blockW, g.blockH, sums);
    for (int32_t c = 0; c < kHashGridSide; ++c) {
      values[r * kHashGridSide + c] = ahash_blocks::BlockValue(static_cast<float>(sums[c]), count);
    }
  }
}

}  // namespace

int32_t AHash12x12BlockValues_SSE2(const uint8_t* src, int32_t width, int32_t height, int32_t* values) {
  if (!ahash_blocks::CheckPlane(src, width, height)) {
    return -1;
  }
  const ahash_blocks::HashGrid grid = ahash_blocks::GridOf(width, height);
  if (ahash_blocks::PixelsPerBlock(grid) <= ahash_blocks::kExactBlockPixels && grid.blockW >= 16 &&
      grid.blockW < kBandMaxWidth) {
    BlockValuesByBands(src, width, grid, values);
    return 0;
  }
  return ahash_blocks::BlockValuesIntegerSums<ChunkSumSse2, BlockSumSse2>(src, width, height, values);
}

int32_t AHash12x12_SSE2(const uint8_t* src, int32_t width, int32_t height, int32_t* out) {
  return ahash_blocks::HashFromBlockValues<AHash12x12BlockValues_SSE2>(src, width, height, out);
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_SSE2
