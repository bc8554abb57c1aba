// Per-frame theme data: the theme block of the current frame tag, the centre
// crop, the running histograms and the theme buffers.
#include "theme/theme_frame.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "QvVimoraTag.h"
#include "core/frame_tag.h"
#include "tests/test_support.h"
#include "theme/hue_kernels.h"
#include "theme/main_hue_detection.h"
#include "theme/scene_names.h"
#include "theme/theme_state.h"

namespace {

using QVVimoraTag::ThemeFrameTag;
using QVVimoraTag::ThemeState;
using vt_test::HasLine;
using vt_test::LogCapture;
using vt_test::TestFrame;

// One 640 x 480 frame adds 6912 samples, one for every 16 of the 110592 pixels in its crop, so the
// number holds for that frame size only.
constexpr int32_t kGreySamplesPerFrame = 48 * 36 * 4;  // 640 x 480: a 384 x 288 crop

// Goes through a byte offset and memcpy because the block is packed, and a float pointer into it
// could be misaligned. Bin 54 lies 216 bytes after histOffset. The bin is not range-checked, so
// callers must stay inside the histogram.
float HistBin(const ThemeFrameTag& block, std::size_t histOffset, int bin) {
  float v = 0.0f;
  const auto* base = reinterpret_cast<const uint8_t*>(&block);
  std::memcpy(&v, base + histOffset + bin * sizeof(float), sizeof(v));
  return v;
}

float ClipBin(const ThemeFrameTag& block, int bin) {
  return HistBin(block, offsetof(ThemeFrameTag, hueHistClip), bin);
}
float ThemeBin(const ThemeFrameTag& block, int bin) {
  return HistBin(block, offsetof(ThemeFrameTag, hueHistTheme), bin);
}

// Each test gets a fresh state and a zeroed block, so a bin that is still 0 after a failed call
// shows that nothing was added to it. Within one test both live on between Run calls, which lets
// the histograms accumulate.
class ThemeFrame : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(QVVimoraTag::ThemeAlgoInit(state), 0); }
  int32_t Run(const TestFrame& frame) { return QVVimoraTag::GetTheme(state, frame.info, block); }
  ThemeState state;
  ThemeFrameTag block = {};  // the current frame tag's theme block
};

TEST_F(ThemeFrame, CopiesCountsGyroPersonsAndScenes) {
  TestFrame frame;
  frame.info.object.personCnt = 3;
  frame.info.object.animalCnt = 0;
  frame.info.object.animalBodyCnt = 3;
  // The byte pattern repeats only after 256 bytes, as 13 is odd, so a copy shifted by a few bytes
  // fails the memcmp below.
  auto* persons = reinterpret_cast<uint8_t*>(frame.info.object.person);
  for (std::size_t i = 0; i < sizeof(frame.info.object.person); ++i)
    persons[i] = static_cast<uint8_t>(i * 13 + 1);
  frame.info.theme.detFrame = 1;
  frame.info.theme.valid = 7;
  frame.info.theme.cnt = 2;
  frame.info.theme.theme[0].scene = 11;
  frame.info.theme.theme[0].confidence = 0.95f;
  frame.info.theme.theme[4].scene = 99;  // beyond cnt, still copied
  frame.info.gyroInfo = {0.5f, -1.25f, 2.0f};
  ASSERT_EQ(Run(frame), 0);
  // Packed fields are compared by value: gtest binds references.
  EXPECT_EQ(int32_t{block.personCnt}, 3);
  // animalCnt was 0, so the body count of 3 takes its place. Further down animalCnt is 2 and wins
  // over the 5 bodies.
  EXPECT_EQ(int32_t{block.animalCnt}, 3);
  EXPECT_EQ(float{block.gyroX}, 0.5f);
  EXPECT_EQ(float{block.gyroY}, -1.25f);
  EXPECT_EQ(float{block.gyroZ}, 2.0f);
  EXPECT_EQ(0, std::memcmp(block.person, frame.info.object.person, sizeof(block.person)));
  EXPECT_EQ(0, std::memcmp(&block.theme, &frame.info.theme, 49));

  frame.info.object.animalCnt = 2;
  frame.info.object.animalBodyCnt = 5;
  ASSERT_EQ(Run(frame), 0);
  EXPECT_EQ(int32_t{block.animalCnt}, 2);  // packed: by value
}

