// The per-frame hue count: the hue bytes NV12toHSV would write for the
// sampled 2 x 2 blocks (one in every step x step pixels), counted per byte
// value, taken from the difference table (FillHueByDifference).
//
// CountSampledHues is the entry point; CountSampledHues_C converts a chunk of
// blocks in 16-bit lanes that the compiler vectorises, CountSampledHues_SSE2
// and CountSampledHues_NEON gather and convert eight blocks at a time by
// hand (hue_count_sse2.cpp, hue_count_neon.cpp), CountSampledHues_AVX2
// sixteen (hue_count_avx2.cpp).
// All give the same counts for every frame; the tests compare them.
//
// Private to theme/: the detector calls it (main_hue_detection.h).
#ifndef VIMORATAG_THEME_HUE_COUNT_H
#define VIMORATAG_THEME_HUE_COUNT_H

#include <algorithm>
#include <cstdint>

#include "core/simd.h"
#include "theme/hue_kernels.h"
#include "theme/main_hue_detection.h"

namespace QVVimoraTag {

void CountSampledHues(const Nv12Rows& image, int32_t width, int32_t height, int32_t step,
                      const HueCountTables& tables, uint32_t (&hueCounts)[256]);
void CountSampledHues_C(const Nv12Rows& image, int32_t width, int32_t height, int32_t step,
                        const HueCountTables& tables, uint32_t (&hueCounts)[256]);
#if VT_HAS_SSE2
void CountSampledHues_SSE2(const Nv12Rows& image, int32_t width, int32_t height, int32_t step,
                           const HueCountTables& tables, uint32_t (&hueCounts)[256]);
#endif
#if VT_HAS_AVX2
// Sixteen blocks at a time; groups whose pixels clamp no channel read the
// chroma table. Only for processors where CpuHasAvx2().
void CountSampledHues_AVX2(const Nv12Rows& image, int32_t width, int32_t height, int32_t step,
                           const HueCountTables& tables, uint32_t (&hueCounts)[256]);
#endif

// The four per-position count tables added into one.
inline void SumPositionCounts(const uint32_t (&counts)[4][256], uint32_t (&hueCounts)[256]) {
  for (int32_t hue = 0; hue < 256; ++hue) {
    hueCounts[hue] = counts[0][hue] + counts[1][hue] + counts[2][hue] + counts[3][hue];
  }
}
#if VT_HAS_NEON
void CountSampledHues_NEON(const Nv12Rows& image, int32_t width, int32_t height, int32_t step,
                           const HueCountTables& tables, uint32_t (&hueCounts)[256]);
#endif

// The red and blue terms of ChromaOffsetsOf in 16-bit arithmetic, for
// -128 <= u, v <= 127: floor(1434 v / 1024) = v + floor(205 v / 512) and
// floor(1813 u / 1024) = 2 u + floor(-235 u / 1024); the products stay
// within 16 bits and an arithmetic right shift is the floor.
inline int16_t RedOffset(int16_t v) { return static_cast<int16_t>(v + (static_cast<int16_t>(205 * v) >> 9)); }
inline int16_t BlueOffset(int16_t u) {
  return static_cast<int16_t>(2 * u + (static_cast<int16_t>(-235 * u) >> 10));
}
// The green term needs 32 bits (|348 u + 727 v| < 2^18); the shift is the
// floor of FloorDiv1024 without its branches.
inline int16_t GreenOffset(int16_t u, int16_t v) {
  return static_cast<int16_t>((-348 * static_cast<int32_t>(u) - 727 * static_cast<int32_t>(v)) >> 10);
}
static_assert((-1 >> 1) == -1, "the offsets take >> on negative values as the floor");

inline int16_t ClampByte(int16_t value) { return std::min<int16_t>(std::max<int16_t>(value, 0), 255); }

// The byte the vector forms pad the last group of a row with, in the lumas
// and the chroma: a grey that clamps no channel, so that the padding blocks
// leave a group of unclamped blocks on the path of one index per block.
constexpr uint8_t kHuePaddingByte = 128;

// The hue byte of a pixel of that padding.
inline int32_t PaddingHue(const uint8_t* hueByDifference) {
  const int16_t u = kHuePaddingByte - 128;
  const int16_t v = kHuePaddingByte - 128;
  const int16_t r = ClampByte(static_cast<int16_t>(kHuePaddingByte + RedOffset(v)));
  const int16_t g = ClampByte(static_cast<int16_t>(kHuePaddingByte + GreenOffset(u, v)));
  const int16_t b = ClampByte(static_cast<int16_t>(kHuePaddingByte + BlueOffset(u)));
  return hueByDifference[HueByDifferenceIndex(r, g, b)];
}

}  // namespace QVVimoraTag

#endif  // VIMORATAG_THEME_HUE_COUNT_H
