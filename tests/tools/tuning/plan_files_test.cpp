// plan.json and the part lines as a machine that shares the plan folder
// could leave them: every value checked before it is used.
#include "tools/vimoratag/tuning/plan_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vimoratag_tool::ParsePartLine;
using vimoratag_tool::ParsePlanText;
using vimoratag_tool::PartLine;
using vimoratag_tool::PlanText;
using vimoratag_tool::SweepPlan;

// Checks that a sweep plan survives being written as text and read back, and that damaged plan
// text or part lines are refused with a message naming the place. This plan is the common start:
// the round trip compares what comes back with it, and the bad-plan cases edit its text one piece
// at a time. Its sizes set the ranges in the expected errors, so two variants give "0..2" for a
// task's first variant and count. Part lines are parsed without a plan; the test passes their
// limits as plain counts.
SweepPlan TwoSessionPlan() {
  SweepPlan plan;
  // One of the two engine names the parser accepts; the other is "slurm".
  plan.engine = "local";
  plan.labelsName = "labels.jsonl";
  plan.library = "/lib/libQvVimoraTag.so";
  plan.keys = {"simThresh"};
  // A name that is not UTF-8 keeps its exact bytes.
  plan.sessions = {{"a.jsonl", "/s/a.jsonl"}, {"caf\xe9.jsonl", "/s/caf\xe9.jsonl"}};
  // One entry per session, in the order of `sessions`.
  plan.sessionSha256 = {"", std::string(64, 'a')};
  // One row per variant, holding one value per entry of `keys`.
  plan.variants = {{"0.5"}, {"0.6"}};
  // A task is its session indexes, its first variant and its variant count, so each of these runs
  // both variants on one session.
  plan.tasks = {{{0}, 0, 2}, {{1}, 0, 2}};
  return plan;
}

TEST(PlanFiles, PlanReadsBackWithExactNameBytes) {
  const SweepPlan plan = TwoSessionPlan();
  const std::string text = PlanText(plan);
  // JSON text is UTF-8 and cannot carry the byte e9 on its own, so the name is also written as hex
  // digits, two per byte. Reading those back is what makes the comparison with "caf\xe9.jsonl"
  // below hold.
  EXPECT_NE(text.find("\"nameBytes\": \"636166e92e6a736f6e6c\""), std::string::npos) << text;
  SweepPlan back;
  std::string error;
  ASSERT_TRUE(ParsePlanText(text, "plan.json", back, error)) << error;
  EXPECT_EQ(back.engine, "local");
  EXPECT_EQ(back.sessions[1].name, "caf\xe9.jsonl");
  EXPECT_EQ(back.sessions[1].path, "/s/caf\xe9.jsonl");
  EXPECT_EQ(back.sessionSha256, plan.sessionSha256);
  // The second task is checked because its session index differs from zero, which a default value
  // could not imitate.
  EXPECT_EQ(back.tasks[1].sessions, std::vector<size_t>{1});
  EXPECT_EQ(back.tasks[1].variantCount, 2u);
}

// Each case replaces one piece of a good plan's text.
TEST(PlanFiles, BadPlansAreNamedByTheirPlace) {
  const std::string good = PlanText(TwoSessionPlan());
  const struct {
    // Has to occur in the good text exactly as PlanText spaces it.
    const char* from;
    const char* to;
    // A wrong format number or engine name is reported without the "not a sweep plan" that the
    // other cases carry.
    const char* error;
  } cases[] = {
      {"\"firstVariant\": 0", "\"firstVariant\": 1e30",
       "p: not a sweep plan: tasks[0].firstVariant: expected an integer 0..2, got 1e+30"},
      {"\"firstVariant\": 0", "\"firstVariant\": -1.5",
       "p: not a sweep plan: tasks[0].firstVariant: expected an integer 0..2, got -1.5"},
      {"\"variantCount\": 2", "\"variantCount\": 18446744073709551616",
       "p: not a sweep plan: tasks[0].variantCount: expected an integer 0..2, got 1.8446744073709552e+19"},
      {"\"variantCount\": 2", "\"variantCount\": 18446744073709551615",
       "p: not a sweep plan: tasks[0].variantCount: expected an integer 0..2, got 18446744073709551615"},
      {"\"firstVariant\": 0", "\"firstVariant\": 1e400",
       "p: not a sweep plan: invalid JSON: number overflow parsing '1e400'"},
      {"\"format\": 1", "\"format\": 2", "p: format 2: not a plan this tool writes"},
      {"\"engine\": \"local\"", "\"engine\": \"ssh\"",
       "p: engine: expected \"local\" or \"slurm\", got \"ssh\""},
      {"\"nameBytes\": \"636166e92e6a736f6e6c\"", "\"nameBytes\": \"6x\"",
       "p: not a sweep plan: sessions[1].nameBytes: expected lowercase hex digits, got \"6x\""},
      {"\"keys\": [", "\"keys\": [[[[[1]]]],",
       "p: not a sweep plan: keys[0]: expected a string, got an array"},
      {"\"tasks\": [", "\"tasks\": [{},", "p: not a sweep plan: tasks[0].sessions: missing"},
      {"\"library\"", "\"libraries\"", "p: not a sweep plan: library: missing"},
  };
  for (const auto& c : cases) {
    // A new copy for each case, so an edit does not carry over into the next one.
    std::string text = good;
    // This finds the first occurrence. Both tasks hold "firstVariant": 0, and the first one is
    // edited, which is why the errors name tasks[0].
    const size_t at = text.find(c.from);
    // If PlanText's layout changes, the test stops here with the piece it missed; going on would
    // make `replace` throw on the npos position.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::string(c.from).size(), c.to);
    SweepPlan plan;
    std::string error;
    EXPECT_FALSE(ParsePlanText(text, "p", plan, error)) << c.to;
    EXPECT_EQ(error, c.error);
  }
  SweepPlan plan;
  std::string error;
  // Depth is also checked when the text is no object at all, and the message gets the same lead as
  // other unreadable plans.
  EXPECT_FALSE(ParsePlanText(std::string(100000, '[') + std::string(100000, ']'), "p", plan, error));
  EXPECT_EQ(error, "p: not a sweep plan: invalid JSON: nested deeper than 256 levels");
}

