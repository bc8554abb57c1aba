#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "analyzer/vimora_tag.h"
#include "log/switches.h"
#include "tests/test_support.h"

namespace {

class LightLevel : public testing::Test {
 protected:
  void SetUp() override {
    analyzer.mLightThresh1 = 400;
    analyzer.mLightThresh2 = 300;
  }
  void TearDown() override {
    vt_test::ClearSwitches();
    QVVimoraTag::ReadSwitches();
  }

  // Feeds one frame's lux index; returns the light level after it.
  int32_t Feed(float lux) {
    analyzer.mCurInput.luxIndex = lux;
    EXPECT_EQ(analyzer.GetSmoothLux(), 0);
    return analyzer.mLuxRes;
  }

  std::vector<int32_t> History() const {
    std::vector<int32_t> h;
    for (std::size_t i = 0; i < analyzer.mHistoryLuxQueue.size(); ++i)
      h.push_back(analyzer.mHistoryLuxQueue[i]);
    return h;
  }

  QVVimoraTag::VimoraTag analyzer;
};

TEST_F(LightLevel, FirstDarkFrameTurnsDark) {
  EXPECT_EQ(analyzer.mLuxRes, 1);
  EXPECT_EQ(Feed(401.0f), 0);
  EXPECT_EQ(History(), (std::vector<int32_t>{0}));
}

// The band between the thresholds keeps the previous decision; ties of the
// vote follow the newest decision.
TEST_F(LightLevel, HysteresisAndTiedVotes) {
  EXPECT_EQ(Feed(350.0f), 1);
  EXPECT_EQ(Feed(450.0f), 0);
  EXPECT_EQ(Feed(350.0f), 0);
  EXPECT_EQ(Feed(250.0f), 1);
  EXPECT_EQ(History(), (std::vector<int32_t>{1, 0, 0, 1}));
}

TEST_F(LightLevel, MajorityOverTheLastFiveDecisions) {
  EXPECT_EQ(Feed(450.0f), 0);
  EXPECT_EQ(Feed(450.0f), 0);
  EXPECT_EQ(Feed(250.0f), 0);  // 0, 0, 1
  EXPECT_EQ(Feed(250.0f), 1);  // tie, newest 1
  EXPECT_EQ(Feed(250.0f), 1);
  EXPECT_EQ(History(), (std::vector<int32_t>{0, 0, 1, 1, 1}));
  EXPECT_EQ(Feed(450.0f), 1);  // the oldest 0 is dropped
  EXPECT_EQ(History(), (std::vector<int32_t>{0, 1, 1, 1, 0}));
  EXPECT_EQ(Feed(450.0f), 1);
  EXPECT_EQ(Feed(350.0f), 0);  // the band keeps the dark decision: 1, 1, 0, 0, 0
  EXPECT_EQ(History(), (std::vector<int32_t>{1, 1, 0, 0, 0}));
}

TEST_F(LightLevel, ThresholdValuesThemselvesAreNotAbove) {
  EXPECT_EQ(Feed(400.0f), 1);  // equal to the upper threshold after a light frame
  EXPECT_EQ(Feed(400.5f), 0);
  EXPECT_EQ(Feed(300.5f), 0);  // still in the band
  EXPECT_EQ(Feed(300.0f), 1);  // equal to the lower threshold: light; tie, newest 1
  EXPECT_EQ(History(), (std::vector<int32_t>{1, 0, 0, 1}));
}

TEST_F(LightLevel, DarkHandlingSwitchedOff) {
  analyzer.mSettings.darkDisable = 0;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Feed(1.0e9f), 1);
  EXPECT_EQ(History(), (std::vector<int32_t>(5, 0)));
}

TEST_F(LightLevel, NonFiniteLuxIndex) {
  EXPECT_EQ(Feed(std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(Feed(std::nanf("")), 1);  // NaN is never above a threshold: light
  EXPECT_EQ(Feed(-std::numeric_limits<float>::infinity()), 1);
  EXPECT_EQ(History(), (std::vector<int32_t>{0, 1, 1}));
}

// The comparison is in single precision: 400.00002f is above 400.
TEST_F(LightLevel, ComparesInSinglePrecision) { EXPECT_EQ(Feed(std::nextafter(400.0f, 500.0f)), 0); }

TEST_F(LightLevel, DebugLinesListTheHistoryBeforeTheUpdate) {
  vt_test::SetSwitch("vendor.qvVimoraTag.enableLog", "1");
  QVVimoraTag::ReadSwitches();
  vt_test::LogCapture log;
  Feed(250.0f);  // empty history: no line
  Feed(450.0f);
  Feed(450.0f);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(vt_test::MessageOf(lines[0]), "mHistoryLuxQueue: 1.");
  EXPECT_EQ(vt_test::MessageOf(lines[1]), "mHistoryLuxQueue: 1.");
  EXPECT_EQ(vt_test::MessageOf(lines[2]), "mHistoryLuxQueue: 0.");
  EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", "GetSmoothLux", "mHistoryLuxQueue: 1."));
}

}  // namespace
