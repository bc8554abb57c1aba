#include "similarity/ahash.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

#include "analyzer/numeric.h"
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
  if (src == nullptr || width < kAHashGrid || height < kAHashGrid) {
    VT_LOGE_AS(kHashFunc, "error: param src %p, width %d, height %d.", static_cast<const void*>(src),
               width, height);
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
  for (int32_t r = 0; r < kAHashGrid; ++r) {
    for (int32_t c = 0; c < kAHashGrid; ++c) {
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
      values[r * kAHashGrid + c] = BlockValue(sum, count);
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
  for (int32_t r = 0; r < kAHashGrid; ++r) {
    const int64_t y0 = static_cast<int64_t>(g.top) + static_cast<int64_t>(r) * g.blockH;
    for (int32_t c = 0; c < kAHashGrid; ++c) {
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
      values[r * kAHashGrid + c] = BlockValue(static_cast<float>(chunks.Total() + tail), count);
    }
  }
}

// Mean over the block values in index order, then the strict comparison: a
// uniform image gives all zeros.
void Binarize(const int32_t* values, int32_t* out) {
  float total = 0.0f;
  for (int32_t i = 0; i < kAHashCells; ++i) {
    total += static_cast<float>(values[i]);
  }
  const float mean = total / 144.0f;
  for (int32_t i = 0; i < kAHashCells; ++i) {
    out[i] = (static_cast<float>(values[i]) > mean) ? 1 : 0;
  }
}

}  // namespace

int32_t AHash12x12(const uint8_t* src, int32_t width, int32_t height, int32_t* out) {
  if (!CheckPlane(src, width, height)) {
    return -1;
  }
  int32_t values[kAHashCells];
  BlockValuesFloat(src, width, GridOf(width, height), values);
  Binarize(values, out);
  return 0;
}

int32_t AHash12x12Fast(const uint8_t* src, int32_t width, int32_t height, int32_t* out) {
  if (!CheckPlane(src, width, height)) {
    return -1;
  }
  const HashGrid grid = GridOf(width, height);
  int32_t values[kAHashCells];
  if (PixelsPerBlock(grid) <= kExactBlockPixels) {
    BlockValuesExactInt(src, width, grid, values);
  } else {
    BlockValuesFloat(src, width, grid, values);
  }
  Binarize(values, out);
  return 0;
}

}  // namespace QVVimoraTag
