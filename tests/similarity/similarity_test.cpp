/*
 * Tests the comparison of two clips and the decision built on it. GetSimilarity is driven by a
 * table of feature pairs, each with the expected value and the debug line that tells which rule
 * answered. GenerateVMTSim is driven through a fixture that holds the current clip, the history
 * and the settings, and delivers its answer in simResult while returning 0. Hashes come from
 * shared builders, mostly the upper and lower halves, whose distance of 3 gives a similarity just
 * below 1.
 */
#include "similarity/similarity.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/frame_tag_builders.h"

using namespace vt_tag_test;
using QVVimoraTag::GenerateVMTSim;
using QVVimoraTag::GetSimilarity;
using QVVimoraTag::SimFeature;
using QVVimoraTag::SimilarityConfig;

namespace {

// The defaults of the three settings.
constexpr SimilarityConfig kDefaults{0.8f, 3.0f, 500};

// The defaults describe a clip without jump or person, with equal score and time, so two such
// features differ by hash alone and reach the hash rule. The hash must hold at least as many cells
// as aHash, since the copy takes its full size.
SimFeature Feature(const Hash& hash, float score = 50.0f, bool jump = false, int64_t time = 1000) {
  SimFeature f{};
  f.frameTime = time;
  f.isJump = jump;
  f.score = score;
  std::memcpy(f.aHash, hash.data(), sizeof(f.aHash));
  return f;
}

// Takes the feature by value and returns the changed copy, so calls can be nested around Feature.
// hasObj follows from the count, which keeps the two consistent.
SimFeature WithPerson(SimFeature f, int32_t count, int32_t id) {
  f.personCnt = count;
  f.hasObj = count > 0;
  f.objId = id;
  return f;
}

struct RuleCase {
  const char* name;
  SimFeature a;
  SimFeature b;
  float sim;
  const char* debugLine;
};

TEST(Similarity, RulesApplyInTheirOrder) {
  const Hash upper = HalfHash(true);
  const Hash lower = HalfHash(false);
  const float halves = (144.0f - 3.0f) / 144.0f;  // distance 3, see the hash tests
  // The rows pin the precedence: score gap, then jump, then same person, then hashes. The score
  // rule is one-sided and strict: 53.5 against 50 gives 0, while 53 against 50 or 10 against 90
  // passes on. For two jumping clips the distance in time counts in either direction, and 499 is
  // similar where 500 is not. Person rows pair opposite halves, so a result of 1 can only come
  // from the person rule, and 141 / 144 (0.98) only from the hashes.
  const std::vector<RuleCase> cases = {
      {"identical hashes", Feature(upper), Feature(upper), 1.0f,
       "Similar score between A and B is 1.00 by AHASH."},
      {"score gap beyond scoreDiff", Feature(upper, 53.5f), Feature(upper, 50.0f), 0.0f,
       "featureA.score=53.50;featureB.score=50.00. SIM=0.0"},
      {"score gap exactly scoreDiff", Feature(upper, 53.0f), Feature(upper, 50.0f), 1.0f,
       "Similar score between A and B is 1.00 by AHASH."},
      {"earlier clip much better", Feature(upper, 10.0f), Feature(upper, 90.0f), 1.0f,
       "Similar score between A and B is 1.00 by AHASH."},
      {"score gap before jump rules", Feature(upper, 90.0f, true), Feature(upper, 10.0f, true), 0.0f,
       "featureA.score=90.00;featureB.score=10.00. SIM=0.0"},
      {"one clip jumps", Feature(upper, 50.0f, true), Feature(upper), 0.0f,
       "featureA.isJump != featureB.isJump. SIM=0.0"},
      {"both jump, interval SIM_TIME_MIN", Feature(upper, 50.0f, true, 1500),
       Feature(lower, 50.0f, true, 1000), 0.0f,
       "featureA.isJump && featureB.isJump, but timeInterval is too big. SIM=0.0"},
      {"both jump, interval below", Feature(lower, 50.0f, true, 1000), Feature(upper, 50.0f, true, 1499),
       1.0f, "Similar timeInterval 499 < SIM_TIME_MIN, A and B are similar. SIM=1.0"},
      {"both jump, extreme times", Feature(upper, 50.0f, true, INT64_MIN),
       Feature(upper, 50.0f, true, INT64_MAX), 0.0f,
       "featureA.isJump && featureB.isJump, but timeInterval is too big. SIM=0.0"},
      {"same single person", WithPerson(Feature(upper), 1, 5), WithPerson(Feature(lower), 1, 5), 1.0f,
       "featureA.object.personCnt==featureB.object.personCnt==1, featureA.objId == featureB.objId. SIM=1.0"},
      {"one person against three, same id: hashes decide", WithPerson(Feature(upper), 1, 5),
       WithPerson(Feature(lower), 3, 5), halves, "Similar score between A and B is 0.98 by AHASH."},
      {"three persons against one, same id: hashes decide", WithPerson(Feature(upper), 3, 5),
       WithPerson(Feature(lower), 1, 5), halves, "Similar score between A and B is 0.98 by AHASH."},
      {"two persons: hashes decide", WithPerson(Feature(upper), 2, 5), WithPerson(Feature(lower), 2, 5),
       halves, "Similar score between A and B is 0.98 by AHASH."},
      {"alternating hashes match at shift 1", Feature(AlternatingHash(0)), Feature(AlternatingHash(1)), 1.0f,
       "Similar score between A and B is 1.00 by AHASH."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected rule lines are debug output, which is off by default, so it has to be on before
    // the call.
    DebugLogOn debug;
    vt_test::LogCapture log;
    // Compared without tolerance, so halves has to be the very float that GetSimilarity computes.
    EXPECT_EQ(GetSimilarity(c.a, c.b, kDefaults), c.sim);
    const auto lines = log.Lines();
    EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", "GetSimilarity", c.debugLine));
  }
}

TEST(Similarity, FeatureLineIsAlwaysWritten) {
  SimFeature a = WithPerson(Feature(HalfHash(true), 42.5f, true), 2, 5);
  SimFeature b = Feature(HalfHash(true), 0.0f);
  vt_test::LogCapture log;
  // The score gap of 42.5 already settles this pair at 0, yet the line describing both features
  // must still appear.
  GetSimilarity(a, b, kDefaults);
  const auto lines = log.Lines();
  EXPECT_TRUE(
      vt_test::HasLine(lines, 'I', "I", "GetSimilarity",
                       "featureA's  info is isJump:1, personCnt:2, hasObj:1, objId:5, score:42.500000,"
                       "         featureB's  info is isJump:0, personCnt:0, hasObj:0, objId:0, "
                       "score:0.000000."));
  EXPECT_EQ(lines.size(), 1u);  // debug lines stay off
}

// Each test gets a fresh fixture, so history starts empty and the settings start at the defaults.
class SimDecision : public ::testing::Test {
 protected:
  // Appends in the given order, so the first feature becomes simFeatureQueue[0] in the log; the
  // other fields of the record stay zeroed.
  void History(const std::vector<SimFeature>& features) {
    for (const auto& f : features) {
      QVVimoraTag::ClipRecord r{};
      r.feature = f;
      history.push_back(r);
    }
  }
  int32_t Decide() { return GenerateVMTSim(current, history, allInTransition, config, simResult); }

  SimFeature current{};
  QVVimoraTag::SimHistory history;
  bool allInTransition = false;
  SimilarityConfig config = kDefaults;
  uint8_t simResult = 7;  // neither answer, so every call must write it
};

TEST_F(SimDecision, EmptyHistoryOrAllInTransitionIsNotSimilar) {
  DebugLogOn debug;
  {
    vt_test::LogCapture log;
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(simResult, 0);
    EXPECT_TRUE(vt_test::HasLine(log.Lines(), 'D', "D", "GenerateVMTSim",
                                 "simFeatureQueue is empty or frameQueue is all in transition(0)."));
  }
  current = Feature(HalfHash(true));
  // The entry equals the current clip, so only the transition flag can make the answer 0.
  History({Feature(HalfHash(true))});
  allInTransition = true;
  vt_test::LogCapture log;
  EXPECT_EQ(Decide(), 0);
  EXPECT_EQ(simResult, 0);
  EXPECT_TRUE(vt_test::HasLine(log.Lines(), 'D', "D", "GenerateVMTSim",
                               "simFeatureQueue is empty or frameQueue is all in transition(1)."));
}

TEST_F(SimDecision, FirstSimilarEntryDecidesAndLaterOnesAreNotCompared) {
  current = Feature(HalfHash(true));
  // Entry 0 stays under the threshold, entry 1 is identical and decides, and entry 2 would match
  // as well but must not be reached.
  History({Feature(AlternatingHash(0)), Feature(HalfHash(true)), Feature(HalfHash(true))});
  DebugLogOn debug;
  vt_test::LogCapture log;
  EXPECT_EQ(Decide(), 0);
  const auto lines = log.Lines();
  EXPECT_EQ(simResult, 1);
  EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", "GenerateVMTSim",
                               "similarity(1.00) is bigger than 0.80 in simFeatureQueue[1]."));
  // A feature line is written per comparison, so two lines prove that the search stopped after
  // entry 1.
  EXPECT_EQ(CountPrefix(lines, "featureA's  info"), 2);
}

TEST_F(SimDecision, ThresholdIsStrict) {
  // Upper against lower half: similarity (144 - 3) / 144.
  current = Feature(HalfHash(true));
  History({Feature(HalfHash(false))});
  config.simThresh = (144.0f - 3.0f) / 144.0f;
  EXPECT_EQ(Decide(), 0);
  EXPECT_EQ(simResult, 0);
  // The next float towards zero is the smallest possible drop, enough to turn equal into greater
  // and flip the answer.
  config.simThresh = std::nextafter(config.simThresh, 0.0f);
  EXPECT_EQ(Decide(), 0);
  EXPECT_EQ(simResult, 1);
}

}  // namespace
