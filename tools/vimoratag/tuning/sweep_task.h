// One task of a sweep plan (sweep_plan.h): its share of the sessions, each
// replayed once through every variant of its range, and the results written
// to parts/task-K.jsonl.
#ifndef VIMORATAG_TOOLS_TUNING_SWEEP_TASK_H
#define VIMORATAG_TOOLS_TUNING_SWEEP_TASK_H

#include <cstddef>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/evaluation.h"
#include "tools/vimoratag/tuning/labels.h"
#include "tools/vimoratag/tuning/variant_replay.h"

namespace vimoratag_tool {

// The judged requests of one session under one configuration, in the
// session's order: `labels` are indices into file.labels, `matched` the
// request each names (MatchRequests).
std::vector<Judged> JudgeSession(const LabelsFile& file, const std::vector<size_t>& labels,
                                 const std::vector<size_t>& matched, const std::string& session,
                                 const std::vector<RequestKey>& requests, const std::vector<Answer>& answers);

// Runs task `task` of the plan in `dir` with `library`, the one the process
// that started the task resolved; a plan made with another library is
// refused (exit 2). Returns an exit code, with the reason on standard error.
int RunSweepTask(const std::string& dir, size_t task, const std::string& library);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_SWEEP_TASK_H
