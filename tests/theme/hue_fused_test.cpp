// The per-frame hue path (hue bytes counted straight from the image) against
// the plain path: the conversion into the HSV planes, then one sample at a
// time read back from the hue plane and added to its bin.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "theme/hue_kernels.h"
#include "theme/main_hue_detection.h"

namespace {

using QVVimoraTag::HsvDivisors;
using QVVimoraTag::HsvFromRgb_C;
using QVVimoraTag::kHsvPlaneSide;
using QVVimoraTag::MainHueDetection;

// Every difference pair (r - g, g - b) that three bytes can form, once with
// the smallest channel 0 and once with the largest 255: the table entry is
// the hue byte of the plain double chain.
TEST(HueByDifference, MatchesPlainHueForEveryDifferencePair) {
  const HsvDivisors div;
  std::vector<uint8_t> table(QVVimoraTag::kHueByDifferenceBytes);
  QVVimoraTag::FillHueByDifference(table.data(), div);
  int64_t checked = 0;
  for (int32_t rg = -255; rg <= 255; ++rg) {
    for (int32_t gb = -255; gb <= 255; ++gb) {
      const int32_t lowest = std::min(0, std::min(gb, rg + gb));
      const int32_t highest = std::max(0, std::max(gb, rg + gb));
      if (highest - lowest > 255) {
        continue;  // no three bytes differ like this
      }
      for (const int32_t shift : {-lowest, 255 - highest}) {
        const int32_t r = rg + gb + shift;
        const int32_t g = gb + shift;
        const int32_t b = shift;
        ASSERT_EQ(table[QVVimoraTag::HueByDifferenceIndex(r, g, b)], HsvFromRgb_C(r, g, b).hue)
            << "rgb " << r << "," << g << "," << b;
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 2 * (3 * 256 * 255 + 1));  // 2 * the hexagon of reachable pairs
}

// Every chroma pair, at the lowest and the highest luma where the plain
// conversion clamps no channel: the entry is the hue byte of the plain
// double chain there. A pair that clamps at every luma has entry 0.
TEST(HueByChroma, MatchesPlainHueForEveryChromaPair) {
  const HsvDivisors div;
  std::vector<uint8_t> byDifference(QVVimoraTag::kHueByDifferenceBytes);
  QVVimoraTag::FillHueByDifference(byDifference.data(), div);
  std::vector<uint8_t> table(QVVimoraTag::kHueByChromaBytes);
  QVVimoraTag::FillHueByChroma(table.data(), byDifference.data());
  const auto unclamped = [](int32_t luma, int32_t u, int32_t v, QVVimoraTag::RgbPixel* rgb) {
    *rgb = {(1024 * luma + 1434 * v) / 1024, (1024 * luma - 348 * u - 727 * v) / 1024,
            (1024 * luma + 1813 * u) / 1024};
    return std::min({rgb->r, rgb->g, rgb->b}) >= 0 && std::max({rgb->r, rgb->g, rgb->b}) <= 255 &&
           std::min({1024 * luma + 1434 * v, 1024 * luma - 348 * u - 727 * v, 1024 * luma + 1813 * u}) >= 0;
  };
  int32_t pairsChecked = 0;
  for (int32_t v = 0; v < 256; ++v) {
    for (int32_t u = 0; u < 256; ++u) {
      const uint8_t entry = table[static_cast<std::size_t>(u | v << 8)];
      int32_t lumas[2] = {-1, -1};
      QVVimoraTag::RgbPixel rgb;
      for (int32_t luma = 0; luma < 256; ++luma) {
        if (unclamped(luma, u - 128, v - 128, &rgb)) {
          lumas[lumas[0] < 0 ? 0 : 1] = luma;
        }
      }
      if (lumas[0] < 0) {
        ASSERT_EQ(entry, 0) << "u " << u << " v " << v;
        continue;
      }
      for (const int32_t luma : lumas) {
        if (luma < 0) continue;
        unclamped(luma, u - 128, v - 128, &rgb);
        ASSERT_EQ(entry, HsvFromRgb_C(rgb.r, rgb.g, rgb.b).hue)
            << "u " << u << " v " << v << " luma " << luma;
        const QVVimoraTag::RgbPixel plain = QVVimoraTag::RgbFromYuv(luma, u - 128, v - 128);
        ASSERT_EQ(entry, HsvFromRgb_C(plain.r, plain.g, plain.b).hue) << "u " << u << " v " << v;
      }
      ++pairsChecked;
    }
  }
  EXPECT_GT(pairsChecked, 30000);
}

// Every detector reads the one table of the process, built on first use:
// the same bytes as a table filled here, from divisors equal to fresh ones.
TEST(HueByDifference, SharedTableIsTheFilledTable) {
  const QVVimoraTag::HueTables& shared = QVVimoraTag::SharedHueTables();
  EXPECT_EQ(&QVVimoraTag::SharedHueTables(), &shared);
  const HsvDivisors div;
  EXPECT_EQ(std::memcmp(&shared.divisors, &div, sizeof(div)), 0);
  std::vector<uint8_t> table(QVVimoraTag::kHueByDifferenceBytes);
  QVVimoraTag::FillHueByDifference(table.data(), div);
  EXPECT_EQ(std::memcmp(shared.hueByDifference, table.data(), table.size()), 0);
  std::vector<uint8_t> byChroma(QVVimoraTag::kHueByChromaBytes);
  QVVimoraTag::FillHueByChroma(byChroma.data(), table.data());
  EXPECT_EQ(std::memcmp(shared.hueByChroma, byChroma.data(), byChroma.size()), 0);

  const MainHueDetection first;
  const MainHueDetection second;
  for (const MainHueDetection* detection : {&first, &second}) {
    EXPECT_EQ(detection->mHueCountTables.byDifference, shared.hueByDifference);
    EXPECT_EQ(detection->mHueCountTables.byChroma, shared.hueByChroma);
  }
  EXPECT_EQ(&first.mDivisors, &shared.divisors);
}

// Threads that ask for the table at the same moment all get the one table,
// whole (under ThreadSanitizer, run alone, this is its first use).
TEST(HueByDifference, ThreadsShareOneTable) {
  constexpr int kThreads = 8;
  std::atomic<int> waiting{kThreads};
  std::vector<const QVVimoraTag::HueTables*> seen(kThreads, nullptr);
  std::vector<int> sums(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &waiting, &seen, &sums] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) {
      }
      seen[t] = &QVVimoraTag::SharedHueTables();
      for (int32_t i = 0; i < QVVimoraTag::kHueByDifferenceBytes; ++i) {
        sums[t] += seen[t]->hueByDifference[i];
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(seen[t], &QVVimoraTag::SharedHueTables()) << "thread " << t;
    EXPECT_EQ(sums[t], sums[0]) << "thread " << t;
  }
  EXPECT_GT(sums[0], 0);
}

// The plain form: NV12toHSV fills the hue plane, then every sampled hue byte
// is binned and added, one 0.001 at a time, in sampling order.
bool PlainHistograms(MainHueDetection& det, const uint8_t* image, int32_t w, int32_t h, int32_t pitch,
                     std::vector<float>& clip, std::vector<float>& theme) {
  if (!det.NV12toHSV(image, det.pHsvBuffer, w, h, pitch)) {
    return false;
  }
  const int32_t step = det.mSampleStep;
  for (int32_t y = 0; y < h - 1; y += step) {
    for (int32_t x = 0; x < w; x += step) {
      for (const int32_t offset : {0, 1, kHsvPlaneSide, kHsvPlaneSide + 1}) {
        const int32_t bin = det.mHueBin[det.pHsvBuffer[x + kHsvPlaneSide * y + offset]];
        clip[bin] = QVVimoraTag::AddThousandth(clip[bin]);
        theme[bin] = QVVimoraTag::AddThousandth(theme[bin]);
      }
    }
  }
  return true;
}

std::vector<uint8_t> Bytes(const std::vector<float>& hist) {
  std::vector<uint8_t> bytes(hist.size() * sizeof(float));
  std::memcpy(bytes.data(), hist.data(), bytes.size());
  return bytes;
}

class HueFused : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(det.MainHueDetectionInit(), 0); }

