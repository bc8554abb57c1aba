// The sweep's HTML page: each metric against each varied value, drawn with
// the report's charting library, and the ranked table.
#ifndef VIMORATAG_TOOLS_TUNING_SWEEP_PAGE_H
#define VIMORATAG_TOOLS_TUNING_SWEEP_PAGE_H

#include <string>
#include <vector>

#include "tools/vimoratag/tuning/evaluation.h"
#include "tools/vimoratag/tuning/sweep_plan.h"

namespace vimoratag_tool {

bool WriteSweepPage(const std::string& path, const SweepPlan& plan, const std::vector<Summary>& summaries,
                    const std::vector<size_t>& ranked, std::string& error);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_SWEEP_PAGE_H
