// A sweep's plan, kept in a directory so that any process that sees the
// directory can run a share of the sweep: the local engine's worker
// processes, or the tasks of a cluster job.
//
// The directory:
//   plan.json            what plan.json's fields below say: the sessions
//                        (name as given, absolute path), the varied keys,
//                        each variant's values, the tasks
//   labels.jsonl         a copy of the labels file
//   variants/NNNNNN.xml  variant N's configuration file (from 1)
//   parts/task-K.jsonl   task K's results (from 0), written by
//                        RunSweepTask under a temporary name and renamed
//                        when complete, so a file that is there is whole
//   logs/task-K.log      task K's standard output and error, where a
//                        cluster's job keeps them (slurm_engine.h)
//   status/task-K        task K's exit status, which a cluster job's batch
//                        script writes when the task's process has ended
//
// A task is a share of the sessions and a range of the variants; its entry
// point is `vimoratag sweep-task --plan DIR --task K --library PATH`
// (RunSweepTask), and MergeSweep reads every task's results into the
// sweep's results, which do not depend on how the plan was split into tasks.
#ifndef VIMORATAG_TOOLS_TUNING_SWEEP_PLAN_H
#define VIMORATAG_TOOLS_TUNING_SWEEP_PLAN_H

#include <cstddef>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/variant_config.h"
#include "tools/vimoratag/tuning/variant_plan.h"

namespace vimoratag_tool {

struct PlanSession {
  std::string name;  // as given on the command line; labels name it so
  std::string path;  // absolute, to open from any folder
};

struct PlanTask {
  std::vector<size_t> sessions;
  size_t firstVariant = 0;  // from 0
  size_t variantCount = 0;
};

struct SweepPlan {
  std::string engine = "local";  // or "slurm": who runs the tasks, and so who resumes them
  std::string labelsName;        // the labels file as given, for messages
  // Absolute path of the libQvVimoraTag.so the sweep was made with: kept for
  // the record and checked against each task's and each resume's own, never
  // loaded from here (the folder is shared, so anyone who can write it could
  // name any library).
  std::string library;
  std::vector<std::string> keys;
  std::vector<PlanSession> sessions;
  // The SHA-256 of each session's file, when a label names its session by
  // it; else empty.
  std::vector<std::string> sessionSha256;
  std::vector<Variant> variants;
  std::vector<PlanTask> tasks;
};

// `library` as plan.library keeps it and as the tasks compare it: absolute
// but not resolved, the same path on every node.
std::string PlanLibraryPath(const std::string& library);

std::string PlanLabelsPath(const std::string& dir);
std::string VariantConfigPath(const std::string& dir, size_t variant);  // from 0
std::string TaskPartPath(const std::string& dir, size_t task);
std::string TaskLogPath(const std::string& dir, size_t task);
// "log PATH: its last line", "log PATH is empty" or "no log PATH (...)".
std::string DescribeTaskLog(const std::string& dir, size_t task);

// Tasks of `sessionsPerTask` sessions each, every one with the variants
// split into `variantChunks` ranges as even as can be.
std::vector<PlanTask> SplitTasks(size_t sessions, size_t variants, size_t sessionsPerTask,
                                 size_t variantChunks);

// Creates DIR (which must not exist or be empty) with the plan, the labels
// copy and every variant's configuration, each checked as check-config
// --strict checks it; plan.json is written last.
bool WritePlan(const std::string& dir, const SweepPlan& plan, const std::string& labelsPath,
               const BaseConfig& base, const std::vector<VaryAxis>& axes, std::string& error);

bool ReadPlan(const std::string& dir, SweepPlan& plan, std::string& error);

// Writes `text` to `path` under a temporary name in the same folder and
// renames it, so `path` is either absent or whole.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_SWEEP_PLAN_H