  // Runs both forms from the same starting histograms; the bytes must agree.
  void ExpectSameHistograms(const std::vector<uint8_t>& image, int32_t w, int32_t h, int32_t pitch,
                            const std::vector<float>& startClip, const std::vector<float>& startTheme) {
    std::vector<float> plainClip = startClip;
    std::vector<float> plainTheme = startTheme;
    ASSERT_TRUE(PlainHistograms(det, image.data(), w, h, pitch, plainClip, plainTheme));
    std::vector<uint8_t> clip = Bytes(startClip);
    std::vector<uint8_t> theme = Bytes(startTheme);
    ASSERT_TRUE(det.FillHueContinueProcess(image.data(), w, h, pitch, clip.data(), theme.data()));
    EXPECT_EQ(clip, Bytes(plainClip)) << w << "x" << h << " pitch " << pitch << " step " << det.mSampleStep;
    EXPECT_EQ(theme, Bytes(plainTheme)) << w << "x" << h << " pitch " << pitch << " step " << det.mSampleStep;
  }

  MainHueDetection det;
};

// 16 images of 512 x 512 whose blocks take every (U, V) pair once, each with
// black, white and two varying lumas: every chroma offset, every clamp.
TEST_F(HueFused, EveryChromaPairWithExtremeLumas) {
  const int32_t side = 512;
  const int32_t blocksPerImage = (side / 8) * (side / 8);
  const std::vector<float> zero(256, 0.0f);
  for (int32_t first = 0; first < 65536; first += blocksPerImage) {
    std::vector<uint8_t> image(side * side * 3 / 2, 0);
    for (int32_t b = 0; b < blocksPerImage; ++b) {
      const int32_t pair = first + b;
      const int32_t x = (b % (side / 8)) * 8;
      const int32_t y = (b / (side / 8)) * 8;
      const uint8_t u = static_cast<uint8_t>(pair >> 8);
      const uint8_t v = static_cast<uint8_t>(pair & 255);
      image[y * side + x] = 0;
      image[y * side + x + 1] = 255;
      image[(y + 1) * side + x] = static_cast<uint8_t>(pair * 37);
      image[(y + 1) * side + x + 1] = static_cast<uint8_t>(u ^ v);
      image[(side + y / 2) * side + x] = u;
      image[(side + y / 2) * side + x + 1] = v;
    }
    ExpectSameHistograms(image, side, side, side, zero, zero);
  }
}

