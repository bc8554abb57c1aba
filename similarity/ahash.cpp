#include "similarity/ahash.h"

#include <cstddef>
#include <cstring>

#include "core/constants.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

#include "core/numeric.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

constexpr const char* kHashFunc = "AHash12x12";

// Above this many pixels per block a float sum of bytes may round.
constexpr int64_t kExactBlockPixels = (int64_t{1} << 24) / 255;

struct HashGrid {
  int32_t blockW;
  int32_t blockH;
  int32_t left;
  int32_t top;
};

bool CheckPlane(const uint8_t* src, int32_t width, int32_t height) {
  if (src == nullptr || width < kHashGridSide || height < kHashGridSide) {
    VT_LOGE_AS(kHashFunc, "error: param src %p, width %d, height %d.", static_cast<const void*>(src), width,
               height);
    return false;
  }
  return true;
}

// Sizes in single precision, truncated: the grid lies inside the image for
// every width and height from 12 on.
HashGrid GridOf(int32_t width, int32_t height) {
  HashGrid g;
  g.blockW = SaturateToInt32(static_cast<float>(width) * 0.6f / 12.0f);
  g.blockH = SaturateToInt32(static_cast<float>(height) * 0.6f / 12.0f);
  g.left = SaturateToInt32(static_cast<float>(width) * 0.2f);
  g.top = SaturateToInt32(static_cast<float>(height) * 0.2f);
  return g;
}

int64_t PixelsPerBlock(const HashGrid& g) { return static_cast<int64_t>(g.blockW) * g.blockH; }

