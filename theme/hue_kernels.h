// Per-pixel kernels of the hue detector.
//
// Each kernel has a plain form, suffixed _C, that follows the defining
// arithmetic step by step (double-precision hue and saturation, one float
// addition at a time), and an entry point without suffix that the detector
// calls on the per-frame path. The entry points must give the same bytes and
// the same float bits as the _C forms; the tests compare them over the whole
// input space. There are no processor-specific forms.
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

// The chroma terms of RgbFromYuv, shared by the four pixels of a block.
// Since 1024 * luma is a multiple of 1024, (1024 * luma + c) / 1024 equals
// luma + floor(c / 1024) whenever the sum is not negative, and a negative
// sum clamps to 0 either way: channel = clamp(luma + offset).
struct ChromaOffsets {
  int32_t r;
  int32_t g;
  int32_t b;
};

inline int32_t FloorDiv1024(int32_t c) { return c >= 0 ? c / 1024 : -((1023 - c) / 1024); }

inline ChromaOffsets ChromaOffsetsOf(int32_t u, int32_t v) {
  return {FloorDiv1024(1434 * v), FloorDiv1024(-348 * u - 727 * v), FloorDiv1024(1813 * u)};
}

// The channel with the largest value: which branch the hue formula takes.
enum HueCase : int32_t { kHueRedMax = 0, kHueGreenMax = 1, kHueBlueMax = 2 };

// Hue byte of the defining double chain for a spread d > 0 and the signed
// difference n of the two other channels (g - b, b - r or r - g).
int32_t HueByteChain(int32_t n, int32_t d, HueCase which);
// Saturation byte of the defining double chain, for 0 < d <= mx.
int32_t SatByteChain(int32_t d, int32_t mx);

// Reference conversion: hue and saturation in double precision, truncated.
HsvPixel HsvFromRgb_C(int32_t r, int32_t g, int32_t b);

// Fixed-point reciprocals that replace the divisions of the double chain.
// With k = 34, floor(p * ceil(2^k / q) / 2^k) equals floor(p / q) for every
// p < 2^k / q, which covers all numerators below (p < 2^20, q <= 510).
//
// The truncated double result equals the floor of the exact rational value
// unless that value is an integer (then the chain may land just below it);
// any other fraction lies at least 1/510 away from an integer, far beyond
// the few ulps of error of the chain. The exact cases are rare and fixed, so
// the one-lower results are recorded once, as bits.
struct HsvDivisors {
  HsvDivisors();
  uint64_t hue[256];            // ceil(2^34 / (2 * d)) for d = 1..255
  uint64_t sat[256];            // ceil(2^34 / max) for max = 1..255
  uint64_t hueDrop[3][256][8];  // bit n + 255 of [case][d]
  uint64_t satDrop[256][4];     // bit d of [max]
};

constexpr int kHsvReciprocalShift = 34;

inline bool DropBit(const uint64_t* bits, int32_t index) {
  return ((bits[index >> 6] >> (index & 63)) & 1u) != 0;
}

// Which branch of the hue formula a coloured pixel takes, with the signed
// difference n of the two other channels and the byte of the branch's offset
// (0, 85, 170 degrees-as-bytes, or 255 for a red maximum with n < 0).
struct HueBranch {
  HueCase which;
  int32_t n;
  int32_t offsetByte;
};

inline HueBranch HueBranchOf(int32_t r, int32_t g, int32_t b, int32_t mx) {
  if (mx == r) {
    const int32_t n = g - b;
    return {kHueRedMax, n, n < 0 ? 255 : 0};
  }
  if (g >= b) {
    return {kHueGreenMax, b - r, 85};
  }
  return {kHueBlueMax, r - g, 170};
}

// Hue byte of HsvFromRgb_C, given the largest channel mx and the spread
// d = mx - min. hue byte = (60 n / d + offset) / 360 * 255
// = (85 n + 2 d * offsetByte) / (2 d).
inline int32_t HueByteFromSpread(int32_t r, int32_t g, int32_t b, int32_t mx, int32_t d,
                                 const HsvDivisors& div) {
  if (mx == 0 || d == 0) {
    return 0;
  }
  const HueBranch branch = HueBranchOf(r, g, b, mx);
  const uint64_t twiceD = static_cast<uint64_t>(2 * d);
  const uint64_t hueNum = static_cast<uint64_t>(85 * branch.n + 2 * d * branch.offsetByte);
  uint64_t hueByte = (hueNum * div.hue[d]) >> kHsvReciprocalShift;
  if (hueByte * twiceD == hueNum) {
    hueByte -= DropBit(div.hueDrop[branch.which][d], branch.n + 255) ? 1u : 0u;
  }
  return static_cast<int32_t>(hueByte);
}

