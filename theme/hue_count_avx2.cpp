// The AVX2 form of the per-frame hue count: sixteen blocks at a time, their
// lumas and chroma pairs picked out of the source rows with shifts and word
// blends, the conversion in 16-bit lanes as in the SSE2 form. A group whose
// pixels clamp no channel takes its hues from the chroma table, indexed by
// the blocks' chroma pairs as they stand; the others take one index per
// pixel (per block, in a set of eight that clamps nowhere). The difference
// table is read with scalar loads (on this class of processor a gather costs
// more than its eight loads). The blocks after the last whole group of a row
// are counted as a group padded with grey.
#include "core/simd.h"

#if VT_HAS_AVX2

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "theme/hue_count.h"

namespace QVVimoraTag {

namespace {

constexpr int32_t kGroupBlocks = 16;
constexpr int32_t kSampleStep = 8;  // the only step the vector form takes
constexpr int32_t kGroupBytes = kGroupBlocks * kSampleStep;

// HueByDifferenceIndex less its value for r - g = g - b = 0.
constexpr int32_t kIndexBias = (255 << kHueDifferenceShift) + 255;

// Eight count tables: successive counts of one hue, frequent since
// neighbouring blocks mostly share it, then rarely wait for one another.
constexpr int32_t kCountTables = 8;
using CountTables = uint32_t[kCountTables][256];

}  // namespace

VT_AVX2_BEGIN

namespace {

// Bytes 0 and 1 of each of the sixteen 8-byte groups at p, as sixteen 16-bit
// lanes, first byte in the low half. Each 32-byte load holds four pairs, at
// words 0 and 4 of each 128-bit half; shifting the second, third and fourth
// loads by one, two and three words lines their pairs up beside the first's,
// and word blends merge them. The lanes hold the groups in the order
// 0 4 8 12 1 5 9 13 | 2 6 10 14 3 7 11 15: the same for every row read, so
// lane k of the lumas and of the chroma still belong to one block.
inline __m256i FirstPairs(const uint8_t* p) {
  const __m256i* q = reinterpret_cast<const __m256i*>(p);
  const __m256i a = _mm256_loadu_si256(q);
  const __m256i b = _mm256_slli_si256(_mm256_loadu_si256(q + 1), 2);
  const __m256i c = _mm256_slli_si256(_mm256_loadu_si256(q + 2), 4);
  const __m256i d = _mm256_slli_si256(_mm256_loadu_si256(q + 3), 6);
  const __m256i ab = _mm256_blend_epi16(a, b, 0x22);
  const __m256i cd = _mm256_blend_epi16(c, d, 0x88);
  return _mm256_blend_epi16(ab, cd, 0xCC);
}

inline __m256i Low(__m256i pairs) { return _mm256_and_si256(pairs, _mm256_set1_epi16(0x00FF)); }
inline __m256i High(__m256i pairs) { return _mm256_srli_epi16(pairs, 8); }

struct Offsets {
  __m256i r;
  __m256i g;
  __m256i b;
};

// RedOffset, GreenOffset and BlueOffset of sixteen chroma pairs (centred).
inline Offsets OffsetsOf(__m256i u, __m256i v) {
  Offsets o;
  o.r = _mm256_add_epi16(v, _mm256_srai_epi16(_mm256_mullo_epi16(v, _mm256_set1_epi16(205)), 9));
  o.b = _mm256_add_epi16(_mm256_add_epi16(u, u),
                         _mm256_srai_epi16(_mm256_mullo_epi16(u, _mm256_set1_epi16(-235)), 10));
  // The unpacks and the pack work within each 128-bit half: the lanes come
  // back in their order.
  const __m256i weights = _mm256_set1_epi32(static_cast<int32_t>(
      (static_cast<uint32_t>(-727 & 0xFFFF) << 16) | static_cast<uint32_t>(-348 & 0xFFFF)));
  const __m256i lo = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(u, v), weights), 10);
  const __m256i hi = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(u, v), weights), 10);
  o.g = _mm256_packs_epi32(lo, hi);
  return o;
}

