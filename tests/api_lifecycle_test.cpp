// Reset, Deinit, bypass and the version string.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "analyzer/vimora_tag.h"
#include "log/switches.h"
#include "tests/api_test_support.h"
#include "tests/test_support.h"

namespace {

using QVVimoraTag::VimoraTag;
using vt_test::HasLine;
using vt_test::Ptr;

// Calls the exported C functions and the analyzer's own ResetHandle and DeinitHandle, and checks
// return codes together with the exact log lines. A LogCapture is opened right before the call
// under test, so the line counts cover that call alone. The method tests begin with Dirty, which
// moves fields off their reset values so that a field the reset skips shows up. Bypass is
// process-wide state that Init reads, so its fixture switches it off afterwards; the other tests
// here expect normal argument checks and would otherwise get 0 and a warning.
TEST(VimoraTagReset, NullHandle) {
  vt_test::LogCapture capture;
  EXPECT_EQ(VimoraTagReset(nullptr), -1);
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(HasLine(lines, 'I', "I", "VimoraTagReset", "Enter VimoraTagReset."));
  EXPECT_TRUE(HasLine(lines, 'E', "E", "VimoraTagReset", "handle is nullptr"));
}

TEST(VimoraTagReset, ValidHandle) {
  vt_test::ApiAnalyzer analyzer;
  ASSERT_EQ(analyzer.initResult(), 0);
  // Opened after Init has run, so Init's own lines do not enter the count of 3.
  vt_test::LogCapture capture;
  EXPECT_EQ(analyzer.Reset(), 0);
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(HasLine(lines, 'I', "I", "VimoraTagReset", "Enter VimoraTagReset."));
  EXPECT_TRUE(HasLine(lines, 'I', "I", "VimoraTagReset", "handle address [" + Ptr(analyzer.handle()) + "]"));
  EXPECT_TRUE(HasLine(lines, 'I', "I", "VimoraTagReset", "Reset success."));
}

// Fills the per-stream state and the kept state with values no reset restores.
void Dirty(VimoraTag& algo) {
  algo.mLastJumpTime = 77;
  // The lux result goes back to 1, so 0 is the value that reveals a missed reset; mSimResult below
  // works the same way.
  algo.mLuxRes = 0;
  algo.mHistoryLuxQueue.push_back(0);
  algo.transClipRes = 1;
  algo.mTagRequest.mScoreResult = 55.0f;
  algo.mScoreImgWidth = 640;
  algo.mScoreImgHeight = 480;
  algo.mTagRequest.mTagTransitionCnt = 2;
  algo.mTagRequest.mTagTransition[0].transType = 3;
  algo.mTagRequest.mAllInTransition = true;
  algo.mTagRequest.mLiveStartTime = 10;
  algo.mTagRequest.mLiveEndTime = 20;
  algo.mTagRequest.mCaptureTime = 15;
  algo.frameTagQueue.push_back(algo.mCurFrameTag);
  algo.mTagRequest.mSimResult = 0;
  algo.mTagRequest.simFeatureQueue.push_back(algo.mTagRequest.mClipRecord);
  // This flag, the settings and the theme below are kept state, as is the type 3 written to
  // transition slot 0 above: ResetHandle has to leave them as set here.
  algo.mHeatEscape = true;
  algo.mSettings.mLightThresh[0] = 999;
  algo.mSettings.mConfigParamMap.emplace("mSceneThdDec", 0.25f);
  algo.mTheme.mTagTheme.clipScene = 5;
  algo.mTheme.mTagTheme.themeScene = 6;
}

TEST(ResetHandle, RestoresThePerStreamStateOnly) {
  auto algo = std::make_unique<VimoraTag>();
  // A new analyzer starts at 0.7, but ResetHandle sets 0.5, so a reset does not bring back the
  // constructed state. Dirty leaves this field alone, which makes the 0.5 expected below the work
  // of the reset.
  EXPECT_EQ(algo->mClarityWeight, 0.7f);
  Dirty(*algo);
  EXPECT_EQ(algo->ResetHandle(), 0);
  EXPECT_EQ(algo->mLastJumpTime, -1);
  EXPECT_EQ(algo->mLuxRes, 1);
  EXPECT_TRUE(algo->mHistoryLuxQueue.empty());
  EXPECT_EQ(algo->transClipRes, 0);
  EXPECT_EQ(algo->mTagRequest.mScoreResult, 0.0f);
  EXPECT_EQ(algo->mClarityWeight, 0.5f);
  EXPECT_EQ(algo->mScoreImgWidth, 0u);
  EXPECT_EQ(algo->mScoreImgHeight, 0u);
  // The count drops to 0 while slot 0 still holds type 3, so a filled slot does not mean that the
  // current stream has a transition; the count decides.
  EXPECT_EQ(algo->mTagRequest.mTagTransitionCnt, 0);
  EXPECT_FALSE(algo->mTagRequest.mAllInTransition);
  EXPECT_EQ(algo->mTagRequest.mLiveStartTime, 0);
  EXPECT_EQ(algo->mTagRequest.mLiveEndTime, 0);
  EXPECT_EQ(algo->mTagRequest.mCaptureTime, 0);
  EXPECT_TRUE(algo->frameTagQueue.empty());
  EXPECT_EQ(algo->mTagRequest.mSimResult, 1);
  EXPECT_TRUE(algo->mTagRequest.simFeatureQueue.empty());
  // Kept: heat-escape mode, configuration, the transition slots and the last theme.
  EXPECT_TRUE(algo->mHeatEscape);
  EXPECT_EQ(algo->mSettings.mLightThresh[0], 999);
  EXPECT_EQ(algo->mSettings.mConfigParamMap.at("mSceneThdDec"), 0.25f);
  EXPECT_EQ(vt_test::Val(algo->mTagRequest.mTagTransition[0].transType), 3);
  EXPECT_EQ(algo->mTheme.mTagTheme.clipScene, 5);
  EXPECT_EQ(algo->mTheme.mTagTheme.themeScene, 6);
}

TEST(DeinitHandle, ReleasesAndCanRunTwice) {
  auto algo = std::make_unique<VimoraTag>();
  Dirty(*algo);
  // The analyzer takes ownership of this buffer: the test never deletes it. DeinitHandle has to
  // null the pointer, because the second call and the destructor go through the same release and
  // would otherwise free it again.
  algo->mDump.mSavedImg = new uint8_t[16];
  algo->mDump.mSavedImgSize = 16;
  EXPECT_EQ(algo->DeinitHandle(), 0);
  EXPECT_EQ(algo->mLastJumpTime, -1);
  EXPECT_EQ(algo->transClipRes, 0);
  EXPECT_EQ(algo->mLuxRes, 1);
  EXPECT_EQ(algo->mTagRequest.mLiveStartTime, 0);
  EXPECT_EQ(algo->mTagRequest.mLiveEndTime, 0);
  EXPECT_EQ(algo->mTagRequest.mCaptureTime, 0);
  EXPECT_TRUE(algo->frameTagQueue.empty());
  EXPECT_TRUE(algo->mTagRequest.simFeatureQueue.empty());
  EXPECT_EQ(algo->mDump.mSavedImg, nullptr);
  EXPECT_EQ(algo->DeinitHandle(), 0);
  // The destructor runs the same release a third time.
}

TEST(VimoraTagDeinit, SecondCallFindsANullHandle) {
  const std::string config = vt_test::DefaultConfigPath();
  InitParam param{};
  param.configPath = config.c_str();
  void* handle = nullptr;
  ASSERT_EQ(VimoraTagInit(&handle, &param, sizeof(param)), 0);
  // Kept because Deinit nulls the handle, while its log line prints the address the handle held
  // before.
  void* const algo = handle;
  {
    vt_test::LogCapture capture;
    EXPECT_EQ(VimoraTagDeinit(&handle), 0);
    const auto lines = capture.Lines();
    EXPECT_EQ(handle, nullptr);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(HasLine(lines, 'I', "I", "VimoraTagDeinit", "Enter VimoraTagDeinit."));
    // The first address is that of the caller's variable, the second that of the object it pointed
    // to.
    EXPECT_TRUE(HasLine(lines, 'I', "I", "VimoraTagDeinit",
                        "handle address [" + Ptr(&handle) + "], VimoraTagAlgo address [" + Ptr(algo) + "]."));
    EXPECT_TRUE(HasLine(lines, 'I', "I", "VimoraTagDeinit", "Deinit success."));
  }
  // Covers both null forms: a valid pointer to the handle nulled above, and no pointer at all.
  // They share one message and return -1, so a repeated Deinit is reported as a failure.
  for (void** arg : {&handle, static_cast<void**>(nullptr)}) {
    vt_test::LogCapture capture;
    EXPECT_EQ(VimoraTagDeinit(arg), -1);
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(HasLine(lines, 'I', "I", "VimoraTagDeinit", "Enter VimoraTagDeinit."));
    EXPECT_TRUE(HasLine(lines, 'E', "E", "VimoraTagDeinit", "handle or *handle is nullptr!"));
  }
}

bool OnlyBypassWarning(const std::vector<std::string>& lines, const std::string& func) {
  return lines.size() == 1 && HasLine(lines, 'I', "W", func, "bypass VimoraTag algo.");
}

// The flags are read at Init only: bypass holds, whatever the property says
// later, until the next Init turns it off again.
class Bypass : public testing::Test {
 protected:
  // Leaves every flag off even when an expectation failed halfway.
  void TearDown() override {
    // Clearing the properties alone would leave the flags as last read, so ReadSwitches has to
    // follow.
    vt_test::ClearSwitches();
    QVVimoraTag::ReadSwitches();
  }
};

TEST_F(Bypass, EveryHandleFunctionSucceedsWithoutWork) {
  vt_test::ClearSwitches();
  vt_test::SetSwitch(vt_test::kBypassProperty, "1");
  const std::string config = vt_test::DefaultConfigPath();
  InitParam param{};
  param.configPath = config.c_str();
  int marker = 0;
  // Starts non-null so that the null expected after Init proves that bypass mode writes the
  // handle.
  void* handle = &marker;
  {
    vt_test::LogCapture capture;
    EXPECT_EQ(VimoraTagInit(&handle, &param, sizeof(param)), 0);
    EXPECT_TRUE(OnlyBypassWarning(capture.Lines(), "VimoraTagInit"));
    EXPECT_EQ(handle, nullptr);
  }
  vt_test::ClearSwitches();  // no effect before the next Init
  vt_test::TestFrame frame;
  TagInputInfo request{};
  TagOutputInfo result{};
  GetTagParam tagParam{&request, &result, {}};
  {
    vt_test::LogCapture capture;
    // A null handle and a size of 1 would give -1 in normal mode; the 0 shows that bypass is
    // tested before the arguments.
    EXPECT_EQ(VimoraTagProcess(nullptr, frame.Param(), 1), 0);
    EXPECT_TRUE(OnlyBypassWarning(capture.Lines(), "VimoraTagProcess"));
  }
  {
    vt_test::LogCapture capture;
    EXPECT_EQ(VimoraTagGetTag(nullptr, &tagParam, sizeof(tagParam)), 0);
    EXPECT_TRUE(OnlyBypassWarning(capture.Lines(), "VimoraTagGetTag"));
  }
  {
    vt_test::LogCapture capture;
    EXPECT_EQ(VimoraTagReset(nullptr), 0);
    EXPECT_TRUE(OnlyBypassWarning(capture.Lines(), "VimoraTagReset"));
  }
  {
    void* kept = &marker;  // nothing is released in bypass mode
    vt_test::LogCapture capture;
    EXPECT_EQ(VimoraTagDeinit(&kept), 0);
    EXPECT_TRUE(OnlyBypassWarning(capture.Lines(), "VimoraTagDeinit"));
    EXPECT_EQ(kept, &marker);
  }
  // Needed again because the next Init re-reads the property, and with it cleared would not
  // bypass.
  vt_test::SetSwitch(vt_test::kBypassProperty, "1");
  {
    vt_test::LogCapture capture;
    // Null arguments and size 0 still succeed, so Init reads the switch before it checks what it
    // was given.
    EXPECT_EQ(VimoraTagInit(nullptr, nullptr, 0), 0);
    EXPECT_TRUE(OnlyBypassWarning(capture.Lines(), "VimoraTagInit"));
  }
  vt_test::ClearSwitches();
  {
    vt_test::ApiAnalyzer analyzer;  // this Init reads bypass off again
    EXPECT_EQ(analyzer.initResult(), 0);
    EXPECT_NE(analyzer.handle(), nullptr);
  }
  vt_test::LogCapture capture;
  // The same call returned 0 under bypass; -1 shows that the null check is active again.
  EXPECT_EQ(VimoraTagReset(nullptr), -1);
  EXPECT_TRUE(HasLine(capture.Lines(), 'E', "E", "VimoraTagReset", "handle is nullptr"));
}

TEST(GetVersion, ReturnsTheConstantString) {
  EXPECT_STREQ(GetVersion(), "VimoraTag Version V1.2");
  // Compares the two pointers, not the text: both calls have to return the same storage.
  EXPECT_EQ(GetVersion(), GetVersion());
}

}  // namespace
