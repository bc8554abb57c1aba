// The Slurm sweep engine: the plan's tasks (sweep_plan.h) as one job array on
// a cluster whose nodes all see the plan directory. The job runs with the
// plan directory as its working directory, each array task as
// `vimoratag sweep-task --plan . --task $SLURM_ARRAY_TASK_ID --library PATH`, its output in
// logs/task-K.log (by absolute path, the folder's % doubled for Slurm). The batch script is fixed text; the
// tool's and the library's paths reach it as arguments from the submitting process (never from the shared
// folder) and every name as an argument vector element, so no session, folder or tool name is ever read by a
// shell.
#ifndef VIMORATAG_TOOLS_TUNING_SLURM_ENGINE_H
#define VIMORATAG_TOOLS_TUNING_SLURM_ENGINE_H

#include <cstddef>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/sweep_plan.h"

namespace vimoratag_tool {

struct SlurmSubmit {
  std::string partition;  // empty: the cluster's default
  bool wait = false;      // until every task of the job has ended
  // "requeue": a task whose node is lost runs again on another (sbatch
  // --requeue); "no-requeue": it ends NODE_FAIL and --resume runs it; empty:
  // the plan's earlier choice, else requeue.
  std::string requeue;
  // The libQvVimoraTag.so the tasks load, absolute: the submitting process's
  // own, never one the plan folder names.
  std::string library;
};

// Whether Slurm can keep the tasks' logs in `dir` (absolute): not with a
// backslash in its path.
bool SlurmCanUseDir(const std::string& dir, std::string& error);

// Submits `tasks` of the plan in `dir` as one job array; prints the job id on
// standard output. Returns kExitOk once submitted (and, with wait, ended:
// a failed task shows in the collected results, not here), else the reason
// on standard error and kExitFailed.
int SubmitSlurmTasks(const std::string& dir, const std::vector<size_t>& tasks, const SlurmSubmit& submit);

// The tasks of the plan that have no results yet.
std::vector<size_t> TasksWithoutResults(const std::string& dir, const SweepPlan& plan);

// Submits the tasks that have no results and are not pending or running in
// a job of this plan (squeue); kExitOk with a note when there is none.
int ResumeSlurmSweep(const std::string& dir, const SlurmSubmit& submit);

// Whether the plan in `dir` was submitted to Slurm (it has jobs.txt).
bool IsSlurmPlan(const std::string& dir);

// --collect's lines for the tasks without results, each with what Slurm,
// its exit status and its log say (slurm_task_state.h); empty when every
// task has its results.
std::vector<std::string> DescribeMissingSlurmTasks(const std::string& dir, const SweepPlan& plan);

// "0-3,5,7-8": sorted task numbers as a Slurm --array list.
std::string ArrayList(std::vector<size_t> tasks);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_SLURM_ENGINE_H
