// Fuzzes the --clips file of `vimoratag replay --video`: JSON Lines written by
// hand or by scripts, so any bytes must give tag requests or one
// "FILE:LINE: problem", never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/scratch_dir.h"
#include "tools/vimoratag/video/clip_requests.h"

namespace {

const vimoratag_fuzz::ScratchDir& Scratch() {
  static const vimoratag_fuzz::ScratchDir dir("vimoratag_clips_fuzz", {});
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Scratch().Write("clips.jsonl", data, size);
  std::vector<vimoratag_tool::ClipRequest> requests;
  std::string error;
  if (!vimoratag_tool::ReadClipRequests(path, requests, error)) {
    if (error.find(path) == std::string::npos) std::abort();  // a problem names its file
    return 0;
  }
  for (const vimoratag_tool::ClipRequest& r : requests) {
    if (r.line < 1) std::abort();
  }
  return 0;
}
