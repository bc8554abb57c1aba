// The SSE2 form of ShiftedHashDistance, by correlation. For 0/1 cells the
// mismatches of a shift are the set cells of both overlaps less twice the
// cells set in both:
//   d1(k) = sum a[j + k] + sum b[j] - 2 X(k),  d2(k) = sum b[j + k] + sum a[j] - 2 X(-k)
// over j = 0 .. 143 - k, with X(m) = sum over i of a[i] b[i - m]. All 143
// values of X come from one pass over the set cells of a: each adds the
// window of b around it to 143 byte counters, 16 at a time. The distance is
// the same with a and b swapped (d1 and d2 trade places), so the hash with
// fewer set cells is the one walked.
#include "core/simd.h"

#if VT_HAS_SSE2

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/constants.h"
#include "similarity/hash_bits.h"
#include "similarity/hash_distance.h"

namespace QVVimoraTag {

namespace {

constexpr int kChunks = 9;                     // 144 cells as bytes, 16 at a time
constexpr int kLag = kHashDistanceShifts - 1;  // X(m) for m = -71 .. 71 at counter 71 - m
constexpr int kPad = 80;                       // zero bytes before and after the cells
constexpr int kPaddedBytes = kPad + kHashCellCount + kPad;

// A hash as bytes, with zeros around it so that every window of 144 bytes
// starting from cell -71 up to cell 72 can be loaded whole.
struct PaddedCells {
  alignas(16) uint8_t bytes[kPaddedBytes];
  uint32_t setMask[kChunks];  // bit j of mask g: cell 16 g + j is set
  int ones;
  const uint8_t* Cells() const { return bytes + kPad; }
};

// Narrows the cells to bytes (exact for 0 and 1); false when some cell is
// neither (c & ~1 is 0 exactly for those).
bool PadCells(const int32_t* cells, PaddedCells& out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i notOne = _mm_set1_epi32(~1);
  for (int i = 0; i < kPad; i += 16) {
    _mm_store_si128(reinterpret_cast<__m128i*>(out.bytes + i), zero);
    _mm_store_si128(reinterpret_cast<__m128i*>(out.bytes + kPad + kHashCellCount + i), zero);
  }
  __m128i others = zero;
  __m128i ones = zero;
  for (int g = 0; g < kChunks; ++g) {
    const __m128i* p = reinterpret_cast<const __m128i*>(cells + 16 * g);
    const __m128i c0 = _mm_loadu_si128(p);
    const __m128i c1 = _mm_loadu_si128(p + 1);
    const __m128i c2 = _mm_loadu_si128(p + 2);
    const __m128i c3 = _mm_loadu_si128(p + 3);
    others =
        _mm_or_si128(others, _mm_and_si128(_mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3)), notOne));
    const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(c0, c1), _mm_packs_epi32(c2, c3));
    _mm_store_si128(reinterpret_cast<__m128i*>(out.bytes + kPad + 16 * g), bytes);
    out.setMask[g] = static_cast<uint32_t>(_mm_movemask_epi8(_mm_slli_epi16(bytes, 7)));
    ones = _mm_add_epi64(ones, _mm_sad_epu8(bytes, zero));
  }
  out.ones = _mm_cvtsi128_si32(ones) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(ones, ones));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(others, zero)) == 0xFFFF;
}

inline __m128i Window(const uint8_t* w, int chunk) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 16 * chunk));
}

