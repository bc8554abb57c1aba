// Conversions that must give the same result on every processor.
//
// A plain cast of NaN or of a float beyond the int32 range is undefined
// behaviour and differs between ARM and x86; int32 overflow on caller values
// is undefined too. Every such conversion in the library goes through these.
#ifndef VIMORATAG_CORE_NUMERIC_H
#define VIMORATAG_CORE_NUMERIC_H

#include <cmath>
#include <cstdint>

namespace QVVimoraTag {

// Truncates toward zero; NaN gives 0, values beyond int32 clamp to its limits.
inline int32_t SaturateToInt32(double v) {
  if (std::isnan(v)) {
    return 0;
  }
  if (v >= 2147483647.0) {
    return INT32_MAX;
  }
  if (v <= -2147483648.0) {
    return INT32_MIN;
  }
  return static_cast<int32_t>(v);
}

inline int32_t SaturateToInt32(float v) { return SaturateToInt32(static_cast<double>(v)); }

// Two's-complement wrap of a wide result to 32 bits, as the phone's compiled
// int32 arithmetic does.
inline int32_t Wrap32(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

inline int32_t WrapSub32(int32_t a, int32_t b) { return Wrap32(static_cast<int64_t>(a) - b); }
inline int32_t WrapAdd32(int32_t a, int32_t b) { return Wrap32(static_cast<int64_t>(a) + b); }
inline int32_t WrapMul32(int32_t a, int32_t b) { return Wrap32(static_cast<int64_t>(a) * b); }

}  // namespace QVVimoraTag

#endif  // VIMORATAG_CORE_NUMERIC_H
