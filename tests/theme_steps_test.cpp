// The analyzer's theme steps: the per-frame pipeline around GetTheme, Reset
// and the running histograms of the analyzer's current frame tag, and the
// adaptors that hand the analyzer's state to the theme stage.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "analyzer/vimora_tag.h"
#include "tests/test_support.h"
#include "theme/hue_kernels.h"
#include "theme/scene_names.h"

namespace {

using QVVimoraTag::ThemeFrameTag;
using QVVimoraTag::VimoraTag;
using vt_test::HasLine;
using vt_test::LogCapture;
using vt_test::TestFrame;

constexpr int32_t kGreySamplesPerFrame = 48 * 36 * 4;  // 640 x 480: a 384 x 288 crop

float CurrentBin(const VimoraTag& tag, std::size_t histOffset, int bin) {
  float v = 0.0f;
  const auto* base = reinterpret_cast<const uint8_t*>(&tag.mCurFrameTag.themeFrameTag);
  std::memcpy(&v, base + histOffset + bin * sizeof(float), sizeof(v));
  return v;
}

// Reset clears the theme counters but not the running histograms of the
// current frame tag: the fifth frame's totals cover all five frames.
TEST(ThemeSteps, HistogramsRunAcrossReset) {
  auto tag = std::make_unique<VimoraTag>();
  ASSERT_EQ(tag->ThemeAlgoInit(), 0);
  TestFrame grey;  // every sample is grey: bin 255
  tag->mCurInput = grey.info;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(tag->GetTheme(), 0);
  tag->mTheme.mFrameCnt = 4;
  EXPECT_EQ(tag->ResetHandle(), 0);
  EXPECT_EQ(tag->mTheme.mFrameCnt, 0);
  TestFrame blue(640, 480, 29, 128);
  for (std::size_t i = 640 * 480; i < blue.image.size(); i += 2) {
    blue.image[i] = 255;
    blue.image[i + 1] = 107;
  }
  tag->mCurInput = blue.info;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(tag->GetTheme(), 0);
  const std::size_t clip = offsetof(ThemeFrameTag, hueHistClip);
  const std::size_t theme = offsetof(ThemeFrameTag, hueHistTheme);
  EXPECT_EQ(CurrentBin(*tag, clip, 255), QVVimoraTag::AddThousandths_C(0.0f, 3 * kGreySamplesPerFrame));
  EXPECT_EQ(CurrentBin(*tag, clip, 54), QVVimoraTag::AddThousandths_C(0.0f, 2 * kGreySamplesPerFrame));
  EXPECT_EQ(CurrentBin(*tag, theme, 54), CurrentBin(*tag, clip, 54));
}

// The recall values and the theme result keep their analyzer names for the
// pipeline and the tag request; the adaptors pass those very values on.
TEST(ThemeSteps, AdaptorsUseTheAnalyzersRecallAndResult) {
  auto tag = std::make_unique<VimoraTag>();
  tag->mThemeRecall.mAIClassRecallH = 0.6f;
  tag->mThemeRecall.mAIClassRecallL = 0.3f;
  EXPECT_EQ(tag->mThemeRecall.mAIClassRecallH, 0.6f);
  EXPECT_EQ(tag->GetSceneByClassRecall({{"Dog", 3}, {"Cat", 1}}, 7, {"Cat"}), "Dog");  // 3/7 > 0.3
  tag->mThemeRecall.mAIClassRecallL = 0.5f;
  EXPECT_EQ(tag->GetSceneByClassRecall({{"Dog", 3}, {"Cat", 1}}, 7, {"Cat"}), "Others");
  tag->mTheme.mTagTheme = {0, 5, 6};
  EXPECT_EQ(tag->mTheme.mTagTheme.themeScene, 6);
}

// The clip pass reads its period and class thresholds from mSettings.
TEST(ThemeSteps, ClipPassReadsTheSettings) {
  auto tag = std::make_unique<VimoraTag>();
  tag->mSettings.mFrameBlock = 2;
  tag->mSettings.mCategoryConfig["Food"] = 0.8f;
  std::vector<QVVimoraTag::FrameTag> tags(3, QVVimoraTag::FrameTag{});
  for (QVVimoraTag::FrameTag& t : tags) {
    t.themeFrameTag.gyroX = 0.5f;
    t.themeFrameTag.theme.cnt = 1;
    t.themeFrameTag.theme.theme[0] = {4, 0.85f};  // Food, below the default 0.9
  }
  QVVimoraTag::FrameTagWindow window;
  for (std::size_t i = 0; i < tags.size(); ++i) window.tags[i] = &tags[i];
  window.count = tags.size();
  EXPECT_EQ(tag->GenerateVMTTheme(window), 0);
  EXPECT_EQ(tag->mTheme.mSnippetTimeAddUp, 2);  // tags 1 and 3
  EXPECT_EQ(QVVimoraTag::ClassCount(tag->mTheme.mSnippetTagCnt, "Food"), 2);
  EXPECT_EQ(tag->mThemeRecall.mConfigParameters, 0.8f);
  EXPECT_EQ(tag->mTheme.mTagTheme.clipScene, 4);
}

TEST(ThemeThroughProcess, FrameWhoseCropDoesNotFitIsNotQueued) {
  vt_test::ClearSwitches();
  vt_test::ApiAnalyzer api;
  ASSERT_EQ(api.initResult(), 0);
  for (const uint32_t w : {1280u, 641u}) {
    TestFrame frame(w, w == 1280u ? 720u : 480u);
    LogCapture log;
    EXPECT_EQ(api.Process(frame), -1) << w;
    const auto lines = log.Lines();
    EXPECT_TRUE(HasLine(lines, 'E', "E", "VmtProcess", "GetTheme Error")) << w;
  }
  EXPECT_EQ(static_cast<VimoraTag*>(api.handle())->frameTagQueue.size(), 0u);
  TestFrame ok;
  EXPECT_EQ(api.Process(ok), 0);
  EXPECT_EQ(static_cast<VimoraTag*>(api.handle())->frameTagQueue.size(), 1u);
}

}  // namespace
