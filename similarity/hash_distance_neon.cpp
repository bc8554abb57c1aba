// The NEON form of ShiftedHashDistance: the bit form with the processor's
// own population count (cnt and an across-vector add) in place of the
// portable one.
#include "core/simd.h"

#if VT_HAS_NEON

#include <arm_neon.h>

#include "similarity/hash_bits.h"
#include "similarity/hash_distance.h"

namespace QVVimoraTag {

namespace {

struct PopCountNeon {
  static int Count3(uint64_t a, uint64_t b, uint64_t c) {
    const uint8x16_t ab = vcntq_u8(vcombine_u8(vcreate_u8(a), vcreate_u8(b)));
    const uint8x8_t cc = vcnt_u8(vcreate_u8(c));
    return static_cast<int>(vaddvq_u8(ab)) + static_cast<int>(vaddv_u8(cc));
  }
};

}  // namespace

int32_t ShiftedHashDistance_NEON(const int32_t* a, const int32_t* b) {
  return hash_bits::ShiftedHashDistanceBits<PopCountNeon>(a, b);
}

}  // namespace QVVimoraTag

#endif  // VT_HAS_NEON
