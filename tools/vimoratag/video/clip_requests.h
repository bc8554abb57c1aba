// The tag requests of a --video replay: one after every N frames, or those a
// --clips file lists, by time or by frame range. docs/session-format.md
// describes the file.
#ifndef VIMORATAG_TOOLS_CLIP_REQUESTS_H
#define VIMORATAG_TOOLS_CLIP_REQUESTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "QvVimoraTag.h"

namespace vimoratag_tool {

struct ClipRequest {
  int64_t line = 0;  // line of the clips file
  int32_t id = 0;
  bool byFrame = false;  // start, end, capture are frame numbers, else times
  int64_t start = 0;
  int64_t end = 0;
  int64_t capture = 0;
  bool captureGiven = false;
};

// Reads a JSON Lines clips file; false with "FILE:LINE: KEY: PROBLEM" in `error`.
bool ReadClipRequests(const std::string& path, std::vector<ClipRequest>& requests, std::string& error);

// Decides, frame by frame, which tag requests are due.
class ClipSchedule {
 public:
  // Every `frames` frames (and after a shorter last clip).
  explicit ClipSchedule(int32_t frames) : mEvery(frames) {}
  explicit ClipSchedule(std::vector<ClipRequest> requests) : mRequests(std::move(requests)) {}

  // The frame `index` at `timeMs` is about to be replayed: the requests due
  // before it, in file order.
  void DueBefore(int64_t index, int64_t timeMs, std::vector<TagInputInfo>& due);
  // The video has ended: the requests still open. Those naming frames past the
  // last one are left out, each with a warning line in `warnings`.
  void DueAtEnd(std::vector<TagInputInfo>& due, std::vector<std::string>& warnings, const std::string& file);

 private:
  TagInputInfo Make(const ClipRequest& request) const;
  int64_t TimeOf(int64_t frame) const { return mTimes[static_cast<size_t>(frame)]; }

  int32_t mEvery = 0;
  int64_t mClipStart = 0;
  int32_t mNextId = 0;
  std::vector<ClipRequest> mRequests;
  std::vector<bool> mAsked;
  std::vector<int64_t> mTimes;  // time of each frame replayed so far
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_CLIP_REQUESTS_H
