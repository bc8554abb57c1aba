// Fuzzes the labels reader of `vimoratag evaluate` and `sweep`: a labels file
// is written by hand or by the labelling page and passed between people, so
// any bytes must give labels or one "NAME:LINE: problem", never a crash. The
// labels read are then matched to two sessions (one known by its digest) and
// to the tag requests of a session, and checked against the requests'
// windows, as a run does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/scratch_dir.h"
#include "tools/vimoratag/tuning/labels.h"

namespace {

using vimoratag_fuzz::ScratchDir;
using namespace vimoratag_tool;

const ScratchDir& Scratch() {
  static const ScratchDir dir("vimoratag_labels_fuzz", {});
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Scratch().Write("labels.jsonl", data, size);
  LabelsFile file;
  std::string error;
  if (!ReadLabels(path, "labels.jsonl", file, error)) {
    if (error.compare(0, 12, "labels.jsonl") != 0) std::abort();  // a problem names its file
    return 0;
  }
  const std::vector<GivenSession> sessions = {
      {"clips/a.jsonl", std::string(64, 'a')}, {"b.jsonl", ""}, {"other/b.jsonl", ""}};
  LabelMatching matching;
  matching.checkFiles = false;  // no session file of the input's exists
  std::vector<size_t> of;
  size_t skipped = 0;
  if (!AssignSessionsByFile(file, sessions, matching, of, skipped, error)) return 0;
  if (of.size() != file.labels.size() || skipped > of.size()) std::abort();
  const std::vector<RequestKey> requests = {{61, 1}, {184, 53}, {245, 4}, {246, 4}};
  const std::vector<RequestWindow> windows = {{true, 0, 59}, {true, 120, 179}, {false, 0, 0}, {true, 5, 5}};
  for (size_t s = 0; s < sessions.size(); ++s) {
    const std::vector<size_t> labels = LabelsOfSession(of, s);
    std::vector<size_t> matched;
    if (!MatchRequests(file, labels, sessions[s].name, requests, matched, error)) continue;
    for (size_t r : matched) {
      if (r >= requests.size()) std::abort();
    }
    LabelWarnings(file, labels, matched, windows);
  }
  return 0;
}
