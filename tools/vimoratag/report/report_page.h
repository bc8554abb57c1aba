// vimoratag report: one self-contained HTML page of a run, from the
// library's own log lines (a device capture, or a replay of a session).
#ifndef VIMORATAG_TOOLS_REPORT_H
#define VIMORATAG_TOOLS_REPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vimoratag/capture/capture_parser.h"
#include "tools/vimoratag/report/label_mode.h"
#include "tools/vimoratag/report/report_model.h"

namespace vimoratag_tool {

// Time spent in the library's functions, when the report replayed the run.
struct CallTimes {
  bool measured = false;
  int64_t process = 0, getTag = 0, reset = 0;
  double processMs = 0, getTagMs = 0, resetMs = 0;
};

// The text with <, >, & and " written as HTML entities.
std::string Html(const std::string& text);

// The page; `chartScript` is the charting library's code, inlined. With
// `labels` (a replayed session) the page has the labelling mode.
std::string BuildReport(const std::string& title, const CaptureRun& run, const std::vector<FrameFacts>& facts,
                        const CallTimes& times, const std::string& chartScript, const std::string& chartStyle,
                        const LabelSource* labels = nullptr);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_REPORT_H
