// --rank's keys, the ranking by them, and which variants the leader is not
// shown to beat.
#include "tools/vimoratag/tuning/ranking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vimoratag_tool;

// A summary of `hits` best-frame hits in `labels` and `right` scenes of 10.
Summary Rates(int64_t hits, int64_t labels, int64_t right) {
  Summary s;
  // The cast comes before the division; in integers 5 / 10 would be 0. `labels` must not be zero.
  s.bestHitRate = static_cast<double>(hits) / static_cast<double>(labels);
  s.bestHitRateCI = WilsonInterval(hits, labels);
  // The scene count is fixed at 10, so `right` runs from 0 to 10 and 3 stands for an accuracy of
  // 0.3.
  s.sceneAccuracy = static_cast<double>(right) / 10.0;
  s.sceneAccuracyCI = WilsonInterval(right, 10);
  return s;
}

TEST(RankKeys, ParsedCheckedAndSceneAccuracyByDefault) {
  std::vector<std::string> keys;
  std::string error;
  // A single key gets sceneAccuracy added behind it as the tie-breaker.
  ASSERT_TRUE(ParseRankKeys("bestHitRate", keys, error));
  EXPECT_EQ(keys, (std::vector<std::string>{"bestHitRate", "sceneAccuracy"}));
  // Already the key given, so it is not added a second time.
  ASSERT_TRUE(ParseRankKeys("sceneAccuracy", keys, error));
  EXPECT_EQ(keys, (std::vector<std::string>{"sceneAccuracy"}));
  // With two keys given, the list stays as it is.
  ASSERT_TRUE(ParseRankKeys("bestHitRate,repeatF1", keys, error));
  EXPECT_EQ(keys, (std::vector<std::string>{"bestHitRate", "repeatF1"}));
  // A trailing comma leaves an empty last name, which is refused like an unknown one. A key given
  // twice is refused too.
  for (const auto& bad : std::vector<std::pair<std::string, std::string>>{
           {"bestHitRate,",
            "--rank bestHitRate,: \"\" is not a metric; expected one of bestHitRate "
            "bestMeanDistance sceneAccuracy repeatPrecision repeatRecall repeatF1"},
           {"hits",
            "--rank hits: \"hits\" is not a metric; expected one of bestHitRate bestMeanDistance "
            "sceneAccuracy repeatPrecision repeatRecall repeatF1"},
           {"repeatF1,repeatF1", "--rank repeatF1,repeatF1: repeatF1 is given twice"}}) {
    EXPECT_FALSE(ParseRankKeys(bad.first, keys, error));
    EXPECT_EQ(error, bad.second);
  }
}

TEST(RankVariants, TheSecondKeyBreaksTiesAndNullRanksLast) {
  Summary none;  // every metric null
  // As hit rate and scene accuracy: 0.5 and 0.3, null, 0.5 and 0.7, 0.2 and 0.9.
  const std::vector<Summary> s = {Rates(5, 10, 3), none, Rates(5, 10, 7), Rates(2, 10, 9)};
  // Variants 0 and 2 tie at 0.5, and 0.7 against 0.3 puts 2 first. Variant 3 follows with 0.2, and
  // the null comes last.
  EXPECT_EQ(RankVariants(s, {"bestHitRate", "sceneAccuracy"}), (std::vector<size_t>{2, 0, 3, 1}));
  EXPECT_EQ(RankVariants(s, {"sceneAccuracy", "bestHitRate"}), (std::vector<size_t>{3, 2, 0, 1}));
  // Tied on every key: the variant order stays.
  EXPECT_EQ(RankVariants(s, {"repeatF1"}), (std::vector<size_t>{0, 1, 2, 3}));
}

TEST(LeaderOverlap, MarksVariantsInsideTheLeadersInterval) {
  // 9 of 10 is [0.596, 0.982]; 7 of 10 [0.397, 0.892] overlaps it; 2 of 10 [0.057, 0.510] does not.
  Summary none;
  // The leader is not at index 0, so a mix-up of variant order and ranked order would show.
  const std::vector<Summary> s = {Rates(2, 10, 0), Rates(9, 10, 0), Rates(7, 10, 0), none};
  const std::vector<size_t> ranked = RankVariants(s, {"bestHitRate"});
  ASSERT_EQ(ranked, (std::vector<size_t>{1, 2, 0, 3}));
  // The marks follow the ranked order. The third place, 2 of 10, ends at 0.510, below the leader's
  // 0.596, and gets an empty mark; the variant without an interval gets "-".
  EXPECT_EQ(LeaderOverlap(s, ranked, "bestHitRate"),
            (std::vector<std::string>{"leader", "overlaps", "", "-"}));
  // The mean distance has no interval.
  EXPECT_EQ(LeaderOverlap(s, ranked, "bestMeanDistance"),
            (std::vector<std::string>{"leader", "-", "-", "-"}));
  // Cells are rounded to three decimals, with the interval added where the metric has one.
  EXPECT_EQ(MetricCell(s[1], "bestHitRate"), "0.900 [0.596, 0.982]");
  EXPECT_EQ(MetricCell(none, "bestHitRate"), "null");
}

}  // namespace
