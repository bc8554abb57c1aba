// The local sweep engine: the plan's tasks run by worker processes on this
// machine, `jobs` at a time, each the tool itself re-executed as
// `vimoratag sweep-task --plan DIR --task K` (posix_spawn with an argument
// vector, no shell), so a session or folder name is only ever a name.
#ifndef VIMORATAG_TOOLS_TUNING_LOCAL_ENGINE_H
#define VIMORATAG_TOOLS_TUNING_LOCAL_ENGINE_H

#include <cstddef>
#include <string>

#include "tools/vimoratag/tuning/sweep_plan.h"

namespace vimoratag_tool {

// Runs every task of the plan in `dir`; returns kExitOk, or the exit code of
// the first task that failed (its reason is on standard error). A progress
// line is shown when standard error is a terminal.
int RunTasksLocally(const std::string& dir, const SweepPlan& plan, size_t jobs, bool progressAsked = false);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_LOCAL_ENGINE_H
