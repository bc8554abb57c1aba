/*
 * Checks which tagged frame is picked as the best of a window and what score it gets. Fixture
 * tests push tags and perhaps slices, call Score, then read the filled outputs or the captured
 * log. Together they pin an order of precedence: frames inside slices drop out, jump frames beat
 * person frames, those beat the capture frame, and that beats ordinary frames. The last test works
 * without the fixture and compares merged slices with the plain slice-by-slice answer.
 */
#include "score/best_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/frame_tag_builders.h"

using namespace vt_tag_test;

namespace {

// gtest builds a new fixture for each test, but within one test the members persist between Score
// calls. Tests that loop over cases therefore clear the tags first.
class BestFrame : public ::testing::Test {
 protected:
  void Push(const FrameTag& tag) { tags.push_back(tag); }
  // Runs the score generator over all pushed tags with the given capture time.
  int32_t Score(int64_t capture = -1) {
    QVVimoraTag::BestFrameInputs in;
    in.slices = slices;
    in.sliceCount = sliceCount;
    in.captureTime = capture;
    return QVVimoraTag::GenerateVMTScore(WindowOf(tags), in, out);
  }
  int64_t WonderTime() const { return out.feature.frameTime; }
  void AddSlice(int64_t start, int64_t end, int32_t type) {
    TransSlice& s = slices[sliceCount++];
    s = TransSlice{};
    s.transFrameStartTime = start;
    s.transFrameEndTime = end;
    s.transType = type;
  }

  std::vector<FrameTag> tags;
  TransSlice slices[VIMORATAG_MAX_TRANS_SLICES] = {};
  int32_t sliceCount = 0;
  QVVimoraTag::BestFrameOutputs out;
};

// Both slices span a single time, so they cover a frame just if the bounds count as inside. That
// leaves totals 10 and 20, and 130 wins; with open bounds the 95 at 120 would.
TEST_F(BestFrame, FramesInsideSlicesAreNeverChosenBoundsIncluded) {
  Push(MakeTag(100, 90.0f));  // slice start
  Push(MakeTag(110, 10.0f));
  Push(MakeTag(120, 95.0f));  // slice end
  Push(MakeTag(130, 20.0f));
  AddSlice(100, 100, 3);
  AddSlice(120, 120, 4);
  ASSERT_EQ(Score(), 0);
  EXPECT_EQ(WonderTime(), 130);
  EXPECT_FALSE(out.allInTransition);
}

TEST_F(BestFrame, OneCandidateIsItsOwnScore) {
  Push(MakeTag(100, 42.5f));
  DebugLogOn debug;
  vt_test::LogCapture log;
  ASSERT_EQ(Score(), 0);
  const auto lines = log.Lines();
  EXPECT_FLOAT_EQ(out.scoreResult, 42.5f);
  EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", "DynamicWeightCal", "only one frame in observeInt."));
  EXPECT_TRUE(
      vt_test::HasLine(lines, 'D', "D", "GenerateVMTScore", "observeIntervalLen: 0, sigmaVar: 1.000000."));
  EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", "GenerateVMTScore",
                               "curFrameTag score totalScore 42.500000, tempTotalScore 0.000000."));
}

TEST_F(BestFrame, LastOfRisingTotalsWithItsExactInfoLine) {
  for (int i = 1; i <= 20; ++i) Push(MakeTag(100 * i, static_cast<float>(i)));
  vt_test::LogCapture log;
  ASSERT_EQ(Score(), 0);
  const auto lines = log.Lines();
  EXPECT_EQ(WonderTime(), 2000);
  EXPECT_EQ(out.scoreResult, 20.0f);  // L = 0 at the window's end: no smoothing
  // The run of spaces is part of the expected text. Index 19 is the twentieth tag counted from 0,
  // and captuerMax is 20 although no capture time was given.
  EXPECT_TRUE(
      vt_test::HasLine(lines, 'I', "I", "GenerateVMTScore",
                       "actionFrame: 0, personFrame: 0, otherFrame: 1, captuerFrame: 0 ,                    "
                       "vmFrameIndex: 19, actionMax: 0.000000, personMax: 0.000000, otherMax: 20.000000, "
                       "captuerMax: 20.000000."));
}

// Twenty ordinary frames with totals i * i; the capture frame is chosen.
struct SmoothCase {
  int a;
  // Frames averaged on either side of the chosen one. Frame 3 has just three before it, while
  // frame 10 stops at 7 although nine follow.
  int halfWidth;
  // The variance follows from the half width L as ((2L + 1)^2 - 1) / 12, so 48 / 12 = 4 for L = 3
  // and 224 / 12 = 18.67 for L = 7.
  const char* sigmaLine;
  float score;
  std::vector<std::string> weightLines;
};