// HueByDifferenceIndex(r, g, b) - kIndexBias of sixteen pixels, as two sets
// of eight 32-bit lanes.
inline void IndicesOf(__m256i r, __m256i g, __m256i b, __m256i* index) {
  const __m256i rg = _mm256_sub_epi16(r, g);
  const __m256i gb = _mm256_sub_epi16(g, b);
  const __m256i scale = _mm256_set1_epi32(static_cast<int32_t>((1u << kHueDifferenceShift) << 16 | 1u));
  index[0] = _mm256_madd_epi16(_mm256_unpacklo_epi16(gb, rg), scale);
  index[1] = _mm256_madd_epi16(_mm256_unpackhi_epi16(gb, rg), scale);
}

// The same for two sets of sixteen pixels (lumas a and b) of the same blocks:
// the unsigned saturating pack clamps a channel of all thirty-two at once
// (within each 128-bit half, so a's lanes come back with the low unpack and
// b's with the high one).
inline void IndexPixelPairs(__m256i lumaA, __m256i lumaB, const Offsets& o, __m256i* indexA,
                            __m256i* indexB) {
  const __m256i r = _mm256_packus_epi16(_mm256_add_epi16(lumaA, o.r), _mm256_add_epi16(lumaB, o.r));
  const __m256i g = _mm256_packus_epi16(_mm256_add_epi16(lumaA, o.g), _mm256_add_epi16(lumaB, o.g));
  const __m256i b = _mm256_packus_epi16(_mm256_add_epi16(lumaA, o.b), _mm256_add_epi16(lumaB, o.b));
  const __m256i zero = _mm256_setzero_si256();
  IndicesOf(_mm256_unpacklo_epi8(r, zero), _mm256_unpacklo_epi8(g, zero), _mm256_unpacklo_epi8(b, zero),
            indexA);
  IndicesOf(_mm256_unpackhi_epi8(r, zero), _mm256_unpackhi_epi8(g, zero), _mm256_unpackhi_epi8(b, zero),
            indexB);
}

// Index k of the eight in four pairs: the low and the high half of a 64-bit
// lane.
template <std::size_t Lane>
inline int32_t LaneOf(const int64_t (&pairs)[4]) {
  return static_cast<int32_t>(Lane % 2 == 0 ? pairs[Lane / 2] : pairs[Lane / 2] >> 32);
}

// The counts of eight blocks or pixels, weight each: lane k into table
// (First + k) % kCountTables. Written out, since a loop's counter and branch
// would add to the instructions of each count, and the table offsets are
// constants.
template <int32_t First, std::size_t... Lane>
__attribute__((always_inline)) inline void CountLanes(const uint8_t* centredTable, const int64_t (&pairs)[4],
                                                      uint32_t weight, CountTables& counts,
                                                      std::index_sequence<Lane...>) {
  ((counts[(First + static_cast<int32_t>(Lane)) % kCountTables][centredTable[LaneOf<Lane>(pairs)]] += weight),
   ...);
}

// The indices are taken out of the vector two at a time through 64-bit
// moves into registers: stored and read back instead, each would be one
// more load, and the loads (index, hue byte, count) are what the counts wait
// for.
template <int32_t First>
__attribute__((always_inline)) inline void CountEight(const uint8_t* centredTable, __m256i index,
                                                      uint32_t weight, CountTables& counts) {
  const __m128i low = _mm256_castsi256_si128(index);
  const __m128i high = _mm256_extracti128_si256(index, 1);
  const int64_t pairs[4] = {_mm_cvtsi128_si64(low), _mm_extract_epi64(low, 1), _mm_cvtsi128_si64(high),
                            _mm_extract_epi64(high, 1)};
  CountLanes<First>(centredTable, pairs, weight, counts, std::make_index_sequence<8>());
}

