// Reads a device capture: the library's log lines as `adb logcat` writes them
// (brief, time or threadtime format) or as the workstation writes them on
// standard error, split into runs (one per VimoraTagInit) and, within a run,
// into the calls the camera stack made. Lines of other tags are skipped.
//
// The interface is one function over a text stream, so the same parser serves
// import, the comparison of a replay with a capture and the report.
#ifndef VIMORATAG_TOOLS_CAPTURE_PARSER_H
#define VIMORATAG_TOOLS_CAPTURE_PARSER_H

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "QvVimoraTag.h"

namespace vimoratag_tool {

// The always-on score line of an analysed frame. `text` keeps each printed
// value as the log shows it, in the order of kScoreFieldNames, for an exact
// comparison; the numbers are for the report.
struct ScoreLine {
  std::vector<std::string> text;
  int32_t personCnt = 0;
  float basic = 0, face = 0, comp = 0, total = 0;
  float lux = 0;
  int32_t luxRes = 0;
  int32_t transType = 0;
  int32_t moveFast = 0;
};
extern const std::vector<std::string> kScoreFieldNames;

// The tag summary line and the slice lines after it.
struct SummaryLine {
  std::vector<std::string> text;  // in the order of kSummaryFieldNames
  int32_t id = 0, transCount = 0, simResult = 0, single = 0, clip = 0, theme = 0;
  float score = 0;
  std::vector<TransSlice> slices;
};
extern const std::vector<std::string> kSummaryFieldNames;

// The best-frame line: which kind of frame won and its index among the
// window's frames outside transition slices.
struct BestFrameLine {
  int32_t action = 0, person = 0, other = 0, capture = 0;
  int32_t index = 0;
  float actionMax = 0, personMax = 0, otherMax = 0, captureMax = 0;
};

// One comparison with an earlier clip: the current clip's feature (A) and the earlier one's (B).
struct SimilarityLine {
  int32_t jumpA = 0, personsA = 0, objA = 0, jumpB = 0, personsB = 0, objB = 0;
  float scoreA = 0, scoreB = 0;
};

struct CaptureFrame {
  int64_t line = 0;        // capture line where the frame's lines start
  bool hasInput = false;   // the OfflineParams lines of dump mode were there
  FrameInputInfo input{};  // image.data stays null
  bool heatEscapeLine = false;
  bool frontCameraLine = false;
  bool hasScore = false;
  ScoreLine score;
  bool jumpUpdate = false;  // this frame's jump result raised an earlier frame's total
  int32_t jumpQueueIndex = 0;
  float jumpTotal = 0;
  bool hasOutput = false;  // the SetOutputData line (log switch on)
  int32_t luxRes = 1;
  bool refused = false;    // the library returned -1
  std::string refusal;     // the first error line of the call
  bool notDumped = false;  // the dump copy failed: no image file was written
};

struct CaptureTag {
  int64_t line = 0;
  bool hasRequest = false;  // the request line of dump mode
  TagInputInfo request{};
  bool heatEscape = false;  // answered with the previous result
  bool hasSummary = false;
  SummaryLine summary;
  bool hasBest = false;
  BestFrameLine best;
  std::vector<SimilarityLine> similarity;
  bool failed = false;
  std::string failure;
};

enum class CaptureEventKind { kFrame, kTag, kReset };

struct CaptureEvent {
  CaptureEventKind kind = CaptureEventKind::kFrame;
  size_t index = 0;  // into frames or tags of the run
  int64_t line = 0;
};

struct CaptureRun {
  int64_t line = 0;  // the Init line, or the first line when the capture starts later
  bool hasInit = false;
  bool debugLines = false;  // the log switch was on
  std::vector<CaptureEvent> events;
  std::vector<CaptureFrame> frames;
  std::vector<CaptureTag> tags;
  int64_t resets = 0;
};

struct Capture {
  std::vector<CaptureRun> runs;
  int64_t lines = 0;         // lines read
  int64_t libraryLines = 0;  // lines of the library's tag
  int64_t otherLines = 0;    // lines of other tags or no log line at all, skipped
};

// Reads the whole capture. On bad input returns false with `error` as
// "NAME:LINE: problem".
bool ParseCapture(std::istream& in, const std::string& name, Capture& capture, std::string& error);

// The level letter, the logging function and the message of one library
// line, with the logcat or workstation prefix taken off. False for a line of
// another tag or no log line; `malformed` then says whether it carried the
// library's tag but not its line format.
struct LibraryLine {
  char level = 0;
  std::string function;
  std::string message;
};
bool SplitLibraryLine(const std::string& text, LibraryLine& out, bool& malformed);

// Matches `text` against a printf format of the library (%d %ld %u %lu %f %s
// and literal text), collecting each converted value's text. False, with the
// column where matching stopped, when the text does not follow the format.
bool MatchFormat(const std::string& format, const std::string& text, std::vector<std::string>& values,
                 size_t& column);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_CAPTURE_PARSER_H
