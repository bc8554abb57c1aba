// Main hue detector: bins, conversion into the HSV planes, histogram
// sampling, classification and the NV12 crop.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/test_support.h"
#include "theme/hue_kernels.h"
#include "theme/main_hue_detection.h"

namespace {

using QVVimoraTag::CropNV12Rect;
using QVVimoraTag::kHsvPlaneBytes;
using QVVimoraTag::MainHueDetection;
using vt_test::HasLine;
using vt_test::LogCapture;

// Packs the 256 floats into the 1024 raw bytes that FillHueContinueProcess takes as a histogram,
// so a test can start from bins that are not zero.
std::vector<uint8_t> HistBytes(const float (&hist)[256]) {
  std::vector<uint8_t> bytes(sizeof(hist));
  std::memcpy(bytes.data(), hist, sizeof(hist));
  return bytes;
}

// Copies the float out instead of casting the pointer, so the bytes need no alignment. The bin is
// not checked: bin * 4 + 4 must not exceed the vector's size.
float BinOf(const std::vector<uint8_t>& bytes, int bin) {
  float v = 0.0f;
  std::memcpy(&v, bytes.data() + bin * sizeof(float), sizeof(v));
  return v;
}

TEST(HueBins, WorkedValues) {
  // The bins fall from 255 at hue byte 0 to 0 at hue byte 127, but not in a straight line: byte
  // 42, a third of the way, has bin 145 where a line would give about 170. Bytes 170 and 85 mirror
  // each other (170 = 255 - 85) and share bin 54.
  const MainHueDetection det;
  const struct {
    int hue;
    int bin;
  } cases[] = {{127, 0}, {170, 54}, {85, 54}, {42, 145}, {21, 198}, {7, 235}, {0, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(det.mHueBin[c.hue], c.bin) << "hue byte " << c.hue;
  }
}

TEST(HueBins, MirroredHuesShareABinAndReachableBinsAreListed) {
  const MainHueDetection det;
  bool reached[256] = {};
  for (int hue = 0; hue < 256; ++hue) {
    reached[det.mHueBin[hue]] = true;
    // The frame's counts of h and 255 - h are added to their bin together.
    EXPECT_EQ(det.mHueBin[hue], det.mHueBin[255 - hue]) << "hue byte " << hue;
  }
  std::vector<int> expected;
  // Walking the bins upwards makes the expected list ascending and free of duplicates, and the
  // detector's list must match it element by element.
  for (int bin = 0; bin < 256; ++bin) {
    if (reached[bin]) expected.push_back(bin);
  }
  const std::vector<int> listed(det.mReachableBins, det.mReachableBins + det.mReachableBinCount);
  EXPECT_EQ(listed, expected);
  // The 256 hue bytes form 128 pairs of h and 255 - h, and each pair shares a bin, so there can be
  // no more than 128 different bins.
  EXPECT_LE(det.mReachableBinCount, 128);
}

// A 2 x 2 NV12 image: one converted block.
struct OneBlock {
  // Two rows of two luma bytes, then the single U, V pair that all four pixels share. The row
  // pitch is therefore 2.
  uint8_t pixels[6];
  OneBlock(uint8_t l, uint8_t u, uint8_t v) : pixels{l, l, l, l, u, v} {}
};

class HueDetector : public testing::Test {
 protected:
  // The HSV buffer must exist before a frame is handed over, as FillHueContinueProcess refuses to
  // run without it. GoogleTest builds a new fixture for each test, so no detector state carries
  // over.
  void SetUp() override { ASSERT_EQ(det.MainHueDetectionInit(), 0); }
  MainHueDetection det;
};

TEST_F(HueDetector, ConvertsBlockIntoThePlanes) {
  // Second row traced: luma 29, U 255 and V 107 give chroma offsets 127 and -21. Red is (1024 * 29
  // - 1434 * 21) / 1024 = 0, green 767 / 1024 = 0 and blue 259947 / 1024 = 253, all cut to whole
  // numbers. Pure blue is 240 degrees, and 240 * 255 / 360 = 170. The last row becomes RGB 230,
  // 193, 150, so its saturation is 80 * 255 / 230, cut to 88.
  const struct {
    uint8_t l, u, v, hue, sat, val;
    int bin;
  } cases[] = {{128, 128, 128, 0, 0, 128, 255},
               {29, 255, 107, 170, 255, 253, 54},
               {179, 171, 0, 127, 255, 255, 0},
               {200, 100, 150, 22, 88, 230, 195}};
  for (const auto& c : cases) {
    const OneBlock img(c.l, c.u, c.v);
    std::vector<uint8_t> clip(1024, 0);
    std::vector<uint8_t> theme(1024, 0);
    ASSERT_TRUE(det.FillHueContinueProcess(img.pixels, 2, 2, 2, clip.data(), theme.data()));
    ASSERT_TRUE(det.NV12toHSV(img.pixels, det.pHsvBuffer, 2, 2, 2));
    // The planes keep rows of 800 bytes whatever the width of the frame, so the second row of the
    // block lies at 800 and 801. Hue, saturation and value follow each other, kHsvPlaneBytes
    // apart.
    for (const int off : {0, 1, 800, 801}) {
      EXPECT_EQ(det.pHsvBuffer[off], c.hue);
      EXPECT_EQ(det.pHsvBuffer[kHsvPlaneBytes + off], c.sat);
      EXPECT_EQ(det.pHsvBuffer[2 * kHsvPlaneBytes + off], c.val);
    }
    // Four samples of 0.001 each, in both histograms, nowhere else.
    const float four = QVVimoraTag::AddThousandths_C(0.0f, 4);
    // The comparison is exact, so the expected sum comes from the same kernel: adding 0.001
    // repeatedly in float need not give the float nearest to 0.004.
    for (int bin = 0; bin < 256; ++bin) {
      EXPECT_EQ(BinOf(clip, bin), bin == c.bin ? four : 0.0f) << "bin " << bin;
      EXPECT_EQ(BinOf(theme, bin), bin == c.bin ? four : 0.0f) << "bin " << bin;
    }
  }
}

TEST_F(HueDetector, SamplesOneBlockInEveryEightByEight) {
  // 16 x 10 image: blocks at x 0, 8 and y 0, 8 (y < height - 1). Luma 29 with
  // (U, V) = (255, 107) is blue everywhere; mark unsampled pixels grey.
  const int w = 16;
  // With height 10 the last row that may start a block is 8, so the image has 2 x 2 sampled blocks
  // of four pixels, which makes the 16 samples expected in bin 54.
  const int h = 10;
  std::vector<uint8_t> img(w * h * 3 / 2);
  for (int i = 0; i < w * h; ++i) img[i] = 29;
  for (int i = w * h; i < w * h * 3 / 2; i += 2) {
    img[i] = 255;
    img[i + 1] = 107;
  }
  // A marker byte that differs from the blue hue 170, so that bytes nobody wrote can be told from
  // converted ones.
  std::memset(det.pHsvBuffer, 0xEE, QVVimoraTag::kHsvBufferBytes);
  std::vector<uint8_t> clip(1024, 0);
  std::vector<uint8_t> theme(1024, 0);
  ASSERT_TRUE(det.FillHueContinueProcess(img.data(), w, h, w, clip.data(), theme.data()));
  EXPECT_EQ(BinOf(clip, 54), QVVimoraTag::AddThousandths_C(0.0f, 16));
  // The per-frame path leaves the planes alone; the conversion fills them.
  EXPECT_EQ(det.pHsvBuffer[8 + 800 * 8], 0xEE);
  ASSERT_TRUE(det.NV12toHSV(img.data(), det.pHsvBuffer, w, h, w));
  EXPECT_EQ(det.pHsvBuffer[8 + 800 * 8], 170);
  EXPECT_EQ(det.pHsvBuffer[9 + 800 * 9], 170);
  EXPECT_EQ(det.pHsvBuffer[2 + 800 * 0], 0xEE);  // not a sampled column
  EXPECT_EQ(det.pHsvBuffer[0 + 800 * 2], 0xEE);  // not a sampled row
}

TEST_F(HueDetector, HistogramsKeepGrowing) {
  const OneBlock img(29, 255, 107);
  float start[256] = {};
  start[54] = 1.5f;
  start[3] = 2.0f;
  std::vector<uint8_t> clip = HistBytes(start);
  std::vector<uint8_t> theme(1024, 0);
  ASSERT_TRUE(det.FillHueContinueProcess(img.pixels, 2, 2, 2, clip.data(), theme.data()));
  // The four samples are added on top of the 1.5 already there, and bin 3, which gets no sample,
  // keeps its value.
  EXPECT_EQ(BinOf(clip, 54), QVVimoraTag::AddThousandths_C(1.5f, 4));
  EXPECT_EQ(BinOf(clip, 3), 2.0f);
}

// Histograms that overlap read both before writing either: clip, then
// theme, as whole copies. Missing ones fail with the copy's error line.
TEST_F(HueDetector, OverlappingOrMissingHistograms) {
  const OneBlock img(29, 255, 107);  // four samples into bin 54
  // With offsets 8 and 12, clip's bin 54 lies at byte 8 + 216 = 224, which is also theme's bin 53.
  // Theme is written last with the value it read beforehand, so clip's increment is lost and only
  // theme's, at byte 228, remains. Offsets 1001 and 3 also try unaligned histograms.
  const struct {
    int clipAt;  // byte offset in the buffer, -1: no histogram
    int themeAt;
  } cases[] = {{8, 8}, {8, 12}, {8, 1000}, {16, 8}, {1001, 3}, {-1, 8}, {8, -1}};
  for (const auto& c : cases) {
    std::vector<uint8_t> raw(2100);
    for (std::size_t i = 0; i < raw.size(); i += sizeof(float)) {
      const float v = static_cast<float>(i % 97) * 0.25f;
      std::memcpy(raw.data() + i, &v, sizeof(v));
    }
    // Stays a plain copy when a histogram is missing: the one that was passed must not be changed
    // either.
    std::vector<uint8_t> expected = raw;
    const bool missing = c.clipAt < 0 || c.themeAt < 0;
    if (!missing) {
      float clip[256];
      float theme[256];
      std::memcpy(clip, raw.data() + c.clipAt, sizeof(clip));
      std::memcpy(theme, raw.data() + c.themeAt, sizeof(theme));
      clip[54] = QVVimoraTag::AddThousandths_C(clip[54], 4);
      theme[54] = QVVimoraTag::AddThousandths_C(theme[54], 4);
      std::memcpy(expected.data() + c.clipAt, clip, sizeof(clip));
      std::memcpy(expected.data() + c.themeAt, theme, sizeof(theme));
    }
    LogCapture log;
    uint8_t* clipBytes = c.clipAt < 0 ? nullptr : raw.data() + c.clipAt;
    uint8_t* themeBytes = c.themeAt < 0 ? nullptr : raw.data() + c.themeAt;
    EXPECT_EQ(det.FillHueContinueProcess(img.pixels, 2, 2, 2, clipBytes, themeBytes), !missing)
        << c.clipAt << " " << c.themeAt;
    EXPECT_EQ(raw, expected) << c.clipAt << " " << c.themeAt;
    // Compared with missing rather than just expected to be true, so the error line must also be
    // absent when both copies succeed.
    EXPECT_EQ(HasLine(log.Lines(), 'E', "E", "FillHueContinueProcess", "memcpy_s failed, err = 150."),
              missing)
        << c.clipAt << " " << c.themeAt;
  }
}

TEST_F(HueDetector, OddOrOversizedFrameIsRefused) {
  std::vector<uint8_t> img(641 * 480 * 3 / 2, 128);
  std::vector<uint8_t> clip(1024, 0);
  std::vector<uint8_t> theme(1024, 0);
  // Each size breaks one rule: an odd width, an odd height, and a width beyond the 800 bytes of a
  // plane row.
  const struct { int w, h; } sizes[] = {{641, 480}, {640, 479}, {802, 2}};
  for (const auto& s : sizes) {
    LogCapture log;
    EXPECT_FALSE(det.FillHueContinueProcess(img.data(), s.w, s.h, s.w, clip.data(), theme.data()));
    char expected[160];
    std::snprintf(expected, sizeof(expected),
                  "Invalid param: inFrame(%p), outhsvFrame(%p), height(%d) width(%d)",
                  static_cast<const void*>(img.data()), static_cast<void*>(det.pHsvBuffer), s.h, s.w);
    const auto lines = log.Lines();
    EXPECT_TRUE(HasLine(lines, 'E', "E", "NV12toHSV", expected)) << s.w << "x" << s.h;
    EXPECT_TRUE(HasLine(lines, 'E', "E", "FillHueContinueProcess", "NV12toHSV failed.")) << s.w << "x" << s.h;
  }
  // The histogram is shared by the three refused calls, so one check at the end shows that none of
  // them added a sample.
  EXPECT_EQ(clip, std::vector<uint8_t>(1024, 0));
}

TEST_F(HueDetector, HeightBelowTwoConvertsNothing) {
  const OneBlock img(29, 255, 107);
  std::vector<uint8_t> clip(1024, 0);
  std::vector<uint8_t> theme(1024, 0);
  // Rows are sampled while y < height - 1, which height 0 never satisfies. Having nothing to
  // sample counts as success, not as an error.
  EXPECT_TRUE(det.FillHueContinueProcess(img.pixels, 2, 0, 2, clip.data(), theme.data()));
  EXPECT_EQ(clip, std::vector<uint8_t>(1024, 0));
}

TEST(HueDetectorNoBuffer, RefusesWithoutHsvBuffer) {
  // MainHueDetectionInit is left out on purpose, so pHsvBuffer is still null.
  MainHueDetection det;
  const OneBlock img(29, 255, 107);
  std::vector<uint8_t> clip(1024, 0);
  std::vector<uint8_t> theme(1024, 0);
  LogCapture log;
  EXPECT_FALSE(det.FillHueContinueProcess(img.pixels, 2, 2, 2, clip.data(), theme.data()));
  EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "FillHueContinueProcess", "pHsvBuffer null pointer."));
}

