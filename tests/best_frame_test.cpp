// The best-frame step on the analyzer, over slices its own slicer built.
#include <gtest/gtest.h>

#include <memory>

#include "tests/tag_fixture.h"

using namespace vt_tag_test;

namespace {

class BestFrameStep : public ::testing::Test {
 protected:
  void Push(const FrameTag& tag) { algo->frameTagQueue.push_back(tag); }
  // Runs the score generator over the whole queue with the given capture time.
  int32_t Score(int64_t capture = -1) {
    algo->mTagRequest.mCaptureTime = capture;
    return algo->GenerateVMTScore(WholeQueue(*algo));
  }
  int64_t WonderTime() const { return algo->mTagRequest.mClipRecord.feature.frameTime; }

  std::unique_ptr<VimoraTag> algo = NewAnalyzer();
};

TEST_F(BestFrameStep, AllFramesInTransitionScoreZeroAndKeepTheFeature) {
  Push(MakeTag(100, 50.0f, 3));
  Push(MakeTag(110, 60.0f, 3));
  Push(MakeTag(120, 70.0f, 4));
  algo->mTagRequest.mClipRecord.feature.frameTime = 999;
  algo->mTagRequest.mClipRecord.feature.score = 12.0f;
  ASSERT_EQ(algo->GenerateVMTTransSlice(WholeQueue(*algo)), 0);
  algo->mTagRequest.mScoreResult = 5.0f;
  vt_test::LogCapture log;
  ASSERT_EQ(Score(), 0);
  const auto lines = log.Lines();
  EXPECT_TRUE(algo->mTagRequest.mAllInTransition);
  EXPECT_EQ(algo->mTagRequest.mScoreResult, 0.0f);
  EXPECT_EQ(algo->mTagRequest.mClipRecord.feature.frameTime, 999);
  EXPECT_EQ(algo->mTagRequest.mClipRecord.feature.score, 12.0f);
  EXPECT_EQ(CountPrefix(lines, "actionFrame:"), 0);

  // The next window has a usable frame again.
  Push(MakeTag(130, 40.0f));
  ASSERT_EQ(algo->GenerateVMTTransSlice(WholeQueue(*algo)), 0);
  ASSERT_EQ(Score(), 0);
  EXPECT_FALSE(algo->mTagRequest.mAllInTransition);
  EXPECT_EQ(algo->mTagRequest.mScoreResult, 40.0f);
  EXPECT_EQ(WonderTime(), 130);
}

}  // namespace
