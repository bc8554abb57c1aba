#include "similarity/hash_distance.h"

#include <cstdlib>

#include "analyzer/numeric.h"

namespace QVVimoraTag {

namespace {

// The overlap of shift k covers 144 - k cells; the mismatch count is scaled
// to all 144 in single precision and truncated, as both forms must agree on.
int32_t ScaledMismatch(int k, int64_t mismatches) {
  const float scale = 144.0f / static_cast<float>(kHashDistanceCells - k);
  return SaturateToInt32(scale * static_cast<float>(mismatches));
}

// Sum of |x[j + k] - y[j]| over the overlap. The differences are taken in 64
// bits: cells are 0/1 in practice, but an int32 difference of arbitrary cells
// could overflow.
int64_t ShiftedAbsDiff(const int32_t* x, const int32_t* y, int k) {
  int64_t sum = 0;
  for (int j = 0; j < kHashDistanceCells - k; ++j) {
    sum += std::llabs(static_cast<int64_t>(x[j + k]) - static_cast<int64_t>(y[j]));
  }
  return sum;
}

// 144 cells as bits: cell j is bit j % 64 of word j / 64; bits 144..191 are 0.
struct HashBits {
  uint64_t w[3];
};

bool PackCells(const int32_t* cells, HashBits& bits) {
  bits = HashBits{};
  for (int j = 0; j < kHashDistanceCells; ++j) {
    const int32_t c = cells[j];
    if (c != 0 && c != 1) {
      return false;
    }
    bits.w[j >> 6] |= static_cast<uint64_t>(c) << (j & 63);
  }
  return true;
}

// Portable population count: the x86-64 baseline has no popcount
// instruction, and a library call per word would cost more than this.
inline int PopCount(uint64_t v) {
  v = v - ((v >> 1) & 0x5555555555555555ull);
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}

inline uint64_t WordOf(const HashBits& b, int i) { return i < 3 ? b.w[i] : 0; }

// Mismatches of x shifted down by k cells against y, over the overlap
// j = 0 .. 143 - k. Bits of x beyond cell 143 are zero, so shifted x is
// already clear past the overlap; y is masked to it.
int64_t ShiftedMismatches(const HashBits& x, const HashBits& y, int k) {
  const int q = k >> 6;
  const int r = k & 63;
  const int overlap = kHashDistanceCells - k;
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    const uint64_t lo = WordOf(x, i + q);
    const uint64_t shifted = r == 0 ? lo : (lo >> r) | (WordOf(x, i + q + 1) << (64 - r));
    const int bitsBefore = i * 64;
    uint64_t mask = 0;
    if (overlap >= bitsBefore + 64) {
      mask = ~0ull;
    } else if (overlap > bitsBefore) {
      mask = (1ull << (overlap - bitsBefore)) - 1;
    }
    count += PopCount((shifted ^ y.w[i]) & mask);
  }
  return count;
}

}  // namespace

int32_t ShiftedHashDistanceReference(const int32_t* a, const int32_t* b) {
  int32_t d = kHashDistanceCells;
  for (int k = 0; k < kHashDistanceShifts; ++k) {
    const int32_t e1 = ScaledMismatch(k, ShiftedAbsDiff(a, b, k));
    const int32_t e2 = ScaledMismatch(k, ShiftedAbsDiff(b, a, k));
    d = e1 < d ? e1 : d;
    d = e2 < d ? e2 : d;
  }
  return d;
}

int32_t ShiftedHashDistance(const int32_t* a, const int32_t* b) {
  HashBits bitsA;
  HashBits bitsB;
  if (!PackCells(a, bitsA) || !PackCells(b, bitsB)) {
    return ShiftedHashDistanceReference(a, b);
  }
  int32_t d = kHashDistanceCells;
  for (int k = 0; k < kHashDistanceShifts; ++k) {
    const int32_t e1 = ScaledMismatch(k, ShiftedMismatches(bitsA, bitsB, k));
    const int32_t e2 = ScaledMismatch(k, ShiftedMismatches(bitsB, bitsA, k));
    d = e1 < d ? e1 : d;
    d = e2 < d ? e2 : d;
  }
  return d;
}

}  // namespace QVVimoraTag
