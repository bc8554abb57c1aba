// The values of --vary and the variants made of them.
#include "tools/vimoratag/tuning/variant_plan.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using vimoratag_tool::ExpandRange;
using vimoratag_tool::ParseVary;
using vimoratag_tool::ProductVariants;
using vimoratag_tool::RandomVariants;
using vimoratag_tool::ShortestText;
using vimoratag_tool::Variant;
using vimoratag_tool::VaryAxis;
using Values = std::vector<std::string>;

TEST(VariantPlan, RangesRunUpToTheEndWhereAStepLandsOnIt) {
  const struct {
    const char* range;
    // Picks the float or the double reading of the texts. The first range runs both ways because
    // its third value, as a double, would be 0.30000000000000004 in shortest form, yet the list
    // must end in the 0.3 that was asked for.
    bool asFloat;
    Values values;
  } cases[] = {
      {"0.1:0.3:0.1", true, {"0.1", "0.2", "0.3"}},  // 0.1 + 2 x 0.1 is 0.30000000000000004
      {"0.1:0.3:0.1", false, {"0.1", "0.2", "0.3"}},
      {"0:1:0.3", true, {"0", "0.3", "0.6", "0.9"}},  // 1 is no step: left out
      {"0.7:0.9:0.1", true, {"0.7", "0.8", "0.9"}},   // (0.9 - 0.7) / 0.1 is 1.9999999999999996
      {"0:1:0.333333", true, {"0", "0.333333", "0.666666", "0.999999"}},  // 3 millionths of a step short of 1
      {"0:1:0.3333333", true, {"0", "0.3333333", "0.6666666", "1"}},      // 0.3 millionths short: lands on 1
      {"1:3:1", false, {"1", "2", "3"}},
      {"5:5:1", false, {"5"}},
      {"100:1000000:999900", false, {"100", "1000000"}},  // an integer is never written with an exponent
      {"-1:1:1", true, {"-1", "0", "1"}},
  };
  for (const auto& c : cases) {
    Values values;
    std::string error;
    // A refused range ends the whole test here, so the cases after it do not run; a wrong list
    // only fails its own case.
    ASSERT_TRUE(ExpandRange(c.range, c.asFloat, values, error)) << c.range << ": " << error;
    EXPECT_EQ(values, c.values) << c.range;
  }
}

// A step of 0 would never reach the end, and 0:1:1e-9 would need about a billion values, so both
// are refused by message. The message is compared whole and quotes the range as typed.
TEST(VariantPlan, BadRangesAreRefused) {
  const struct {
    const char* range;
    const char* error;
  } cases[] = {
      {"3:1:1", "\"3:1:1\": expected A <= B and a STEP above 0"},
      {"0:1:0", "\"0:1:0\": expected A <= B and a STEP above 0"},
      {"0:1:-1", "\"0:1:-1\": expected A <= B and a STEP above 0"},
      {"0:1", "\"0:1\": expected A:B:STEP with three numbers"},
      {"0:1:1:1", "\"0:1:1:1\": expected A:B:STEP with three numbers"},
      {"a:1:1", "\"a:1:1\": expected A:B:STEP with three numbers"},
      {"0:inf:1", "\"0:inf:1\": expected A:B:STEP with three numbers"},
      {"0:1:1e-9", "\"0:1:1e-9\": more than 100000 values"},
  };
  for (const auto& c : cases) {
    Values values;
    std::string error;
    EXPECT_FALSE(ExpandRange(c.range, true, values, error)) << c.range;
    EXPECT_EQ(error, c.error);
  }
}

TEST(VariantPlan, ShortestTextReadsBackTheSame) {
  EXPECT_EQ(ShortestText(0.1 + 0.2, true), "0.3");  // as the library's strtof reads it
  EXPECT_EQ(ShortestText(0.1 + 0.2, false), "0.30000000000000004");
  EXPECT_EQ(ShortestText(1.0 / 3.0, true), "0.33333333");  // 8 digits: 0.3333333 is another float
  EXPECT_EQ(ShortestText(350, false), "350");
  // An integer reader such as strtol stops at the "e" and would take 1e+06 as 1, so the double
  // form spells the digits out; the float form may keep the exponent.
  EXPECT_EQ(ShortestText(1e6, false), "1000000");
  EXPECT_EQ(ShortestText(1e6, true), "1e+06");
  EXPECT_EQ(ShortestText(-0.5, true), "-0.5");
}

