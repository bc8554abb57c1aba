#include "theme/hue_kernels.h"

#include <cmath>

namespace QVVimoraTag {

HsvPixel HsvFromRgbPlain(int32_t r, int32_t g, int32_t b) {
  const int32_t mx = std::max(r, std::max(g, b));
  const int32_t d = mx - std::min(r, std::min(g, b));
  if (mx == 0 || d == 0) {
    return {0, 0, static_cast<uint8_t>(mx)};
  }
  const double dd = d;
  const double s = dd / mx;
  double h;
  if (mx == r) {
    h = 60.0 * (g - b) / dd;
  } else if (g >= b) {
    h = 120.0 + 60.0 * (b - r) / dd;
  } else {
    h = 240.0 + 60.0 * (r - g) / dd;
  }
  if (h < 0.0) {
    h = h + 360.0;
  }
  return {static_cast<uint8_t>(static_cast<int32_t>(h / 360.0 * 255.0)),
          static_cast<uint8_t>(static_cast<int32_t>(s * 255.0)), static_cast<uint8_t>(mx)};
}

namespace {

uint64_t CeilReciprocal(uint64_t q) { return ((uint64_t{1} << kHsvReciprocalShift) + q - 1) / q; }

}  // namespace

HsvDivisors::HsvDivisors() {
  hue[0] = 0;
  sat[0] = 0;
  for (uint64_t i = 1; i < 256; ++i) {
    hue[i] = CeilReciprocal(24 * i);
    sat[i] = CeilReciprocal(i);
  }
}

float AddThousandthsPlain(float value, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    value = AddThousandth(value);
  }
  return value;
}

float AddThousandthsFast(float value, uint32_t count) {
  while (count > 0) {
    const float next = AddThousandth(value);
    if (next == value) {
      return value;  // 0.001 is below half an ulp: no later step changes anything
    }
    if (!std::isnormal(value) || value < 0.0f) {
      value = next;
      --count;
      continue;
    }
    int exponent = 0;
    std::frexp(value, &exponent);  // value in [2^(exponent-1), 2^exponent)
    const double f = value;
    const double top = std::ldexp(1.0, exponent);
    const double ulp = std::ldexp(1.0, exponent - 24);
    const double sum = f + 0.001;                           // below top when next is
    const double halfwayTest = std::fmod(sum - f, ulp);      // exact: both in one binade
    const double step = static_cast<double>(next) - f;       // exact
    if (static_cast<double>(next) >= top || halfwayTest == ulp / 2.0) {
      value = next;
      --count;
      continue;
    }
    // Largest n (up to count) whose n-th step still starts from a sum below
    // top, so every one of the n steps rounds on this binade's grid.
    const double room = std::max(top - f - 0.001, 0.0);
    uint64_t n = static_cast<uint64_t>(std::min(room / step, 4294967296.0)) + 1;
    n = std::min<uint64_t>(std::max<uint64_t>(n, 1), count);
    while (n > 1 && !(f + static_cast<double>(n - 1) * step + 0.001 < top)) {
      --n;
    }
    value = static_cast<float>(f + static_cast<double>(n) * step);  // exact: on the grid, <= top
    count -= static_cast<uint32_t>(n);
  }
  return value;
}

}  // namespace QVVimoraTag
