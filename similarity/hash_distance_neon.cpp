// The NEON form of ShiftedHashDistance: the bit form with the processor's
// own population count (cnt and an across-vector add) in place of the
// portable one, the cells packed into bits sixteen at a time (narrowed to
// bytes, weighted by their bit and summed by pairwise adds), and the scaled
// counts of four shifts at a time.
#include "core/simd.h"

#if VT_HAS_NEON

#include <arm_neon.h>

#include "similarity/hash_bits.h"
#include "similarity/hash_distance.h"

namespace QVVimoraTag {

namespace {

struct PopCountNeon {
  static int Count3(uint64_t a, uint64_t b, uint64_t c) {
    const uint8x16_t ab = vcntq_u8(vcombine_u8(vcreate_u8(a), vcreate_u8(b)));
    const uint8x8_t cc = vcnt_u8(vcreate_u8(c));
    return static_cast<int>(vaddvq_u8(ab)) + static_cast<int>(vaddv_u8(cc));
  }
};

// Sixteen cells as sixteen bytes (their low bytes), the cells or-ed into
// seen.
inline uint8x16_t CellBytes(const int32_t* cells, uint32x4_t& seen) {
  const uint32x4x4_t c = vld1q_u32_x4(reinterpret_cast<const uint32_t*>(cells));
  seen = vorrq_u32(seen, vorrq_u32(vorrq_u32(c.val[0], c.val[1]), vorrq_u32(c.val[2], c.val[3])));
  const uint16x8_t low = vuzp1q_u16(vreinterpretq_u16_u32(c.val[0]), vreinterpretq_u16_u32(c.val[1]));
  const uint16x8_t high = vuzp1q_u16(vreinterpretq_u16_u32(c.val[2]), vreinterpretq_u16_u32(c.val[3]));
  return vuzp1q_u8(vreinterpretq_u8_u16(low), vreinterpretq_u8_u16(high));
}

// A 0/1 byte i of each 8 moved to bit i: the sum of eight such bytes is the
// byte of their bits.
inline uint8x16_t Weighted(uint8x16_t bytes) {
  static constexpr int8_t kBitOf[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};
  return vshlq_u8(bytes, vld1q_s8(kBitOf));
}

// hash_bits::PackCells, sixteen cells at a time: the bytes of 0/1 cells
// weighted by their bit and summed in order by pairwise adds.
inline bool PackCellsNeon(const int32_t* cells, hash_bits::HashBits& bits) {
  uint32x4_t seen = vdupq_n_u32(0);
  for (int w = 0; w < 2; ++w) {
    const int32_t* const p = cells + 64 * w;
    const uint8x16_t b0 = Weighted(CellBytes(p, seen));
    const uint8x16_t b1 = Weighted(CellBytes(p + 16, seen));
    const uint8x16_t b2 = Weighted(CellBytes(p + 32, seen));
    const uint8x16_t b3 = Weighted(CellBytes(p + 48, seen));
    const uint8x16_t quads = vpaddq_u8(vpaddq_u8(b0, b1), vpaddq_u8(b2, b3));
    bits.w[w] = vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quads, quads)), 0);
  }
  const uint8x16_t b = Weighted(CellBytes(cells + 128, seen));
  const uint8x16_t pairs = vpaddq_u8(b, b);
  const uint8x16_t quads = vpaddq_u8(pairs, pairs);
  bits.w[2] = vgetq_lane_u16(vreinterpretq_u16_u8(vpaddq_u8(quads, quads)), 0);
  // Only 0 and 1 have no bit other than bit 0.
  return vmaxvq_u32(vbicq_u32(seen, vdupq_n_u32(1))) == 0;
}
static_assert(kHashCellCount == 144, "the packing reads two words of 64 cells and one of 16");

// hash_bits::SmallestScaled, four shifts at a time: the same products in
// single precision, truncated alike.
inline int32_t SmallestScaledNeon(const int (&forward)[kHashDistanceShifts],
                                  const int (&backward)[kHashDistanceShifts]) {
  static_assert(kHashDistanceShifts % 4 == 0, "four shifts at a time");
  int32x4_t d = vdupq_n_s32(kHashCellCount);
  for (int k = 0; k < kHashDistanceShifts; k += 4) {
    const int32x4_t m = vminq_s32(vld1q_s32(forward + k), vld1q_s32(backward + k));
    const float32x4_t scaled = vmulq_f32(vld1q_f32(hash_bits::kScale.f + k), vcvtq_f32_s32(m));
    d = vminq_s32(d, vcvtq_s32_f32(scaled));
  }
  return vminvq_s32(d);
}

}  // namespace

int32_t ShiftedHashDistance_NEON(const int32_t* a, const int32_t* b) {
  hash_bits::HashBits bitsA;
  hash_bits::HashBits bitsB;
  if (!PackCellsNeon(a, bitsA) || !PackCellsNeon(b, bitsB)) {
    return ShiftedHashDistance_C(a, b);
  }
  int forward[kHashDistanceShifts];
  int backward[kHashDistanceShifts];
  hash_bits::ShiftedMismatchCounts<PopCountNeon>(bitsA, bitsB, forward);
  hash_bits::ShiftedMismatchCounts<PopCountNeon>(bitsB, bitsA, backward);
  return SmallestScaledNeon(forward, backward);
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_NEON
