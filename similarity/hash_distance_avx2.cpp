// The AVX2 form of ShiftedHashDistance: the bit form, four shifts at a time.
// Each 64-bit lane holds one shift: the words of the moved hash come from
// per-lane shifts of the other hash's words (a shift by 64 or more gives 0,
// which the word edges need), the mismatches from XOR and a population count
// by nibble look-ups, summed per lane. The cells past a shift's overlap are
// masked out of the compared hash (the moved one is clear there already).
// Per shift, the smaller count of the two directions is scaled, as the
// other forms do, and the smallest kept.
#include "core/simd.h"

#if VT_HAS_AVX2

#include <immintrin.h>

#include <cstdint>
#include <utility>

#include "core/constants.h"
#include "similarity/hash_bits.h"
#include "similarity/hash_distance.h"

namespace QVVimoraTag {

namespace {

constexpr int kPairs = kHashDistanceShifts / 8;  // shifts 8 q .. 8 q + 7 in one vector of counts
static_assert(kHashDistanceShifts % 8 == 0, "the shifts fill whole vectors of counts");
static_assert(kHashCellCount == 144, "the word layout below is that of 144 cells");

// Lane 2 i of pair q: shift 8 q + i; lane 2 i + 1: shift 8 q + 4 + i.
struct PairScale {
  alignas(32) float f[kHashDistanceShifts];
};

constexpr PairScale MakePairScale() {
  PairScale t{};
  for (int q = 0; q < kPairs; ++q) {
    for (int i = 0; i < 4; ++i) {
      t.f[8 * q + 2 * i] = hash_bits::kScale.f[8 * q + i];
      t.f[8 * q + 2 * i + 1] = hash_bits::kScale.f[8 * q + 4 + i];
    }
  }
  return t;
}

alignas(32) constexpr PairScale kPairScale = MakePairScale();

constexpr long long LowBits(int n) {
  return n >= 64 ? static_cast<long long>(~0ull) : static_cast<long long>((1ull << n) - 1);
}

}  // namespace

VT_AVX2_BEGIN

namespace {

// The three words of a hash, each in all four lanes.
struct Words {
  __m256i w0;
  __m256i w1;
  __m256i w2;
};

// 32 cells from p as 32 bits, in order; others collects the bits that make
// a cell neither 0 nor 1.
inline uint32_t PackCells32(const int32_t* p, __m256i& others) {
  const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 8));
  const __m256i c2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16));
  const __m256i c3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 24));
  others = _mm256_or_si256(others, _mm256_or_si256(_mm256_or_si256(c0, c1), _mm256_or_si256(c2, c3)));
  // The packs work within 128-bit halves: the bytes come out in 4-byte
  // groups of cells 0-3, 8-11, 16-19, 24-27, 4-7, 12-15, 20-23, 28-31.
  const __m256i bytes = _mm256_packs_epi16(_mm256_packs_epi32(c0, c1), _mm256_packs_epi32(c2, c3));
  const __m256i ordered = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(ordered, 7)));
}

// The 144 cells as three words (cell j: bit j % 64 of word j / 64), or false
// when some cell is neither 0 nor 1.
inline bool PackWords(const int32_t* cells, Words& out) {
  __m256i others = _mm256_setzero_si256();
  const uint64_t w0 = PackCells32(cells, others) | static_cast<uint64_t>(PackCells32(cells + 32, others))
                                                       << 32;
  const uint64_t w1 = PackCells32(cells + 64, others) | static_cast<uint64_t>(PackCells32(cells + 96, others))
                                                            << 32;
  const __m128i* p = reinterpret_cast<const __m128i*>(cells + 128);
  const __m128i c0 = _mm_loadu_si128(p);
  const __m128i c1 = _mm_loadu_si128(p + 1);
  const __m128i c2 = _mm_loadu_si128(p + 2);
  const __m128i c3 = _mm_loadu_si128(p + 3);
  const __m128i rest = _mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3));
  const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(c0, c1), _mm_packs_epi32(c2, c3));
  const uint64_t w2 = static_cast<uint32_t>(_mm_movemask_epi8(_mm_slli_epi16(bytes, 7)));
  out.w0 = _mm256_set1_epi64x(static_cast<long long>(w0));
  out.w1 = _mm256_set1_epi64x(static_cast<long long>(w1));
  out.w2 = _mm256_set1_epi64x(static_cast<long long>(w2));
  return (_mm_testz_si128(rest, _mm_set1_epi32(~1)) & _mm256_testz_si256(others, _mm256_set1_epi32(~1))) != 0;
}

// Set bits per byte (0 .. 8).
inline __m256i ByteCounts(__m256i v) {
  const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2,
                                         3, 1, 2, 2, 3, 2, 3, 3, 4);
  const __m256i low = _mm256_set1_epi8(0x0F);
  return _mm256_add_epi8(_mm256_shuffle_epi8(table, _mm256_and_si256(v, low)),
                         _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), low)));
}

