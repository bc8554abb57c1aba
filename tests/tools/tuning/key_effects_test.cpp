// What each varied key changed, counted on a small grid built by hand.
#include "tools/vimoratag/tuning/key_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vimoratag_tool;

Answer A(int32_t best, int32_t scene, bool repeats = false) {
  Answer a;
  a.hasBest = true;
  a.best = best;
  a.scene = scene;
  a.repeats = repeats;
  return a;
}

Judged Request(bool best, bool scene) {
  Judged j;
  j.label.hasBest = best;
  j.label.best = 30;
  j.label.hasScene = scene;
  j.label.scene = 8;
  return j;
}

TEST(KeyEffects, CountsRequestsThatMoveWithOneKeyAlone) {
  // Keys x (1, 2) and y (a, b); variants x1ya, x1yb, x2ya, x2yb.
  const std::vector<std::string> keys = {"x", "y"};
  const std::vector<Variant> variants = {{"1", "a"}, {"1", "b"}, {"2", "a"}, {"2", "b"}};
  ASSERT_TRUE(IsFullGrid(variants, 2));
  // Request 0 (best labelled): its best frame follows x. Request 1 (scene
  // labelled): its scene follows y only where x is 2. Request 2 (scene
  // labelled): only its unlabelled best frame moves, with y.
  const std::vector<Judged> requests = {Request(true, false), Request(false, true), Request(false, true)};
  const std::vector<std::vector<Answer>> answers = {
      {A(30, 8), A(30, 8), A(10, 8)},
      {A(30, 8), A(30, 8), A(11, 8)},
      {A(31, 8), A(30, 8), A(10, 8)},
      {A(31, 8), A(30, 9), A(11, 8)},
  };
  const std::vector<KeyEffect> effects = MeasureKeyEffects(keys, variants, requests, answers);
  ASSERT_EQ(effects.size(), 2u);
  // x moves request 0's best frame (both y) and request 1's scene (x2yb against x1yb).
  EXPECT_EQ(effects[0].changed, 2);
  EXPECT_EQ(effects[0].best, 1);
  EXPECT_EQ(effects[0].scene, 1);
  EXPECT_EQ(DescribeKeyEffect(effects[0], 3),
            "x: changed 2 of 3 labelled answers (best frame 1, scene 1, repeats 0, failed 0)");
  // y moves request 1's scene (x2ya against x2yb) and nothing labelled of the others.
  EXPECT_EQ(effects[1].changed, 1);
  EXPECT_EQ(effects[1].scene, 1);
  EXPECT_EQ(DescribeKeyEffect(effects[1], 3),
            "y: changed 1 of 3 labelled answers (best frame 0, scene 1, repeats 0, failed 0)");
}

TEST(KeyEffects, AKeyThatChangedNothingIsSaidSo) {
  const std::vector<Variant> variants = {{"1"}, {"2"}, {"3"}};
  const std::vector<Judged> requests = {Request(true, true)};
  Answer failed;
  failed.ret = -1;
  const std::vector<std::vector<Answer>> same = {{A(30, 8)}, {A(30, 8)}, {A(30, 8)}};
  const KeyEffect none = MeasureKeyEffects({"motionDelayFrame"}, variants, requests, same)[0];
  EXPECT_EQ(DescribeKeyEffect(none, 1), "motionDelayFrame: changed nothing (0 of 1 labelled answers)");
  // A call that fails under one value counts, whatever it would have answered.
  const std::vector<std::vector<Answer>> oneFails = {{A(30, 8)}, {failed}, {A(30, 8)}};
  const KeyEffect fails = MeasureKeyEffects({"k"}, variants, requests, oneFails)[0];
  EXPECT_EQ(fails.changed, 1);
  EXPECT_EQ(fails.failed, 1);
  EXPECT_EQ(fails.best, 0);
  // A variant short of an answer (a part that lists fewer requests) is not set beside the others.
  EXPECT_TRUE(MeasureKeyEffects({"k"}, variants, requests, {{A(30, 8)}, {}, {A(30, 8)}}).empty());
  EXPECT_TRUE(MeasureKeyEffects({"k"}, variants, requests, {{A(30, 8)}, {A(30, 8)}}).empty());
}

TEST(KeyEffects, OnlyAFullGridPairsVariantsUp) {
  EXPECT_TRUE(IsFullGrid({{"1", "a"}, {"2", "a"}, {"1", "b"}, {"2", "b"}}, 2));
  // A random draw: a cell missing, or one drawn twice.
  EXPECT_FALSE(IsFullGrid({{"1", "a"}, {"2", "a"}, {"1", "b"}}, 2));
  EXPECT_FALSE(IsFullGrid({{"1", "a"}, {"2", "a"}, {"1", "b"}, {"1", "b"}}, 2));
  EXPECT_FALSE(IsFullGrid({}, 1));
}

}  // namespace