// Puts the five band weights into one bin of each band: the first
// (offset 0) or the last (offset 50, bins 50, 101, 152, 203 and 254).
void SetBands(float (&hist)[256], const float (&s)[5], int offset = 0) {
  for (float& b : hist) b = 0.0f;
  // The offset must stay within 0 to 50. With 51 each weight would move into the next band, and
  // the last one into bin 255, which belongs to no band.
  for (int band = 0; band < 5; ++band) hist[band * 51 + offset] = s[band];
}

TEST(HueClassify, ClassesAndTies) {
  const struct {
    // The weights run from the cool end to the warm end, with s[2] in the middle. Equal outer
    // weights on one side give the weak class, not the strong one. In the row with 0.4 and 0.2 the
    // cool weight is exactly twice the middle one, and that tie is neutral.
    float s[5];
    int32_t cls;
    int offset = 0;  // bin of each band that holds its weight
  } cases[] = {
      {{0.6f, 0.3f, 0.1f, 0.0f, 0.0f}, QVVimoraTag::SCool},
      {{0.4f, 0.4f, 0.2f, 0.0f, 0.0f}, QVVimoraTag::WCool},     // s0 = s1
      {{0.5f, 0.3f, 0.1f, 0.07f, 0.03f}, QVVimoraTag::Nurtal},  // s3 above the weak limit
      {{0.8f, 0.1f, 0.0f, 0.0f, 0.02f}, QVVimoraTag::Nurtal},   // s4 above the strong limit
      {{0.0f, 0.0f, 0.1f, 0.3f, 0.6f}, QVVimoraTag::SWarm},
      {{0.0f, 0.0f, 0.2f, 0.4f, 0.4f}, QVVimoraTag::WWarm},     // s3 = s4
      {{0.0f, 0.1f, 0.0f, 0.3f, 0.6f}, QVVimoraTag::Nurtal},    // s1 above the weak limit
      {{0.45f, 0.0f, 0.1f, 0.0f, 0.45f}, QVVimoraTag::Nurtal},  // cool = warm
      {{0.4f, 0.0f, 0.2f, 0.0f, 0.0f}, QVVimoraTag::Nurtal},    // cool = neutral2
      {{0.0f, 0.0f, 1.0f, 0.0f, 0.0f}, QVVimoraTag::Nurtal},
      // The last bin of each band still belongs to it: bands are 51 bins wide.
      {{0.6f, 0.3f, 0.1f, 0.0f, 0.0f}, QVVimoraTag::SCool, 50},
      {{0.0f, 0.0f, 0.1f, 0.3f, 0.6f}, QVVimoraTag::SWarm, 50},
      {{0.5f, 0.3f, 0.1f, 0.07f, 0.03f}, QVVimoraTag::Nurtal, 50},
  };
  for (const auto& c : cases) {
    // ClassifyHue stores the proportions in the detector, so each case gets a fresh one. Selector
    // 0 classifies the clip histogram and 1 the theme histogram; both hold the same weights and
    // must agree.
    MainHueDetection det;
    SetBands(det.mClipHist, c.s, c.offset);
    SetBands(det.mThemeHist, c.s, c.offset);
    EXPECT_EQ(det.ClassifyHue(0), c.cls) << c.s[0] << " " << c.s[1] << " " << c.s[2] << " " << c.s[3] << " "
                                         << c.s[4] << " at offset " << c.offset;
    EXPECT_EQ(det.ClassifyHue(1), c.cls);
  }
}

