// Fuzzes the rest of what `sweep --collect` reads of a plan folder and of
// Slurm: the provenance record that the plan holds (PLAN/provenance.json,
// written on another machine into a shared folder), the answers of
// scontrol and sacct, a task's exit status file and the tail of its log.
// Any bytes must give text, never a crash; a results record must be one
// JSON object. The first byte picks the reader; for the Slurm readers the
// input is four pieces split at 0xFF bytes: scontrol's output, sacct's, the
// status file, the log.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz/scratch_dir.h"
#include "tools/vimoratag/tuning/provenance_record.h"
#include "tools/vimoratag/tuning/slurm_task_state.h"
#include "tools/vimoratag/tuning/sweep_plan.h"

using namespace vimoratag_tool;

namespace {

void CheckProvenance(const std::string& text) {
  const std::string record = ResultsRecordText(text, "1.0", std::vector<std::string>{"vimoratag", "sweep"});
  // Parsed as the map-based json, which copies no member as it grows.
  if (!nlohmann::json::accept(record)) std::abort();
  const std::vector<std::string> keys = {"simThresh", "mTopK", ""};
  if (BaseValuesIn(text, keys).size() != keys.size()) std::abort();
}

std::vector<std::string> Pieces(const std::string& text, size_t count) {
  std::vector<std::string> pieces(count);
  size_t at = 0;
  for (size_t i = 0; i < count && at <= text.size(); ++i) {
    const size_t end = i + 1 == count ? text.size() : text.find('\xff', at);
    pieces[i] = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return pieces;
}

void CheckSlurm(const std::string& text) {
  static vimoratag_fuzz::ScratchDir dir("sweep_records_fuzzer", {"status", "logs"});
  const std::vector<std::string> pieces = Pieces(text, 4);
  SlurmTaskStates states;
  AddScontrolStates(pieces[0], "12", states);
  AddSacctStates(pieces[1], "12", states);
  dir.EmptySubdirs();
  dir.Write("status/task-3", pieces[2].data(), pieces[2].size());
  dir.Write("logs/task-3.log", pieces[3].data(), pieces[3].size());
  const auto found = states.find(3);
  const std::vector<std::string> lines =
      DescribeSlurmTask(dir.path(), 3, found == states.end() ? nullptr : &found->second, "12");
  if (lines.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    CheckProvenance(text);
  } else {
    CheckSlurm(text);
  }
  return 0;
}
