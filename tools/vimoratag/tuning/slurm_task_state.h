// What became of a Slurm sweep's task that has no results, for --collect:
// Slurm's state of its latest array task (sacct where accounting is on,
// else scontrol while the controller still holds the job), the exit status
// the batch script wrote into the plan folder (status/task-K), and the last
// lines of its log. A task still running is told from one that was killed,
// cancelled, timed out, failed or lost with its node.
#ifndef VIMORATAG_TOOLS_TUNING_SLURM_TASK_STATE_H
#define VIMORATAG_TOOLS_TUNING_SLURM_TASK_STATE_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace vimoratag_tool {

struct SlurmTaskState {
  std::string job;       // "12_3": the array job and task
  std::string state;     // Slurm's word: RUNNING, PENDING, CANCELLED, NODE_FAIL, ...
  std::string reason;    // why a pending task waits ("Resources"), else empty
  std::string exitCode;  // Slurm's "CODE:SIGNAL", empty when not given
  std::string node;      // where it runs or ran, empty when none
};

// Array task -> its state, from the plan's jobs oldest first, so that a
// task resubmitted by --resume has its latest job's state.
using SlurmTaskStates = std::map<size_t, SlurmTaskState>;

// Adds the array tasks of `job` from `scontrol -o show job JOB` output; a
// pending remainder ("ArrayTaskId=3-5,7") gives each of its tasks.
void AddScontrolStates(const std::string& output, const std::string& job, SlurmTaskStates& states);

// Adds the array tasks of `job` from `sacct -n -P -X
// --format=JobID,State,ExitCode,NodeList` output ("12_3|CANCELLED by 0|0:15|n1",
// a pending remainder as "12_[3-5,7]").
void AddSacctStates(const std::string& output, const std::string& job, SlurmTaskStates& states);

// The states of the array tasks of `jobs` (oldest first); `source` names
// what answered ("sacct", "scontrol", or empty when nothing did).
SlurmTaskStates AskSlurmTaskStates(const std::vector<std::string>& jobs, std::string& source);

// status/task-K of the plan: the line the batch script writes when the
// task's process has ended.
std::string TaskStatusPath(const std::string& dir, size_t task);

struct TaskExitStatus {
  std::string job;  // "12_3"
  int status = 0;   // the shell's: above 128, ended by signal status - 128
  std::string node;
};

// Reads "job 12_3 exit 1 node NAME"; false when absent or not that form.
bool ReadTaskExitStatus(const std::string& dir, size_t task, TaskExitStatus& exit);

// The lines --collect prints for a task without results: its state, its
// exit status and its part, then its log's last lines (escaped, each on a
// line of its own, indented). `state` is null when Slurm knows nothing of it.
std::vector<std::string> DescribeSlurmTask(const std::string& dir, size_t task, const SlurmTaskState* state,
                                           const std::string& jobs);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_SLURM_TASK_STATE_H
