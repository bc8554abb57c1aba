// The SSE2 form of the per-frame hue count: eight blocks at a time, their
// lumas and chroma pairs picked out of the source rows with shuffles, the
// conversion in 16-bit lanes, the difference-table index in 32-bit lanes.
#include "core/simd.h"

#if VT_HAS_SSE2

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "theme/hue_count.h"

namespace QVVimoraTag {

namespace {

constexpr int32_t kGroupBlocks = 8;
constexpr int32_t kSampleStep = 8;  // the only step the vector form takes
constexpr int32_t kGroupBytes = kGroupBlocks * kSampleStep;

// Bytes 0 and 1 of each of the eight 8-byte groups at p, as eight 16-bit
// lanes: first byte in the low half of each lane. The lanes hold the groups
// in the order 0, 2, 1, 3, 4, 6, 5, 7: the same for every row read, so lane
// k of the lumas and of the chroma still belong to one block, and the
// counts do not depend on the order of the blocks.
inline __m128i FirstPairs(const uint8_t* p) {
  const __m128i* q = reinterpret_cast<const __m128i*>(p);
  const __m128i a = _mm_loadu_si128(q);
  const __m128i b = _mm_loadu_si128(q + 1);
  const __m128i c = _mm_loadu_si128(q + 2);
  const __m128i d = _mm_loadu_si128(q + 3);
  // Words 0 and 4 of each load hold the pairs of its two groups.
  const __m128i ab = _mm_unpacklo_epi32(_mm_unpacklo_epi16(a, b), _mm_unpackhi_epi16(a, b));
  const __m128i cd = _mm_unpacklo_epi32(_mm_unpacklo_epi16(c, d), _mm_unpackhi_epi16(c, d));
  return _mm_unpacklo_epi64(ab, cd);
}

inline __m128i Low(__m128i pairs) { return _mm_and_si128(pairs, _mm_set1_epi16(0x00FF)); }
inline __m128i High(__m128i pairs) { return _mm_srli_epi16(pairs, 8); }

struct Offsets {
  __m128i r;
  __m128i g;
  __m128i b;
};

// RedOffset, GreenOffset and BlueOffset of eight chroma pairs (centred).
inline Offsets OffsetsOf(__m128i u, __m128i v) {
  Offsets o;
  o.r = _mm_add_epi16(v, _mm_srai_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(205)), 9));
  o.b = _mm_add_epi16(_mm_add_epi16(u, u), _mm_srai_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(-235)), 10));
  const __m128i weights = _mm_set_epi16(-727, -348, -727, -348, -727, -348, -727, -348);
  const __m128i lo = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(u, v), weights), 10);
  const __m128i hi = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(u, v), weights), 10);
  o.g = _mm_packs_epi32(lo, hi);
  return o;
}

// HueByDifferenceIndex(r, g, b) - kIndexBias of eight pixels from their
// clamped channels, into index[0..8).
inline void StoreIndices(__m128i r, __m128i g, __m128i b, int32_t* index) {
  const __m128i rg = _mm_sub_epi16(r, g);
  const __m128i gb = _mm_sub_epi16(g, b);
  // (rg << 9) + gb as one multiply-add of the interleaved pair; the bias of
  // both differences is in the table pointer (kIndexBias).
  const __m128i scale = _mm_set_epi16(1 << kHueDifferenceShift, 1, 1 << kHueDifferenceShift, 1,
                                      1 << kHueDifferenceShift, 1, 1 << kHueDifferenceShift, 1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(index), _mm_madd_epi16(_mm_unpacklo_epi16(gb, rg), scale));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(index + 4), _mm_madd_epi16(_mm_unpackhi_epi16(gb, rg), scale));
}

// The same for two sets of eight pixels (lumas a and b) of the same blocks:
// the unsigned saturating pack clamps a channel of all sixteen at once.
inline void IndexPixelPairs(__m128i lumaA, __m128i lumaB, const Offsets& o, int32_t* indexA,
                            int32_t* indexB) {
  const __m128i r = _mm_packus_epi16(_mm_add_epi16(lumaA, o.r), _mm_add_epi16(lumaB, o.r));
  const __m128i g = _mm_packus_epi16(_mm_add_epi16(lumaA, o.g), _mm_add_epi16(lumaB, o.g));
  const __m128i b = _mm_packus_epi16(_mm_add_epi16(lumaA, o.b), _mm_add_epi16(lumaB, o.b));
  const __m128i zero = _mm_setzero_si128();
  StoreIndices(_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(b, zero), indexA);
  StoreIndices(_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(b, zero), indexB);
}