// The counts 2, 1 and 2 passed to ParsePartLine bound the indexes a line may hold: variant 0..1,
// session 0..0 and label 0..1. A number too large for an integer fails in one of two ways: 1e300
// fits a double and is refused as no integer, while 1e999 overflows and is refused as invalid
// JSON.
TEST(PlanFiles, BadPartLinesAreRefused) {
  // A complete request. The good line is built around it first, to show that the refusals below
  // come from their own faults.
  const std::string request = R"({"label":1,"line":61,"id":1,"ret":0,"best":30,"scene":121,"repeats":false})";
  PartLine part;
  std::string problem;
  ASSERT_TRUE(
      ParsePartLine(R"({"variant":1,"session":0,"requests":[)" + request + "]}", 2, 1, 2, part, problem))
      << problem;
  EXPECT_EQ(part.variant, 1u);
  EXPECT_EQ(part.requests[0].line, 61);
  // "best" was given as a number, so the flag is set beside the value.
  EXPECT_TRUE(part.requests[0].answer.hasBest);
  EXPECT_EQ(part.requests[0].answer.best, 30);
  const struct {
    // A std::string, since the last row is put together at run time and needs an owner for its
    // text.
    std::string line;
    // Without file name or line number, as the parser is given neither.
    const char* problem;
  } cases[] = {
      {R"({"variant":2,"session":0,"requests":[]})", "variant: expected an integer 0..1, got 2"},
      {R"({"variant":1e30,"session":0,"requests":[]})", "variant: expected an integer 0..1, got 1e+30"},
      {R"({"variant":-1,"session":0,"requests":[]})", "variant: expected an integer 0..1, got -1"},
      {R"({"variant":0,"session":0.5,"requests":[]})", "session: expected an integer 0..0, got 0.5"},
      {R"({"variant":0,"session":0,"requests":[{"label":2}]})",
       "requests[0].label: value 2 is out of range 0..1"},
      {R"({"variant":0,"session":0,"requests":[{"label":0,"line":1,"id":1,"ret":0,"best":1e300}]})",
       "requests[0].best: expected an integer, got 1e+300"},
      {R"({"variant":0,"session":0,"requests":[{"label":0,"line":1,"id":1,"ret":0,"best":1,"scene":1}]})",
       "requests[0].repeats: missing"},
      {R"({"variant":0,"session":0,"requests":[{"label":0,"line":1,"id":1,"ret":0,"best":1e999}]})",
       "invalid JSON: number overflow parsing '1e999'"},
      {R"({"variant":0,"session":0})", "requests: missing"},
      // An ordered object copies its members as it grows: a deep one among
      // them must be refused before it is copied level by level.
      {R"({"a":1,"b":1,"c":1,"deep":)" + std::string(100000, '[') + std::string(100000, ']') + R"(,"e":1})",
       "invalid JSON: nested deeper than 256 levels"},
  };
  for (const auto& c : cases) {
    // `part` and `problem` are used again from case to case, so each refusal has to replace the
    // message of the one before.
    EXPECT_FALSE(ParsePartLine(c.line, 2, 1, 2, part, problem)) << c.line;
    EXPECT_EQ(problem, c.problem) << c.line;
  }
}

}  // namespace
