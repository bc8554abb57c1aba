// The sweep's plan directory, its variant files and the merge of the tasks'
// results.
#include "tools/vimoratag/tuning/sweep_plan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/vimoratag/tuning/ranking.h"
#include "tools/vimoratag/tuning/sweep_merge.h"
#include "tools/vimoratag/tuning/variant_config.h"

namespace {

using namespace vimoratag_tool;
namespace fs = std::filesystem;

// Follows a sweep through its files: a plan is built from a base configuration and the values to
// vary, written to a directory, read back, and the part files of its tasks are merged into ranked
// summaries. Variants and sessions are counted from zero in the plan and the part files, but
// messages and result lines number variants from one. The merge test writes the part files itself
// instead of running tasks, so it controls what each variant answered. The base configuration is
// the one in the source tree, and the expected differences rest on its current values.
const std::string kBase = std::string(VIMORATAG_SOURCE_DIR) + "/data/vimoratag_config.xml";

// Reads the whole file byte for byte. A file that cannot be opened gives an empty string, not an
// error.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of `a` that differ from those of `b`, as "-old\n+new\n".
std::string LineDiff(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string l, m, diff;
  // Lines are paired by position and the loop ends with the shorter text, so an added or removed
  // line is not reported as such. The caller therefore compares the sizes too.
  while (std::getline(x, l) && std::getline(y, m)) {
    if (l != m) diff += "-" + l + "\n+" + m + "\n";
  }
  return diff;
}

// mDir is only a path at first: a plan can be written to it because SetUp leaves nothing there.
class SweepPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mDir = ::testing::TempDir() + "/sweep_plan_" + std::to_string(::getpid());
    // Clears what an earlier run with the same process id may have left; WritePlan refuses a
    // directory that is not empty.
    fs::remove_all(mDir);
    // The labels file lies beside the plan directory, not in it, for the same reason. Its first
    // label is for session a with a best frame, the second for session b with a scene.
    std::ofstream(mDir + ".labels", std::ios::binary)
        << "{\"session\":\"a.jsonl\",\"id\":1,\"best\":10}\n{\"session\":\"b.jsonl\",\"id\":1,\"scene\":8}\n";
  }
  // The labels file is outside mDir and has to be removed on its own.
  void TearDown() override {
    fs::remove_all(mDir);
    fs::remove(mDir + ".labels");
  }
  std::string mDir;
};

TEST_F(SweepPlanTest, AVariantChangesItsValuesOnlyAndThePlanReadsBack) {
  BaseConfig base;
  std::string error;
  ASSERT_TRUE(LoadBaseConfig(kBase, base, error)) << error;
  std::vector<VaryAxis> axes(2);
  ASSERT_TRUE(ParseVary("mTopK=1,2", axes[0], error)) << error;
  // A range is start, end and step with the end included, so this axis has the two values 0.5 and
  // 0.6.
  ASSERT_TRUE(ParseVary("simThresh=0.5:0.6:0.1", axes[1], error)) << error;
  SweepPlan plan;
  plan.labelsName = "labels.jsonl";
  plan.library = "/lib/libQvVimoraTag.so";
  // In the order of the axes, since a variant's values are matched to the keys by position.
  plan.keys = {"mTopK", "simThresh"};
  // The second name holds a space, a slash and characters a shell would act on; it must come back
  // unchanged.
  plan.sessions = {{"a.jsonl", "/s/a.jsonl"}, {"x y/$(b).jsonl", "/s/x y/$(b).jsonl"}};
  // Two values on each of two axes make four variants, and the one at index 3 has the last value
  // of both.
  ASSERT_TRUE(ProductVariants(axes, plan.variants, error));
  // One session per task and two ranges of variants: tasks 0 and 1 are for the first session, 2
  // and 3 for the second.
  plan.tasks = SplitTasks(2, plan.variants.size(), 1, 2);
  ASSERT_TRUE(WritePlan(mDir, plan, mDir + ".labels", base, axes, error)) << error;

  const std::string variant4 = Slurp(VariantConfigPath(mDir, 3));
  // The lines come in the order of the base file, not that of the keys. The rest of the file,
  // comments and layout included, must stay as it was.
  EXPECT_EQ(LineDiff(base.text, variant4),
            "-    <Debug simThresh=\"0.8\"/>\n+    <Debug simThresh=\"0.6\"/>\n"
            "-    <Debug mTopK=\"3\"/>\n+    <Debug mTopK=\"2\"/>\n");
  EXPECT_EQ(base.text.size() + 0, variant4.size());  // only the two values changed, of equal length
  // The plan keeps its own copy of the labels, byte for byte.
  EXPECT_EQ(Slurp(PlanLabelsPath(mDir)), Slurp(mDir + ".labels"));

  SweepPlan back;
  ASSERT_TRUE(ReadPlan(mDir, back, error)) << error;
  EXPECT_EQ(back.sessions[1].name, "x y/$(b).jsonl");
  EXPECT_EQ(back.variants, plan.variants);
  ASSERT_EQ(back.tasks.size(), 4u);  // 2 sessions x 2 ranges of the 4 variants
  // The last task has the second session and the second range, variants 2 and 3.
  EXPECT_EQ(back.tasks[3].sessions, std::vector<size_t>{1});
  EXPECT_EQ(back.tasks[3].firstVariant, 2u);
  EXPECT_EQ(back.tasks[3].variantCount, 2u);
  // Writing again to the same directory fails, so an existing plan is not overwritten.
  EXPECT_FALSE(WritePlan(mDir, plan, mDir + ".labels", base, axes, error));
  EXPECT_EQ(error, "\"" + mDir + "\" exists and is not an empty directory");
}

