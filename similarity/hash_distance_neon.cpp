// The NEON form of ShiftedHashDistance: the bit form, two shifts in the two
// 64-bit lanes of a vector, with the processor's own population count (cnt
// and pairwise adds); the cells packed into bits sixteen at a time (narrowed
// to bytes, moved to their bit and summed by pairwise adds), and the scaled
// counts of four shifts at a time.
#include "core/simd.h"

#if VT_HAS_NEON

#include <arm_neon.h>

#include "similarity/hash_bits.h"
#include "similarity/hash_distance.h"

namespace QVVimoraTag {

namespace {

// Per pair of shifts (k, k + 1), k even, in the lanes of a vector: the
// shift amounts that move a word down by k mod 64 cells (ushl by -(k mod 64))
// and bring in the next word's cells (ushl by 64 - (k mod 64); a shift by 64
// gives 0), and the cells of the overlap, 0 .. 143 - k, in each of the three
// words. A pair never straddles 64, so from shift 64 on the words start one
// later, the third one 0.
constexpr int kShiftPairs = kHashDistanceShifts / 2;

struct ShiftPairTable {
  int64_t amounts[kShiftPairs][2][2];   // [pair][right, left][lane]
  uint64_t overlap[kShiftPairs][3][2];  // [pair][word][lane]
};

constexpr ShiftPairTable MakeShiftPairTable() {
  ShiftPairTable t{};
  for (int p = 0; p < kShiftPairs; ++p) {
    for (int lane = 0; lane < 2; ++lane) {
      const int k = 2 * p + lane;
      t.amounts[p][0][lane] = -(k % 64);
      t.amounts[p][1][lane] = 64 - k % 64;
      const int cells = kHashCellCount - k;
      for (int w = 0; w < 3; ++w) {
        const int inWord = cells - 64 * w;
        t.overlap[p][w][lane] = inWord >= 64 ? ~uint64_t{0} : inWord <= 0 ? 0 : (uint64_t{1} << inWord) - 1;
      }
    }
  }
  return t;
}
static_assert(kHashDistanceShifts % 4 == 0 && kHashDistanceShifts <= 128, "four shifts at a time, two words");

alignas(16) constexpr ShiftPairTable kShiftPairTable = MakeShiftPairTable();

// The mismatch bits of the overlap of the two shifts of pair p, counted per
// byte (at most 24 in a byte). x holds the words the shifts start from (x[2]
// may be 0), y the other hash, each word in both lanes.
inline uint8x16_t PairMismatchBytes(const uint64x2_t* x, const uint64x2_t (&y)[3], int p) {
  const int64x2x2_t amount = vld1q_s64_x2(kShiftPairTable.amounts[p][0]);
  const uint64x2_t s0 = vorrq_u64(vshlq_u64(x[0], amount.val[0]), vshlq_u64(x[1], amount.val[1]));
  const uint64x2_t s1 = vorrq_u64(vshlq_u64(x[1], amount.val[0]), vshlq_u64(x[2], amount.val[1]));
  const uint64x2_t s2 = vshlq_u64(x[2], amount.val[0]);
  const uint64x2x3_t overlap = vld1q_u64_x3(kShiftPairTable.overlap[p][0]);
  const uint8x16_t c0 = vcntq_u8(vreinterpretq_u8_u64(vandq_u64(veorq_u64(s0, y[0]), overlap.val[0])));
  const uint8x16_t c1 = vcntq_u8(vreinterpretq_u8_u64(vandq_u64(veorq_u64(s1, y[1]), overlap.val[1])));
  const uint8x16_t c2 = vcntq_u8(vreinterpretq_u8_u64(vandq_u64(veorq_u64(s2, y[2]), overlap.val[2])));
  return vaddq_u8(vaddq_u8(c0, c1), c2);
}

// hash_bits::ShiftedMismatchCounts, four shifts at a time: the byte counts
// of two pairs summed pairwise down to one 32-bit lane per shift.
inline void ShiftedMismatchCountsNeon(const hash_bits::HashBits& a, const hash_bits::HashBits& b,
                                      int (&counts)[kHashDistanceShifts]) {
  const uint64x2_t x[4] = {vdupq_n_u64(a.w[0]), vdupq_n_u64(a.w[1]), vdupq_n_u64(a.w[2]), vdupq_n_u64(0)};
  const uint64x2_t y[3] = {vdupq_n_u64(b.w[0]), vdupq_n_u64(b.w[1]), vdupq_n_u64(b.w[2])};
  for (int p = 0; p < kShiftPairs; p += 2) {
    const uint64x2_t* const words = p < 32 ? x : x + 1;
    const uint8x16_t bytes = vpaddq_u8(PairMismatchBytes(words, y, p), PairMismatchBytes(words, y, p + 1));
    vst1q_s32(counts + 2 * p, vreinterpretq_s32_u32(vpaddlq_u16(vpaddlq_u8(bytes))));
  }
}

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
  ShiftedMismatchCountsNeon(bitsA, bitsB, forward);
  ShiftedMismatchCountsNeon(bitsB, bitsA, backward);
  return SmallestScaledNeon(forward, backward);
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_NEON