// Mismatches of x moved down by K .. K + 3 cells against y over each
// overlap (cells 0 .. 143 - k), one per 64-bit lane.
template <int K>
inline __m256i MismatchCounts(const Words& x, const Words& y) {
  __m256i bytes;
  if constexpr (K < 64) {
    const __m256i right = _mm256_setr_epi64x(K, K + 1, K + 2, K + 3);
    const __m256i left = _mm256_setr_epi64x(64 - K, 63 - K, 62 - K, 61 - K);
    const __m256i s0 = _mm256_or_si256(_mm256_srlv_epi64(x.w0, right), _mm256_sllv_epi64(x.w1, left));
    const __m256i s1 = _mm256_or_si256(_mm256_srlv_epi64(x.w1, right), _mm256_sllv_epi64(x.w2, left));
    if constexpr (K < 16) {
      // The overlap ends in word 2, after its first 16 - k cells.
      const __m256i keep =
          _mm256_setr_epi64x(LowBits(16 - K), LowBits(15 - K), LowBits(14 - K), LowBits(13 - K));
      const __m256i s2 = _mm256_srlv_epi64(x.w2, right);
      bytes = _mm256_add_epi8(
          _mm256_add_epi8(ByteCounts(_mm256_xor_si256(s0, y.w0)), ByteCounts(_mm256_xor_si256(s1, y.w1))),
          ByteCounts(_mm256_and_si256(_mm256_xor_si256(s2, y.w2), keep)));
    } else {
      // The overlap ends in word 1, after its first 80 - k cells.
      const __m256i keep =
          _mm256_setr_epi64x(LowBits(80 - K), LowBits(79 - K), LowBits(78 - K), LowBits(77 - K));
      bytes = _mm256_add_epi8(ByteCounts(_mm256_xor_si256(s0, y.w0)),
                              ByteCounts(_mm256_and_si256(_mm256_xor_si256(s1, y.w1), keep)));
    }
  } else {
    constexpr int R = K - 64;
    const __m256i right = _mm256_setr_epi64x(R, R + 1, R + 2, R + 3);
    const __m256i left = _mm256_setr_epi64x(64 - R, 63 - R, 62 - R, 61 - R);
    const __m256i keep =
        _mm256_setr_epi64x(LowBits(80 - K), LowBits(79 - K), LowBits(78 - K), LowBits(77 - K));
    const __m256i s0 = _mm256_or_si256(_mm256_srlv_epi64(x.w1, right), _mm256_sllv_epi64(x.w2, left));
    const __m256i s1 = _mm256_srlv_epi64(x.w2, right);
    bytes = _mm256_add_epi8(ByteCounts(_mm256_xor_si256(s0, y.w0)),
                            ByteCounts(_mm256_and_si256(_mm256_xor_si256(s1, y.w1), keep)));
  }
  return _mm256_sad_epu8(bytes, _mm256_setzero_si256());
}

// Shifts 8 Q .. 8 Q + 7, the smaller count of the two directions scaled,
// folded into the running smallest. Counts below 2^32 sit in the low half of
// each lane, so the 32-bit minimum is that of the counts.
template <int Q>
inline __m256i FoldPair(__m256i best, const Words& a, const Words& b) {
  const __m256i first = _mm256_min_epu32(MismatchCounts<8 * Q>(a, b), MismatchCounts<8 * Q>(b, a));
  const __m256i second = _mm256_min_epu32(MismatchCounts<8 * Q + 4>(a, b), MismatchCounts<8 * Q + 4>(b, a));
  const __m256i counts = _mm256_or_si256(first, _mm256_slli_epi64(second, 32));
  const __m256 scaled = _mm256_mul_ps(_mm256_load_ps(kPairScale.f + 8 * Q), _mm256_cvtepi32_ps(counts));
  return _mm256_min_epi32(best, _mm256_cvttps_epi32(scaled));
}

template <int... Q>
inline __m256i FoldAll(const Words& a, const Words& b, std::integer_sequence<int, Q...>) {
  __m256i best = _mm256_set1_epi32(kHashCellCount);
  ((best = FoldPair<Q>(best, a, b)), ...);
  return best;
}

}  // namespace

int32_t ShiftedHashDistance_AVX2(const int32_t* a, const int32_t* b) {
  Words wordsA;
  Words wordsB;
  if (!PackWords(a, wordsA) || !PackWords(b, wordsB)) {
    return ShiftedHashDistance_C(a, b);
  }
  const __m256i best = FoldAll(wordsA, wordsB, std::make_integer_sequence<int, kPairs>());
  __m128i m = _mm_min_epi32(_mm256_castsi256_si128(best), _mm256_extracti128_si256(best, 1));
  m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
  m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(m);
}

VT_AVX2_END

}  // namespace QVVimoraTag

#endif  // VT_HAS_AVX2
