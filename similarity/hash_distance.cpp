// The entry point of the shifted hash distance, its plain form and its
// portable bit form.
#include "similarity/hash_distance.h"

#include <cstdlib>

#include "core/constants.h"
#include "similarity/hash_bits.h"

namespace QVVimoraTag {

namespace {

// Sum of |x[j + k] - y[j]| over the overlap. The differences are taken in 64
// bits: cells are 0/1 in practice, but an int32 difference of arbitrary cells
// could overflow.
int64_t ShiftedAbsDiff(const int32_t* x, const int32_t* y, int k) {
  int64_t sum = 0;
  for (int j = 0; j < kHashCellCount - k; ++j) {
    sum += std::llabs(static_cast<int64_t>(x[j + k]) - static_cast<int64_t>(y[j]));
  }
  return sum;
}

}  // namespace

int32_t ShiftedHashDistance_C(const int32_t* a, const int32_t* b) {
  int32_t d = kHashCellCount;
  for (int k = 0; k < kHashDistanceShifts; ++k) {
    const int32_t e1 = hash_bits::ScaledMismatch(k, ShiftedAbsDiff(a, b, k));
    const int32_t e2 = hash_bits::ScaledMismatch(k, ShiftedAbsDiff(b, a, k));
    d = e1 < d ? e1 : d;
    d = e2 < d ? e2 : d;
  }
  return d;
}

int32_t ShiftedHashDistanceBits(const int32_t* a, const int32_t* b) {
  return hash_bits::ShiftedHashDistanceBits<hash_bits::PopCountSwar>(a, b);
}

int32_t ShiftedHashDistance(const int32_t* a, const int32_t* b) {
#if VT_HAS_AVX2
  if (CpuHasAvx2()) {
    return ShiftedHashDistance_AVX2(a, b);
  }
#endif
#if VT_HAS_SSE2
  return ShiftedHashDistance_SSE2(a, b);
#elif VT_HAS_NEON
  return ShiftedHashDistance_NEON(a, b);
#else
  return ShiftedHashDistanceBits(a, b);
#endif
}

}  // namespace QVVimoraTag