// The blocks of the group where a channel of one of the four pixels clamps,
// as the sign bits of the 16-bit lanes of a byte mask. Where none clamps, a
// block's pixels differ by their luma alone, which shifts all three channels
// alike: the differences, and so the index, are those of the chroma offsets
// (the index of luma 0 without the clamps). Most blocks of a real frame are
// like that; they take a quarter of the look-ups and counts, and their
// indices need no luma.
inline uint32_t ClampingBlocks(__m256i top, __m256i bottom, const Offsets& o) {
  const __m256i lowest = _mm256_min_epu8(top, bottom);
  const __m256i highest = _mm256_max_epu8(top, bottom);
  const __m256i lumaMin = _mm256_min_epi16(Low(lowest), High(lowest));
  const __m256i lumaMax = _mm256_max_epi16(Low(highest), High(highest));
  const __m256i offsetMin = _mm256_min_epi16(_mm256_min_epi16(o.r, o.g), o.b);
  const __m256i offsetMax = _mm256_max_epi16(_mm256_max_epi16(o.r, o.g), o.b);
  // Negative where some channel falls below 0 or rises above 255.
  const __m256i below = _mm256_add_epi16(lumaMin, offsetMin);
  const __m256i above = _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_add_epi16(lumaMax, offsetMax));
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(below, above))) & 0xAAAAAAAAu;
}

// The bits of ClampingBlocks for the blocks of index sets [0] and [1]
// (IndicesOf: the low and the high four 16-bit lanes of each 128-bit half).
constexpr uint32_t kFirstEightBlocks = 0x00FF00FFu;
constexpr uint32_t kSecondEightBlocks = 0xFF00FF00u;

// Sixteen blocks none of whose pixels clamps, weight 4 each, word k of uv
// into table k % kCountTables: their chroma pairs index the chroma table
// directly. The compiler takes each word straight out of the register
// (faster here than one store and sixteen loads from the stack).
template <std::size_t... Word>
__attribute__((always_inline)) inline void CountByChroma(const uint8_t* hueByChroma, __m256i uv,
                                                         CountTables& counts, std::index_sequence<Word...>) {
  ((counts[Word % kCountTables][hueByChroma[_mm256_extract_epi16(uv, static_cast<int>(Word))]] += 4), ...);
}

// Eight blocks of four pixels, position i counted from table 2 i on, or all
// four pixels at once from the first position's index where none clamps.
template <int32_t First>
__attribute__((always_inline)) inline void CountEightBlocks(const uint8_t* centredTable, bool clamps,
                                                            const __m256i (&index)[4], CountTables& counts) {
  if (!clamps) {
    CountEight<First>(centredTable, index[0], 4, counts);
    return;
  }
  CountEight<0>(centredTable, index[0], 1, counts);
  CountEight<2>(centredTable, index[1], 1, counts);
  CountEight<4>(centredTable, index[2], 1, counts);
  CountEight<6>(centredTable, index[3], 1, counts);
}

// One group of sixteen blocks at x: every byte of the 128 read lies inside
// the row. The blocks of the two sets of eight are neighbours (IndicesOf):
// their counts start at tables 0 and 4.
__attribute__((always_inline)) inline void CountGroup(const uint8_t* luma0, const uint8_t* luma1,
                                                      const uint8_t* chroma, const uint8_t* centredTable,
                                                      const uint8_t* hueByChroma, CountTables& counts) {
  const __m256i centre = _mm256_set1_epi16(128);
  const __m256i top = FirstPairs(luma0);
  const __m256i bottom = FirstPairs(luma1);
  const __m256i uv = FirstPairs(chroma);
  const Offsets o = OffsetsOf(_mm256_sub_epi16(Low(uv), centre), _mm256_sub_epi16(High(uv), centre));
  const uint32_t clamping = ClampingBlocks(top, bottom, o);
  if (clamping == 0) {
    CountByChroma(hueByChroma, uv, counts, std::make_index_sequence<kGroupBlocks>());
    return;
  }
  __m256i index[4][2];
  IndexPixelPairs(Low(top), High(top), o, index[0], index[1]);
  IndexPixelPairs(Low(bottom), High(bottom), o, index[2], index[3]);
  const __m256i first[4] = {index[0][0], index[1][0], index[2][0], index[3][0]};
  const __m256i second[4] = {index[0][1], index[1][1], index[2][1], index[3][1]};
  CountEightBlocks<0>(centredTable, (clamping & kFirstEightBlocks) != 0, first, counts);
  CountEightBlocks<4>(centredTable, (clamping & kSecondEightBlocks) != 0, second, counts);
}