TEST(HueClassify, ProportionsAndEmptyBands) {
  MainHueDetection det;
  // Bin 54 lies in the second band, bins 51 to 101, which thus holds the whole total and gets
  // proportion 1. If bin 255 were counted, the share would be only 0.25 / 9.25.
  det.mClipHist[54] = 0.25f;
  det.mClipHist[255] = 9.0f;  // red and grey samples count toward no band
  EXPECT_EQ(det.ClassifyHue(0), QVVimoraTag::WCool);
  // Starting from -1 shows that the zeros checked below were really written.
  float prop[5] = {-1, -1, -1, -1, -1};
  det.GetClipHueProportions(prop, 5);
  EXPECT_EQ(prop[0], 0.0f);
  EXPECT_EQ(prop[1], 1.0f);
  EXPECT_EQ(prop[2], 0.0f);

  MainHueDetection grey;
  grey.mClipHist[255] = 5.0f;
  // All five bands are empty here, so the total is 0. The result is the neutral class with zero
  // proportions, not a division by zero.
  EXPECT_EQ(grey.ClassifyHue(0), QVVimoraTag::Nurtal);
  grey.GetClipHueProportions(prop, 5);
  for (const float p : prop) EXPECT_EQ(p, 0.0f);

  // A total of at most 0.001 is not normalised.
  MainHueDetection tiny;
  tiny.mThemeHist[0] = 0.0005f;
  EXPECT_EQ(tiny.ClassifyHue(1), QVVimoraTag::SCool);
  EXPECT_EQ(tiny.mThemeProp[0], 0.0005f);
  // 0.001f itself lies just above 0.001 in double, so it is normalised.
  tiny.mThemeHist[0] = 0.001f;
  tiny.ClassifyHue(1);
  EXPECT_EQ(tiny.mThemeProp[0], 1.0f);

  float two[5] = {-1, -1, -1, -1, -1};
  // The count limits how many proportions are copied; entries from index 2 on keep their -1.
  det.GetClipHueProportions(two, 2);
  EXPECT_EQ(two[1], 1.0f);
  EXPECT_EQ(two[2], -1.0f);
}

