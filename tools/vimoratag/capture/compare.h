// Lines a replay's own log up with a device capture: per frame the score
// line, per tag request the tag summary line.
#ifndef VIMORATAG_TOOLS_COMPARE_H
#define VIMORATAG_TOOLS_COMPARE_H

#include <cstdio>
#include <string>

#include "tools/vimoratag/capture/capture_parser.h"
#include "tools/vimoratag/common/temp_file.h"

namespace vimoratag_tool {

struct CompareSummary {
  int64_t frames = 0, framesMatching = 0;
  int64_t requests = 0, requestsMatching = 0;
  bool AllMatch() const { return frames == framesMatching && requests == requestsMatching; }
};

// Prints the counts and the first `shown` differences, each with the frame
// or request, the field, both values and its likely cause.
CompareSummary CompareRuns(const CaptureRun& capture, const CaptureRun& replay, const std::string& name,
                           std::FILE* out, int shown = 10);

// The run of a capture that a comparison or a report uses: run `run` (from
// 1), or the only run with events when `run` is 0. False with `error` otherwise.
bool SelectRun(const Capture& capture, int32_t run, const std::string& name, const CaptureRun*& selected,
               std::string& error);

// The --compare option of a replay: the capture is read before the replay,
// the replay's log goes to a file (a temporary one without --log) with the log
// switch on, so that both logs show where each call ends, and is compared
// after it.
class ComparedReplay {
 public:
  ComparedReplay() = default;
  ComparedReplay(const ComparedReplay&) = delete;
  ComparedReplay& operator=(const ComparedReplay&) = delete;

  // Nothing to do for an empty `capture`.
  bool Prepare(const std::string& capture, int32_t run, const std::string& log, std::string& error);
  // The log file the replay writes.
  std::string LogPath(const std::string& log) const { return mActive && log.empty() ? mTempLog.Path() : log; }
  // The replay's exit status, or 1 when the results differ from the capture's.
  int Finish(int status);

 private:
  bool mActive = false;
  std::string mName;
  Capture mCapture;
  const CaptureRun* mRun = nullptr;
  TempFile mTempLog;
  std::string mLog;
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_COMPARE_H
