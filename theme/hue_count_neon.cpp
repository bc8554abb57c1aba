// The NEON form of the per-frame hue count: eight blocks at a time, their
// lumas and chroma pairs picked out of the source rows with one
// de-interleaving load each, the conversion in 16-bit lanes, the
// difference-table index in 32-bit lanes.
#include "core/simd.h"

#if VT_HAS_NEON

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "theme/hue_count.h"

namespace QVVimoraTag {

namespace {

constexpr int32_t kGroupBlocks = 8;
constexpr int32_t kSampleStep = 8;  // the only step the vector form takes
constexpr int32_t kGroupBytes = kGroupBlocks * kSampleStep;

// Bytes 0 and 1 of each of the eight 8-byte groups at p, as eight 16-bit
// lanes (little-endian: the first byte in the low half).
inline uint16x8_t FirstPairs(const uint8_t* p) {
  return vld4q_u16(reinterpret_cast<const uint16_t*>(p)).val[0];
}

inline int16x8_t Low(uint16x8_t pairs) {
  return vreinterpretq_s16_u16(vandq_u16(pairs, vdupq_n_u16(0x00FF)));
}
inline int16x8_t High(uint16x8_t pairs) { return vreinterpretq_s16_u16(vshrq_n_u16(pairs, 8)); }

inline int16x8_t Clamp(int16x8_t v) { return vminq_s16(vmaxq_s16(v, vdupq_n_s16(0)), vdupq_n_s16(255)); }

struct Offsets {
  int16x8_t r;
  int16x8_t g;
  int16x8_t b;
};

// RedOffset, GreenOffset and BlueOffset of eight chroma pairs (centred).
inline Offsets OffsetsOf(int16x8_t u, int16x8_t v) {
  Offsets o;
  o.r = vaddq_s16(v, vshrq_n_s16(vmulq_n_s16(v, 205), 9));
  o.b = vaddq_s16(vaddq_s16(u, u), vshrq_n_s16(vmulq_n_s16(u, -235), 10));
  const int32x4_t lo = vmlal_n_s16(vmull_n_s16(vget_low_s16(u), -348), vget_low_s16(v), -727);
  const int32x4_t hi = vmlal_n_s16(vmull_n_s16(vget_high_s16(u), -348), vget_high_s16(v), -727);
  o.g = vcombine_s16(vmovn_s32(vshrq_n_s32(lo, 10)), vmovn_s32(vshrq_n_s32(hi, 10)));
  return o;
}

// HueByDifferenceIndex of eight pixels, into index[0..8).
inline void IndexPixels(int16x8_t luma, const Offsets& o, int32_t* index) {
  const int16x8_t r = Clamp(vaddq_s16(luma, o.r));
  const int16x8_t g = Clamp(vaddq_s16(luma, o.g));
  const int16x8_t b = Clamp(vaddq_s16(luma, o.b));
  const int16x8_t bias = vdupq_n_s16(255);
  const int16x8_t rg = vaddq_s16(vsubq_s16(r, g), bias);
  const int16x8_t gb = vaddq_s16(vsubq_s16(g, b), bias);
  vst1q_s32(index, vaddw_s16(vshll_n_s16(vget_low_s16(rg), kHueDifferenceShift), vget_low_s16(gb)));
  vst1q_s32(index + 4, vaddw_s16(vshll_n_s16(vget_high_s16(rg), kHueDifferenceShift), vget_high_s16(gb)));
}

// One block the plain way: the blocks after the last whole group of a row.
inline void CountBlock(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* chroma, int32_t x,
                       const uint8_t* table, uint32_t (&counts)[4][256]) {
  const int16_t u = static_cast<int16_t>(chroma[x] - 128);
  const int16_t v = static_cast<int16_t>(chroma[x + 1] - 128);
  const int16_t offR = RedOffset(v);
  const int16_t offG = GreenOffset(u, v);
  const int16_t offB = BlueOffset(u);
  const uint8_t lumas[4] = {luma0[x], luma0[x + 1], luma1[x], luma1[x + 1]};
  for (int32_t i = 0; i < 4; ++i) {
    const int16_t r = ClampByte(static_cast<int16_t>(lumas[i] + offR));
    const int16_t g = ClampByte(static_cast<int16_t>(lumas[i] + offG));
    const int16_t b = ClampByte(static_cast<int16_t>(lumas[i] + offB));
    ++counts[i][table[HueByDifferenceIndex(r, g, b)]];
  }
}

}  // namespace

void CountSampledHues_NEON(const Nv12Rows& image, int32_t width, int32_t height, int32_t step,
                           const HueCountTables& tables, uint32_t (&hueCounts)[256]) {
  if (step != kSampleStep) {
    CountSampledHues_C(image, width, height, step, tables, hueCounts);
    return;
  }
  const uint8_t* const hueByDifference = tables.byDifference;
  uint32_t counts[4][256] = {};
  const int16x8_t centre = vdupq_n_s16(128);
  for (int32_t y = 0; y < height - 1; y += kSampleStep) {
    const uint8_t* const luma0 = image.luma + image.pitch * y;
    const uint8_t* const luma1 = luma0 + image.pitch;
    const uint8_t* const chroma = image.chroma + image.pitch * (y / 2);
    int32_t x = 0;
    // Whole groups only: every byte of the 64 loaded lies inside the row.
    for (; x + kGroupBytes <= width; x += kGroupBytes) {
      const uint16x8_t top = FirstPairs(luma0 + x);
      const uint16x8_t bottom = FirstPairs(luma1 + x);
      const uint16x8_t uv = FirstPairs(chroma + x);
      const Offsets o = OffsetsOf(vsubq_s16(Low(uv), centre), vsubq_s16(High(uv), centre));
      alignas(16) int32_t index[4][kGroupBlocks];
      IndexPixels(Low(top), o, index[0]);
      IndexPixels(High(top), o, index[1]);
      IndexPixels(Low(bottom), o, index[2]);
      IndexPixels(High(bottom), o, index[3]);
      for (int32_t k = 0; k < kGroupBlocks; ++k) {
        ++counts[0][hueByDifference[index[0][k]]];
        ++counts[1][hueByDifference[index[1][k]]];
        ++counts[2][hueByDifference[index[2][k]]];
        ++counts[3][hueByDifference[index[3][k]]];
      }
    }
    for (; x < width; x += kSampleStep) {
      CountBlock(luma0, luma1, chroma, x, hueByDifference, counts);
    }
  }
  SumPositionCounts(counts, hueCounts);
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_NEON