TEST_F(SweepPlanTest, AVariantTheLibraryWouldRefuseIsRefusedBeforeRunning) {
  BaseConfig base;
  std::string error;
  ASSERT_TRUE(LoadBaseConfig(kBase, base, error)) << error;
  // Each value is sound alone; motionThresh2 below motionThresh1 is not.
  std::vector<VaryAxis> axes(1);
  ASSERT_TRUE(ParseVary("motionThresh2=0.5", axes[0], error)) << error;
  // No sessions or tasks are set; the variant is what the refusal must name.
  SweepPlan plan;
  plan.keys = {"motionThresh2"};
  plan.variants = {{"0.5"}};
  // The check covers the whole configuration a variant leads to, since the axis value parsed
  // without complaint.
  EXPECT_FALSE(WritePlan(mDir, plan, mDir + ".labels", base, axes, error));
  EXPECT_EQ(error, "variant 1 (motionThresh2=0.5): the library's reader refuses it");
}

TEST_F(SweepPlanTest, MergeNamesMissingTasksAndRanksWithTies) {
  SweepPlan plan;
  plan.labelsName = "labels.jsonl";
  plan.keys = {"mTopK"};
  plan.variants = {{"1"}, {"2"}, {"3"}};
  plan.sessions = {{"a.jsonl", "/s/a.jsonl"}, {"b.jsonl", "/s/b.jsonl"}};
  // One session per task and one range, so task 0 has session a and task 1 session b, both with
  // the three variants.
  plan.tasks = SplitTasks(2, 3, 1, 1);
  // WritePlan is not called here, so the directory for the part files is made by hand.
  fs::create_directories(mDir + "/parts");
  LabelsFile labels;
  std::string error;
  ASSERT_TRUE(ReadLabels(mDir + ".labels", "labels.jsonl", labels, error)) << error;
  // Task 0 (session a, label 0): variants 1 and 3 hit frame 10, variant 2 misses by 4.
  ASSERT_TRUE(WriteFileAtomically(
      TaskPartPath(mDir, 0),
      "{\"variant\":0,\"session\":0,\"requests\":[{\"label\":0,\"line\":5,\"id\":1,\"ret\":0,"
      "\"best\":10,\"scene\":0,\"repeats\":false}]}\n"
      "{\"variant\":1,\"session\":0,\"requests\":[{\"label\":0,\"line\":5,\"id\":1,\"ret\":0,"
      "\"best\":14,\"scene\":0,\"repeats\":false}]}\n"
      "{\"variant\":2,\"session\":0,\"requests\":[{\"label\":0,\"line\":5,\"id\":1,\"ret\":0,"
      "\"best\":10,\"scene\":0,\"repeats\":false}]}\n",
      error));
  SweepResults results;
  // A task without results does not make the merge fail. It returns true and lists the task in
  // `incomplete`, so a caller has to look there before trusting the summaries.
  ASSERT_TRUE(MergeSweep(mDir, plan, labels, results, error)) << error;
  ASSERT_EQ(results.incomplete.size(), 1u);
  EXPECT_EQ(results.incomplete[0], "task 1: no results (" + TaskPartPath(mDir, 1) + "); no log " +
                                       TaskLogPath(mDir, 1) + " (the task has not started)");
  // A task that ran and failed is named with the last line of its log.
  ASSERT_TRUE(fs::create_directory(mDir + "/logs"));
  // An empty log is told as empty. In the second log the blank line at the end is passed over and
  // the line before it quoted.
  for (const auto& log : std::vector<std::pair<std::string, std::string>>{
           {"", "log " + TaskLogPath(mDir, 1) + " is empty"},
           {"started\nslurmstepd: error: *** JOB 7 CANCELLED ***\n\n",
            "log " + TaskLogPath(mDir, 1) + ": slurmstepd: error: *** JOB 7 CANCELLED ***"}}) {
    ASSERT_TRUE(WriteFileAtomically(TaskLogPath(mDir, 1), log.first, error)) << error;
    ASSERT_TRUE(MergeSweep(mDir, plan, labels, results, error)) << error;
    // `results` is used again, and one entry is still expected, so a merge must start the list
    // anew.
    ASSERT_EQ(results.incomplete.size(), 1u);
    EXPECT_EQ(results.incomplete[0], "task 1: no results (" + TaskPartPath(mDir, 1) + "); " + log.second);
  }

  // Task 1 (session b, label 1): variant 3 gets the scene right, the others not.
  std::string part;
  // The label of this task has a scene and no best frame, so "best" is null. Scene 8 is the
  // labelled one, and index 2 alone answers it.
  for (int v = 0; v < 3; ++v) {
    part += "{\"variant\":" + std::to_string(v) +
            ",\"session\":1,\"requests\":[{\"label\":1,\"line\":7,\"id\":1,"
            "\"ret\":0,\"best\":null,\"scene\":" +
            (v == 2 ? "8" : "9") + ",\"repeats\":false}]}\n";
  }
  ASSERT_TRUE(WriteFileAtomically(TaskPartPath(mDir, 1), part, error));
  ASSERT_TRUE(MergeSweep(mDir, plan, labels, results, error)) << error;
  EXPECT_TRUE(results.incomplete.empty());
  // Index 2 is printed as variant 3. It has one hit of one label and one right scene of one, and
  // the Wilson interval for 1 of 1 starts at about 0.207, so a perfect rate on a single label says
  // little. No label speaks of repeats, which leaves those metrics null rather than zero.
  EXPECT_EQ(
      FormatResultLine(plan, 2, results.summaries[2]),
      "{\"variant\":3,\"values\":{\"mTopK\":\"3\"},\"summary\":{\"requests\":2,\"bestHitRate\":1.0,"
      "\"bestHitRateCI\":[0.20654931437723745,1.0],\"bestMeanDistance\":0.0,\"sceneAccuracy\":1.0,"
      "\"sceneAccuracyCI\":[0.20654931437723745,1.0],\"repeatPrecision\":null,\"repeatPrecisionCI\":null,"
      "\"repeatRecall\":null,\"repeatRecallCI\":null,\"repeatF1\":null}}");
  // Hit rate 1, 0, 1: variants 1 and 3 tie, scene accuracy puts 3 first.
  EXPECT_EQ(RankVariants(results.summaries, {"bestHitRate", "sceneAccuracy"}),
            (std::vector<size_t>{2, 0, 1}));
  // The mean distance ranks the lowest first.
  EXPECT_EQ(RankVariants(results.summaries, {"bestMeanDistance", "sceneAccuracy"}),
            (std::vector<size_t>{2, 0, 1}));
  // No variant has a repeat precision: all tie, then by scene accuracy, then in order.
  EXPECT_EQ(RankVariants(results.summaries, {"repeatPrecision", "sceneAccuracy"}),
            (std::vector<size_t>{2, 0, 1}));

  ASSERT_TRUE(WriteFileAtomically(TaskPartPath(mDir, 1), part + part.substr(0, part.find('\n') + 1), error));
  // A doubled result is an error for the whole merge, unlike a missing part file, which is merely
  // listed.
  EXPECT_FALSE(MergeSweep(mDir, plan, labels, results, error));
  EXPECT_EQ(error,
            TaskPartPath(mDir, 1) + ":4: not a task's result line: variant 1 of session 1 given twice");
}

TEST(SplitTasks, SharesOutSessionsAndVariants) {
  // Three sessions, two to a task, make the groups {0, 1} and {2}; five variants in two ranges
  // make 2 and 3. The ranges of one group come before the next group, so task 2 is the first of
  // session 2.
  const auto tasks = SplitTasks(3, 5, 2, 2);
  ASSERT_EQ(tasks.size(), 4u);
  EXPECT_EQ(tasks[0].sessions, (std::vector<size_t>{0, 1}));
  EXPECT_EQ(tasks[2].sessions, (std::vector<size_t>{2}));
  EXPECT_EQ(tasks[0].firstVariant, 0u);
  EXPECT_EQ(tasks[0].variantCount, 2u);
  // The second range starts where the first ends and takes the odd variant: 2 + 3 covers the five
  // without a gap.
  EXPECT_EQ(tasks[1].firstVariant, 2u);
  EXPECT_EQ(tasks[1].variantCount, 3u);
  // More ranges than variants: one variant each.
  EXPECT_EQ(SplitTasks(1, 2, 1, 8).size(), 2u);
}

}  // namespace
