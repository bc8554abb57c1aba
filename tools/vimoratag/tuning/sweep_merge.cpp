#include "tools/vimoratag/tuning/sweep_merge.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>

namespace vimoratag_tool {

namespace {

using Json = nlohmann::ordered_json;

// One part line into its cell of the grid [variant][session].
void ReadPartLine(const Json& line, const SweepPlan& plan, const LabelsFile& labels,
                  std::vector<std::vector<std::optional<std::vector<Judged>>>>& grid) {
  const size_t v = line.at("variant").get<size_t>();
  const size_t s = line.at("session").get<size_t>();
  if (v >= plan.variants.size() || s >= plan.sessions.size())
    throw std::runtime_error("no such variant or session");
  if (grid[v][s]) throw std::runtime_error("variant and session given twice");
  std::vector<Judged> judged;
  for (const Json& r : line.at("requests")) {
    const size_t l = r.at("label").get<size_t>();
    if (l >= labels.labels.size()) throw std::runtime_error("no such label");
    Judged j;
    j.session = plan.sessions[s].name;
    j.line = r.at("line").get<int64_t>();
    j.id = r.at("id").get<int32_t>();
    j.label = labels.labels[l];
    j.answer.ret = r.at("ret").get<int32_t>();
    j.answer.hasBest = !r.at("best").is_null();
    if (j.answer.hasBest) j.answer.best = r.at("best").get<int32_t>();
    j.answer.scene = r.at("scene").get<int32_t>();
    j.answer.repeats = r.at("repeats").get<bool>();
    judged.push_back(j);
  }
  std::stable_sort(judged.begin(), judged.end(),
                   [](const Judged& a, const Judged& b) { return a.line < b.line; });
  grid[v][s] = std::move(judged);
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
    for (int64_t n = 1; std::getline(in, text); ++n) {
      try {
        ReadPartLine(Json::parse(text), plan, labels, grid);
      } catch (const std::exception& e) {
        error = path + ":" + std::to_string(n) + ": not a task's result line: " + e.what();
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
    if (!whole && results.incomplete.empty()) {
      results.incomplete.push_back("variant " + std::to_string(v + 1) + ": no task gave all its sessions");
    }
    results.summaries.push_back(Summarise(all));
    // Every variant answers the same requests in the same order.
    std::vector<Answer> answers;
    for (const Judged& j : all) answers.push_back(j.answer);
    results.answers.push_back(std::move(answers));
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
  return line.dump().substr(0, line.dump().size() - 1) + ",\"summary\":" + FormatSummaryObject(summary) + "}";
}

}  // namespace vimoratag_tool
