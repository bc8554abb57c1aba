// The metrics of an evaluation, computed by hand on a small table, and the
// request and summary lines.
#include "tools/vimoratag/tuning/evaluation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vimoratag_tool::Answer;
using vimoratag_tool::FormatJudgedLine;
using vimoratag_tool::FormatSummaryLine;
using vimoratag_tool::Judged;
using vimoratag_tool::Label;
using vimoratag_tool::Summarise;

// Sets one kind of label and leaves the others off, so a request made with it counts towards the
// best-frame metrics alone.
Label Best(int32_t best, int32_t tolerance) {
  Label l;
  l.hasBest = true;
  l.best = best;
  l.tolerance = tolerance;
  return l;
}

Label Scene(int32_t scene) {
  Label l;
  l.hasScene = true;
  l.scene = scene;
  return l;
}

// A label of false is different from no label: it makes a found repeat a false positive, hence the
// separate hasRepeats.
Label Repeats(bool repeats) {
  Label l;
  l.hasRepeats = true;
  l.repeats = repeats;
  return l;
}

// Leaves ret at its default, which the expected lines below show as 0, a successful call.
Answer Found(int32_t best, int32_t scene, bool repeats) {
  Answer a;
  a.hasBest = true;
  a.best = best;
  a.scene = scene;
  a.repeats = repeats;
  return a;
}

// Only the return code is set. The metrics treat such an answer as wrong, and the request line
// shows null for what was found.
Answer Failed() {
  Answer a;
  a.ret = -1;
  return a;
}

// The fixed session, line and id reappear in the expected request lines below, so changing them
// here means changing those strings.
Judged J(const Label& label, const Answer& answer) {
  Judged j;
  j.session = "s.jsonl";
  j.line = 10;
  j.id = 2;
  j.label = label;
  j.answer = answer;
  return j;
}

TEST(Evaluation, MetricsByHand) {
  // Found turns hasBest on, so it is switched off again to get a call that succeeds without a best
  // frame.
  Answer noBest = Found(0, 8, false);
  noBest.hasBest = false;
  // Each request has a single kind of label, so the denominators are 4 for best frames, 3 for
  // scenes and 4 for repeats, not 11.
  const std::vector<Judged> judged = {
      J(Best(30, 2), Found(32, 0, false)),    // distance 2, within 2: hit
      J(Best(30, 0), Found(33, 0, false)),    // distance 3: miss
      J(Best(30, 0), noBest),                 // no best frame found: miss, no distance
      J(Best(30, 0), Failed()),               // GetTag failed: miss, no distance
      J(Scene(8), Found(0, 8, false)),        // right
      J(Scene(8), Found(0, 9, false)),        // wrong
      J(Scene(8), Failed()),                  // wrong
      J(Repeats(true), Found(0, 0, true)),    // true positive
      J(Repeats(true), Found(0, 0, false)),   // missed
      J(Repeats(false), Found(0, 0, true)),   // false positive
      J(Repeats(false), Found(0, 0, false)),  // true negative
  };
  const auto s = Summarise(judged);
  EXPECT_EQ(s.requests, 11);
  EXPECT_DOUBLE_EQ(*s.bestHitRate, 1.0 / 4.0);
  // The mean covers just the two answers that have a distance, though the other two still count as
  // misses in the hit rate.
  EXPECT_DOUBLE_EQ(*s.bestMeanDistance, (2.0 + 3.0) / 2.0);
  EXPECT_DOUBLE_EQ(*s.sceneAccuracy, 1.0 / 3.0);
  // Two answers report repeats and one of them is right. Recall below also has two to count: the
  // two requests labelled true, one of them found.
  EXPECT_DOUBLE_EQ(*s.repeatPrecision, 1.0 / 2.0);
  EXPECT_DOUBLE_EQ(*s.repeatRecall, 1.0 / 2.0);
  EXPECT_DOUBLE_EQ(*s.repeatF1, 2.0 * 0.5 * 0.5 / (0.5 + 0.5));
  // Wilson intervals of 1 in 4, 1 in 3, 1 in 2 and 1 in 2.
  EXPECT_NEAR(s.bestHitRateCI->lo, 0.045587, 1e-6);
  EXPECT_NEAR(s.bestHitRateCI->hi, 0.699358, 1e-6);
  EXPECT_NEAR(s.sceneAccuracyCI->lo, 0.061492, 1e-6);
  EXPECT_NEAR(s.sceneAccuracyCI->hi, 0.792340, 1e-6);
  // Precision and recall are both 1 in 2, and that interval is symmetric about 0.5 (0.094531 +
  // 0.905469 = 1), so one end of each is enough.
  EXPECT_NEAR(s.repeatPrecisionCI->lo, 0.094531, 1e-6);
  EXPECT_NEAR(s.repeatRecallCI->hi, 0.905469, 1e-6);
}

