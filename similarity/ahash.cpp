#include "similarity/ahash.h"

#include <cstddef>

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

// Only for blocks of at most kExactBlockPixels pixels.
void BlockValuesExactInt(const uint8_t* src, int32_t width, const HashGrid& g, int32_t* values) {
  const std::size_t bw = static_cast<std::size_t>(g.blockW);
  const int64_t count = PixelsPerBlock(g);
  for (int32_t r = 0; r < kAHashGrid; ++r) {
    uint32_t sums[kAHashGrid] = {};
    const int64_t y0 = static_cast<int64_t>(g.top) + static_cast<int64_t>(r) * g.blockH;
    for (int64_t y = y0; y < y0 + g.blockH; ++y) {
      const uint8_t* px = RowAt(src, width, y) + g.left;
      for (int32_t c = 0; c < kAHashGrid; ++c) {
        uint32_t s = 0;
        for (std::size_t x = 0; x < bw; ++x) {
          s += px[x];
        }
        sums[c] += s;
        px += bw;
      }
    }
    for (int32_t c = 0; c < kAHashGrid; ++c) {
      values[r * kAHashGrid + c] = BlockValue(static_cast<float>(sums[c]), count);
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