// Counter u = sum over the set cells i of first of second[i + u - 71], for
// u = 0 .. 143 (143 is not used). A counter reaches at most 144: bytes hold
// it. The nine vectors of counters are named one by one so that they stay in
// registers through the whole pass.
void Correlate(const PaddedCells& first, const PaddedCells& second, uint8_t* counters) {
  __m128i x0 = _mm_setzero_si128();
  __m128i x1 = x0;
  __m128i x2 = x0;
  __m128i x3 = x0;
  __m128i x4 = x0;
  __m128i x5 = x0;
  __m128i x6 = x0;
  __m128i x7 = x0;
  __m128i x8 = x0;
  const uint8_t* const windows = second.Cells() - kLag;
  for (int g = 0; g < kChunks; ++g) {
    for (uint32_t m = first.setMask[g]; m != 0; m &= m - 1) {
      const uint8_t* const w = windows + 16 * g + __builtin_ctz(m);
      x0 = _mm_add_epi8(x0, Window(w, 0));
      x1 = _mm_add_epi8(x1, Window(w, 1));
      x2 = _mm_add_epi8(x2, Window(w, 2));
      x3 = _mm_add_epi8(x3, Window(w, 3));
      x4 = _mm_add_epi8(x4, Window(w, 4));
      x5 = _mm_add_epi8(x5, Window(w, 5));
      x6 = _mm_add_epi8(x6, Window(w, 6));
      x7 = _mm_add_epi8(x7, Window(w, 7));
      x8 = _mm_add_epi8(x8, Window(w, 8));
    }
  }
  const __m128i all[kChunks] = {x0, x1, x2, x3, x4, x5, x6, x7, x8};
  for (int j = 0; j < kChunks; ++j) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(counters + 16 * j), all[j]);
  }
}

// Shifts are taken 16 at a time: 5 groups cover the 72 shifts, the 8 lanes
// past them are forced to a count that cannot win.
constexpr int kShiftGroups = 5;
constexpr int kShiftLanes = 16 * kShiftGroups;

struct LaneScale {
  alignas(16) float f[kShiftLanes];
};

// hash_bits::kScale for the shifts, 1 for the lanes past them.
constexpr LaneScale MakeLaneScale() {
  LaneScale t{};
  for (int k = 0; k < kShiftLanes; ++k) {
    t.f[k] = k < kHashDistanceShifts ? 144.0f / static_cast<float>(kHashCellCount - k) : 1.0f;
  }
  return t;
}

inline constexpr LaneScale kLaneScale = MakeLaneScale();

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Bytes 15 .. 0 of v as bytes 0 .. 15.
inline __m128i Reverse(__m128i v) {
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// The 16 bytes that end at p[15], in reverse order: lane t holds p[15 - t].
inline __m128i LoadReversed(const uint8_t* p) { return Reverse(Load(p)); }

// Running byte sums within the vector: lane t = v[0] + ... + v[t].
inline __m128i InclusiveSums(__m128i v) {
  v = _mm_add_epi8(v, _mm_slli_si128(v, 1));
  v = _mm_add_epi8(v, _mm_slli_si128(v, 2));
  v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
  return _mm_add_epi8(v, _mm_slli_si128(v, 8));
}

// Byte 15 of v in every lane.
inline __m128i LastLane(__m128i v) {
  v = _mm_unpackhi_epi8(v, v);
  v = _mm_unpackhi_epi16(v, v);
  return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3));
}

// The scaled counts of 16 shifts from their mismatch counts (bytes), folded
// into the running smallest (16-bit lanes).
inline __m128i FoldScaled(__m128i best, __m128i counts, const float* scale) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i words[2] = {_mm_unpacklo_epi8(counts, zero), _mm_unpackhi_epi8(counts, zero)};
  for (int h = 0; h < 2; ++h) {
    const __m128 lo = _mm_cvtepi32_ps(_mm_unpacklo_epi16(words[h], zero));
    const __m128 hi = _mm_cvtepi32_ps(_mm_unpackhi_epi16(words[h], zero));
    const __m128i e0 = _mm_cvttps_epi32(_mm_mul_ps(_mm_load_ps(scale + 8 * h), lo));
    const __m128i e1 = _mm_cvttps_epi32(_mm_mul_ps(_mm_load_ps(scale + 8 * h + 4), hi));
    best = _mm_min_epi16(best, _mm_packs_epi32(e0, e1));
  }
  return best;
}

