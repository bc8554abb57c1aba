// The fast hue kernels against their plain forms, over the whole input space
// that reaches them, and the worked colour conversions.
#include "theme/hue_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using QVVimoraTag::AddThousandths;
using QVVimoraTag::AddThousandths_C;
using QVVimoraTag::HsvDivisors;
using QVVimoraTag::HsvFromRgb;
using QVVimoraTag::HsvFromRgb_C;
using QVVimoraTag::HsvPixel;
using QVVimoraTag::RgbFromYuv;
using QVVimoraTag::RgbPixel;

struct Conversion {
  int32_t l, u, v;
  RgbPixel rgb;
  HsvPixel hsv;
};

TEST(HueKernels, WorkedColourConversions) {
  const Conversion cases[] = {
      {128, 128, 128, {128, 128, 128}, {0, 0, 128}},
      {29, 255, 107, {0, 0, 253}, {170, 255, 253}},
      {179, 171, 0, {0, 255, 255}, {127, 255, 255}},
      {200, 100, 150, {230, 193, 150}, {22, 88, 230}},
  };
  const HsvDivisors div;
  for (const Conversion& c : cases) {
    const RgbPixel rgb = RgbFromYuv(c.l, c.u - 128, c.v - 128);
    EXPECT_EQ(rgb.r, c.rgb.r) << c.l << "," << c.u << "," << c.v;
    EXPECT_EQ(rgb.g, c.rgb.g) << c.l << "," << c.u << "," << c.v;
    EXPECT_EQ(rgb.b, c.rgb.b) << c.l << "," << c.u << "," << c.v;
    for (const HsvPixel hsv : {HsvFromRgb_C(rgb.r, rgb.g, rgb.b), HsvFromRgb(rgb.r, rgb.g, rgb.b, div)}) {
      EXPECT_EQ(hsv.hue, c.hsv.hue) << c.l << "," << c.u << "," << c.v;
      EXPECT_EQ(hsv.sat, c.hsv.sat) << c.l << "," << c.u << "," << c.v;
      EXPECT_EQ(hsv.val, c.hsv.val) << c.l << "," << c.u << "," << c.v;
    }
  }
}

TEST(HueKernels, NegativeChannelsClampBeforeConversion) {
  // 1024*0 - 348*127 - 727*127 < 0: truncation toward zero, then clamp to 0.
  const RgbPixel rgb = RgbFromYuv(0, 127, 127);
  EXPECT_EQ(rgb.r, 177);
  EXPECT_EQ(rgb.g, 0);
  EXPECT_EQ(rgb.b, 224);
}

TEST(HueKernels, ChromaOffsetsMatchTheIntegerConversion) {
  for (int32_t u = -128; u < 128; ++u) {
    for (int32_t v = -128; v < 128; ++v) {
      const QVVimoraTag::ChromaOffsets off = QVVimoraTag::ChromaOffsetsOf(u, v);
      for (const int32_t l : {0, 1, 37, 128, 200, 254, 255}) {
        const RgbPixel want = RgbFromYuv(l, u, v);
        ASSERT_EQ(want.r, std::clamp(l + off.r, 0, 255)) << l << "," << u << "," << v;
        ASSERT_EQ(want.g, std::clamp(l + off.g, 0, 255)) << l << "," << u << "," << v;
        ASSERT_EQ(want.b, std::clamp(l + off.b, 0, 255)) << l << "," << u << "," << v;
      }
    }
  }
}

void ExpectSameHsv(int32_t r, int32_t g, int32_t b, const HsvDivisors& div) {
  const HsvPixel plain = HsvFromRgb_C(r, g, b);
  const HsvPixel fast = HsvFromRgb(r, g, b, div);
  ASSERT_TRUE(plain.hue == fast.hue && plain.sat == fast.sat && plain.val == fast.val)
      << "rgb " << r << "," << g << "," << b << " plain " << int(plain.hue) << "/" << int(plain.sat)
      << " fast " << int(fast.hue) << "/" << int(fast.sat);
}

// Hue depends on (which channel is largest, the signed difference n of the
// other two, the spread d); saturation on (d, max). Both spaces are covered
// completely, each hue case at two different maxima.
TEST(HueKernels, FastHsvMatchesPlainEverywhere) {
  const HsvDivisors div;
  for (int32_t d = 1; d <= 255; ++d) {
    for (int32_t n = -d; n <= d; ++n) {
      for (const int32_t mx : {255, d}) {
        const int32_t mn = mx - d;
        const int32_t hi = n >= 0 ? mn + n : mn;  // the pair (hi, lo) differs by n
        const int32_t lo = n >= 0 ? mn : mn - n;
        ExpectSameHsv(mx, hi, lo, div);  // red largest: n = g - b
        if (n != d && n != -d) {
          ExpectSameHsv(lo, mx, hi, div);  // green largest: n = b - r
          ExpectSameHsv(hi, lo, mx, div);  // blue largest: n = r - g
        }
      }
    }
  }
  for (int32_t mx = 0; mx <= 255; ++mx) {
    for (int32_t mn = 0; mn <= mx; ++mn) {
      ExpectSameHsv(mx, (mx + mn) / 2, mn, div);
      ExpectSameHsv(mn, mx, mn, div);
    }
  }
}

uint32_t BitsOf(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

TEST(HueKernels, FastThousandthsMatchPlainBitForBit) {
  const QVVimoraTag::ThousandthSteps steps;
  const float starts[] = {0.0f,      0.001f,   0.0009765625f, 0.0019531f, 0.49999997f, 0.5f,   0.99999994f,
                          1.0f,      1.9995f,  3.14159f,      6.912f,     7.9999995f,  100.0f, 1000.5f,
                          8191.999f, 16384.0f, 3.0e7f,        1e-40f,     1.9999999f,  2.0f,   31.99f,
                          63.9999f,  4095.99f, 8192.0f,       -1.0f,      -0.0f,       1e-7f};
  const uint32_t counts[] = {0, 1, 2, 3, 17, 512, 1000, 2048, 6912, 20000};
  for (const float start : starts) {
    for (const uint32_t count : counts) {
      const float plain = AddThousandths_C(start, count);
      EXPECT_EQ(BitsOf(AddThousandths(start, count)), BitsOf(plain))
          << "start " << start << " count " << count;
      EXPECT_EQ(BitsOf(AddThousandths(start, count, steps)), BitsOf(plain))
          << "binade steps, start " << start << " count " << count;
    }
  }
}

// Histogram bins as frames leave them: random values over the binades a
// running histogram passes through, random sample counts.
TEST(HueKernels, BinadeStepsMatchPlainOnRandomBins) {
  const QVVimoraTag::ThousandthSteps steps;
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> value(0.0f, 40000.0f);
  std::uniform_int_distribution<uint32_t> count(0, 400);
  for (int i = 0; i < 4000; ++i) {
    const float start = i % 4 == 0 ? value(rng) / 4096.0f : value(rng);
    const uint32_t n = count(rng);
    EXPECT_EQ(BitsOf(AddThousandths(start, n, steps)), BitsOf(AddThousandths_C(start, n)))
        << start << " " << n;
  }
}

TEST(HueKernels, ThousandthsChainFromZero) {
  // The sample weight itself, and the float drift of a long chain.
  EXPECT_EQ(AddThousandths(0.0f, 1), 0.001f);
  const float thousand = AddThousandths_C(0.0f, 1000);
  EXPECT_NE(thousand, 1.0f);
  EXPECT_NEAR(thousand, 1.0f, 1e-4f);
  EXPECT_EQ(AddThousandths(0.0f, 1000), thousand);
}

}  // namespace
