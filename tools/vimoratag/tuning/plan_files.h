// The JSON of a plan folder, plan.json and the part lines, written by one
// machine and read by others: every value is checked for its type and range
// before it is used, and a name that is not UTF-8 keeps its exact bytes
// ("nameBytes"), so a task finds the very file the sweep was given.
#ifndef VIMORATAG_TOOLS_TUNING_PLAN_FILES_H
#define VIMORATAG_TOOLS_TUNING_PLAN_FILES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/evaluation.h"
#include "tools/vimoratag/tuning/sweep_plan.h"

namespace vimoratag_tool {

// plan.json's text.
std::string PlanText(const SweepPlan& plan);

// plan.json's text into `plan`; false with `error` as "NAME: problem" (a
// syntax error with its line, a value by its place: "tasks[2].firstVariant").
bool ParsePlanText(const std::string& text, const std::string& name, SweepPlan& plan, std::string& error);

// One labelled request of a part line: the label (an index into the labels
// file), the request's line and id, and the library's answer.
struct PartRequest {
  size_t label = 0;
  int64_t line = 0;
  int32_t id = 0;
  Answer answer;
};

// A variant's answers to the labelled requests of one session.
struct PartLine {
  size_t variant = 0;  // from 0
  size_t session = 0;
  std::vector<PartRequest> requests;
};

std::string PartLineText(const PartLine& line);

// One line of a part; false with `problem` for anything a task does not
// write, an index beyond the plan's variants, sessions or labels included.
bool ParsePartLine(const std::string& text, size_t variants, size_t sessions, size_t labels, PartLine& line,
                   std::string& problem);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_PLAN_FILES_H
