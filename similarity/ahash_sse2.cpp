// The SSE2 form of AHash12x12: block sums as integers, 16 bytes at a time
// with the sum-of-absolute-differences instruction.
#include "core/simd.h"

#if VT_HAS_SSE2

#include <emmintrin.h>

#include <cstddef>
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

// One block's rows, summed in two 64-bit lanes held in registers.
struct BlockSumSse2 {
  // Bytes summed with the sum of absolute differences against zero; the
  // zero is passed in so that it is made once per block, not per chunk.
  static __m128i Chunk(const uint8_t* p, __m128i zero) {
    return _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero);
  }
  // The last `tail` bytes of the 16 that end at p + 16.
  static __m128i Tail(const uint8_t* p, __m128i keep, __m128i zero) {
    return _mm_sad_epu8(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), keep), zero);
  }
  static uint32_t Total(__m128i lanes) {
    uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof(halves));
    return static_cast<uint32_t>(halves[0] + halves[1]);
  }
  static __m128i KeepMask(int32_t bw) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(ahash_blocks::kTailKeepMask + bw % 16));
  }

  // One row of a block: its chunks added in a tree, then to the running sum.
  template <int kChunks, bool kTail>
  static __m128i Row(const uint8_t* p, int32_t bw, __m128i keep, __m128i zero) {
    __m128i row = Chunk(p, zero);
    for (int j = 1; j < kChunks; ++j) {
      row = _mm_add_epi64(row, Chunk(p + 16 * j, zero));
    }
    if (kTail) {
      row = _mm_add_epi64(row, Tail(p + bw - 16, keep, zero));
    }
    return row;
  }

  template <int kChunks, bool kTail>
  static uint32_t Sum(const uint8_t* p, std::size_t pitch, int32_t bw, int32_t bh) {
    const __m128i keep = KeepMask(bw);
    const __m128i zero = _mm_setzero_si128();
    __m128i lanes = zero;
    int32_t y = 0;
    for (; y + 1 < bh; y += 2, p += 2 * pitch) {
      lanes = _mm_add_epi64(lanes, _mm_add_epi64(Row<kChunks, kTail>(p, bw, keep, zero),
                                                 Row<kChunks, kTail>(p + pitch, bw, keep, zero)));
    }
    if (y < bh) {
      lanes = _mm_add_epi64(lanes, Row<kChunks, kTail>(p, bw, keep, zero));
    }
    return Total(lanes);
  }

  static uint32_t SumAny(const uint8_t* p, std::size_t pitch, int32_t bw, int32_t bh) {
    const __m128i keep = KeepMask(bw);
    const __m128i zero = _mm_setzero_si128();
    const int32_t chunks = bw / 16;
    __m128i lanes = _mm_setzero_si128();
    for (int32_t y = 0; y < bh; ++y, p += pitch) {
      for (int32_t j = 0; j < chunks; ++j) {
        lanes = _mm_add_epi64(lanes, Chunk(p + 16 * j, zero));
      }
      if (bw % 16 != 0) {
        lanes = _mm_add_epi64(lanes, Tail(p + bw - 16, keep, zero));
      }
    }
    return Total(lanes);
  }
};

}  // namespace

int32_t AHash12x12BlockValues_SSE2(const uint8_t* src, int32_t width, int32_t height, int32_t* values) {
  return ahash_blocks::BlockValuesIntegerSums<ChunkSumSse2, BlockSumSse2>(src, width, height, values);
}

int32_t AHash12x12_SSE2(const uint8_t* src, int32_t width, int32_t height, int32_t* out) {
  return ahash_blocks::HashFromBlockValues<AHash12x12BlockValues_SSE2>(src, width, height, out);
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_SSE2
