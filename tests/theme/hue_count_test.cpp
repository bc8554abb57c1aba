// The per-frame hue count: every form against the plain one, on frames of
// random, grey and saturated content, widths with and without a partial
// group of blocks at the end of a row, and row pitches beyond the width.
#include "theme/hue_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/test_support.h"
#include "theme/hue_kernels.h"

namespace {

using QVVimoraTag::Nv12Rows;

struct CountForm {
  const char* name;
  void (*count)(const Nv12Rows&, int32_t, int32_t, int32_t, const QVVimoraTag::HueCountTables&,
                uint32_t (&)[256]);
  bool needsAvx2 = false;
};

const CountForm kAllForms[] = {
    {"CountSampledHues", QVVimoraTag::CountSampledHues},
#if VT_HAS_SSE2
    {"CountSampledHues_SSE2", QVVimoraTag::CountSampledHues_SSE2},
#endif
#if VT_HAS_AVX2
    {"CountSampledHues_AVX2", QVVimoraTag::CountSampledHues_AVX2, true},
#endif
#if VT_HAS_NEON
    {"CountSampledHues_NEON", QVVimoraTag::CountSampledHues_NEON},
#endif
};

// The count's tables, filled here.
struct FilledTables {
  FilledTables()
      : byDifference(QVVimoraTag::kHueByDifferenceBytes), byChroma(QVVimoraTag::kHueByChromaBytes) {
    const QVVimoraTag::HsvDivisors div;
    QVVimoraTag::FillHueByDifference(byDifference.data(), div);
    QVVimoraTag::FillHueByChroma(byChroma.data(), byDifference.data());
  }
  QVVimoraTag::HueCountTables Lookups() const { return {byDifference.data(), byChroma.data()}; }
  std::vector<uint8_t> byDifference;
  std::vector<uint8_t> byChroma;
};

// The forms this processor can run.
std::vector<CountForm> Forms() { return vt_test::FormsThisProcessorRuns(kAllForms); }

TEST(HueCount, EveryFormCountsLikeThePlainOne) {
  const FilledTables filled;
  const QVVimoraTag::HueCountTables table = filled.Lookups();
  std::mt19937 rng(77);
  const struct {
    int32_t width, height, pitch;
  } sizes[] = {{384, 288, 384}, {384, 288, 448}, {64, 16, 64},    {72, 18, 80},    {8, 2, 8},
               {2, 2, 2},       {130, 40, 130},  {614, 462, 614}, {800, 800, 800}, {126, 9, 130}};
  for (const auto& s : sizes) {
    for (int pattern = 0; pattern < 3; ++pattern) {
      std::vector<uint8_t> frame(static_cast<std::size_t>(s.pitch) * (s.height + s.height / 2 + 1));
      for (auto& px : frame) {
        const uint32_t r = rng();
        px = pattern == 0   ? static_cast<uint8_t>(r)
             : pattern == 1 ? 128
                            : static_cast<uint8_t>((r & 1) * 255);
      }
      const Nv12Rows rows = QVVimoraTag::PackedNv12(frame.data(), s.height, s.pitch);
      uint32_t plain[256];
      QVVimoraTag::CountSampledHues_C(rows, s.width, s.height, 8, table, plain);
      uint32_t total = 0;
      for (uint32_t c : plain) total += c;
      EXPECT_EQ(total, static_cast<uint32_t>(4 * ((s.width + 7) / 8) * ((s.height - 1 + 7) / 8)));
      for (const CountForm& form : Forms()) {
        uint32_t fast[256];
        form.count(rows, s.width, s.height, 8, table, fast);
        for (int h = 0; h < 256; ++h) {
          ASSERT_EQ(fast[h], plain[h]) << form.name << " " << s.width << "x" << s.height << " hue " << h;
        }
      }
      // Another sampling step takes the plain path in every form.
      uint32_t plain4[256];
      QVVimoraTag::CountSampledHues_C(rows, s.width, s.height, 4, table, plain4);
      for (const CountForm& form : Forms()) {
        uint32_t fast4[256];
        form.count(rows, s.width, s.height, 4, table, fast4);
        for (int h = 0; h < 256; ++h) ASSERT_EQ(fast4[h], plain4[h]) << form.name;
      }
    }
  }
}

// Every width from one block to past two groups of sixteen (odd ones included: the
// last block then reads one byte past the width, inside the pitch), every
// height from 2 to 9, on random bytes and on a ramp with a little noise,
// where some blocks are clamped apart and others not.
TEST(HueCount, EveryFormCountsLikeThePlainOneAtSmallSizes) {
  const FilledTables filled;
  const QVVimoraTag::HueCountTables table = filled.Lookups();
  std::mt19937 rng(1313);
  for (int32_t width = 1; width <= 270; ++width) {
    for (int32_t height = 2; height <= 9; ++height) {
      const int32_t pitch = width + 3;
      for (int pattern = 0; pattern < 2; ++pattern) {
        std::vector<uint8_t> frame(static_cast<std::size_t>(pitch) * (height + height / 2 + 1));
        for (std::size_t i = 0; i < frame.size(); ++i) {
          const uint32_t r = rng();
          const uint32_t x = static_cast<uint32_t>(i % static_cast<std::size_t>(pitch));
          frame[i] = pattern == 0 ? static_cast<uint8_t>(r) : static_cast<uint8_t>(x * 2 + (r & 7));
        }
        const Nv12Rows rows = QVVimoraTag::PackedNv12(frame.data(), height, pitch);
        uint32_t plain[256];
        QVVimoraTag::CountSampledHues_C(rows, width, height, 8, table, plain);
        for (const CountForm& form : Forms()) {
          uint32_t fast[256];
          form.count(rows, width, height, 8, table, fast);
          for (int h = 0; h < 256; ++h) {
            ASSERT_EQ(fast[h], plain[h])
                << form.name << " " << width << "x" << height << " pattern " << pattern << " hue " << h;
          }
        }
      }
    }
  }
}

// Frames whose blocks clamp no channel, but for one pixel: at each pixel of
// each block of two groups of sixteen, so that the one clamping block lies in
// every lane and half of a group. The fast forms count unclamped blocks from
// their chroma alone; the pixel must still be counted with its own hue.
TEST(HueCount, EveryFormCountsOneClampingPixelAnywhereInAGroup) {
  const FilledTables filled;
  const QVVimoraTag::HueCountTables table = filled.Lookups();
  constexpr int32_t kWidth = 256;
  constexpr int32_t kHeight = 2;
  const struct {
    uint8_t luma, u, v, clampingLuma;
  } cases[] = {
      // Red 184, green 43, blue 170; at luma 250 red 334 and blue 320.
      {100, 168, 188, 250},
      // Red 19, green 231, blue 160; at luma 0 red -141.
      {160, 128, 28, 0},
      // Each channel alone below 0 and above 255, the clamp changing the
      // pixel's hue (offsets red, green, blue: channels at the clamping luma).
      {160, 126, 14, 6},     // -160, 81, -4: -154, 87, 2
      {200, 32, 166, 250},   // 53, 5, -170: 303, 255, 80
      {128, 126, 138, 6},    // 14, -7, -4: 20, -1, 2
      {200, 16, 104, 250},   // -34, 55, -199: 216, 305, 51
      {200, 16, 124, 6},     // -6, 40, -199: 0, 46, -193
      {128, 130, 126, 255},  // -3, 0, 3: 252, 255, 258
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> frame(static_cast<std::size_t>(kWidth) * (kHeight + 1), c.luma);
    for (int32_t x = 0; x < kWidth; x += 2) {
      frame[kWidth * kHeight + x] = c.u;
      frame[kWidth * kHeight + x + 1] = c.v;
    }
    const Nv12Rows rows = QVVimoraTag::PackedNv12(frame.data(), kHeight, kWidth);
    uint32_t flat[256];
    QVVimoraTag::CountSampledHues_C(rows, kWidth, kHeight, 8, table, flat);
    for (int32_t block = 0; block < kWidth / 8; ++block) {
      for (int32_t pixel = 0; pixel < 4; ++pixel) {
        uint8_t& luma = frame[static_cast<std::size_t>((pixel / 2) * kWidth + block * 8 + pixel % 2)];
        luma = c.clampingLuma;
        uint32_t plain[256];
        QVVimoraTag::CountSampledHues_C(rows, kWidth, kHeight, 8, table, plain);
        ASSERT_NE(std::vector<uint32_t>(plain, plain + 256), std::vector<uint32_t>(flat, flat + 256));
        for (const CountForm& form : Forms()) {
          uint32_t fast[256];
          form.count(rows, kWidth, kHeight, 8, table, fast);
          for (int h = 0; h < 256; ++h) {
            ASSERT_EQ(fast[h], plain[h]) << form.name << " luma " << int{c.luma} << " block " << block
                                         << " pixel " << pixel << " hue " << h;
          }
        }
        luma = c.luma;
      }
    }
  }
}

}  // namespace
