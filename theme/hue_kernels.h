// Per-pixel kernels of the hue detector.
//
// Each kernel has a plain form that follows the defining arithmetic step by
// step (double-precision hue and saturation, one float addition at a time)
// and a fast form used on the per-frame path. The fast forms must give the
// same bytes and the same float bits as the plain ones; the tests compare
// them over the whole input space.
#ifndef VIMORATAG_THEME_HUE_KERNELS_H
#define VIMORATAG_THEME_HUE_KERNELS_H

#include <algorithm>
#include <cstdint>

namespace QVVimoraTag {

struct HsvPixel {
  uint8_t hue;  // 0..254 for 0..360 degrees
  uint8_t sat;
  uint8_t val;
};

struct RgbPixel {
  int32_t r;
  int32_t g;
  int32_t b;
};

// Integer NV12 colour conversion, coefficients scaled by 1024; u and v are
// already centred on 0. The division truncates toward zero before clamping.
inline RgbPixel RgbFromYuv(int32_t luma, int32_t u, int32_t v) {
  const int32_t y = 1024 * luma;
  const int32_t r = (y + 1434 * v) / 1024;
  const int32_t g = (y - 348 * u - 727 * v) / 1024;
  const int32_t b = (y + 1813 * u) / 1024;
  return {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
}

// Reference conversion: hue and saturation in double precision, truncated.
HsvPixel HsvFromRgbPlain(int32_t r, int32_t g, int32_t b);

// Fixed-point reciprocals that replace the divisions of HsvFromRgbPlain.
// With k = 34, floor(p * ceil(2^k / q) / 2^k) equals floor(p / q) for every
// p < 2^k / q, which covers all numerators below (p < 2^21, q <= 6120).
struct HsvDivisors {
  HsvDivisors();
  uint64_t hue[256];  // ceil(2^34 / (24 * d)) for d = 1..255
  uint64_t sat[256];  // ceil(2^34 / max) for max = 1..255
};

constexpr int kHsvReciprocalShift = 34;

// Same bytes as HsvFromRgbPlain. The truncated double result equals the
// floor of the exact rational value unless that value is an integer (then
// the double chain may land just below it), so exact quotients take the
// plain path. Any other fraction lies at least 1/6120 away from an integer,
// far beyond the few ulps of error of the double chain.
inline HsvPixel HsvFromRgbFast(int32_t r, int32_t g, int32_t b, const HsvDivisors& div) {
  const int32_t mx = std::max(r, std::max(g, b));
  const int32_t d = mx - std::min(r, std::min(g, b));
  if (mx == 0 || d == 0) {
    return {0, 0, static_cast<uint8_t>(mx)};
  }
  int32_t n;
  int32_t offset;
  if (mx == r) {
    n = g - b;
    offset = n < 0 ? 360 : 0;
  } else if (g >= b) {
    n = b - r;
    offset = 120;
  } else {
    n = r - g;
    offset = 240;
  }
  // hue byte = (60 n / d + offset) / 360 * 255 = (60 n + offset d) * 17 / (24 d)
  const uint64_t hueNum = static_cast<uint64_t>((60 * n + offset * d) * 17);
  const uint64_t hueByte = (hueNum * div.hue[d]) >> kHsvReciprocalShift;
  const uint64_t satNum = static_cast<uint64_t>(d * 255);
  const uint64_t satByte = (satNum * div.sat[mx]) >> kHsvReciprocalShift;
  if (hueByte * 24 * static_cast<uint64_t>(d) == hueNum ||
      satByte * static_cast<uint64_t>(mx) == satNum) {
    return HsvFromRgbPlain(r, g, b);
  }
  return {static_cast<uint8_t>(hueByte), static_cast<uint8_t>(satByte), static_cast<uint8_t>(mx)};
}

// One histogram sample: value + 0.001 in double, stored back as float.
inline float AddThousandth(float value) { return static_cast<float>(static_cast<double>(value) + 0.001); }

// count successive AddThousandth steps, one at a time.
float AddThousandthsPlain(float value, uint32_t count);

// Same float bits as AddThousandthsPlain, but takes the steps of one binade
// at once: inside a binade the float grid is uniform, so each step adds the
// same amount unless the double sum lies exactly halfway between two floats
// (then ties-to-even depends on the value), which falls back to single steps.
float AddThousandthsFast(float value, uint32_t count);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_THEME_HUE_KERNELS_H