TEST(HueClassify, InvalidSelectorChangesNothing) {
  MainHueDetection det;
  // Gives the clip histogram something to classify: had an invalid selector fallen through to it,
  // mClipProp[0] would become 1 and the marker in mClipProp[2] would be overwritten.
  det.mClipHist[0] = 1.0f;
  det.mClipProp[2] = 0.5f;
  det.mThemeProp[3] = 0.25f;
  EXPECT_EQ(det.ClassifyHue(2), 5);
  EXPECT_EQ(det.ClassifyHue(-1), 5);
  EXPECT_EQ(det.mClipProp[0], 0.0f);
  EXPECT_EQ(det.mClipProp[2], 0.5f);
  EXPECT_EQ(det.mThemeProp[3], 0.25f);
}

TEST(HueClassify, AccumulateAndClear) {
  MainHueDetection det;
  float clip[256] = {};
  float theme[256] = {};
  clip[10] = 0.5f;
  theme[200] = 0.25f;
  // Unaligned sources, as inside a packed frame tag.
  std::vector<uint8_t> raw(2 * 1024 + 1);
  std::memcpy(raw.data() + 1, clip, sizeof(clip));
  std::memcpy(raw.data() + 1 + 1024, theme, sizeof(theme));
  det.AccumulateHue(raw.data() + 1, raw.data() + 1 + 1024);
  // The second call must add to the first, not replace it: 0.5 + 0.5 and 0.25 + 0.25, sums that
  // float holds exactly.
  det.AccumulateHue(raw.data() + 1, raw.data() + 1 + 1024);
  EXPECT_EQ(det.mClipHist[10], 1.0f);
  EXPECT_EQ(det.mThemeHist[200], 0.5f);
  // Each clear resets its own histogram only, so the theme bin survives this one.
  det.ClearClipHue();
  EXPECT_EQ(det.mClipHist[10], 0.0f);
  EXPECT_EQ(det.mThemeHist[200], 0.5f);
  det.ClearThemeHue();
  EXPECT_EQ(det.mThemeHist[200], 0.0f);
}

