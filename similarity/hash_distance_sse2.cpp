// The SSE2 form of ShiftedHashDistance: the cells packed with byte masks,
// and both directions of a shift counted at once, one in each 64-bit half of
// a vector register, with the byte sums of the sum-of-absolute-differences
// instruction finishing the population count.
#include "core/simd.h"

#if VT_HAS_SSE2

#include <emmintrin.h>

#include "core/constants.h"
#include "similarity/hash_bits.h"
#include "similarity/hash_distance.h"

namespace QVVimoraTag {

namespace {

// Cell j of 16 consecutive cells to bit j: the cells are first narrowed to
// bytes (exact for 0 and 1), their bit 0 moved to the sign of each byte.
inline uint32_t PackSixteen(const int32_t* cells, __m128i& others) {
  const __m128i* p = reinterpret_cast<const __m128i*>(cells);
  const __m128i c0 = _mm_loadu_si128(p);
  const __m128i c1 = _mm_loadu_si128(p + 1);
  const __m128i c2 = _mm_loadu_si128(p + 2);
  const __m128i c3 = _mm_loadu_si128(p + 3);
  const __m128i notOne = _mm_set1_epi32(~1);
  others =
      _mm_or_si128(others, _mm_and_si128(_mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3)), notOne));
  const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(c0, c1), _mm_packs_epi32(c2, c3));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_slli_epi16(bytes, 7)));
}

// Packs the cells when every one is 0 or 1 (c & ~1 is 0 exactly for those).
bool PackCellsSse2(const int32_t* cells, hash_bits::HashBits& bits) {
  __m128i others = _mm_setzero_si128();
  uint64_t g[9];
  for (int i = 0; i < 9; ++i) {
    g[i] = PackSixteen(cells + 16 * i, others);
  }
  bits.w[0] = g[0] | (g[1] << 16) | (g[2] << 32) | (g[3] << 48);
  bits.w[1] = g[4] | (g[5] << 16) | (g[6] << 32) | (g[7] << 48);
  bits.w[2] = g[8];
  return _mm_movemask_epi8(_mm_cmpeq_epi32(others, _mm_setzero_si128())) == 0xFFFF;
}

// Set bits of each 64-bit half of a, b and c together.
inline __m128i PopCountHalves(__m128i a, __m128i b, __m128i c) {
  const __m128i m1 = _mm_set1_epi8(0x55);
  const __m128i m2 = _mm_set1_epi8(0x33);
  const __m128i m4 = _mm_set1_epi8(0x0F);
  a = _mm_sub_epi64(a, _mm_and_si128(_mm_srli_epi64(a, 1), m1));
  b = _mm_sub_epi64(b, _mm_and_si128(_mm_srli_epi64(b, 1), m1));
  c = _mm_sub_epi64(c, _mm_and_si128(_mm_srli_epi64(c, 1), m1));
  a = _mm_add_epi64(_mm_and_si128(a, m2), _mm_and_si128(_mm_srli_epi64(a, 2), m2));
  b = _mm_add_epi64(_mm_and_si128(b, m2), _mm_and_si128(_mm_srli_epi64(b, 2), m2));
  c = _mm_add_epi64(_mm_and_si128(c, m2), _mm_and_si128(_mm_srli_epi64(c, 2), m2));
  // Each nibble now counts at most 4 bits; three of them still fit (12),
  // and so do the two nibbles of a byte side by side (24).
  const __m128i sum = _mm_add_epi64(_mm_add_epi64(a, b), c);
  const __m128i bytes = _mm_add_epi64(_mm_and_si128(sum, m4), _mm_and_si128(_mm_srli_epi64(sum, 4), m4));
  return _mm_sad_epu8(bytes, _mm_setzero_si128());
}

inline int Low(__m128i v) { return _mm_cvtsi128_si32(v); }
inline int High(__m128i v) { return _mm_cvtsi128_si32(_mm_unpackhi_epi64(v, v)); }

}  // namespace

int32_t ShiftedHashDistance_SSE2(const int32_t* a, const int32_t* b) {
  hash_bits::HashBits bitsA;
  hash_bits::HashBits bitsB;
  if (!PackCellsSse2(a, bitsA) || !PackCellsSse2(b, bitsB)) {
    return ShiftedHashDistance_C(a, b);
  }
  // Low halves: a moved against b; high halves: b moved against a.
  const __m128i x0 = _mm_set_epi64x(static_cast<int64_t>(bitsB.w[0]), static_cast<int64_t>(bitsA.w[0]));
  const __m128i x1 = _mm_set_epi64x(static_cast<int64_t>(bitsB.w[1]), static_cast<int64_t>(bitsA.w[1]));
  const __m128i x2 = _mm_set_epi64x(static_cast<int64_t>(bitsB.w[2]), static_cast<int64_t>(bitsA.w[2]));
  const __m128i y0 = _mm_shuffle_epi32(x0, _MM_SHUFFLE(1, 0, 3, 2));
  const __m128i y1 = _mm_shuffle_epi32(x1, _MM_SHUFFLE(1, 0, 3, 2));
  const __m128i y2 = _mm_shuffle_epi32(x2, _MM_SHUFFLE(1, 0, 3, 2));
  // As in the bit form: the moved hash is clear beyond the overlap, so the
  // full words mismatch in the set bits of the other hash past it (tails).
  int tailB = 0;  // set bits of b past the overlap
  int tailA = 0;
  int32_t d = kHashCellCount;
  auto take = [&](int k, __m128i counts) {
    const int forward = Low(counts) - tailB;
    const int backward = High(counts) - tailA;
    const int m = forward < backward ? forward : backward;
    const int32_t e = static_cast<int32_t>(hash_bits::kScale.f[k] * static_cast<float>(m));
    d = e < d ? e : d;
  };
  take(0, PopCountHalves(_mm_xor_si128(x0, y0), _mm_xor_si128(x1, y1), _mm_xor_si128(x2, y2)));
  for (int k = 1; k < 64; ++k) {
    tailB += hash_bits::Bit(bitsB, kHashCellCount - k);
    tailA += hash_bits::Bit(bitsA, kHashCellCount - k);
    const __m128i right = _mm_cvtsi32_si128(k);
    const __m128i left = _mm_cvtsi32_si128(64 - k);
    const __m128i s0 = _mm_or_si128(_mm_srl_epi64(x0, right), _mm_sll_epi64(x1, left));
    const __m128i s1 = _mm_or_si128(_mm_srl_epi64(x1, right), _mm_sll_epi64(x2, left));
    const __m128i s2 = _mm_srl_epi64(x2, right);
    take(k, PopCountHalves(_mm_xor_si128(s0, y0), _mm_xor_si128(s1, y1), _mm_xor_si128(s2, y2)));
  }
  for (int k = 64; k < kHashDistanceShifts; ++k) {
    tailB += hash_bits::Bit(bitsB, kHashCellCount - k);
    tailA += hash_bits::Bit(bitsA, kHashCellCount - k);
    const int r = k - 64;
    const __m128i right = _mm_cvtsi32_si128(r);
    const __m128i left = _mm_cvtsi32_si128(64 - r);  // 64 when r is 0: shifts every bit out
    const __m128i s0 = _mm_or_si128(_mm_srl_epi64(x1, right), _mm_sll_epi64(x2, left));
    const __m128i s1 = _mm_srl_epi64(x2, right);
    take(k, PopCountHalves(_mm_xor_si128(s0, y0), _mm_xor_si128(s1, y1), y2));
  }
  return d;
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_SSE2
