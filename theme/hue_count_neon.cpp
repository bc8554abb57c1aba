// The NEON form of the per-frame hue count: eight blocks at a time, their
// lumas and chroma pairs picked out of the source rows with one
// de-interleaving load each, the conversion in 16-bit lanes. A group whose
// pixels clamp no channel takes its hues from the chroma table, one look-up
// per block indexed by the blocks' chroma pairs as they stand; the others
// take one index per pixel, the channels clamped by saturating narrows. The
// blocks after the last whole group of a row are counted as a group padded
// with grey.
#include "core/simd.h"

#if VT_HAS_NEON

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "theme/hue_count.h"

namespace QVVimoraTag {

namespace {

constexpr int32_t kGroupBlocks = 8;
constexpr int32_t kSampleStep = 8;  // the only step the vector form takes
constexpr int32_t kGroupBytes = kGroupBlocks * kSampleStep;

// HueByDifferenceIndex less its value for r - g = g - b = 0.
constexpr int32_t kIndexBias = (255 << kHueDifferenceShift) + 255;

// Four count tables, one per pixel position of a block (and block k of a
// group that clamps nowhere into table k % 4): successive counts of one hue
// mostly go to different tables.
using CountTables = uint32_t[4][256];

// The four tables as pointers of their own, each held in a register: a
// count is then a load, an addition and a store addressed by the hue alone.
// Left to see that they lie 1 KB apart, the compiler adds the hue to the
// first table's address and reaches the others by offsets, one instruction
// more per count.
struct Counters {
  uint32_t* table[4];
};

inline Counters CountersOf(CountTables& counts) {
  Counters c{{counts[0], counts[1], counts[2], counts[3]}};
  for (uint32_t*& table : c.table) {
    asm("" : "+r"(table));
  }
  return c;
}

// Bytes 0 and 1 of each of the eight 8-byte groups at p, as eight 16-bit
// lanes (little-endian: the first byte in the low half).
inline uint16x8_t FirstPairs(const uint8_t* p) {
  return vld4q_u16(reinterpret_cast<const uint16_t*>(p)).val[0];
}

inline int16x8_t Low(uint16x8_t pairs) {
  return vreinterpretq_s16_u16(vandq_u16(pairs, vdupq_n_u16(0x00FF)));
}
inline int16x8_t High(uint16x8_t pairs) { return vreinterpretq_s16_u16(vshrq_n_u16(pairs, 8)); }

struct Offsets {
  int16x8_t r;
  int16x8_t g;
  int16x8_t b;
};

// RedOffset, GreenOffset and BlueOffset of eight chroma pairs (centred):
// v + (205 v >> 9), 2 u + (-235 u >> 10) by shift-and-add, the green term in
// 32-bit lanes narrowed by its shift.
inline Offsets OffsetsOf(int16x8_t u, int16x8_t v) {
  Offsets o;
  o.r = vsraq_n_s16(v, vmulq_n_s16(v, 205), 9);
  o.b = vsraq_n_s16(vaddq_s16(u, u), vmulq_n_s16(u, -235), 10);
  const int32x4_t lo = vmlal_n_s16(vmull_n_s16(vget_low_s16(u), -348), vget_low_s16(v), -727);
  const int32x4_t hi = vmlal_high_n_s16(vmull_high_n_s16(u, -348), v, -727);
  o.g = vshrn_high_n_s32(vshrn_n_s32(lo, 10), hi, 10);
  return o;
}

// Whether some channel of some pixel of the eight blocks clamps. Where none
// does, a block's pixels differ by their luma alone, which shifts all three
// channels alike: the hue is that of the chroma offsets.
inline bool AnyClamps(uint16x8_t top, uint16x8_t bottom, const Offsets& o) {
  const uint8x16_t t = vreinterpretq_u8_u16(top);
  const uint8x16_t b = vreinterpretq_u8_u16(bottom);
  // The two lumas of each pair: pairwise min and max of the bytes.
  const uint8x16_t lowest = vpminq_u8(vminq_u8(t, b), vminq_u8(t, b));
  const uint8x16_t highest = vpmaxq_u8(vmaxq_u8(t, b), vmaxq_u8(t, b));
  const int16x8_t lumaMin = vreinterpretq_s16_u16(vmovl_u8(vget_low_u8(lowest)));
  const int16x8_t lumaMax = vreinterpretq_s16_u16(vmovl_u8(vget_low_u8(highest)));
  const int16x8_t offsetMin = vminq_s16(vminq_s16(o.r, o.g), o.b);
  const int16x8_t offsetMax = vmaxq_s16(vmaxq_s16(o.r, o.g), o.b);
  // Negative where some channel falls below 0 or rises above 255.
  const int16x8_t below = vaddq_s16(lumaMin, offsetMin);
  const int16x8_t above = vsubq_s16(vdupq_n_s16(255), vaddq_s16(lumaMax, offsetMax));
  const uint8x8_t signs = vshrn_n_u16(vreinterpretq_u16_s16(vorrq_s16(below, above)), 8);
  return (vget_lane_u64(vreinterpret_u64_u8(signs), 0) & 0x8080808080808080u) != 0;
}

// Eight blocks none of whose pixels clamps, weight 4 each, block k into table
// k % 4, by their chroma pairs.
inline void CountByChroma(const uint8_t* hueByChroma, uint16x8_t uv, const Counters& c) {
  c.table[0][hueByChroma[vgetq_lane_u16(uv, 0)]] += 4;
  c.table[1][hueByChroma[vgetq_lane_u16(uv, 1)]] += 4;
  c.table[2][hueByChroma[vgetq_lane_u16(uv, 2)]] += 4;
  c.table[3][hueByChroma[vgetq_lane_u16(uv, 3)]] += 4;
  c.table[0][hueByChroma[vgetq_lane_u16(uv, 4)]] += 4;
  c.table[1][hueByChroma[vgetq_lane_u16(uv, 5)]] += 4;
  c.table[2][hueByChroma[vgetq_lane_u16(uv, 6)]] += 4;
  c.table[3][hueByChroma[vgetq_lane_u16(uv, 7)]] += 4;
}

// HueByDifferenceIndex - kIndexBias of the sixteen pixels of lumas a and b
// (eight each, of the same blocks), into index[0..16): the channels clamped
// by the unsigned saturating narrow, their differences widened.
inline void IndexPixelPairs(int16x8_t a, int16x8_t b, const Offsets& o, int32_t* index) {
  const uint8x16_t r = vqmovun_high_s16(vqmovun_s16(vaddq_s16(a, o.r)), vaddq_s16(b, o.r));
  const uint8x16_t g = vqmovun_high_s16(vqmovun_s16(vaddq_s16(a, o.g)), vaddq_s16(b, o.g));
  const uint8x16_t bl = vqmovun_high_s16(vqmovun_s16(vaddq_s16(a, o.b)), vaddq_s16(b, o.b));
  const int16x8_t rgA = vreinterpretq_s16_u16(vsubl_u8(vget_low_u8(r), vget_low_u8(g)));
  const int16x8_t rgB = vreinterpretq_s16_u16(vsubl_high_u8(r, g));
  const int16x8_t gbA = vreinterpretq_s16_u16(vsubl_u8(vget_low_u8(g), vget_low_u8(bl)));
  const int16x8_t gbB = vreinterpretq_s16_u16(vsubl_high_u8(g, bl));
  int32x4x4_t i;
  i.val[0] = vaddw_s16(vshll_n_s16(vget_low_s16(rgA), kHueDifferenceShift), vget_low_s16(gbA));
  i.val[1] = vaddw_high_s16(vshll_high_n_s16(rgA, kHueDifferenceShift), gbA);
  i.val[2] = vaddw_s16(vshll_n_s16(vget_low_s16(rgB), kHueDifferenceShift), vget_low_s16(gbB));
  i.val[3] = vaddw_high_s16(vshll_high_n_s16(rgB, kHueDifferenceShift), gbB);
  vst1q_s32_x4(index, i);
}

// One group of eight blocks at x: every byte of the 64 read lies inside the
// row.
__attribute__((always_inline)) inline void CountGroup(const uint8_t* luma0, const uint8_t* luma1,
                                                      const uint8_t* chroma, const uint8_t* centredTable,
                                                      const uint8_t* hueByChroma, const Counters& c) {
  const int16x8_t centre = vdupq_n_s16(128);
  const uint16x8_t top = FirstPairs(luma0);
  const uint16x8_t bottom = FirstPairs(luma1);
  const uint16x8_t uv = FirstPairs(chroma);
  const Offsets o = OffsetsOf(vsubq_s16(Low(uv), centre), vsubq_s16(High(uv), centre));
  if (!AnyClamps(top, bottom, o)) {
    CountByChroma(hueByChroma, uv, c);
    return;
  }
  // Pixel positions: [0..8) top left, [8..16) top right, [16..24) bottom
  // left, [24..32) bottom right.
  alignas(16) int32_t index[4 * kGroupBlocks];
  IndexPixelPairs(Low(top), High(top), o, index);
  IndexPixelPairs(Low(bottom), High(bottom), o, index + 2 * kGroupBlocks);
  // A block's four hue bytes loaded before its four counts: an in-order
  // core then waits for the loads once per block, not once per pixel.
#pragma GCC unroll 8
  for (int32_t k = 0; k < kGroupBlocks; ++k) {
    const uint32_t h0 = centredTable[index[k]];
    const uint32_t h1 = centredTable[index[kGroupBlocks + k]];
    const uint32_t h2 = centredTable[index[2 * kGroupBlocks + k]];
    const uint32_t h3 = centredTable[index[3 * kGroupBlocks + k]];
    ++c.table[0][h0];
    ++c.table[1][h1];
    ++c.table[2][h2];
    ++c.table[3][h3];
  }
}

// The blocks after the last whole group of a row: their bytes copied into a
// group of padding (with the byte past an odd width, as the row's last block
// reads it), counted as a whole group, and the padding blocks' pixels, all
// of one hue, taken off again. The counts are modulo 2^32, so taking them
// off one table whatever tables they went to leaves every sum right.
void CountRowTail(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* chroma, int32_t x, int32_t width,
                  const HueCountTables& tables, const Counters& c) {
  const uint8_t* const hueByDifference = tables.byDifference;
  const int32_t bytes = width - x;
  if (bytes <= 0) {
    return;
  }
  const std::size_t copied = static_cast<std::size_t>(bytes + (bytes & 1));
  alignas(16) uint8_t rows[3][kGroupBytes];
  std::memset(rows, kHuePaddingByte, sizeof(rows));
  std::memcpy(rows[0], luma0 + x, copied);
  std::memcpy(rows[1], luma1 + x, copied);
  std::memcpy(rows[2], chroma + x, copied);
  CountGroup(rows[0], rows[1], rows[2], hueByDifference + kIndexBias, tables.byChroma, c);
  const int32_t blocks = (bytes + kSampleStep - 1) / kSampleStep;
  c.table[0][PaddingHue(hueByDifference)] -= static_cast<uint32_t>(4 * (kGroupBlocks - blocks));
}

}  // namespace

void CountSampledHues_NEON(const Nv12Rows& image, int32_t width, int32_t height, int32_t step,
                           const HueCountTables& tables, uint32_t (&hueCounts)[256]) {
  if (step != kSampleStep) {
    CountSampledHues_C(image, width, height, step, tables, hueCounts);
    return;
  }
  const uint8_t* const centredTable = tables.byDifference + kIndexBias;
  const uint8_t* const hueByChroma = tables.byChroma;
  alignas(16) CountTables counts = {};
  const Counters c = CountersOf(counts);
  for (int32_t y = 0; y < height - 1; y += kSampleStep) {
    const uint8_t* const luma0 = image.luma + image.pitch * y;
    const uint8_t* const luma1 = luma0 + image.pitch;
    const uint8_t* const chroma = image.chroma + image.pitch * (y / 2);
    int32_t x = 0;
    for (; x + kGroupBytes <= width; x += kGroupBytes) {
      CountGroup(luma0 + x, luma1 + x, chroma + x, centredTable, hueByChroma, c);
    }
    CountRowTail(luma0, luma1, chroma, x, width, tables, c);
  }
  SumPositionCounts(counts, hueCounts);
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_NEON
