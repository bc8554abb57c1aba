// The NEON form of AHash12x12: block sums as integers, 16 bytes at a time
// with pairwise widening adds; a block's rows read by one multi-register
// load each and added pairwise into 16-bit lanes.
#include "core/simd.h"

#if VT_HAS_NEON

#include <arm_neon.h>

#include <cstddef>

#include "similarity/ahash.h"
#include "similarity/ahash_blocks.h"

namespace QVVimoraTag {

namespace {

// Each 32-bit lane gains at most 1020 per chunk: no overflow for any block
// the integer sums are used for.
class ChunkSumNeon {
 public:
  void Add16(const uint8_t* p) { mLanes = vpadalq_u16(mLanes, vpaddlq_u8(vld1q_u8(p))); }
  uint32_t Total() const { return vaddvq_u32(mLanes); }

 private:
  uint32x4_t mLanes = vdupq_n_u32(0);
};

// One block's rows, summed in registers.
struct BlockSumNeon {
  static uint32x4_t Chunk(uint32x4_t lanes, const uint8_t* p) {
    return vpadalq_u16(lanes, vpaddlq_u8(vld1q_u8(p)));
  }
  // The last `tail` bytes of the 16 that end at p + 16.
  static uint32x4_t Tail(uint32x4_t lanes, const uint8_t* p, uint8x16_t keep) {
    return vpadalq_u16(lanes, vpaddlq_u8(vandq_u8(vld1q_u8(p), keep)));
  }
  static uint8x16_t KeepMask(int32_t bw) { return vld1q_u8(ahash_blocks::kTailKeepMask + bw % 16); }

  // A 16-bit lane of one chunk's accumulator gains at most 2 x 255 per row:
  // up to this many rows it cannot overflow.
  static constexpr int32_t kNarrowRows = 65535 / 510;

  template <int kChunks, bool kTail>
  static uint32_t Sum(const uint8_t* p, std::size_t pitch, int32_t bw, int32_t bh) {
    static_assert(kChunks >= 1 && kChunks <= 4, "one load of up to four registers a row");
    if (bh > kNarrowRows) {
      return SumWide<kChunks, kTail>(p, pitch, bw, bh);
    }
    const uint8x16_t keep = KeepMask(bw);
    // One accumulator per chunk and one for the tail, each a variable of
    // its own: kept in an array, they went to the stack on every row.
    uint16x8_t a0 = vdupq_n_u16(0);
    uint16x8_t a1 = a0;
    uint16x8_t a2 = a0;
    uint16x8_t a3 = a0;
    uint16x8_t tail = a0;
#pragma GCC unroll 2
    for (int32_t y = 0; y < bh; ++y, p += pitch) {
      if constexpr (kChunks == 1) {
        a0 = vpadalq_u8(a0, vld1q_u8(p));
      } else if constexpr (kChunks == 2) {
        const uint8x16x2_t c = vld1q_u8_x2(p);
        a0 = vpadalq_u8(a0, c.val[0]);
        a1 = vpadalq_u8(a1, c.val[1]);
      } else if constexpr (kChunks == 3) {
        const uint8x16x3_t c = vld1q_u8_x3(p);
        a0 = vpadalq_u8(a0, c.val[0]);
        a1 = vpadalq_u8(a1, c.val[1]);
        a2 = vpadalq_u8(a2, c.val[2]);
      } else {
        const uint8x16x4_t c = vld1q_u8_x4(p);
        a0 = vpadalq_u8(a0, c.val[0]);
        a1 = vpadalq_u8(a1, c.val[1]);
        a2 = vpadalq_u8(a2, c.val[2]);
        a3 = vpadalq_u8(a3, c.val[3]);
      }
      if constexpr (kTail) {
        tail = vpadalq_u8(tail, vandq_u8(vld1q_u8(p + bw - 16), keep));
      }
    }
    uint32x4_t total = vpaddlq_u16(a0);
    if constexpr (kChunks >= 2) {
      total = vpadalq_u16(total, a1);
    }
    if constexpr (kChunks >= 3) {
      total = vpadalq_u16(total, a2);
    }
    if constexpr (kChunks >= 4) {
      total = vpadalq_u16(total, a3);
    }
    if constexpr (kTail) {
      total = vpadalq_u16(total, tail);
    }
    return vaddvq_u32(total);
  }