TEST_F(ThemeFrame, SamplesTheCentreAsTheCopiedCropWould) {
  // The centre is read in place; its hues must be those of the copied crop
  // (CropNV12Rect, then the detector on the packed buffer), bit for bit.
  TestFrame frame;
  frame.image.assign(704 * 480 * 3 / 2, 0);
  // A fixed seed gives the same noise on every run, and unsigned overflow wraps by definition. The
  // top byte is taken because the low bits of such a generator repeat after short periods.
  uint32_t seed = 99;
  for (auto& px : frame.image) {
    seed = seed * 1664525u + 1013904223u;
    px = static_cast<uint8_t>(seed >> 24);
  }
  // assign may have moved the image to new memory, so the pointer in the frame info is set again.
  frame.info.image.data = frame.image.data();
  frame.info.image.stridew = 704;  // rows padded beyond the width
  ASSERT_EQ(Run(frame), 0);

  std::vector<uint8_t> crop(384 * 288 * 3 / 2);
  // The offsets come from the width of 640, not from the stride: left (640 - 384) / 2 = 128 and
  // top (480 - 288) / 2 = 96. Centring on the 704-byte rows would give left 160 and sample other
  // pixels.
  ASSERT_EQ(QVVimoraTag::CropNV12Rect(crop.data(), frame.image.data(), 96, 128, 704, 480, 384, 288), 0);
  ThemeState reference;
  ASSERT_EQ(QVVimoraTag::ThemeAlgoInit(reference), 0);
  ThemeFrameTag expected = {};
  auto* base = reinterpret_cast<uint8_t*>(&expected);
  ASSERT_TRUE(reference.mMainHueDetection.FillHueContinueProcess(
      crop.data(), 384, 288, 384, base + offsetof(ThemeFrameTag, hueHistClip),
      base + offsetof(ThemeFrameTag, hueHistTheme)));
  EXPECT_EQ(0, std::memcmp(&block.hueHistClip, &expected.hueHistClip, sizeof(expected.hueHistClip)));
  EXPECT_EQ(0, std::memcmp(&block.hueHistTheme, &expected.hueHistTheme, sizeof(expected.hueHistTheme)));
  // total counts the bins that were hit, not the samples. It keeps the comparison above from
  // passing on two empty or nearly empty histograms.
  float total = 0.0f;
  for (int bin = 0; bin < 256; ++bin) total += ClipBin(block, bin) > 0.0f ? 1.0f : 0.0f;
  EXPECT_GT(total, 10.0f);  // a coloured frame: many bins hit
}

TEST_F(ThemeFrame, StrideNarrowerThanTheCropFailsLikeTheCopy) {
  TestFrame frame;
  frame.info.image.stridew = 500;  // left 128 + crop 384 > 500
  LogCapture log;
  EXPECT_EQ(Run(frame), -1);
  const auto lines = log.Lines();
  EXPECT_TRUE(
      HasLine(lines, 'E', "E", "CropNV12Rect",
              "Invalid crop: top(96) left(128) width(384) height(288) src_stride(500) src_height(480)"));
  EXPECT_TRUE(HasLine(lines, 'E', "E", "GetTheme", "CropNV12Rect failed."));
  EXPECT_EQ(ClipBin(block, 255), 0.0f);
}

