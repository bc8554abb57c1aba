// What the forms of AHash12x12 share: the argument check, the grid, the plain
// block sums, the comparison with the mean, and the two ways of summing
// blocks as integers. The processor forms supply only the accumulators that
// add 16 bytes at a time (ChunkSum, GroupPair below).
//
// Private to similarity/: callers use similarity/ahash.h.
#ifndef VIMORATAG_SIMILARITY_AHASH_BLOCKS_H
#define VIMORATAG_SIMILARITY_AHASH_BLOCKS_H

#include <cstddef>
#include <cstdint>

#include "core/constants.h"
#include "core/numeric.h"

namespace QVVimoraTag {
namespace ahash_blocks {

// Above this many pixels per block a float sum of bytes may round.
constexpr int64_t kExactBlockPixels = (int64_t{1} << 24) / 255;

struct HashGrid {
  int32_t blockW;
  int32_t blockH;
  int32_t left;
  int32_t top;
};

// Logs the refusal in the name of AHash12x12, whichever form was called.
bool CheckPlane(const uint8_t* src, int32_t width, int32_t height);

// Sizes in single precision, truncated: the grid lies inside the image for
// every width and height from 12 on.
inline HashGrid GridOf(int32_t width, int32_t height) {
  HashGrid g;
  g.blockW = SaturateToInt32(static_cast<float>(width) * 0.6f / 12.0f);
  g.blockH = SaturateToInt32(static_cast<float>(height) * 0.6f / 12.0f);
  g.left = SaturateToInt32(static_cast<float>(width) * 0.2f);
  g.top = SaturateToInt32(static_cast<float>(height) * 0.2f);
  return g;
}

inline int64_t PixelsPerBlock(const HashGrid& g) { return static_cast<int64_t>(g.blockW) * g.blockH; }

inline const uint8_t* RowAt(const uint8_t* src, int32_t width, int64_t y) {
  return src + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

inline int32_t BlockValue(float sum, int64_t count) {
  return count == 0 ? 0 : SaturateToInt32(sum / static_cast<float>(count));
}

// The defining arithmetic: each block summed in single precision, row by
// row, left to right.
void BlockValuesPlain(const uint8_t* src, int32_t width, const HashGrid& g, int32_t* values);

// Mean over the block values in index order, then the strict comparison: a
// uniform image gives all zeros.
void Binarize(const int32_t* values, int32_t* out);

// Only for blocks of at most kExactBlockPixels pixels, whose sums fit in
// 32 bits and are exact in a float. ChunkSum adds 16 bytes at a time and
// must be exact for such blocks.
template <typename ChunkSum>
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

// Widest band run kept in chunk accumulators: blocks up to 168 pixels wide.
constexpr int32_t kBandChunks = 126;

inline bool FitsBandRows(const HashGrid& g) {
  return g.blockW > 0 && g.blockW % 8 == 0 && kHashGridSide * g.blockW / 16 <= kBandChunks;
}

// Byte sums of 8-byte column groups over the rows of one band of blocks. The
// band is read row by row, each row as one run of 16-byte chunks across all
// twelve blocks, so every cache line of the grid is loaded once and the hot
// loop has no per-block bookkeeping. Used when the block width is a multiple
// of 8, so that no group straddles two blocks.
//
// Only for grids that pass FitsBandRows and blocks of at most
// kExactBlockPixels pixels, whose sums fit in 32 bits and are exact in a float.
// GroupPair keeps the sums of bytes 0..7 and 8..15 of the chunks it is given.
template <typename GroupPair>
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

// The block values of a processor form: integer sums where they are exact,
// the plain sums for larger blocks.
template <typename ChunkSum, typename GroupPair>
int32_t BlockValuesIntegerSums(const uint8_t* src, int32_t width, int32_t height, int32_t* values) {
  if (!CheckPlane(src, width, height)) {
    return -1;
  }
  const HashGrid grid = GridOf(width, height);
  if (PixelsPerBlock(grid) > kExactBlockPixels) {
    BlockValuesPlain(src, width, grid, values);
  } else if (FitsBandRows(grid)) {
    BlockValuesByRows<GroupPair>(src, width, grid, values);
  } else {
    BlockValuesExactInt<ChunkSum>(src, width, grid, values);
  }
  return 0;
}

// A whole hash from one form's block values.
template <int32_t (*BlockValues)(const uint8_t*, int32_t, int32_t, int32_t*)>
int32_t HashFromBlockValues(const uint8_t* src, int32_t width, int32_t height, int32_t* out) {
  int32_t values[kHashCellCount];
  if (BlockValues(src, width, height, values) != 0) {
    return -1;
  }
  Binarize(values, out);
  return 0;
}

}  // namespace ahash_blocks
}  // namespace QVVimoraTag

#endif  // VIMORATAG_SIMILARITY_AHASH_BLOCKS_H