TEST(Evaluation, F1IsZeroWhenNothingRightAndNullWhenNothingCounts) {
  // Labelled true, found not: recall 0 of 1, precision has nothing; F1 = 2*0 / (0 + 1) = 0.
  const auto missed = Summarise({J(Repeats(true), Found(0, 0, false))});
  ASSERT_TRUE(missed.repeatF1.has_value());
  EXPECT_EQ(*missed.repeatF1, 0.0);
  EXPECT_FALSE(missed.repeatPrecisionCI.has_value());
  EXPECT_EQ(missed.repeatRecallCI->lo, 0.0);  // no successes: the bound is exactly 0
  // A true negative enters neither precision nor recall, so F1 would be 0 / 0 and is left empty.
  EXPECT_FALSE(Summarise({J(Repeats(false), Found(0, 0, false))}).repeatF1.has_value());
}

TEST(Evaluation, NullWhereNothingWasLabelled) {
  // Only repeats labelled false and none found: precision and recall have nothing to count.
  const auto s = Summarise({J(Repeats(false), Found(0, 0, false))});
  // The shared tail of both expected lines, closing brace included; they differ only in the
  // request count.
  const std::string nulls =
      "\"bestHitRate\":null,\"bestHitRateCI\":null,\"bestMeanDistance\":null,\"sceneAccuracy\":null,"
      "\"sceneAccuracyCI\":null,\"repeatPrecision\":null,\"repeatPrecisionCI\":null,\"repeatRecall\":null,"
      "\"repeatRecallCI\":null,\"repeatF1\":null}";
  EXPECT_EQ(FormatSummaryLine(s), "{\"event\":\"summary\",\"requests\":1," + nulls);
  EXPECT_EQ(FormatSummaryLine(Summarise({})), "{\"event\":\"summary\",\"requests\":0," + nulls);
}

TEST(Evaluation, SummaryLineHoldsEachRateWithItsInterval) {
  // 6 best-frame hits of 19: 0.32, 95 % interval 0.15-0.54.
  std::vector<Judged> judged;
  // Six answers hit at distance 0 and thirteen miss by 10, so the mean distance is 130 / 19 =
  // 6.842.
  for (int i = 0; i < 19; ++i) judged.push_back(J(Best(30, 0), Found(i < 6 ? 30 : 40, 0, false)));
  const auto s = Summarise(judged);
  EXPECT_NEAR(s.bestHitRateCI->lo, 0.153644, 1e-6);
  EXPECT_NEAR(s.bestHitRateCI->hi, 0.539896, 1e-6);
  EXPECT_EQ(
      FormatSummaryLine(s),
      "{\"event\":\"summary\",\"requests\":19,\"bestHitRate\":0.3157894736842105,"
      "\"bestHitRateCI\":[0.1536437908779228,0.5398959232467253],\"bestMeanDistance\":6.842105263157895,"
      "\"sceneAccuracy\":null,\"sceneAccuracyCI\":null,\"repeatPrecision\":null,"
      "\"repeatPrecisionCI\":null,\"repeatRecall\":null,\"repeatRecallCI\":null,\"repeatF1\":null}");
}

TEST(Evaluation, RequestLinesShowTheLabelledFieldsOnly) {
  Label all = Best(30, 1);
  all.hasScene = true;
  all.scene = 121;
  all.hasRepeats = true;
  all.repeats = true;
  // Found 28 against 30 is a distance of 2, over the tolerance of 1, so bestHit is false. The
  // distance carries no sign.
  EXPECT_EQ(FormatJudgedLine(J(all, Found(28, 18, true))),
            "{\"event\":\"request\",\"session\":\"s.jsonl\",\"line\":10,\"id\":2,\"ret\":0,\"best\":30,"
            "\"tolerance\":1,\"bestFound\":28,\"bestDistance\":2,\"bestHit\":false,\"scene\":121,"
            "\"sceneFound\":18,\"repeats\":true,\"repeatsFound\":true}");
  // The labels are still printed after a failed call and the found values turn null, but bestHit
  // is false rather than null because the failure counts as a miss.
  EXPECT_EQ(FormatJudgedLine(J(all, Failed())),
            "{\"event\":\"request\",\"session\":\"s.jsonl\",\"line\":10,\"id\":2,\"ret\":-1,\"best\":30,"
            "\"tolerance\":1,\"bestFound\":null,\"bestDistance\":null,\"bestHit\":false,\"scene\":121,"
            "\"sceneFound\":null,\"repeats\":true,\"repeatsFound\":null}");
  // Kinds that were not labelled are left out altogether, which keeps them apart from a labelled
  // kind whose found value is null.
  EXPECT_EQ(FormatJudgedLine(J(Scene(8), Found(0, 8, false))),
            "{\"event\":\"request\",\"session\":\"s.jsonl\",\"line\":10,\"id\":2,\"ret\":0,\"scene\":8,"
            "\"sceneFound\":8}");
}

}  // namespace
