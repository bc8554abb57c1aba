// The report's labelling mode: in the page, without a server, a person sets
// each tag request's best frame (a click on a thumbnail or on the timeline),
// its scene and whether it repeats an earlier clip, and saves the labels as
// the JSON Lines file that evaluate and sweep read.
#ifndef VIMORATAG_TOOLS_REPORT_LABEL_MODE_H
#define VIMORATAG_TOOLS_REPORT_LABEL_MODE_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vimoratag/report/report_model.h"

namespace vimoratag_tool {

// What a label names: the session as given to the report and each tag
// request's line in it, in the order of the run's requests.
struct LabelSource {
  std::string session;
  std::vector<int64_t> lines;
};

// The mode's switch and save link, its style, and its data and script
// (window.labelData); the page script must have set window.reportChart.
std::string LabelModeBar();
std::string LabelModeStyle();
std::string LabelModeScripts(const LabelSource& source, const Model& model);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_REPORT_LABEL_MODE_H