// Saturation byte of HsvFromRgb_C for 0 < d <= mx.
inline int32_t SatByteFromSpread(int32_t mx, int32_t d, const HsvDivisors& div) {
  const uint64_t satNum = static_cast<uint64_t>(d * 255);
  uint64_t satByte = (satNum * div.sat[mx]) >> kHsvReciprocalShift;
  if (satByte * static_cast<uint64_t>(mx) == satNum) {
    satByte -= DropBit(div.satDrop[mx], d) ? 1u : 0u;
  }
  return static_cast<int32_t>(satByte);
}

// Same bytes as HsvFromRgb_C, given the largest channel mx and the spread d.
inline HsvPixel HsvFromRgbSpread(int32_t r, int32_t g, int32_t b, int32_t mx, int32_t d,
                                 const HsvDivisors& div) {
  if (mx == 0 || d == 0) {
    return {0, 0, static_cast<uint8_t>(mx)};
  }
  return {static_cast<uint8_t>(HueByteFromSpread(r, g, b, mx, d, div)),
          static_cast<uint8_t>(SatByteFromSpread(mx, d, div)), static_cast<uint8_t>(mx)};
}

// Hue bytes by channel differences. The hue byte depends on r - g and g - b
// alone: adding the same amount to all three channels changes neither the
// largest channel, nor the spread, nor the differences of the formula (a
// grey pixel, the only one with max 0, has both differences 0). The table
// holds HueByteFromSpread for every difference pair that three bytes can
// form, at index (r - g + 255) * 512 + (g - b + 255); other entries are 0.
constexpr int32_t kHueDifferenceShift = 9;  // rows of 512 entries, 511 used
constexpr int32_t kHueByDifferenceBytes = 511 << kHueDifferenceShift;

inline int32_t HueByDifferenceIndex(int32_t r, int32_t g, int32_t b) {
  return ((r - g + 255) << kHueDifferenceShift) + (g - b + 255);
}

void FillHueByDifference(uint8_t* table, const HsvDivisors& div);

// Hue bytes by chroma pair, at index u | v << 8 (the two bytes as the chroma
// row holds them, read as one little-endian word). A pixel none of whose
// channels clamps has the hue of its chroma offsets alone: its luma shifts
// all three channels alike. Pairs whose offsets lie more than 255 apart clamp
// some channel at every luma; their entries are 0.
constexpr int32_t kHueByChromaBytes = 1 << 16;

void FillHueByChroma(uint8_t* table, const uint8_t* hueByDifference);

// The tables the per-frame hue count reads (hue_count.h).
struct HueCountTables {
  const uint8_t* byDifference;  // FillHueByDifference
  const uint8_t* byChroma;      // FillHueByChroma
};

// The reciprocals and the hue-by-difference table depend on constants alone,
// so one copy serves every analyzer of the process. It is built on first use
// and never written after that: immutable state, not mutable global state.
struct HueTables {
  HueTables();
  HsvDivisors divisors;
  uint8_t hueByDifference[kHueByDifferenceBytes];
  alignas(64) uint8_t hueByChroma[kHueByChromaBytes];
  HueCountTables CountLookups() const { return {hueByDifference, hueByChroma}; }
};

// Built once, on the first call, also when several threads call at once.
const HueTables& SharedHueTables();

inline HsvPixel HsvFromRgb(int32_t r, int32_t g, int32_t b, const HsvDivisors& div) {
  const int32_t mx = std::max(r, std::max(g, b));
  return HsvFromRgbSpread(r, g, b, mx, mx - std::min(r, std::min(g, b)), div);
}

// One histogram sample: value + 0.001 in double, stored back as float.
inline float AddThousandth(float value) { return static_cast<float>(static_cast<double>(value) + 0.001); }

// count successive AddThousandth steps, one at a time.
float AddThousandths_C(float value, uint32_t count);

// Same float bits as AddThousandths_C, but takes the steps of one binade
// at once: inside a binade the float grid is uniform, so each step adds the
// same amount unless the double sum lies exactly halfway between two floats
// (then ties-to-even depends on the value), which falls back to single steps.
float AddThousandths(float value, uint32_t count);

// What AddThousandths computes afresh on every call, once per binade: for
// the binades [2^(e-1), 2^e) from 1 up, the step one AddThousandth takes
// there (the rounding of the double sum to the float grid, the same for every
// value of the binade whose sum stays below 2^e), with its reciprocal.
// Binades below 1, or whose step rounds a tie (then it depends on the value),
// keep the general walk.
struct ThousandthSteps {
  ThousandthSteps();
  enum Kind : uint8_t { kGeneral = 0, kUniform = 1, kStalled = 2 };
  // Indexed by the exponent field of the float (bits 23..30; the sign bit
  // makes negative values general).
  uint8_t kind[512];
  double top[256];  // 2^e
  double step[256];
  double inverseStep[256];
};

// Same float bits as AddThousandths_C, with the binades' steps looked up.
float AddThousandths(float value, uint32_t count, const ThousandthSteps& steps);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_THEME_HUE_KERNELS_H
