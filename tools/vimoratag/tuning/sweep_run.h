// vimoratag sweep on this machine: the variants planned and checked, the
// plan written into a temporary directory (sweep_plan.h), its tasks run by
// worker processes (local_engine.h) and their results merged into RESULTS.
#ifndef VIMORATAG_TOOLS_TUNING_SWEEP_RUN_H
#define VIMORATAG_TOOLS_TUNING_SWEEP_RUN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/sweep_plan.h"

namespace vimoratag_tool {

struct SweepOptions {
  bool progress = false;  // the progress line off a terminal too
  std::string labels;
  std::string base;
  std::string library;
  std::vector<std::string> vary;
  size_t random = 0;  // 0: every combination
  bool seedGiven = false;
  uint64_t seed = 0;
  std::string rank = "bestHitRate";  // A or A,B,...: the metrics ranked by, in order
  size_t jobs = 0;                   // 0: one per core
  std::string output;
  std::string report;
  std::string perRequest;  // every variant's answer to every labelled request
  std::vector<std::string> sessions;
  std::string engine = "local";  // or "slurm"
  std::string shared;            // the plan directory of a Slurm sweep
  std::string partition;
  size_t sessionsPerTask = 1;  // sessions of one array task
  bool wait = false;
  bool requeue = false;    // --requeue: a task whose node is lost runs again
  bool noRequeue = false;  // --no-requeue: it stays lost for --resume
  std::string collect;     // merge this plan directory's results
  std::string resume;      // submit this plan directory's missing tasks
};

// What the options ask for, or empty; else the reason they do not fit.
std::string MisplacedSweepOption(const SweepOptions& options);

// Everything checked before anything runs: the sessions, the labels, each
// --vary and its values (exit 2), BASE (exit 1). On success `plan` holds
// the sessions, keys and variants, without tasks; else returns the exit code
// with the reason printed.
int PlanSweep(const SweepOptions& options, SweepPlan& plan, BaseConfig& base, std::vector<VaryAxis>& axes);

// Writes RESULTS from the plan's merged parts and prints the ranked table;
// an incomplete sweep names its missing tasks and exits 1, unranked.
int CollectSweep(const std::string& dir, const SweepPlan& plan, const SweepOptions& options);

int RunLocalSweep(const SweepOptions& options);

// The plan written into --shared DIR and submitted as a Slurm job array;
// with --wait, collected into RESULTS when the job has ended.
int RunSlurmSweep(const SweepOptions& options);

// --collect DIR: RESULTS from a plan directory's parts.
int CollectSweepDir(const SweepOptions& options);

// The sweep the options ask for: a run on either engine, --collect or --resume.
int RunSweepCommand(const SweepOptions& options);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_SWEEP_RUN_H