// HueByDifferenceIndex less its value for r - g = g - b = 0.
constexpr int32_t kIndexBias = (255 << kHueDifferenceShift) + 255;

// The look-ups of block k of a group, one count table per pixel position.
inline void CountGroupBlock(const int32_t (&index)[4][kGroupBlocks], int32_t k, const uint8_t* centredTable,
                            uint32_t (&counts)[4][256]) {
  ++counts[0][centredTable[index[0][k]]];
  ++counts[1][centredTable[index[1][k]]];
  ++counts[2][centredTable[index[2][k]]];
  ++counts[3][centredTable[index[3][k]]];
}

// The look-ups of a whole group: the indices are read back from memory, one
// load each (the barrier keeps the compiler from taking them out of the
// vector registers lane by lane, which costs more), and the eight blocks are
// written out, since a loop's counter and branch would add a quarter to the
// three instructions of each look-up.
inline void CountGroup(const int32_t (&index)[4][kGroupBlocks], const uint8_t* centredTable,
                       uint32_t (&counts)[4][256]) {
#if defined(__GNUC__)
  asm volatile("" : : "r"(&index[0][0]) : "memory");
#endif
  static_assert(kGroupBlocks == 8, "eight blocks per group");
  CountGroupBlock(index, 0, centredTable, counts);
  CountGroupBlock(index, 1, centredTable, counts);
  CountGroupBlock(index, 2, centredTable, counts);
  CountGroupBlock(index, 3, centredTable, counts);
  CountGroupBlock(index, 4, centredTable, counts);
  CountGroupBlock(index, 5, centredTable, counts);
  CountGroupBlock(index, 6, centredTable, counts);
  CountGroupBlock(index, 7, centredTable, counts);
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

// The blocks of one sampled row pair from x on, counted per pixel position
// of the block.
void CountSampledRow(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* chroma, int32_t x,
                     int32_t width, const uint8_t* hueByDifference, uint32_t (&counts)[4][256]) {
  const __m128i centre = _mm_set1_epi16(128);
  const uint8_t* const centredTable = hueByDifference + kIndexBias;
  // Whole groups only: every byte of the 64 loaded lies inside the row.
  for (; x + kGroupBytes <= width; x += kGroupBytes) {
    const __m128i top = FirstPairs(luma0 + x);
    const __m128i bottom = FirstPairs(luma1 + x);
    const __m128i uv = FirstPairs(chroma + x);
    const Offsets o = OffsetsOf(_mm_sub_epi16(Low(uv), centre), _mm_sub_epi16(High(uv), centre));
    alignas(16) int32_t index[4][kGroupBlocks];
    IndexPixelPairs(Low(top), High(top), o, index[0], index[1]);
    IndexPixelPairs(Low(bottom), High(bottom), o, index[2], index[3]);
    CountGroup(index, centredTable, counts);
  }
  for (; x < width; x += kSampleStep) {
    CountBlock(luma0, luma1, chroma, x, hueByDifference, counts);
  }
}

}  // namespace

void CountSampledHues_SSE2(const Nv12Rows& image, int32_t width, int32_t height, int32_t step,
                           const HueCountTables& tables, uint32_t (&hueCounts)[256]) {
  if (step != kSampleStep) {
    CountSampledHues_C(image, width, height, step, tables, hueCounts);
    return;
  }
  const uint8_t* const hueByDifference = tables.byDifference;
  uint32_t counts[4][256] = {};
  for (int32_t y = 0; y < height - 1; y += kSampleStep) {
    const uint8_t* const luma0 = image.luma + image.pitch * y;
    const uint8_t* const chroma = image.chroma + image.pitch * (y / 2);
    CountSampledRow(luma0, luma0 + image.pitch, chroma, 0, width, hueByDifference, counts);
  }
  SumPositionCounts(counts, hueCounts);
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_SSE2
