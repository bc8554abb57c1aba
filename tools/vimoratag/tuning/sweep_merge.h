// The sweep's results from its tasks' partial results: one summary per
// variant over every session, the same however the plan was split.
#ifndef VIMORATAG_TOOLS_TUNING_SWEEP_MERGE_H
#define VIMORATAG_TOOLS_TUNING_SWEEP_MERGE_H

#include <cstdio>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/evaluation.h"
#include "tools/vimoratag/tuning/labels.h"
#include "tools/vimoratag/tuning/sweep_plan.h"

namespace vimoratag_tool {

struct SweepResults {
  std::vector<Summary> summaries;       // by variant
  std::vector<std::string> incomplete;  // "task K: ..." for each task without (whole) results
  // The labelled requests in session and line order, as variant 1 answered
  // them, and each variant's answers to them in that order.
  std::vector<Judged> requests;
  std::vector<std::vector<Answer>> answers;  // by variant
};

// Reads parts/task-K.jsonl of every task in `dir`. False with `error` for a
// part that is there but not what a task writes; a missing task is listed
// in `results.incomplete` and its variants' summaries stay empty.
bool MergeSweep(const std::string& dir, const SweepPlan& plan, const LabelsFile& labels,
                SweepResults& results, std::string& error);

// RESULTS' line of variant `v` (from 0): {"variant":v+1,"values":{...},"summary":{...}}.
std::string FormatResultLine(const SweepPlan& plan, size_t v, const Summary& summary);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_SWEEP_MERGE_H
