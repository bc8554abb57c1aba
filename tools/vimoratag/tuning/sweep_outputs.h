// What a sweep writes once its results are merged, besides RESULTS and the
// ranked table: what each varied key changed, the per-request answers
// (--per-request), the page (--report) and RESULTS.provenance.json.
#ifndef VIMORATAG_TOOLS_TUNING_SWEEP_OUTPUTS_H
#define VIMORATAG_TOOLS_TUNING_SWEEP_OUTPUTS_H

#include <cstddef>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/sweep_merge.h"
#include "tools/vimoratag/tuning/sweep_plan.h"
#include "tools/vimoratag/tuning/sweep_run.h"

namespace vimoratag_tool {

// Why the options' extra outputs cannot all be written, or empty: checked
// before anything runs.
std::string MisplacedOutputOption(const SweepOptions& options);

// Returns the exit code; each failure is printed.
int WriteSweepOutputs(const std::string& dir, const SweepPlan& plan, const SweepOptions& options,
                      const SweepResults& results, const std::vector<size_t>& ranked,
                      const std::vector<std::string>& rankKeys);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_SWEEP_OUTPUTS_H
