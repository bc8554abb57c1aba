// What the forms of AHash12x12 share: the argument check, the grid, the plain
// block sums, the comparison with the mean, and the two ways of summing
// blocks as integers. The processor forms supply only the accumulators that
// add 16 bytes at a time (ChunkSum, BlockSum below).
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

// Bytes that keep the last n bytes of a 16-byte load: 16 zeros, 16 ones,
// read from offset n.
alignas(16) inline constexpr uint8_t kTailKeepMask[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Each block summed on its own, its rows read in place and its running sums
// kept in registers: the 16-byte chunks of a row, and, when the width is not
// a multiple of 16, one more load that ends at the block's last byte with the
// bytes counted already masked off, so nothing outside the block is read.
// Only for blocks at least 16 pixels wide and of at most kExactBlockPixels
// pixels, whose sums fit in 32 bits and are exact in a float.
//
// BlockSum::Sum<kChunks, kTail>(p, pitch, bw, bh) adds the bh rows of kChunks
// full chunks (plus the masked tail when kTail) at p; BlockSum::SumAny does
// the same for any chunk count.
template <typename BlockSum>
uint32_t SumOneBlock(const uint8_t* p, std::size_t pitch, int32_t bw, int32_t bh) {
  const int32_t chunks = bw / 16;
  const bool tail = bw % 16 != 0;
  switch (chunks * 2 + (tail ? 1 : 0)) {
    case 2:
      return BlockSum::template Sum<1, false>(p, pitch, bw, bh);
    case 3:
      return BlockSum::template Sum<1, true>(p, pitch, bw, bh);
    case 4:
      return BlockSum::template Sum<2, false>(p, pitch, bw, bh);
    case 5:
      return BlockSum::template Sum<2, true>(p, pitch, bw, bh);
    case 6:
      return BlockSum::template Sum<3, false>(p, pitch, bw, bh);
    case 7:
      return BlockSum::template Sum<3, true>(p, pitch, bw, bh);
    case 8:
      return BlockSum::template Sum<4, false>(p, pitch, bw, bh);
    case 9:
      return BlockSum::template Sum<4, true>(p, pitch, bw, bh);
    default:
      return BlockSum::SumAny(p, pitch, bw, bh);
  }
}

template <typename BlockSum>
void BlockValuesInRegisters(const uint8_t* src, int32_t width, const HashGrid& g, int32_t* values) {
  const int64_t count = PixelsPerBlock(g);
  const std::size_t pitch = static_cast<std::size_t>(width);
  for (int32_t r = 0; r < kHashGridSide; ++r) {
    const int64_t y0 = static_cast<int64_t>(g.top) + static_cast<int64_t>(r) * g.blockH;
    const uint8_t* const band = RowAt(src, width, y0) + g.left;
    for (int32_t c = 0; c < kHashGridSide; ++c) {
      const uint8_t* const block = band + static_cast<std::size_t>(c) * static_cast<std::size_t>(g.blockW);
      const uint32_t sum = SumOneBlock<BlockSum>(block, pitch, g.blockW, g.blockH);
      values[r * kHashGridSide + c] = BlockValue(static_cast<float>(sum), count);
    }
  }
}

// The block values of a processor form: integer sums where they are exact,
// the plain sums for larger blocks.
template <typename ChunkSum, typename BlockSum>
int32_t BlockValuesIntegerSums(const uint8_t* src, int32_t width, int32_t height, int32_t* values) {
  if (!CheckPlane(src, width, height)) {
    return -1;
  }
  const HashGrid grid = GridOf(width, height);
  if (PixelsPerBlock(grid) > kExactBlockPixels) {
    BlockValuesPlain(src, width, grid, values);
  } else if (grid.blockW >= 16) {
    BlockValuesInRegisters<BlockSum>(src, width, grid, values);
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
