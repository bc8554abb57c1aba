// The library's answers to labelled tag requests set beside the labels:
// one line per request and the summary over a corpus.
#ifndef VIMORATAG_TOOLS_TUNING_EVALUATION_H
#define VIMORATAG_TOOLS_TUNING_EVALUATION_H

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/labels.h"
#include "tools/vimoratag/tuning/wilson.h"

namespace vimoratag_tool {

// What the library answered to one tag request. Without a successful
// GetTag (ret != 0) nothing is known; the best frame is the one the report
// finds, and may be unknown on its own.
struct Answer {
  int32_t ret = 0;
  bool hasBest = false;
  int32_t best = 0;  // frameNumber
  int32_t scene = 0;
  bool repeats = false;
};

struct Judged {
  std::string session;  // as given on the command line
  int64_t line = 0;
  int32_t id = 0;
  Label label;
  Answer answer;
};

struct Summary {
  int64_t requests = 0;
  int64_t bestLabels = 0, bestHits = 0, bestFound = 0;
  int64_t distanceSum = 0;  // over the best labels with a best frame found
  int64_t sceneLabels = 0, sceneRight = 0;
  int64_t repeatLabels = 0, repeatTrue = 0, repeatFound = 0, repeatBoth = 0;
  std::optional<double> bestHitRate, bestMeanDistance, sceneAccuracy, repeatPrecision, repeatRecall;
  // The 95 % Wilson interval of each rate, none where the rate is null.
  std::optional<Interval> bestHitRateCI, sceneAccuracyCI, repeatPrecisionCI, repeatRecallCI;
  // The harmonic mean of repeat precision and recall; null where neither
  // has anything to count, 0 where both are 0.
  std::optional<double> repeatF1;
};

// Frames between the labelled and the found best frame; none when either is missing.
std::optional<int64_t> BestDistance(const Judged& judged);

Summary Summarise(const std::vector<Judged>& judged);

// The metric names, in the order of the summary line.
const std::vector<std::string>& MetricNames();
// A metric by name; none when it is null.
std::optional<double> Metric(const Summary& summary, const std::string& name);
// A rate's 95 % interval by the rate's name; none for a null rate and for
// the metrics that are not rates (the mean distance, F1).
std::optional<Interval> MetricInterval(const Summary& summary, const std::string& name);
// Whether a larger value of the metric is better (all but the mean distance).
bool HigherIsBetter(const std::string& name);
// Whether the metric is a rate of counted requests, which has an interval.
bool HasInterval(const std::string& name);

// {"event":"request",...}: the label and the answer, field by field.
std::string FormatJudgedLine(const Judged& judged);
// The summary's fields as a JSON object, without the "event" key.
std::string FormatSummaryObject(const Summary& summary);
// {"event":"summary",...}
std::string FormatSummaryLine(const Summary& summary);

// The readable table and the scene confusion table.
void PrintEvaluationTable(std::FILE* out, const std::vector<Judged>& judged, const Summary& summary);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_EVALUATION_H