TEST(VariantPlan, VaryChecksKeysAndValuesAsCheckConfigDoes) {
  const struct {
    const char* vary;
    Values values;
    // Empty means that the argument must be accepted; the loop takes the expected return value
    // from this too.
    const char* error;
  } cases[] = {
      {"simThresh=0.5,0.8", {"0.5", "0.8"}, ""},
      {"mTopK=1:3:1", {"1", "2", "3"}, ""},
      {"simThresh=0.1:0.3:0.1", {"0.1", "0.2", "0.3"}, ""},
      {"simThres=0.5", {}, "--vary simThres=0.5: no configuration value is named \"simThres\""},
      {"simThresh", {}, "--vary simThresh: expected KEY=V1,V2,... or KEY=A:B:STEP"},
      {"simThresh=", {}, "--vary simThresh=: expected KEY=V1,V2,... or KEY=A:B:STEP"},
      {"simThresh=0.5,,0.8", {}, "--vary simThresh=0.5,,0.8: simThresh=\"\": an empty value"},
      {"mTopK=0,3", {}, "--vary mTopK=0,3: mTopK=\"0\": outside 1..max; reads 0"},
      {"mTopK=1:2:0.5", {}, "--vary mTopK=1:2:0.5: mTopK=\"1.5\": trailing \".5\" is ignored; reads 1"},
      {"simThresh=0.5, 0.8",
       {},
       "--vary simThresh=0.5, 0.8: simThresh=\" 0.8\": a value with a space before or after it"},
      {"simThresh=0.5 ",
       {},
       "--vary simThresh=0.5 : simThresh=\"0.5 \": a value with a space before or after it"},
      {"simThresh=0.5,0.8,0.5", {}, "--vary simThresh=0.5,0.8,0.5: simThresh=\"0.5\": given twice"},
      {"simThresh=0.5,0.50", {}, "--vary simThresh=0.5,0.50: simThresh=\"0.50\": given twice"},
      {"mFrameBlock=010",
       {},
       "--vary mFrameBlock=010: mFrameBlock=\"010\": leading zero: read as octal; reads 8"},
  };
  for (const auto& c : cases) {
    VaryAxis axis;
    std::string error;
    const bool ok = ParseVary(c.vary, axis, error);
    EXPECT_EQ(error, c.error) << c.vary;
    EXPECT_EQ(ok, c.error[0] == '\0');
    // Refused cases list no values, and what the axis holds after a refusal is left unchecked.
    if (ok) {
      EXPECT_EQ(axis.values, c.values);
    }
  }
}

TEST(VariantPlan, ProductInTheOrderGivenTheLastFastest) {
  const std::vector<VaryAxis> axes = {{"a", 1, {"1", "2"}}, {"b", 2, {"x", "y", "z"}}};
  std::vector<Variant> variants;
  std::string error;
  ASSERT_TRUE(ProductVariants(axes, variants, error));
  EXPECT_EQ(variants,
            (std::vector<Variant>{{"1", "x"}, {"1", "y"}, {"1", "z"}, {"2", "x"}, {"2", "y"}, {"2", "z"}}));
  // 1000 x 1000 makes 1000000 combinations, ten times the limit. Only the list lengths matter
  // here, so the repeated values do no harm.
  const std::vector<VaryAxis> huge = {{"a", 1, Values(1000, "1")}, {"b", 2, Values(1000, "2")}};
  EXPECT_FALSE(ProductVariants(huge, variants, error));
  EXPECT_EQ(error, "the --vary lists make more than 100000 variants; draw some with --random");
}

TEST(VariantPlan, RandomDrawsFollowTheDocumentedDraw) {
  const std::vector<VaryAxis> axes = {{"a", 1, {"1", "2", "3"}}, {"b", 2, {"x", "y"}}};
  const std::vector<Variant> drawn = RandomVariants(axes, 50, 42);
  EXPECT_EQ(drawn, RandomVariants(axes, 50, 42));
  EXPECT_NE(drawn, RandomVariants(axes, 50, 43));
  // One std::mt19937_64 number per axis per variant, modulo the axis's size
  // (a number that is drawn again comes once in 2^64 / 3).
  std::mt19937_64 generator(42);
  // Repeats stay in the drawn list, as 50 draws from 6 combinations must have some; the set folds
  // them together.
  std::set<Variant> seen;
  for (const Variant& v : drawn) {
    // The draws must be taken in axis order, one per axis. An extra or a missing one would shift
    // every later comparison.
    EXPECT_EQ(v[0], axes[0].values[generator() % 3]);
    EXPECT_EQ(v[1], axes[1].values[generator() % 2]);
    seen.insert(v);
  }
  // A given combination is missed by 50 draws about once in 9000 seeds, (5/6)^50, and the fixed
  // seed makes the outcome the same on each run.
  EXPECT_EQ(seen.size(), 6u);  // 50 draws reach every one of the 6 combinations
}

}  // namespace
