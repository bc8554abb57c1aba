// The analyzer's scoring steps: what they hand the score stage from the other
// stages' results, and what Reset restores.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "analyzer/vimora_tag.h"
#include "tests/test_support.h"

namespace {

using vt_test::Val;

using QVVimoraTag::ScoreBlock;
using QVVimoraTag::VimoraTag;
using vt_test::HasLine;
using vt_test::LogCapture;

// GetScore takes its input from vt's members, so a test sets those directly, runs the scoring step
// alone and reads the result from the current tag.
class ScoreStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vt->mCurInput.image.w = 640;
    vt->mCurInput.image.h = 480;
    vt->mCurInput.iqa.clarity = 80.0f;
    vt->mCurInput.iqa.layout = 50.0f;
  }
  const ScoreBlock& Block() const { return vt->mCurFrameTag.score; }

  std::unique_ptr<VimoraTag> vt = std::make_unique<VimoraTag>();
};

TEST_F(ScoreStepTest, OrdinarySceneBlockAndInfoLine) {
  vt->mCurInput.luxIndex = 123.5f;
  vt->mCurInput.cameraid = 1;
  vt->mCurInput.trans.type = 3;
  vt->mHeatEscape = true;
  vt->mLightThresh1 = 30;
  vt->mLightThresh2 = 40;
  vt->mLuxRes = 0;
  vt->mSettings.motionThresh1 = 2.5f;
  vt->transClipRes = 1;
  // Stale jump values, set so that the zeros checked at the end prove GetScore clears them.
  vt->mCurFrameTag.score.isJump = 1;
  vt->mCurFrameTag.score.jumpTime = 99;
  vt->mCurFrameTag.score.jumpScore = 9.0f;
  LogCapture log;
  ASSERT_EQ(vt->GetScore(), 0);
  // The expected text contains runs of 17 spaces, so they are part of what must match.
  const std::string gap(17, ' ');
  EXPECT_TRUE(HasLine(log.Lines(), 'I', "I", "GetScore",
                      "Score personCnt: 0, mainCnt: 0, faceCnt: 0, animalCnt: 0, mainAnimalCnt: 0," + gap +
                          "curFrameSingle score basic:70.250000 faceScore:0.000000 compScore:0.000000 "
                          "totalScore 70.250000," +
                          gap +
                          "heatEscape = 1, mLux is 123.500000, camearaid is 1, lightThresh1 is 30, "
                          "lightThresh2 is 40, lux res is 0," +
                          gap + "transThresh is 2.500000, transType is 3, moveFast res is 1."));
  // GetScore also copies the image size into members of its own, which ResetHandle sets back to 0.
  EXPECT_EQ(vt->mScoreImgWidth, 640u);
  EXPECT_EQ(vt->mScoreImgHeight, 480u);
  EXPECT_FLOAT_EQ(Val(Block().basicScore), 70.25f);
  EXPECT_FLOAT_EQ(Val(Block().totalScore), 70.25f);
  EXPECT_EQ(Val(Block().compScore), 0.0f);
  EXPECT_EQ(Val(Block().faceScore), 0.0f);
  EXPECT_EQ(Val(Block().scoreType), 2);
  EXPECT_EQ(Val(Block().isJump), 0);
  EXPECT_EQ(Val(Block().jumpTime), 0);
  EXPECT_EQ(Val(Block().jumpScore), 0.0f);
}

// A reset does not return the clarity weight to its starting value: a new analyzer has 0.7, a
// reset one 0.5. The input's clarity and layout survive the reset, so the second GetScore works on
// the same values and gives 80 x 0.525 + 50 x 0.475 = 65.75 instead of 70.25.
TEST(ScoreResetTest, ResetRestoresScoreState) {
  auto vt = std::make_unique<VimoraTag>();
  EXPECT_FLOAT_EQ(vt->mClarityWeight, 0.7f);
  vt->mCurInput.image.w = 640;
  vt->mCurInput.image.h = 480;
  vt->mCurInput.iqa.clarity = 80.0f;
  vt->mCurInput.iqa.layout = 50.0f;
  // Any value but -1 would do; it shows that the reset restores the no-jump mark.
  vt->mLastJumpTime = 5;
  ASSERT_EQ(vt->GetScore(), 0);
  ASSERT_EQ(vt->ResetHandle(), 0);
  EXPECT_FLOAT_EQ(vt->mClarityWeight, 0.5f);
  EXPECT_EQ(vt->mLastJumpTime, -1);
  EXPECT_EQ(vt->mScoreImgWidth, 0u);
  EXPECT_EQ(vt->mScoreImgHeight, 0u);
  ASSERT_EQ(vt->GetScore(), 0);
  EXPECT_FLOAT_EQ(Val(vt->mCurFrameTag.score.basicScore), 65.75f);  // w = 0.525 at clarity 80
}

}  // namespace