std::vector<uint8_t> PatternImage(int stride, int h) {
  std::vector<uint8_t> img(static_cast<size_t>(stride) * h * 3 / 2);
  // The i / 640 term keeps rows apart at stride 640. Without it a row would start 640 * 7 = 4480,
  // or 128 modulo 256, after the one above, and every second row would be equal. With it the step
  // is 129, and rows repeat only after 256, so a crop that is one row off is noticed.
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(i * 7 + i / 640);
  return img;
}

TEST(CropNV12, CentreOf640x480) {
  const std::vector<uint8_t> src = PatternImage(640, 480);
  std::vector<uint8_t> dst(460800, 0xAB);
  // The arguments after the source are top, left, source stride, source height, crop width and
  // crop height. The crop is centred: (480 - 288) / 2 = 96 and (640 - 384) / 2 = 128.
  ASSERT_EQ(CropNV12Rect(dst.data(), src.data(), 96, 128, 640, 480, 384, 288), 0);
  for (int r = 0; r < 288; ++r) {
    ASSERT_EQ(0, std::memcmp(dst.data() + r * 384, src.data() + (96 + r) * 640 + 128, 384))
        << "luma row " << r;
  }
  // Chroma has half as many rows, so the top offset is halved to 48 below the 480 luma rows. The
  // left offset stays 128, because a U, V pair takes two bytes for two pixels. In the output,
  // chroma follows straight after the 288 luma rows.
  for (int k = 0; k < 144; ++k) {
    ASSERT_EQ(0, std::memcmp(dst.data() + (288 + k) * 384, src.data() + (480 + 48 + k) * 640 + 128, 384))
        << "chroma row " << k;
  }
  // The output ends after 288 + 144 = 432 rows of 384 bytes, and the next byte must keep its fill.
  EXPECT_EQ(dst[384 * 432], 0xAB);
}

