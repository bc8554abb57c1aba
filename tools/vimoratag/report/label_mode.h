// The report's labelling mode: in the page, without a server, a person sets
// each tag request's best frame (on a filmstrip of the request's frames, by
// click or by key, or on the timeline) with its tolerance, its scene and
// whether it repeats an earlier clip, loads and edits an existing labels
// file, and saves the labels as the JSON Lines file that evaluate and sweep
// read. The work is kept in the browser's local storage, under the session
// file's digest, so that a reload loses nothing.
#ifndef VIMORATAG_TOOLS_REPORT_LABEL_MODE_H
#define VIMORATAG_TOOLS_REPORT_LABEL_MODE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/vimoratag/report/report_model.h"

namespace vimoratag_tool {

// What a label names: the session as given to the report, the SHA-256 of
// its file (64 lowercase hex digits) and each tag request's line in it, in
// the order of the run's requests.
struct LabelSource {
  std::string session;
  std::string sha256;
  std::vector<int64_t> lines;
};

// The filmstrip's pictures: this wide, JPEG of this quality where the build
// has libjpeg-turbo (else PNG), and at most this much of the page's text in
// all.
constexpr int32_t kStripPictureWidth = 80;
constexpr int kStripPictureQuality = 80;
constexpr size_t kStripPictureBudget = size_t{32} << 20;

// The mode's switch, save link and file picker, its style, and its data and
// script (window.labelData); the page script must have set window.reportChart.
std::string LabelModeBar();
std::string LabelModeStyle();
std::string LabelModeScripts(const LabelSource& source, const Model& model,
                             size_t pictureBudget = kStripPictureBudget);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_REPORT_LABEL_MODE_H