  // Blocks of more rows than kNarrowRows: four 32-bit lanes, each gaining at
  // most 1020 per chunk, no overflow for any block summed here.
  template <int kChunks, bool kTail>
  static uint32_t SumWide(const uint8_t* p, std::size_t pitch, int32_t bw, int32_t bh) {
    const uint8x16_t keep = KeepMask(bw);
    uint32x4_t even = vdupq_n_u32(0);
    uint32x4_t odd = vdupq_n_u32(0);
    int32_t y = 0;
    for (; y + 1 < bh; y += 2, p += 2 * pitch) {
      for (int j = 0; j < kChunks; ++j) {
        even = Chunk(even, p + 16 * j);
        odd = Chunk(odd, p + pitch + 16 * j);
      }
      if (kTail) {
        even = Tail(even, p + bw - 16, keep);
        odd = Tail(odd, p + pitch + bw - 16, keep);
      }
    }
    if (y < bh) {
      for (int j = 0; j < kChunks; ++j) {
        even = Chunk(even, p + 16 * j);
      }
      if (kTail) {
        even = Tail(even, p + bw - 16, keep);
      }
    }
    return vaddvq_u32(vaddq_u32(even, odd));
  }

  static uint32_t SumAny(const uint8_t* p, std::size_t pitch, int32_t bw, int32_t bh) {
    const uint8x16_t keep = KeepMask(bw);
    const int32_t chunks = bw / 16;
    uint32x4_t lanes = vdupq_n_u32(0);
    for (int32_t y = 0; y < bh; ++y, p += pitch) {
      for (int32_t j = 0; j < chunks; ++j) {
        lanes = Chunk(lanes, p + 16 * j);
      }
      if (bw % 16 != 0) {
        lanes = Tail(lanes, p + bw - 16, keep);
      }
    }
    return vaddvq_u32(lanes);
  }
};

// Blocks 16 or 32 pixels wide (kChunks 1 or 2) of at most
// BlockSumNeon::kNarrowRows rows: the twelve blocks of a grid row summed in
// one pass over its pixel rows, each pixel row of the band read 64 bytes at
// a time by four-register loads, each chunk added pairwise into its block's
// 16-bit lanes. The band is the grid row's blocks exactly: nothing outside
// them is read.
template <int kChunks>
void BandValues(const uint8_t* src, int32_t width, const ahash_blocks::HashGrid& g, int32_t* values) {
  constexpr int kAccumulators = kHashGridSide * kChunks;
  static_assert(kAccumulators % 4 == 0, "whole four-register loads");
  const int64_t count = ahash_blocks::PixelsPerBlock(g);
  const std::size_t pitch = static_cast<std::size_t>(width);
  for (int32_t r = 0; r < kHashGridSide; ++r) {
    const int64_t y0 = static_cast<int64_t>(g.top) + static_cast<int64_t>(r) * g.blockH;
    const uint8_t* p = ahash_blocks::RowAt(src, width, y0) + g.left;
    uint16x8_t acc[kAccumulators];
#pragma GCC unroll 24
    for (uint16x8_t& a : acc) {
      a = vdupq_n_u16(0);
    }
    for (int32_t y = 0; y < g.blockH; ++y, p += pitch) {
#pragma GCC unroll 6
      for (int q = 0; q < kAccumulators / 4; ++q) {
        const uint8x16x4_t c = vld1q_u8_x4(p + 64 * q);
        acc[4 * q] = vpadalq_u8(acc[4 * q], c.val[0]);
        acc[4 * q + 1] = vpadalq_u8(acc[4 * q + 1], c.val[1]);
        acc[4 * q + 2] = vpadalq_u8(acc[4 * q + 2], c.val[2]);
        acc[4 * q + 3] = vpadalq_u8(acc[4 * q + 3], c.val[3]);
      }
    }
#pragma GCC unroll 12
    for (int32_t c = 0; c < kHashGridSide; ++c) {
      uint32x4_t total = vpaddlq_u16(acc[c * kChunks]);
      if (kChunks == 2) {
        total = vpadalq_u16(total, acc[c * kChunks + 1]);
      }
      values[r * kHashGridSide + c] = ahash_blocks::BlockValue(static_cast<float>(vaddvq_u32(total)), count);
    }
  }
}

}  // namespace

int32_t AHash12x12BlockValues_NEON(const uint8_t* src, int32_t width, int32_t height, int32_t* values) {
  if (!ahash_blocks::CheckPlane(src, width, height)) {
    return -1;
  }
  const ahash_blocks::HashGrid grid = ahash_blocks::GridOf(width, height);
  if (grid.blockH <= BlockSumNeon::kNarrowRows &&
      ahash_blocks::PixelsPerBlock(grid) <= ahash_blocks::kExactBlockPixels) {
    if (grid.blockW == 32) {
      BandValues<2>(src, width, grid, values);
      return 0;
    }
    if (grid.blockW == 16) {
      BandValues<1>(src, width, grid, values);
      return 0;
    }
  }
  return ahash_blocks::BlockValuesIntegerSums<ChunkSumNeon, BlockSumNeon>(src, width, height, values);
}

int32_t AHash12x12_NEON(const uint8_t* src, int32_t width, int32_t height, int32_t* out) {
  return ahash_blocks::HashFromBlockValues<AHash12x12BlockValues_NEON>(src, width, height, out);
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_NEON