// Random sizes, padded rows, other sampling steps (odd ones read V before U
// on every other block), random contents from noise to a few flat levels,
// and histograms that start apart.
TEST_F(HueFused, RandomCropsStepsAndStartingHistograms) {
  std::mt19937 rng(20240611);
  const int32_t steps[] = {8, 8, 8, 2, 3, 7, 16};
  for (int trial = 0; trial < 60; ++trial) {
    const int32_t w = 2 * static_cast<int32_t>(rng() % 401);
    const int32_t h = 2 * static_cast<int32_t>(rng() % 401);
    const int32_t pitch = w + static_cast<int32_t>(rng() % 3) * static_cast<int32_t>(rng() % 33);
    const int32_t levels = trial % 3 == 0 ? 256 : 1 + static_cast<int32_t>(rng() % 4);
    // Room for the byte past a row end that an odd step reads at x + 1.
    std::vector<uint8_t> image(static_cast<std::size_t>(pitch) * (h + h / 2) + 2);
    std::vector<uint8_t> palette(levels);
    for (uint8_t& level : palette) level = static_cast<uint8_t>(rng());
    for (uint8_t& byte : image) byte = palette[rng() % levels];
    det.mSampleStep = steps[trial % 7];
    std::vector<float> startClip(256);
    std::vector<float> startTheme(256);
    for (int32_t bin = 0; bin < 256; ++bin) {
      startClip[bin] = trial % 2 == 0 ? 0.0f : static_cast<float>(rng() % 100000) / 64.0f;
      startTheme[bin] = bin % 3 == 0 ? startClip[bin] : static_cast<float>(rng() % 1000) / 7.0f;
    }
    ExpectSameHistograms(image, w, h, pitch, startClip, startTheme);
  }
}

TEST_F(HueFused, LeavesTheHsvPlanesUntouched) {
  std::vector<uint8_t> image(64 * 32 * 3 / 2);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
  std::memset(det.pHsvBuffer, 0x5A, QVVimoraTag::kHsvBufferBytes);
  std::vector<uint8_t> clip(1024, 0);
  std::vector<uint8_t> theme(1024, 0);
  ASSERT_TRUE(det.FillHueContinueProcess(image.data(), 64, 32, 64, clip.data(), theme.data()));
  const std::vector<uint8_t> planes(det.pHsvBuffer, det.pHsvBuffer + QVVimoraTag::kHsvBufferBytes);
  EXPECT_EQ(planes, std::vector<uint8_t>(QVVimoraTag::kHsvBufferBytes, 0x5A));
  EXPECT_NE(clip, std::vector<uint8_t>(1024, 0));
}

}  // namespace
