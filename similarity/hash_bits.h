// What the forms of ShiftedHashDistance share: the scale of each shift,
// the hash as 144 bits, and the mismatch counts of every shift from them.
//
// Private to similarity/: callers use similarity/hash_distance.h.
#ifndef VIMORATAG_SIMILARITY_HASH_BITS_H
#define VIMORATAG_SIMILARITY_HASH_BITS_H

#include <cstdint>

#include "core/constants.h"
#include "core/numeric.h"
#include "similarity/hash_distance.h"

namespace QVVimoraTag {
namespace hash_bits {

// Scale of shift k: its overlap of 144 - k cells stretched to all 144. A
// compile-time table gives the same single-precision quotients as dividing at
// run time (IEEE division is correctly rounded either way).
struct ScaleTable {
  float f[kHashDistanceShifts];
};

constexpr ScaleTable MakeScaleTable() {
  ScaleTable t{};
  for (int k = 0; k < kHashDistanceShifts; ++k) {
    t.f[k] = 144.0f / static_cast<float>(kHashCellCount - k);
  }
  return t;
}

inline constexpr ScaleTable kScale = MakeScaleTable();

// The mismatch count scaled and truncated, as both forms must agree on.
inline int32_t ScaledMismatch(int k, int64_t mismatches) {
  return SaturateToInt32(kScale.f[k] * static_cast<float>(mismatches));
}

// 144 cells as bits: cell j is bit j % 64 of word j / 64; bits 144..191 are 0.
struct HashBits {
  uint64_t w[3];
};

// Packs the cells when every one is 0 or 1 (c & ~1 is 0 exactly for those).
inline bool PackCells(const int32_t* cells, HashBits& bits) {
  uint32_t other = 0;
  for (int w = 0; w < 3; ++w) {
    uint64_t word = 0;
    const int first = w * 64;
    const int last = first + 64 < kHashCellCount ? first + 64 : kHashCellCount;
    for (int j = first; j < last; ++j) {
      const uint32_t c = static_cast<uint32_t>(cells[j]);
      other |= c & ~1u;
      word |= static_cast<uint64_t>(c & 1u) << (j - first);
    }
    bits.w[w] = word;
  }
  return other == 0;
}

// Population count of three words at once, portable: the x86-64 baseline
// has no popcount instruction, and a library call per word would cost more.
// The nibble and byte sums cannot overflow: at most 192 bits are set.
struct PopCountSwar {
  static int Count3(uint64_t a, uint64_t b, uint64_t c);
};
inline int PopCountSwar::Count3(uint64_t a, uint64_t b, uint64_t c) {
  constexpr uint64_t m1 = 0x5555555555555555ull;
  constexpr uint64_t m2 = 0x3333333333333333ull;
  constexpr uint64_t m4 = 0x0F0F0F0F0F0F0F0Full;
  a -= (a >> 1) & m1;
  b -= (b >> 1) & m1;
  c -= (c >> 1) & m1;
  a = (a & m2) + ((a >> 2) & m2);
  b = (b & m2) + ((b >> 2) & m2);
  c = (c & m2) + ((c >> 2) & m2);
  uint64_t sum = a + b + c;
  sum = (sum & m4) + ((sum >> 4) & m4);
  return static_cast<int>((sum * 0x0101010101010101ull) >> 56);
}

inline int Bit(const HashBits& h, int j) { return static_cast<int>((h.w[j >> 6] >> (j & 63)) & 1u); }

// Mismatch counts of x moved down by k cells against y over the overlap
// j = 0 .. 143 - k, for every k. Moved x is clear beyond the overlap (bits
// past cell 143 are zero), so the mismatches of the full words exceed those
// of the overlap exactly by the set bits of y past it (tail).
template <typename PopCount>
void ShiftedMismatchCounts(const HashBits& x, const HashBits& y, int (&counts)[kHashDistanceShifts]) {
  const uint64_t x0 = x.w[0];
  const uint64_t x1 = x.w[1];
  const uint64_t x2 = x.w[2];
  int tail = 0;
  counts[0] = PopCount::Count3(x0 ^ y.w[0], x1 ^ y.w[1], x2 ^ y.w[2]);
  for (int k = 1; k < 64; ++k) {
    tail += Bit(y, kHashCellCount - k);
    const uint64_t s0 = (x0 >> k) | (x1 << (64 - k));
    const uint64_t s1 = (x1 >> k) | (x2 << (64 - k));
    const uint64_t s2 = x2 >> k;
    counts[k] = PopCount::Count3(s0 ^ y.w[0], s1 ^ y.w[1], s2 ^ y.w[2]) - tail;
  }
  for (int k = 64; k < kHashDistanceShifts; ++k) {
    tail += Bit(y, kHashCellCount - k);
    const int r = k - 64;
    const uint64_t s0 = r == 0 ? x1 : (x1 >> r) | (x2 << (64 - r));
    const uint64_t s1 = x2 >> r;
    counts[k] = PopCount::Count3(s0 ^ y.w[0], s1 ^ y.w[1], y.w[2]) - tail;
  }
}

// The smallest scaled count of the two directions over all shifts. Scaling
// and truncation keep the order of the counts, so the smaller count of the
// two directions gives the smaller scaled value. At most 144 mismatches: the
// scaled count stays far inside int32.
inline int32_t SmallestScaled(const int (&forward)[kHashDistanceShifts],
                              const int (&backward)[kHashDistanceShifts]) {
  int32_t d = kHashCellCount;
  for (int k = 0; k < kHashDistanceShifts; ++k) {
    const int m = forward[k] < backward[k] ? forward[k] : backward[k];
    const int32_t e = static_cast<int32_t>(kScale.f[k] * static_cast<float>(m));
    d = e < d ? e : d;
  }
  return d;
}

// The bit form over one population count: packs both hashes, or hands cells
// other than 0 and 1 to the plain form.
template <typename PopCount>
int32_t ShiftedHashDistanceBits(const int32_t* a, const int32_t* b) {
  HashBits bitsA;
  HashBits bitsB;
  if (!PackCells(a, bitsA) || !PackCells(b, bitsB)) {
    return ShiftedHashDistance_C(a, b);
  }
  int forward[kHashDistanceShifts];
  int backward[kHashDistanceShifts];
  ShiftedMismatchCounts<PopCount>(bitsA, bitsB, forward);
  ShiftedMismatchCounts<PopCount>(bitsB, bitsA, backward);
  return SmallestScaled(forward, backward);
}

}  // namespace hash_bits
}  // namespace QVVimoraTag

#endif  // VIMORATAG_SIMILARITY_HASH_BITS_H