// The smallest scaled mismatch count over both directions of every shift,
// with first = a and second = b: X(k) at counter 71 - k, X(-k) at 71 + k.
// For shift k, lane k: the set cells of both overlaps are all set cells less
// those of a[0..k) and b[144-k..144) (forward), or of b[0..k) and
// a[144-k..144) (backward): running sums of a with b reversed, and of b with
// a reversed. Every value stays in 0 .. 144, so byte arithmetic is exact.
int32_t SmallestScaledFromCorrelation(const PaddedCells& first, const PaddedCells& second,
                                      const uint8_t* counters) {
  const uint8_t* const a = first.Cells();
  const uint8_t* const b = second.Cells();
  const __m128i total = _mm_set1_epi8(static_cast<char>(first.ones + second.ones));
  __m128i forwardBefore = _mm_setzero_si128();  // set cells left out by the shifts of earlier groups
  __m128i backwardBefore = forwardBefore;
  __m128i best = _mm_set1_epi16(kHashCellCount);
  for (int q = 0; q < kShiftGroups; ++q) {
    const int t0 = 16 * q;
    // Lane t: a[t] + b[143 - t], and b[t] + a[143 - t].
    const __m128i forwardCells = _mm_add_epi8(Load(a + t0), LoadReversed(b + kHashCellCount - 16 - t0));
    const __m128i backwardCells = _mm_add_epi8(Load(b + t0), LoadReversed(a + kHashCellCount - 16 - t0));
    const __m128i forwardUpTo = _mm_add_epi8(forwardBefore, InclusiveSums(forwardCells));
    const __m128i backwardUpTo = _mm_add_epi8(backwardBefore, InclusiveSums(backwardCells));
    // Left out before shift t: the sums up to t less cell t itself.
    const __m128i forwardSet = _mm_add_epi8(_mm_sub_epi8(total, forwardUpTo), forwardCells);
    const __m128i backwardSet = _mm_add_epi8(_mm_sub_epi8(total, backwardUpTo), backwardCells);
    const __m128i both = LoadReversed(counters + kLag - 15 - t0);  // lane t: X(t)
    const __m128i other = Load(counters + kLag + t0);              // lane t: X(-t)
    const __m128i forward = _mm_sub_epi8(forwardSet, _mm_add_epi8(both, both));
    const __m128i backward = _mm_sub_epi8(backwardSet, _mm_add_epi8(other, other));
    __m128i counts = _mm_min_epu8(forward, backward);
    if (q == kShiftGroups - 1) {
      // Lanes 72 .. 79 are no shifts: 255 scaled by 1 exceeds any distance.
      counts = _mm_or_si128(counts, _mm_set_epi32(-1, -1, 0, 0));
    }
    best = FoldScaled(best, counts, kLaneScale.f + t0);
    forwardBefore = LastLane(forwardUpTo);
    backwardBefore = LastLane(backwardUpTo);
  }
  best = _mm_min_epi16(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
  best = _mm_min_epi16(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
  best = _mm_min_epi16(best, _mm_shufflelo_epi16(best, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<int16_t>(_mm_cvtsi128_si32(best) & 0xFFFF);
}

}  // namespace

int32_t ShiftedHashDistance_SSE2(const int32_t* a, const int32_t* b) {
  PaddedCells cellsA;
  PaddedCells cellsB;
  if (!PadCells(a, cellsA) || !PadCells(b, cellsB)) {
    return ShiftedHashDistance_C(a, b);
  }
  const PaddedCells& first = cellsA.ones <= cellsB.ones ? cellsA : cellsB;
  const PaddedCells& second = cellsA.ones <= cellsB.ones ? cellsB : cellsA;
  // The counters with 16 bytes of room on either side for the shift groups'
  // loads past counters 0 and 143 (lanes that are forced out).
  alignas(16) uint8_t counters[16 + 16 * kChunks + 16] = {};
  Correlate(first, second, counters + 16);
  return SmallestScaledFromCorrelation(first, second, counters + 16);
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_SSE2
