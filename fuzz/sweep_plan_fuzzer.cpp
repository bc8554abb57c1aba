// Fuzzes the readers of a sweep's plan folder behind `sweep --collect` and
// `--resume`: plan.json and the lines of the parts are written by tasks on
// other machines into a shared folder, so any bytes must give a plan or a
// part line or one problem, never a crash or an index past a list. The first
// byte picks the reader; for a part line the next three give the plan's
// numbers of variants, sessions and labels. A plan read is written again and
// must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/vimoratag/tuning/plan_files.h"

using namespace vimoratag_tool;

namespace {

void CheckPlan(const std::string& text) {
  SweepPlan plan;
  std::string error;
  if (!ParsePlanText(text, "plan.json", plan, error)) {
    if (error.empty()) std::abort();
    return;
  }
  for (const PlanTask& task : plan.tasks) {
    for (size_t s : task.sessions) {
      if (s >= plan.sessions.size()) std::abort();
    }
    if (task.firstVariant + task.variantCount > plan.variants.size()) std::abort();
  }
  SweepPlan again;
  if (!ParsePlanText(PlanText(plan), "plan.json", again, error)) std::abort();
  if (again.sessions.size() != plan.sessions.size() || again.tasks.size() != plan.tasks.size()) std::abort();
  for (size_t s = 0; s < plan.sessions.size(); ++s) {
    if (again.sessions[s].name != plan.sessions[s].name || again.sessions[s].path != plan.sessions[s].path)
      std::abort();  // a name's bytes survive the round trip
  }
}

void CheckPart(const uint8_t* data, size_t size) {
  if (size < 3) return;
  const size_t variants = data[0], sessions = data[1], labels = data[2];
  PartLine line;
  std::string problem;
  if (!ParsePartLine(std::string(reinterpret_cast<const char*>(data + 3), size - 3), variants, sessions,
                     labels, line, problem)) {
    if (problem.empty()) std::abort();
    return;
  }
  if (line.variant >= variants || line.session >= sessions) std::abort();
  for (const PartRequest& r : line.requests) {
    if (r.label >= labels) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    CheckPlan(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  } else {
    CheckPart(data + 1, size - 1);
  }
  return 0;
}
