// The report's model of a run: the analyzer's queue and clip history
// followed through the parsed log lines, so that each tag request's window,
// best frame and repeated clip can be named.
#ifndef VIMORATAG_TOOLS_REPORT_REPORT_MODEL_H
#define VIMORATAG_TOOLS_REPORT_REPORT_MODEL_H

#include <cstdint>
#include <vector>

#include "tools/vimoratag/capture/capture_parser.h"
#include "tools/vimoratag/report/report_image.h"

namespace vimoratag_tool {

// What the report knows of each frame of the run beyond the log lines.
struct FrameFacts {
  bool timeKnown = false;
  int64_t time = 0;
  int32_t number = 0;
  Thumbnail thumbnail;
};

// A replayed frame's time and number, without a thumbnail.
FrameFacts FactsOf(const FrameInputInfo& frame);

struct Row {
  const CaptureFrame* frame = nullptr;
  const FrameFacts* facts = nullptr;
  float total = 0;  // after any late jump update
  bool jump = false;
};

struct Card {
  const CaptureTag* tag = nullptr;
  int best = -1;  // row index
  std::vector<int> alternatives;
  bool repeat = false;
  int32_t repeatOf = -1;
  int windowFrames = 0;
  std::vector<int> window;  // row indices of the queued frames in the request's window, in queue order
};

struct Model {
  std::vector<Row> rows;
  std::vector<Card> cards;
};

// Follows the analyzer's queue and clip history through the run, so that
// each request's best frame (an index among its window's frames outside the
// slices) and repeated clip can be named.
Model BuildModel(const CaptureRun& run, const std::vector<FrameFacts>& facts);

// Without dump mode the log holds no request lines; a replayed session has
// them, in the order of the run's tags.
void AddSessionRequests(CaptureRun& run, const std::vector<TagInputInfo>& requests);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_REPORT_REPORT_MODEL_H