TEST(CropNV12, HeightOneCopiesNoChroma) {
  const std::vector<uint8_t> src = PatternImage(640, 480);
  std::vector<uint8_t> dst(1000, 0xAB);
  // Half of one row rounds down to zero chroma rows, so exactly 10 bytes are written.
  ASSERT_EQ(CropNV12Rect(dst.data(), src.data(), 5, 3, 640, 480, 10, 1), 0);
  EXPECT_EQ(0, std::memcmp(dst.data(), src.data() + 5 * 640 + 3, 10));
  EXPECT_EQ(dst[10], 0xAB);
  EXPECT_EQ(CropNV12Rect(nullptr, src.data(), 0, 0, 640, 480, 10, 0), 0);  // nothing to copy
}

TEST(CropNV12, RectOutsideTheSourceIsRefused) {
  const std::vector<uint8_t> src = PatternImage(64, 16);
  std::vector<uint8_t> dst(4096, 0xAB);
  // In turn: top and left below zero, a right edge at 60 + 8 = 68 beyond the stride of 64, a
  // bottom edge at 14 + 4 = 18 beyond the 16 rows, and a negative width.
  const struct {
    int top, left, width, height;
  } cases[] = {{-2, 0, 8, 4}, {0, -1, 8, 4}, {0, 60, 8, 4}, {14, 0, 8, 4}, {0, 0, -8, 4}};
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(CropNV12Rect(dst.data(), src.data(), c.top, c.left, 64, 16, c.width, c.height), -1);
    char expected[160];
    std::snprintf(expected, sizeof(expected),
                  "Invalid crop: top(%d) left(%d) width(%d) height(%d) src_stride(%d) src_height(%d)", c.top,
                  c.left, c.width, c.height, 64, 16);
    EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "CropNV12Rect", expected));
  }
  // No refused call may have written anything, since the bounds are checked before the first row
  // is copied.
  EXPECT_EQ(dst[0], 0xAB);
}

TEST(CropNV12, FailedRowCopyIsReported) {
  const std::vector<uint8_t> src = PatternImage(64, 16);
  LogCapture log;
  // The rectangle itself is valid, so the call gets past the bounds check and the null destination
  // is only met by the row copy, whose error code is logged.
  EXPECT_EQ(CropNV12Rect(nullptr, src.data(), 0, 0, 64, 16, 8, 4), -1);
  EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "CropNV12Rect", "memcpy_s failed, err = 22."));
}

}  // namespace
