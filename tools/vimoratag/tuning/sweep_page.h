// The sweep's HTML page: what each key changed, each metric against each
// varied value (the report's charting library; one line per combination of
// the other keys, side by side, the base configuration marked), for two
// keys a grid of every pair coloured by each metric, and the ranked table
// with the rates' 95 % intervals.
#ifndef VIMORATAG_TOOLS_TUNING_SWEEP_PAGE_H
#define VIMORATAG_TOOLS_TUNING_SWEEP_PAGE_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/evaluation.h"
#include "tools/vimoratag/tuning/key_effects.h"
#include "tools/vimoratag/tuning/sweep_plan.h"

namespace vimoratag_tool {

struct SweepPage {
  const SweepPlan& plan;
  const std::vector<Summary>& summaries;  // by variant
  const std::vector<size_t>& ranked;
  const std::vector<std::string>& rankKeys;
  const std::vector<KeyEffect>& effects;  // empty unless the variants are a full grid
  size_t requests;                        // labelled requests
  // BASE's value of each key, where known.
  std::vector<std::optional<std::string>> baseValues;
};

// The variant whose every value reads as BASE's, if there is one.
std::optional<size_t> BaseVariant(const SweepPlan& plan, const std::vector<std::optional<std::string>>& base);

bool WriteSweepPage(const std::string& path, const SweepPage& page, std::string& error);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_SWEEP_PAGE_H
