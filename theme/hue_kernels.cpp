#include "theme/hue_kernels.h"

#include <cmath>
#include <cstring>

namespace QVVimoraTag {

int32_t HueByteChain(int32_t n, int32_t d, HueCase which) {
  const double dd = d;
  double h;
  if (which == kHueRedMax) {
    h = 60.0 * n / dd;
  } else if (which == kHueGreenMax) {
    h = 120.0 + 60.0 * n / dd;
  } else {
    h = 240.0 + 60.0 * n / dd;
  }
  if (h < 0.0) {
    h = h + 360.0;
  }
  return static_cast<int32_t>(h / 360.0 * 255.0);
}

int32_t SatByteChain(int32_t d, int32_t mx) {
  const double s = static_cast<double>(d) / mx;
  return static_cast<int32_t>(s * 255.0);
}

HsvPixel HsvFromRgb_C(int32_t r, int32_t g, int32_t b) {
  const int32_t mx = std::max(r, std::max(g, b));
  const int32_t d = mx - std::min(r, std::min(g, b));
  if (mx == 0 || d == 0) {
    return {0, 0, static_cast<uint8_t>(mx)};
  }
  int32_t hue;
  if (mx == r) {
    hue = HueByteChain(g - b, d, kHueRedMax);
  } else if (g >= b) {
    hue = HueByteChain(b - r, d, kHueGreenMax);
  } else {
    hue = HueByteChain(r - g, d, kHueBlueMax);
  }
  return {static_cast<uint8_t>(hue), static_cast<uint8_t>(SatByteChain(d, mx)), static_cast<uint8_t>(mx)};
}

namespace {

uint64_t CeilReciprocal(uint64_t q) { return ((uint64_t{1} << kHsvReciprocalShift) + q - 1) / q; }

// frexp's exponent of a normal positive float, read from its bits.
int BinadeTopExponent(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return static_cast<int>((bits >> 23) & 0xFFu) - 126;
}

// 2^e for -1022 <= e <= 1023, built from its bits (ldexp without the call).
double PowerOfTwo(int e) {
  const uint64_t bits = static_cast<uint64_t>(e + 1023) << 52;
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// Whether x >= 0 has the fraction 1/2: 2x is an odd integer. From 2^52 on
// every double is an integer, so 2x is even.
bool IsHalfwayMultiple(double x) {
  if (!(x < 4503599627370496.0)) {
    return false;
  }
  const double twice = x * 2.0;  // exact
  const int64_t whole = static_cast<int64_t>(twice);
  return static_cast<double>(whole) == twice && (whole & 1) != 0;
}

void SetBit(uint64_t* bits, int32_t index) { bits[index >> 6] |= uint64_t{1} << (index & 63); }

int32_t Gcd(int32_t a, int32_t b) {
  while (b != 0) {
    const int32_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

}  // namespace

HsvDivisors::HsvDivisors() : hue{}, sat{}, hueDrop{}, satDrop{} {
  for (uint64_t i = 1; i < 256; ++i) {
    hue[i] = CeilReciprocal(2 * i);
    sat[i] = CeilReciprocal(i);
  }
  static constexpr int32_t kOffsetByte[3] = {0, 85, 170};
  for (int32_t d = 1; d < 256; ++d) {
    // 85 n / (2 d) is an integer exactly for the multiples of 2d / gcd(2d, 85).
    const int32_t step = 2 * d / Gcd(2 * d, 85);
    for (int32_t n = -(d / step) * step; n <= d; n += step) {
      for (int32_t which = 0; which < 3; ++which) {
        const int32_t offsetByte = (which == kHueRedMax && n < 0) ? 255 : kOffsetByte[which];
        const int32_t exact = (85 * n + 2 * d * offsetByte) / (2 * d);
        if (HueByteChain(n, d, static_cast<HueCase>(which)) != exact) {
          SetBit(hueDrop[which][d], n + 255);
        }
      }
    }
  }
  for (int32_t mx = 1; mx < 256; ++mx) {
    for (int32_t d = 1; d <= mx; ++d) {
      if ((d * 255) % mx == 0 && SatByteChain(d, mx) != d * 255 / mx) {
        SetBit(satDrop[mx], d);
      }
    }
  }
}

void FillHueByDifference(uint8_t* table, const HsvDivisors& div) {
  for (int32_t rg = -255; rg <= 255; ++rg) {
    for (int32_t gb = -255; gb <= 255; ++gb) {
      // Channels (rg + gb, gb, 0) shifted so that the smallest is 0.
      const int32_t lowest = std::min(0, std::min(gb, rg + gb));
      const int32_t r = rg + gb - lowest;
      const int32_t g = gb - lowest;
      const int32_t b = -lowest;
      const int32_t mx = std::max(r, std::max(g, b));
      const int32_t index = ((rg + 255) << kHueDifferenceShift) + (gb + 255);
      table[index] = mx <= 255 ? static_cast<uint8_t>(HueByteFromSpread(r, g, b, mx, mx, div)) : 0;
    }
  }
}

void FillHueByChroma(uint8_t* table, const uint8_t* hueByDifference) {
  for (int32_t v = 0; v < 256; ++v) {
    for (int32_t u = 0; u < 256; ++u) {
      const ChromaOffsets o = ChromaOffsetsOf(u - 128, v - 128);
      const int32_t lowest = std::min(o.r, std::min(o.g, o.b));
      const int32_t highest = std::max(o.r, std::max(o.g, o.b));
      table[u | v << 8] = highest - lowest <= 255 ? hueByDifference[HueByDifferenceIndex(o.r, o.g, o.b)] : 0;
    }
  }
}

HueTables::HueTables() {
  FillHueByDifference(hueByDifference, divisors);
  FillHueByChroma(hueByChroma, hueByDifference);
}

const HueTables& SharedHueTables() {
  // A function-local static: C++ runs the constructor once, and other callers
  // wait for it to finish.
  static const HueTables tables;
  return tables;
}

float AddThousandths_C(float value, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    value = AddThousandth(value);
  }
  return value;
}

namespace {

// One pass of the general walk: some steps from value on, at least one, as
// many as stay in value's binade. Returns false when no step can change the
// value any more.
bool WalkThousandths(float& value, uint32_t& count) {
  const float next = AddThousandth(value);
  if (next == value) {
    return false;  // 0.001 is below half an ulp: no later step changes anything
  }
  if (!std::isnormal(value) || value < 0.0f) {
    value = next;
    --count;
    return true;
  }
  const int exponent = BinadeTopExponent(value);  // value in [2^(exponent-1), 2^exponent)
  const double f = value;
  const double top = PowerOfTwo(exponent);
  const double ulp = PowerOfTwo(exponent - 24);
  const double sum = f + 0.001;  // below top when next is
  // sum - f is exact (both in one binade) and positive, and dividing by the
  // power of two ulp is exact: its fraction is 1/2 exactly at a halfway sum.
  const double ulps = (sum - f) / ulp;
  const double step = static_cast<double>(next) - f;  // exact
  if (static_cast<double>(next) >= top || IsHalfwayMultiple(ulps)) {
    value = next;
    --count;
    return true;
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
  return true;
}

uint32_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

}  // namespace

float AddThousandths(float value, uint32_t count) {
  while (count > 0 && WalkThousandths(value, count)) {
  }
  return value;
}

ThousandthSteps::ThousandthSteps() : kind{}, top{}, step{}, inverseStep{} {
  // Field 127 is the binade [1, 2); 254 the last finite one.
  for (int32_t field = 127; field <= 254; ++field) {
    const int exponent = field - 126;
    const float first = static_cast<float>(PowerOfTwo(exponent - 1));
    const float next = AddThousandth(first);
    if (next == first) {
      kind[field] = kStalled;
      continue;
    }
    // The double sum of every value of the binade with 0.001 lies the same
    // distance above the value (the binade's grid is coarser than 0.001's
    // last bit from 2^-6 on), so the float rounding is the same too, unless
    // it is a tie.
    const double f = first;
    const double ulps = (f + 0.001 - f) / PowerOfTwo(exponent - 24);
    if (IsHalfwayMultiple(ulps)) {
      continue;
    }
    kind[field] = kUniform;
    top[field] = PowerOfTwo(exponent);
    step[field] = static_cast<double>(next) - f;
    inverseStep[field] = 1.0 / step[field];
  }
}

float AddThousandths(float value, uint32_t count, const ThousandthSteps& steps) {
  while (count > 0) {
    const uint32_t field = FloatBits(value) >> 23;
    const uint8_t kind = steps.kind[field];
    if (kind == ThousandthSteps::kStalled) {
      return value;
    }
    const double f = value;
    const double top = steps.top[field & 0xFFu];
    // Every step whose start f + k step has its sum with 0.001 below top
    // adds `step` exactly.
    if (kind == ThousandthSteps::kGeneral || !(f + 0.001 < top)) {
      if (!WalkThousandths(value, count)) {
        return value;
      }
      continue;
    }
    const double step = steps.step[field];
    const double last = static_cast<double>(count - 1);
    // How many steps fit, to within far less than one step: with a whole
    // step to spare, the last start's sum is below top whatever the
    // rounding of the estimate; otherwise the last k is checked.
    const double fit = (top - f - 0.001) * steps.inverseStep[field];
    uint64_t k = count - 1;
    if (!(last + 1.0 < fit)) {
      k = static_cast<uint64_t>(std::max(std::min(fit, last), 0.0));
      while (k > 0 && !(f + static_cast<double>(k) * step + 0.001 < top)) {
        --k;
      }
    }
    value = static_cast<float>(f + static_cast<double>(k + 1) * step);  // exact: on the grid, <= top
    count -= static_cast<uint32_t>(k + 1);
  }
  return value;
}

}  // namespace QVVimoraTag