TEST_F(ThemeFrame, HistogramsRunAcrossFramesAndReset) {
  TestFrame grey;  // every sample is grey: bin 255
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Run(grey), 0);
  // Three frames must add up to exactly what one addition of 3 * 6912 = 20736 samples gives, so
  // the float result may not drift with the number of frames.
  EXPECT_EQ(ClipBin(block, 255), QVVimoraTag::AddThousandths_C(0.0f, 3 * kGreySamplesPerFrame));
  // The clear zeroes the detector's own mClipHist and mThemeHist, as ThemeClear checks, but the
  // totals in the block carry on, so the blue frames add to the grey ones.
  ASSERT_EQ(QVVimoraTag::ThemeClearData(state), 0);  // the theme's part of Reset
  TestFrame blue(640, 480, 29, 128);
  // NV12 keeps its interleaved U and V bytes after the 640 * 480 luma bytes; each step overwrites
  // one pair.
  for (std::size_t i = 640 * 480; i < blue.image.size(); i += 2) {
    blue.image[i] = 255;
    blue.image[i + 1] = 107;
  }
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Run(blue), 0);
  EXPECT_EQ(ClipBin(block, 255), QVVimoraTag::AddThousandths_C(0.0f, 3 * kGreySamplesPerFrame));
  EXPECT_EQ(ClipBin(block, 54), QVVimoraTag::AddThousandths_C(0.0f, 2 * kGreySamplesPerFrame));
  EXPECT_EQ(ThemeBin(block, 255), ClipBin(block, 255));
  EXPECT_EQ(ThemeBin(block, 54), ClipBin(block, 54));
  EXPECT_EQ(ClipBin(block, 0), 0.0f);
}

TEST_F(ThemeFrame, OddGeometryFailsInTheHueStep) {
  // Both sizes get past the crop step and fail in the colour conversion. Two log lines show it:
  // the detector's own, and the one GetTheme adds.
  const struct { uint32_t w, h; } sizes[] = {{641, 480}, {640, 1}};
  for (const auto& s : sizes) {
    TestFrame frame(s.w, s.h);
    LogCapture log;
    EXPECT_EQ(Run(frame), -1);
    const auto lines = log.Lines();
    EXPECT_TRUE(HasLine(lines, 'E', "E", "FillHueContinueProcess", "NV12toHSV failed.")) << s.w << "x" << s.h;
    EXPECT_TRUE(HasLine(lines, 'E', "E", "GetTheme", "FillHueContinueProcess failed.")) << s.w << "x" << s.h;
  }
  EXPECT_EQ(ClipBin(block, 255), 0.0f);
}

TEST_F(ThemeFrame, CropBeyondTheBuffersIsRefused) {
  // The crop is 60% of each side: 1280x720 gives 768x432, and 768 * 432 * 3 / 2 = 497664 bytes is
  // more than the 460800 of a 640x480 NV12 frame. The other two break both limits but must report
  // the planes, so that check comes first: 384x840 would also need 483840 bytes.
  const struct {
    uint32_t w, h;
    const char* message;
  } cases[] = {
      {1280, 720, "crop 768x432 needs 497664 bytes, the frame buffer holds 460800."},
      {2000, 1500, "crop 1200x900 exceeds the 800x800 HSV planes."},
      {640, 1400, "crop 384x840 exceeds the 800x800 HSV planes."},
  };
  for (const auto& c : cases) {
    TestFrame frame(c.w, c.h);
    LogCapture log;
    EXPECT_EQ(Run(frame), -1);
    EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "GetTheme", c.message)) << c.message;
  }
  TestFrame fits(800, 400);  // wider than 640, but the 480 x 240 crop fits both limits
  EXPECT_EQ(Run(fits), 0);
}

TEST_F(ThemeFrame, StrideBeyondInt32IsRefusedBeforeReading) {
  TestFrame frame;
  frame.info.image.stridew = 0x80000000u;
  LogCapture log;
  EXPECT_EQ(Run(frame), -1);
  EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "GetTheme", "image stridew 2147483648 beyond 2147483647."));
}

