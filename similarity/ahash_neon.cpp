// The NEON form of AHash12x12: block sums as integers, 16 bytes at a time
// with pairwise widening adds.
#include "core/simd.h"

#if VT_HAS_NEON

#include <arm_neon.h>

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

class GroupPairNeon {
 public:
  void Add16(const uint8_t* p) { mLanes = vpadalq_u16(mLanes, vpaddlq_u8(vld1q_u8(p))); }
  // The same 16 columns of two rows.
  void Add16x2(const uint8_t* p, const uint8_t* q) {
    mLanes = vpadalq_u16(mLanes, vpadalq_u8(vpaddlq_u8(vld1q_u8(p)), vld1q_u8(q)));
  }
  // Bytes 0..7 and 8..15 of the chunks seen.
  void Totals(uint32_t& low, uint32_t& high) const {
    low = vgetq_lane_u32(mLanes, 0) + vgetq_lane_u32(mLanes, 1);
    high = vgetq_lane_u32(mLanes, 2) + vgetq_lane_u32(mLanes, 3);
  }

 private:
  uint32x4_t mLanes = vdupq_n_u32(0);
};

}  // namespace

int32_t AHash12x12BlockValues_NEON(const uint8_t* src, int32_t width, int32_t height, int32_t* values) {
  return ahash_blocks::BlockValuesIntegerSums<ChunkSumNeon, GroupPairNeon>(src, width, height, values);
}

int32_t AHash12x12_NEON(const uint8_t* src, int32_t width, int32_t height, int32_t* out) {
  return ahash_blocks::HashFromBlockValues<AHash12x12BlockValues_NEON>(src, width, height, out);
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_NEON
