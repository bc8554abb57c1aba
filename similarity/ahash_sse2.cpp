// The SSE2 form of AHash12x12: block sums as integers, 16 bytes at a time
// with the sum-of-absolute-differences instruction.
#include "core/simd.h"

#if VT_HAS_SSE2

#include <emmintrin.h>

#include <cstring>

#include "similarity/ahash.h"
#include "similarity/ahash_blocks.h"

namespace QVVimoraTag {

namespace {

// Running byte sum of one block; two 64-bit lanes cannot overflow for any
// block the integer sums are used for.
class ChunkSumSse2 {
 public:
  void Add16(const uint8_t* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    mLanes = _mm_add_epi64(mLanes, _mm_sad_epu8(bytes, _mm_setzero_si128()));
  }
  uint32_t Total() const {
    uint64_t halves[2];
    std::memcpy(halves, &mLanes, sizeof(halves));
    return static_cast<uint32_t>(halves[0] + halves[1]);
  }

 private:
  __m128i mLanes = _mm_setzero_si128();
};

class GroupPairSse2 {
 public:
  void Add16(const uint8_t* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    mLanes = _mm_add_epi64(mLanes, _mm_sad_epu8(bytes, _mm_setzero_si128()));
  }
  // The same 16 columns of two rows.
  void Add16x2(const uint8_t* p, const uint8_t* q) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i zero = _mm_setzero_si128();
    mLanes = _mm_add_epi64(mLanes, _mm_add_epi64(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero)));
  }
  // Bytes 0..7 and 8..15 of the chunks seen.
  void Totals(uint32_t& low, uint32_t& high) const {
    uint64_t halves[2];
    std::memcpy(halves, &mLanes, sizeof(halves));
    low = static_cast<uint32_t>(halves[0]);
    high = static_cast<uint32_t>(halves[1]);
  }

 private:
  __m128i mLanes = _mm_setzero_si128();
};

}  // namespace

int32_t AHash12x12BlockValues_SSE2(const uint8_t* src, int32_t width, int32_t height, int32_t* values) {
  return ahash_blocks::BlockValuesIntegerSums<ChunkSumSse2, GroupPairSse2>(src, width, height, values);
}

int32_t AHash12x12_SSE2(const uint8_t* src, int32_t width, int32_t height, int32_t* out) {
  return ahash_blocks::HashFromBlockValues<AHash12x12BlockValues_SSE2>(src, width, height, out);
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_SSE2