const uint8_t* RowAt(const uint8_t* src, int32_t width, int64_t y) {
  return src + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

int32_t BlockValue(float sum, int64_t count) {
  return count == 0 ? 0 : SaturateToInt32(sum / static_cast<float>(count));
}

void BlockValuesFloat(const uint8_t* src, int32_t width, const HashGrid& g, int32_t* values) {
  for (int32_t r = 0; r < kHashGridSide; ++r) {
    for (int32_t c = 0; c < kHashGridSide; ++c) {
      const int64_t y0 = static_cast<int64_t>(g.top) + static_cast<int64_t>(r) * g.blockH;
      const int64_t x0 = static_cast<int64_t>(g.left) + static_cast<int64_t>(c) * g.blockW;
      float sum = 0.0f;
      int64_t count = 0;
      for (int64_t y = y0; y < y0 + g.blockH; ++y) {
        const uint8_t* row = RowAt(src, width, y);
        for (int64_t x = x0; x < x0 + g.blockW; ++x) {
          sum += static_cast<float>(row[x]);
          ++count;
        }
      }
      values[r * kHashGridSide + c] = BlockValue(sum, count);
    }
  }
}

// Running byte sum of one block, fed 16 bytes at a time. Every form is exact
// for the block sizes it is used for (at most kExactBlockPixels pixels).
#if defined(__SSE2__)
class ChunkSum {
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
#elif defined(__aarch64__)
class ChunkSum {
 public:
  // Each 32-bit lane gains at most 1020 per chunk: no overflow for any
  // block this is used for.
  void Add16(const uint8_t* p) { mLanes = vpadalq_u16(mLanes, vpaddlq_u8(vld1q_u8(p))); }
  uint32_t Total() const { return vaddvq_u32(mLanes); }

 private:
  uint32x4_t mLanes = vdupq_n_u32(0);
};
#else
class ChunkSum {
 public:
  // Byte pairs in four 16-bit lanes gain at most 1020 per chunk; folded into
  // the total before a lane could overflow.
  void Add16(const uint8_t* p) {
    constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    uint64_t words[2];
    std::memcpy(words, p, sizeof(words));
    mLanes += (words[0] & kLowBytes) + ((words[0] >> 8) & kLowBytes);
    mLanes += (words[1] & kLowBytes) + ((words[1] >> 8) & kLowBytes);
    if (++mChunks == 64) {
      Fold();
    }
  }
  uint32_t Total() {
    Fold();
    return mTotal;
  }

 private:
  void Fold() {
    constexpr uint64_t kLowPairs = 0x0000FFFF0000FFFFull;
    const uint64_t pairs = (mLanes & kLowPairs) + ((mLanes >> 16) & kLowPairs);
    mTotal += static_cast<uint32_t>((pairs & 0xFFFFFFFFull) + (pairs >> 32));
    mLanes = 0;
    mChunks = 0;
  }
  uint64_t mLanes = 0;
  uint32_t mTotal = 0;
  uint32_t mChunks = 0;
};
#endif

// Only for blocks of at most kExactBlockPixels pixels, whose sums fit in
// 32 bits and are exact in a float.
void BlockValuesExactInt(const uint8_t* src, int32_t width, const HashGrid& g, int32_t* values) {
  const std::size_t bw = static_cast<std::size_t>(g.blockW);
  const std::size_t chunkBytes = bw & ~std::size_t{15};
  const int64_t count = PixelsPerBlock(g);
  for (int32_t r = 0; r < kHashGridSide; ++r) {
    const int64_t y0 = static_cast<int64_t>(g.top) + static_cast<int64_t>(r) * g.blockH;
    for (int32_t c = 0; c < kHashGridSide; ++c) {
      const std::size_t x0 = static_cast<std::size_t>(g.left) + static_cast<std::size_t>(c) * bw;
      ChunkSum chunks;
      uint32_t tail = 0;
      for (int64_t y = y0; y < y0 + g.blockH; ++y) {
        const uint8_t* px = RowAt(src, width, y) + x0;
        std::size_t x = 0;
        for (; x < chunkBytes; x += 16) {
          chunks.Add16(px + x);
        }
        for (; x < bw; ++x) {
          tail += px[x];
        }
      }
      values[r * kHashGridSide + c] = BlockValue(static_cast<float>(chunks.Total() + tail), count);
    }
  }
}

// Byte sums of 8-byte column groups over the rows of one band of blocks. The
// band is read row by row, each row as one run of 16-byte chunks across all
// twelve blocks, so every cache line of the grid is loaded once and the hot
// loop has no per-block bookkeeping. Used when the block width is a multiple
// of 8, so that no group straddles two blocks.
#if defined(__SSE2__)
class GroupPair {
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
#elif defined(__aarch64__)
class GroupPair {
 public:
  // Each 32-bit lane gains at most 1020 per chunk: no overflow for any
  // block this is used for.
  void Add16(const uint8_t* p) { mLanes = vpadalq_u16(mLanes, vpaddlq_u8(vld1q_u8(p))); }
  void Add16x2(const uint8_t* p, const uint8_t* q) {
    mLanes = vpadalq_u16(mLanes, vpadalq_u8(vpaddlq_u8(vld1q_u8(p)), vld1q_u8(q)));
  }
  void Totals(uint32_t& low, uint32_t& high) const {
    low = vgetq_lane_u32(mLanes, 0) + vgetq_lane_u32(mLanes, 1);
    high = vgetq_lane_u32(mLanes, 2) + vgetq_lane_u32(mLanes, 3);
  }

 private:
  uint32x4_t mLanes = vdupq_n_u32(0);
};
#else
class GroupPair {
 public:
  void Add16(const uint8_t* p) {
    uint64_t words[2];
    std::memcpy(words, p, sizeof(words));
    mLow += WordSum(words[0]);
    mHigh += WordSum(words[1]);
  }
  void Add16x2(const uint8_t* p, const uint8_t* q) {
    Add16(p);
    Add16(q);
  }
  void Totals(uint32_t& low, uint32_t& high) const {
    low = mLow;
    high = mHigh;
  }

 private:
  // Byte pairs in four 16-bit lanes (at most 510 each); the multiply adds
  // the lanes into the top one, which holds at most 2040.
  static uint32_t WordSum(uint64_t word) {
    constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    const uint64_t pairs = (word & kLowBytes) + ((word >> 8) & kLowBytes);
    return static_cast<uint32_t>((pairs * 0x0001000100010001ull) >> 48);
  }
  uint32_t mLow = 0;
  uint32_t mHigh = 0;
};
#endif

// Widest band run kept in chunk accumulators: blocks up to 168 pixels wide.
constexpr int32_t kBandChunks = 126;

bool FitsBandRows(const HashGrid& g) {
  return g.blockW > 0 && g.blockW % 8 == 0 && kHashGridSide * g.blockW / 16 <= kBandChunks;
}

// Only for grids that pass FitsBandRows and blocks of at most
// kExactBlockPixels pixels, whose sums fit in 32 bits and are exact in a float.
void BlockValuesByRows(const uint8_t* src, int32_t width, const HashGrid& g, int32_t* values) {
  const int32_t chunks = kHashGridSide * g.blockW / 16;  // exact: 12 * 8k bytes
  const int32_t groupsPerBlock = g.blockW / 8;
  const int64_t count = PixelsPerBlock(g);
  GroupPair pairs[kBandChunks];
  for (int32_t r = 0; r < kHashGridSide; ++r) {
    const int64_t y0 = static_cast<int64_t>(g.top) + static_cast<int64_t>(r) * g.blockH;
    for (int32_t j = 0; j < chunks; ++j) {
      pairs[j] = GroupPair();
    }
    const int64_t y1 = y0 + g.blockH;
    int64_t y = y0;
    // Two rows and six chunks per step: the run is a multiple of 6 chunks.
    for (; y + 1 < y1; y += 2) {
      const uint8_t* a = RowAt(src, width, y) + g.left;
      const uint8_t* b = a + width;
      for (int32_t j = 0; j < chunks; j += 6, a += 96, b += 96) {
        pairs[j].Add16x2(a, b);
        pairs[j + 1].Add16x2(a + 16, b + 16);
        pairs[j + 2].Add16x2(a + 32, b + 32);
        pairs[j + 3].Add16x2(a + 48, b + 48);
        pairs[j + 4].Add16x2(a + 64, b + 64);
        pairs[j + 5].Add16x2(a + 80, b + 80);
      }
    }
    if (y < y1) {
      const uint8_t* px = RowAt(src, width, y) + g.left;
      for (int32_t j = 0; j < chunks; ++j) {
        pairs[j].Add16(px + 16 * j);
      }
    }
    uint32_t sums[kHashGridSide] = {};
    for (int32_t j = 0; j < chunks; ++j) {
      uint32_t low = 0;
      uint32_t high = 0;
      pairs[j].Totals(low, high);
      sums[(2 * j) / groupsPerBlock] += low;
      sums[(2 * j + 1) / groupsPerBlock] += high;
    }
    for (int32_t c = 0; c < kHashGridSide; ++c) {
      values[r * kHashGridSide + c] = BlockValue(static_cast<float>(sums[c]), count);
    }
  }
}

// Mean over the block values in index order, then the strict comparison: a
// uniform image gives all zeros.
void Binarize(const int32_t* values, int32_t* out) {
  float total = 0.0f;
  for (int32_t i = 0; i < kHashCellCount; ++i) {
    total += static_cast<float>(values[i]);
  }
  const float mean = total / 144.0f;
  for (int32_t i = 0; i < kHashCellCount; ++i) {
    out[i] = (static_cast<float>(values[i]) > mean) ? 1 : 0;
  }
}

}  // namespace

int32_t AHash12x12BlockValues(const uint8_t* src, int32_t width, int32_t height, int32_t* values) {
  if (!CheckPlane(src, width, height)) {
    return -1;
  }
  BlockValuesFloat(src, width, GridOf(width, height), values);
  return 0;
}

int32_t AHash12x12BlockValuesFast(const uint8_t* src, int32_t width, int32_t height, int32_t* values) {
  if (!CheckPlane(src, width, height)) {
    return -1;
  }
  const HashGrid grid = GridOf(width, height);
  if (PixelsPerBlock(grid) > kExactBlockPixels) {
    BlockValuesFloat(src, width, grid, values);
  } else if (FitsBandRows(grid)) {
    BlockValuesByRows(src, width, grid, values);
  } else {
    BlockValuesExactInt(src, width, grid, values);
  }
  return 0;
}

int32_t AHash12x12(const uint8_t* src, int32_t width, int32_t height, int32_t* out) {
  int32_t values[kHashCellCount];
  if (AHash12x12BlockValues(src, width, height, values) != 0) {
    return -1;
  }
  Binarize(values, out);
  return 0;
}

int32_t AHash12x12Fast(const uint8_t* src, int32_t width, int32_t height, int32_t* out) {
  int32_t values[kHashCellCount];
  if (AHash12x12BlockValuesFast(src, width, height, values) != 0) {
    return -1;
  }
  Binarize(values, out);
  return 0;
}

}  // namespace QVVimoraTag