TEST_F(BestFrame, GaussianSmoothingAroundTheChosenFrame) {
  // A frame at distance d weighs exp(-d^2 / (2 sigmaVar)), and the weighted sum is divided by the
  // sum of the weights. For frame 3 that is 54.107 / 4.6274 = 11.6929 instead of its own total 9.
  const std::vector<SmoothCase> cases = {
      {3,
       3,
       "observeIntervalLen: 3, sigmaVar: 4.000000.",
       11.692893f,
       {"index: 0, tempIndex: -3, weightIndex: 0.324652, scoreAll: 0.000000",
        "index: 1, tempIndex: -2, weightIndex: 0.606531, scoreAll: 1.000000",
        "index: 2, tempIndex: -1, weightIndex: 0.882497, scoreAll: 4.000000",
        "index: 3, tempIndex: 0, weightIndex: 1.000000, scoreAll: 9.000000",
        "index: 6, tempIndex: 3, weightIndex: 0.324652, scoreAll: 36.000000"}},
      {10,
       7,
       "observeIntervalLen: 7, sigmaVar: 18.666666.",
       112.425438f,
       {"index: 3, tempIndex: -7, weightIndex: 0.269146, scoreAll: 9.000000",
        "index: 11, tempIndex: 1, weightIndex: 0.973570, scoreAll: 121.000000",
        "index: 17, tempIndex: 7, weightIndex: 0.269146, scoreAll: 289.000000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    tags.clear();
    for (int i = 0; i < 20; ++i) Push(MakeTag(100 + i, static_cast<float>(i * i)));
    DebugLogOn debug;
    vt_test::LogCapture log;
    ASSERT_EQ(Score(100 + c.a), 0);
    const auto lines = log.Lines();
    EXPECT_EQ(WonderTime(), 100 + c.a);
    EXPECT_NEAR(out.scoreResult, c.score, 1e-4);
    EXPECT_EQ(out.feature.score, out.scoreResult);
    EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", "GenerateVMTScore", c.sigmaLine));
    for (const auto& w : c.weightLines)
      EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", "GenerateVMTScore", w)) << w;
    // The weight lines above are samples; this count fixes the window's size, 7 lines for L = 3
    // and 15 for L = 7.
    EXPECT_EQ(CountPrefix(lines, "index: "), 2 * c.halfWidth + 1);
  }
}

// The jump frame has the lowest total here, so its kind alone can make it win. Its neighbours
// total 90 and 99, and smoothing would lift the score well above 30.
TEST_F(BestFrame, JumpFrameWinsAndIsNotSmoothed) {
  for (int i = 0; i < 10; ++i) Push(PersonTag(100 + i, 90.0f, 80.0f));
  Push(JumpTag(110, 30.0f, 50.0f));
  for (int i = 0; i < 10; ++i) Push(MakeTag(111 + i, 99.0f));
  ASSERT_EQ(Score(115), 0);
  EXPECT_EQ(WonderTime(), 110);
  EXPECT_EQ(out.scoreResult, 30.0f);
  EXPECT_TRUE(out.feature.isJump);
}

struct JumpTieCase {
  const char* name;
  float laterJump;
  float laterTotal;
  int64_t wonder;
};

// The total matters on equal jump scores alone: 50.5 wins with total 1, and 49 loses with total
// 99.
TEST_F(BestFrame, BetweenJumpFramesTheHigherJumpScoreThenAStrictlyHigherTotalWins) {
  const std::vector<JumpTieCase> cases = {
      {"equal jump, equal total: earlier", 50.0f, 30.0f, 100},
      {"equal jump, higher total: later", 50.0f, 30.5f, 101},
      {"equal jump, lower total: earlier", 50.0f, 29.0f, 100},
      {"higher jump, lower total: later", 50.5f, 1.0f, 101},
      {"lower jump: earlier", 49.0f, 99.0f, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tags.clear();
    Push(JumpTag(100, 30.0f, 50.0f));
    // JumpTag takes the total before the jump score, the reverse of the field order in
    // JumpTieCase.
    Push(JumpTag(101, c.laterTotal, c.laterJump));
    ASSERT_EQ(Score(), 0);
    EXPECT_EQ(WonderTime(), c.wonder);
  }
}

// Persons compete by face score, the third argument of PersonTag: 70 beats 65 and 60 although its
// total of 10 is the lowest in the window.
TEST_F(BestFrame, BestPersonByFaceScoreBeatsOrdinaryFramesAndTheCaptureFrame) {
  Push(MakeTag(100, 95.0f));
  Push(PersonTag(101, 20.0f, 60.0f, 4));
  Push(MakeTag(102, 97.0f));  // the capture frame
  Push(PersonTag(103, 10.0f, 70.0f, 9));
  Push(PersonTag(104, 90.0f, 65.0f));
  Push(MakeTag(105, 99.0f));
  ASSERT_EQ(Score(102), 0);
  EXPECT_EQ(WonderTime(), 103);
  EXPECT_EQ(out.feature.personCnt, 1);
  EXPECT_TRUE(out.feature.hasObj);
  EXPECT_EQ(out.feature.objId, 9);
}

// On a full tie the earlier person stays: 101 does not replace 100, 102 does with 41 over 40, and
// 103 merely equals it.
TEST_F(BestFrame, EqualFaceScoresGoToAStrictlyHigherTotal) {
  Push(PersonTag(100, 40.0f, 60.0f));
  Push(PersonTag(101, 40.0f, 60.0f));
  Push(PersonTag(102, 41.0f, 60.0f));
  Push(PersonTag(103, 41.0f, 60.0f));
  ASSERT_EQ(Score(), 0);
  EXPECT_EQ(WonderTime(), 102);
}

TEST_F(BestFrame, CaptureFrameBeatsOrdinaryFramesWhateverTheirTotals) {
  Push(MakeTag(100, 80.0f));
  Push(MakeTag(101, 5.0f));
  Push(MakeTag(102, 99.0f));
  ASSERT_EQ(Score(101), 0);
  EXPECT_EQ(WonderTime(), 101);
}

// Ordinary frames break ties the other way from person and jump frames: 102 replaces 101 at the
// same total of 60.
TEST_F(BestFrame, AmongEqualOrdinaryTotalsTheLaterWins) {
  Push(MakeTag(100, 10.0f));
  Push(MakeTag(101, 60.0f));
  Push(MakeTag(102, 60.0f));
  Push(MakeTag(103, 59.0f));
  ASSERT_EQ(Score(), 0);
  EXPECT_EQ(WonderTime(), 102);
}

// The values differ from field to field, so a mix-up would show. A lone frame is not smoothed,
// hence the score equals its total.
TEST_F(BestFrame, SimilarityFeatureDescribesTheWonderFrame) {
  FrameTag tag = PersonTag(12345, 33.0f, 10.0f, 77);
  tag.frameNumber = 4321;
  tag.themeFrameTag.personCnt = 3;
  SetHash(tag, HalfHash(true));
  Push(tag);
  ASSERT_EQ(Score(), 0);
  const auto& f = out.feature;
  EXPECT_EQ(f.frameTime, 12345);
  EXPECT_EQ(f.frameNumber, 4321);
  EXPECT_FALSE(f.isJump);
  EXPECT_TRUE(f.hasObj);
  EXPECT_EQ(f.objId, 77);
  EXPECT_EQ(f.personCnt, 3);
  EXPECT_EQ(f.score, 33.0f);
  EXPECT_EQ(std::memcmp(f.aHash, HalfHash(true).data(), sizeof(f.aHash)), 0);
}

}  // namespace

namespace {

// The merged spans answer every frame time as the slice-by-slice test does:
// slices of all types, empty and reversed ones, overlaps, shared ends and
// the extremes of int64, asked at every end, one beside it and at random.
TEST(TransitionSpans, AnswerLikeTheSlicesOneByOne) {
  std::mt19937_64 rng(99);
  std::uniform_int_distribution<int64_t> small(-50, 250);
  std::uniform_int_distribution<int32_t> type(0, 5);
  std::uniform_int_distribution<int32_t> length(0, VIMORATAG_MAX_TRANS_SLICES);
  for (int round = 0; round < 400; ++round) {
    TransSlice slices[VIMORATAG_MAX_TRANS_SLICES] = {};
    const int32_t count = length(rng);
    std::vector<int64_t> times = {INT64_MIN, INT64_MAX, 0};
    for (int32_t s = 0; s < count; ++s) {
      slices[s].transType = type(rng);
      slices[s].transFrameStartTime = small(rng);
      // Dividing by 5 gives lengths from -10 to 50. Negative ones make reversed slices, and draws
      // from -4 to 4 make both ends coincide.
      slices[s].transFrameEndTime = slices[s].transFrameStartTime + small(rng) / 5;
      if (round % 50 == 0 && s == 0) {
        slices[s].transFrameStartTime = INT64_MIN;
        slices[s].transFrameEndTime = INT64_MAX;
        slices[s].transType = 3;
      }
      for (const int64_t t : {slices[s].transFrameStartTime, slices[s].transFrameEndTime}) {
        times.push_back(t);
        // The guards keep the neighbours of the int64 limits from overflowing, which is undefined
        // for signed integers.
        if (t > INT64_MIN) times.push_back(t - 1);
        if (t < INT64_MAX) times.push_back(t + 1);
      }
    }
    for (int i = 0; i < 40; ++i) times.push_back(small(rng));
    QVVimoraTag::TransitionSpans spans;
    ASSERT_TRUE(QVVimoraTag::MergeTransitionSpans(slices, count, spans));
    // The cursor in the order given (times going back and forth), then in
    // time order as a window usually comes.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) std::sort(times.begin(), times.end());
      // A new cursor per pass keeps anything remembered in the first pass out of the second.
      QVVimoraTag::TransitionSpanCursor cursor(spans);
      for (const int64_t t : times) {
        EXPECT_EQ(cursor.Contains(t), QVVimoraTag::InTransition(t, slices, count))
            << "round " << round << " pass " << pass << " time " << t;
      }
    }
  }
  TransSlice many[VIMORATAG_MAX_TRANS_SLICES + 1] = {};
  QVVimoraTag::TransitionSpans spans;
  EXPECT_FALSE(QVVimoraTag::MergeTransitionSpans(many, VIMORATAG_MAX_TRANS_SLICES + 1, spans));
}

}  // namespace
