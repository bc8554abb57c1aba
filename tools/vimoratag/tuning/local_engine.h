// The local sweep engine: the plan's tasks run by worker processes on this
// machine, `jobs` at a time, each the tool itself re-executed as
// `vimoratag sweep-task --plan DIR --task K --library PATH` (posix_spawn
// with an argument vector, no shell), so a session or folder name is only
// ever a name. PATH is the caller's own library, never the plan folder's.
#ifndef VIMORATAG_TOOLS_TUNING_LOCAL_ENGINE_H
#define VIMORATAG_TOOLS_TUNING_LOCAL_ENGINE_H

#include <csignal>
#include <cstddef>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/sweep_plan.h"

namespace vimoratag_tool {

// Runs every task of the plan in `dir`; returns kExitOk, or the exit code of
// the first task that failed (its reason is on standard error). A progress
// line is shown on a terminal, or off one when asked (ProgressLine).
int RunTasksLocally(const std::string& dir, const SweepPlan& plan, size_t jobs, const std::string& library,
                    bool progressAsked = false);

// Runs `tasks` of the plan in `dir`. A failed task stops new ones from
// starting while the running ones finish (their parts are kept); once
// `*stop` is set, the running ones get SIGTERM and are waited for.
int RunTasksLocally(const std::string& dir, const std::vector<size_t>& tasks, size_t jobs,
                    const std::string& library, const volatile std::sig_atomic_t* stop,
                    bool progressAsked = false);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_LOCAL_ENGINE_H
