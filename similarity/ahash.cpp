// The entry point of the hash, its plain form, and the pieces every form
// shares.
#include "similarity/ahash.h"

#include "core/constants.h"
#include "log/vt_log.h"
#include "similarity/ahash_blocks.h"

namespace QVVimoraTag {

namespace ahash_blocks {

// A plane narrower or lower than the grid could not give every cell a pixel of its own.
bool CheckPlane(const uint8_t* src, int32_t width, int32_t height) {
  if (src == nullptr || width < kHashGridSide || height < kHashGridSide) {
    VT_LOGE_AS("AHash12x12", "error: param src %p, width %d, height %d.", static_cast<const void*>(src),
               width, height);
    return false;
  }
  return true;
}

// Expects a plane that passed CheckPlane. Cells are stored row by row, so cell (r, c) lands at r *
// kHashGridSide + c.
void BlockValuesPlain(const uint8_t* src, int32_t width, const HashGrid& g, int32_t* values) {
  for (int32_t r = 0; r < kHashGridSide; ++r) {
    for (int32_t c = 0; c < kHashGridSide; ++c) {
      // Widened before multiplying, so the offsets cannot overflow 32 bits.
      const int64_t y0 = static_cast<int64_t>(g.top) + static_cast<int64_t>(r) * g.blockH;
      const int64_t x0 = static_cast<int64_t>(g.left) + static_cast<int64_t>(c) * g.blockW;
      // Exact while the sum stays within 2^24, which covers 65793 pixels of value 255. In larger
      // blocks rounding can set in, and the result then depends on the order of the additions.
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

namespace {

// While every value lies in [0, kExactValueMax], each partial sum of the
// float loop is an integer below 2^24, which a float holds exactly: the
// integer sum is the same number.
constexpr int32_t kExactValueMax = (1 << 24) / kHashCellCount;

#if defined(__GNUC__) && !defined(__clang__)
// Asks GCC to vectorize the integer loop, whose sum is the same in any order. Clang is excluded
// because it does not support this attribute.
__attribute__((optimize("tree-vectorize")))
#endif
float SumInOrder(const int32_t* values) {
  int64_t sum = 0;
  int32_t lowest = values[0];
  int32_t highest = values[0];
  for (int32_t i = 0; i < kHashCellCount; ++i) {
    sum += values[i];
    lowest = values[i] < lowest ? values[i] : lowest;
    highest = values[i] > highest ? values[i] : highest;
  }
  // Both ends are checked because negative values could also carry a partial sum out of the exact
  // range. The upper limit is 16777216 / 144 = 116508.
  if (lowest >= 0 && highest <= kExactValueMax) {
    return static_cast<float>(sum);
  }
  // Outside that range each addition may round, so the values are added strictly in index order.
  float total = 0.0f;
  for (int32_t i = 0; i < kHashCellCount; ++i) {
    total += static_cast<float>(values[i]);
  }
  return total;
}

}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void Binarize(const int32_t* values, int32_t* out) {
  // The mean keeps its fraction. The comparison below is strict, so a flat plane, with every cell
  // equal to 7 for example, has mean 7 and hashes to all zeros.
  const float mean = SumInOrder(values) / 144.0f;
  for (int32_t i = 0; i < kHashCellCount; ++i) {
    out[i] = (static_cast<float>(values[i]) > mean) ? 1 : 0;
  }
}

}  // namespace ahash_blocks

int32_t AHash12x12BlockValues_C(const uint8_t* src, int32_t width, int32_t height, int32_t* values) {
  if (!ahash_blocks::CheckPlane(src, width, height)) {
    return -1;
  }
  // GridOf is reached only after the size check has passed.
  ahash_blocks::BlockValuesPlain(src, width, ahash_blocks::GridOf(width, height), values);
  return 0;
}

int32_t AHash12x12BlockValues(const uint8_t* src, int32_t width, int32_t height, int32_t* values) {
#if VT_HAS_AVX2
  // AVX2 support in the build does not prove the running CPU has it, hence the test at run time.
  // The other forms are chosen at compile time alone.
  if (CpuHasAvx2()) {
    return AHash12x12BlockValues_AVX2(src, width, height, values);
  }
#endif
#if VT_HAS_SSE2
  return AHash12x12BlockValues_SSE2(src, width, height, values);
#elif VT_HAS_NEON
  return AHash12x12BlockValues_NEON(src, width, height, values);
#else
  return AHash12x12BlockValues_C(src, width, height, values);
#endif
}

// Shares its template with AHash12x12; only the block value function passed in differs, so the
// plain form can serve as a reference for the dispatched one.
int32_t AHash12x12_C(const uint8_t* src, int32_t width, int32_t height, int32_t* out) {
  return ahash_blocks::HashFromBlockValues<AHash12x12BlockValues_C>(src, width, height, out);
}

int32_t AHash12x12(const uint8_t* src, int32_t width, int32_t height, int32_t* out) {
  return ahash_blocks::HashFromBlockValues<AHash12x12BlockValues>(src, width, height, out);
}

}  // namespace QVVimoraTag
