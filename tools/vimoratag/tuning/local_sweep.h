// A local sweep from its written plan to RESULTS, and its resumption. The
// plan folder is the sweep's own, in the temporary folder; it is removed
// once RESULTS is written, and kept, and named on standard error with the
// command that finishes it, whenever the sweep does not finish: a task
// killed or failing, SIGINT, SIGTERM or SIGHUP, or RESULTS that cannot be
// written at the end.
#ifndef VIMORATAG_TOOLS_TUNING_LOCAL_SWEEP_H
#define VIMORATAG_TOOLS_TUNING_LOCAL_SWEEP_H

#include <cstddef>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/sweep_plan.h"
#include "tools/vimoratag/tuning/sweep_run.h"

namespace vimoratag_tool {

// -o RESULTS and --report PAGE can be written (CheckOutputWritable).
bool CheckOutputs(const SweepOptions& options, std::string& error);

// Checks the outputs, writes the plan into a folder of the sweep's own,
// "<TMPDIR>/vimoratag-sweep-XXXXXX", and finishes it (FinishLocalSweep); a
// signal while the plan is written removes the folder, which holds nothing
// to resume yet.
int StartLocalSweep(const SweepPlan& plan, const BaseConfig& base, const std::vector<VaryAxis>& axes,
                    const SweepOptions& options, size_t jobs);

// Runs the plan's tasks that have no part, `jobs` at a time, and collects;
// returns the exit code (after a signal the process ends by that signal).
int FinishLocalSweep(const std::string& dir, const SweepPlan& plan, const SweepOptions& options, size_t jobs);

// sweep --resume DIR -o RESULTS [-j N] of a local sweep's kept plan.
int ResumeLocalSweep(const std::string& dir, const SweepPlan& plan, const SweepOptions& options);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_LOCAL_SWEEP_H