// The blocks after the last whole group of a row: their bytes copied into a
// group of padding (with the byte past an odd width, as the row's last block
// reads it), counted as a whole group, and the padding blocks' pixels, all
// of one hue, taken off again. The counts are modulo 2^32, so taking them
// off one table whatever tables they went to leaves every sum right.
void CountRowTail(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* chroma, int32_t x, int32_t width,
                  const HueCountTables& tables, CountTables& counts) {
  const uint8_t* const hueByDifference = tables.byDifference;
  const int32_t bytes = width - x;
  if (bytes <= 0) {
    return;
  }
  const std::size_t copied = static_cast<std::size_t>(bytes + (bytes & 1));
  alignas(32) uint8_t rows[3][kGroupBytes];
  std::memset(rows, kHuePaddingByte, sizeof(rows));
  std::memcpy(rows[0], luma0 + x, copied);
  std::memcpy(rows[1], luma1 + x, copied);
  std::memcpy(rows[2], chroma + x, copied);
  CountGroup(rows[0], rows[1], rows[2], hueByDifference + kIndexBias, tables.byChroma, counts);
  const int32_t blocks = (bytes + kSampleStep - 1) / kSampleStep;
  counts[0][PaddingHue(hueByDifference)] -= static_cast<uint32_t>(4 * (kGroupBlocks - blocks));
}

// The tables cleared and added with whole vectors, the loops over the tables
// unrolled. Left to the compiler, the sum loops over the tables inside the
// loop over the hues, and the clearing becomes a string instruction of 1 024
// eight-byte steps.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
void ClearCounts(CountTables& counts) {
  const __m256i zero = _mm256_setzero_si256();
  for (int32_t hue = 0; hue < 256; hue += 8) {
#pragma GCC unroll 8
    for (int32_t table = 0; table < kCountTables; ++table) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(&counts[table][hue]), zero);
    }
  }
}

void SumCounts(const CountTables& counts, uint32_t (&hueCounts)[256]) {
  for (int32_t hue = 0; hue < 256; hue += 8) {
    __m256i sum = _mm256_load_si256(reinterpret_cast<const __m256i*>(&counts[0][hue]));
#pragma GCC unroll 8
    for (int32_t table = 1; table < kCountTables; ++table) {
      sum = _mm256_add_epi32(sum, _mm256_load_si256(reinterpret_cast<const __m256i*>(&counts[table][hue])));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&hueCounts[hue]), sum);
  }
}

}  // namespace

void CountSampledHues_AVX2(const Nv12Rows& image, int32_t width, int32_t height, int32_t step,
                           const HueCountTables& tables, uint32_t (&hueCounts)[256]) {
  if (step != kSampleStep) {
    CountSampledHues_C(image, width, height, step, tables, hueCounts);
    return;
  }
  alignas(32) CountTables counts;
  ClearCounts(counts);
  const uint8_t* const centredTable = tables.byDifference + kIndexBias;
  const uint8_t* const hueByChroma = tables.byChroma;
  for (int32_t y = 0; y < height - 1; y += kSampleStep) {
    const uint8_t* const luma0 = image.luma + image.pitch * y;
    const uint8_t* const luma1 = luma0 + image.pitch;
    const uint8_t* const chroma = image.chroma + image.pitch * (y / 2);
    int32_t x = 0;
    for (; x + kGroupBytes <= width; x += kGroupBytes) {
      CountGroup(luma0 + x, luma1 + x, chroma + x, centredTable, hueByChroma, counts);
    }
    CountRowTail(luma0, luma1, chroma, x, width, tables, counts);
  }
  SumCounts(counts, hueCounts);
}

VT_AVX2_END

}  // namespace QVVimoraTag

#endif  // VT_HAS_AVX2
