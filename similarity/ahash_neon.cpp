// The NEON form of AHash12x12: block sums as integers, 16 bytes at a time
// with pairwise widening adds.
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

// One block's rows, summed in four 32-bit lanes held in registers; each
// lane gains at most 1020 per chunk, no overflow for any block summed here.
struct BlockSumNeon {
  static uint32x4_t Chunk(uint32x4_t lanes, const uint8_t* p) {
    return vpadalq_u16(lanes, vpaddlq_u8(vld1q_u8(p)));
  }
  // The last `tail` bytes of the 16 that end at p + 16.
  static uint32x4_t Tail(uint32x4_t lanes, const uint8_t* p, uint8x16_t keep) {
    return vpadalq_u16(lanes, vpaddlq_u8(vandq_u8(vld1q_u8(p), keep)));
  }
  static uint8x16_t KeepMask(int32_t bw) { return vld1q_u8(ahash_blocks::kTailKeepMask + bw % 16); }

  template <int kChunks, bool kTail>
  static uint32_t Sum(const uint8_t* p, std::size_t pitch, int32_t bw, int32_t bh) {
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

}  // namespace

int32_t AHash12x12BlockValues_NEON(const uint8_t* src, int32_t width, int32_t height, int32_t* values) {
  return ahash_blocks::BlockValuesIntegerSums<ChunkSumNeon, BlockSumNeon>(src, width, height, values);
}

int32_t AHash12x12_NEON(const uint8_t* src, int32_t width, int32_t height, int32_t* out) {
  return ahash_blocks::HashFromBlockValues<AHash12x12BlockValues_NEON>(src, width, height, out);
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_NEON