TEST(ThemeBuffers, InitDeinitAndMissingBuffer) {
  ThemeState state;
  ThemeFrameTag block = {};
  EXPECT_EQ(state.mInFrameBuffer, nullptr);
  TestFrame frame;
  {
    LogCapture log;
    EXPECT_EQ(QVVimoraTag::GetTheme(state, frame.info, block), -1);
    const auto lines = log.Lines();
    EXPECT_TRUE(HasLine(lines, 'E', "E", "CropNV12Rect", "memcpy_s failed, err = 22."));
    EXPECT_TRUE(HasLine(lines, 'E', "E", "GetTheme", "CropNV12Rect failed."));
  }
  ASSERT_EQ(QVVimoraTag::ThemeAlgoInit(state), 0);
  ASSERT_NE(state.mInFrameBuffer, nullptr);
  ASSERT_NE(state.mMainHueDetection.pHsvBuffer, nullptr);
  // Kept to show that the second Init neither frees nor replaces the buffer, so a pointer to it
  // stays valid.
  uint8_t* const buffer = state.mInFrameBuffer;
  EXPECT_EQ(QVVimoraTag::ThemeAlgoInit(state), 0);  // a second Init keeps the buffers
  EXPECT_EQ(state.mInFrameBuffer, buffer);
  EXPECT_EQ(QVVimoraTag::GetTheme(state, frame.info, block), 0);
  EXPECT_EQ(QVVimoraTag::ThemeAlgoDeinit(state), 0);
  EXPECT_EQ(state.mInFrameBuffer, nullptr);
}

TEST(ThemeClear, ResetsCountersOfEveryName) {
  ThemeState state;
  state.mFrameCnt = 4;
  state.mVideoTimeAddUp = 2;
  state.mSnippetTimeAddUp = 3;
  state.mFirstScene = false;
  const QVVimoraTag::SceneVocabulary& names = QVVimoraTag::SceneVocabulary::Get();
  // Fills every slot with a nonzero count, also those past the names in use, so a counter the
  // clear skips shows up below under its name.
  for (int32_t i = 0; i < QVVimoraTag::kMaxSceneNames; ++i) {
    state.mSnippetTagCnt.counts[i] = 5 + i;
    state.mVideoTagCnt.counts[i] = 1 + i;
  }
  state.mTagTheme = {0, 11, 122};
  state.mMainHueDetection.mClipHist[3] = 1.0f;
  state.mMainHueDetection.mThemeHist[3] = 1.0f;
  EXPECT_EQ(state.mDynamicRhythmDetection.Process(1, 0, 0), 0);
  EXPECT_EQ(QVVimoraTag::ThemeClearData(state), 0);
  EXPECT_EQ(state.mFrameCnt, 0);
  EXPECT_EQ(state.mVideoTimeAddUp, 0);
  EXPECT_EQ(state.mSnippetTimeAddUp, 0);
  EXPECT_TRUE(state.mFirstScene);
  // The 13 theme names and the 26 class names, each with its counter at 0.
  ASSERT_EQ(names.themes.count, 13);
  ASSERT_EQ(names.classes.count, 26);
  for (int32_t i = 0; i < names.classes.count; ++i) {
    EXPECT_EQ(QVVimoraTag::ClassCount(state.mSnippetTagCnt, names.classes.names[i]), 0)
        << names.classes.names[i];
  }
  for (int32_t i = 0; i < names.themes.count; ++i) {
    EXPECT_EQ(QVVimoraTag::ThemeCount(state.mVideoTagCnt, names.themes.names[i]), 0) << names.themes.names[i];
  }
  // An unknown name gives -1, not 0, so the zeros checked above also prove that each name was
  // found.
  EXPECT_EQ(QVVimoraTag::ClassCount(state.mSnippetTagCnt, "Unlisted"), -1);
  EXPECT_EQ(state.mMainHueDetection.mClipHist[3], 0.0f);
  EXPECT_EQ(state.mMainHueDetection.mThemeHist[3], 0.0f);
  EXPECT_EQ(state.mDynamicRhythmDetection.GetSnippetCounts().detectionCnt, 0);
  // The last theme result is not a counter and survives the clear.
  EXPECT_EQ(state.mTagTheme.clipScene, 11);
  EXPECT_EQ(state.mTagTheme.themeScene, 122);
}

}  // namespace
