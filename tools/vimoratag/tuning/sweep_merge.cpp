/*
 * Gathers the part files of a sweep's tasks into a grid of variants by sessions, then flattens
 * each variant's row into a summary and a list of answers. A part file that cannot be opened is
 * noted as incomplete and merging goes on, while a malformed or repeated line ends it with an
 * error. FormatResultLine turns one variant's values and summary into a line of JSON.
 */
#include "tools/vimoratag/tuning/sweep_merge.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>

#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/tuning/plan_files.h"

namespace vimoratag_tool {

namespace {

using Json = nlohmann::ordered_json;

// One part line into its cell of the grid [variant][session].
bool ReadPartLine(const std::string& text, const SweepPlan& plan, const LabelsFile& labels,
                  std::vector<std::vector<std::optional<std::vector<Judged>>>>& grid, std::string& problem) {
  PartLine part;
  if (!ParsePartLine(text, plan.variants.size(), plan.sessions.size(), labels.labels.size(), part, problem))
    return false;
  // The optional tells a session not yet seen from one that has no requests, so even an empty
  // result given twice is caught. The message counts variants from 1 but sessions from 0.
  if (grid[part.variant][part.session]) {
    problem = "variant " + std::to_string(part.variant + 1) + " of session " + std::to_string(part.session) +
              " given twice";
    return false;
  }
  std::vector<Judged> judged;
  for (const PartRequest& r : part.requests) {
    Judged j;
    j.session = plan.sessions[part.session].name;
    j.line = r.line;
    j.id = r.id;
    j.label = labels.labels[r.label];
    j.answer = r.answer;
    judged.push_back(j);
  }
  // Puts requests in line order whatever order the part lists them in, so that answers line up
  // between variants; stable, so requests sharing a line keep the part's order.
  std::stable_sort(judged.begin(), judged.end(),
                   [](const Judged& a, const Judged& b) { return a.line < b.line; });
  grid[part.variant][part.session] = std::move(judged);
  return true;
}

}  // namespace

bool MergeSweep(const std::string& dir, const SweepPlan& plan, const LabelsFile& labels,
                SweepResults& results, std::string& error) {
  std::vector<std::vector<std::optional<std::vector<Judged>>>> grid(
      plan.variants.size(), std::vector<std::optional<std::vector<Judged>>>(plan.sessions.size()));
  results = SweepResults();
  for (size_t t = 0; t < plan.tasks.size(); ++t) {
    const std::string path = TaskPartPath(dir, t);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      results.incomplete.push_back("task " + std::to_string(t) + ": no results (" + path + "); " +
                                   DescribeTaskLog(dir, t));
      continue;
    }
    std::string text;
    // A part file that opens but is empty passes without error here; the gap shows up only in the
    // grid check below.
    for (int64_t n = 1; std::getline(in, text); ++n) {
      std::string problem;
      if (!ReadPartLine(text, plan, labels, grid, problem)) {
        error = ForMessage(path) + ":" + std::to_string(n) + ": not a task's result line: " + problem;
        return false;
      }
    }
  }
  for (size_t v = 0; v < plan.variants.size(); ++v) {
    std::vector<Judged> all;
    bool whole = true;
    for (size_t s = 0; s < plan.sessions.size(); ++s) {
      if (!grid[v][s]) whole = false;
      if (grid[v][s]) all.insert(all.end(), grid[v][s]->begin(), grid[v][s]->end());
    }
    // Reached when all part files opened but a cell is still empty. Missing files already explain
    // gaps, and the first note makes the list non-empty, so at most one variant is named this way.
    if (!whole && results.incomplete.empty()) {
      results.incomplete.push_back("variant " + std::to_string(v + 1) + ": no task gave all its sessions");
    }
    // Pushed for incomplete variants too, so index v of summaries and answers stays variant v of
    // the plan.
    results.summaries.push_back(Summarise(all));
    // Every variant answers the same requests in the same order.
    std::vector<Answer> answers;
    for (const Judged& j : all) answers.push_back(j.answer);
    results.answers.push_back(std::move(answers));
    // Moving is fine only because the summary and answers were taken from it first.
    if (v == 0) results.requests = std::move(all);
  }
  return true;
}

std::string FormatResultLine(const SweepPlan& plan, size_t v, const Summary& summary) {
  Json values = Json::object();
  for (size_t k = 0; k < plan.keys.size(); ++k) values[plan.keys[k]] = plan.variants[v][k];
  Json line;
  line["variant"] = v + 1;
  line["values"] = values;
  // Drops the closing brace of {"variant":1,"values":{...}} and appends the summary's own text
  // before closing again, so the summary keeps the formatting FormatSummaryObject gave it.
  return line.dump().substr(0, line.dump().size() - 1) + ",\"summary\":" + FormatSummaryObject(summary) + "}";
}

}  // namespace vimoratag_tool
