// A person's labels of tag requests: one JSON object per line, naming the
// session and the request and what the library should have answered.
// docs/tuning.md describes the file.
#ifndef VIMORATAG_TOOLS_TUNING_LABELS_H
#define VIMORATAG_TOOLS_TUNING_LABELS_H

#include <cstdint>
#include <string>
#include <vector>

namespace vimoratag_tool {

struct Label {
  int64_t fileLine = 0;       // line of the labels file
  std::string session;        // as the labels file names it
  std::string sessionSha256;  // of the session file, when the label gives it
  bool hasId = false;
  int32_t id = 0;
  bool hasLine = false;
  int64_t line = 0;  // session line of the request
  bool hasBest = false;
  int32_t best = 0;  // frameNumber
  int32_t tolerance = 0;
  bool hasScene = false;
  int32_t scene = 0;  // clip scene id
  bool hasRepeats = false;
  bool repeats = false;
};

struct LabelsFile {
  std::string name;  // for messages: "NAME:LINE: problem"
  std::vector<Label> labels;
};

// Reads every line; false with `error` as "NAME:LINE: problem" at the first
// bad line. `name` is what messages call the file.
bool ReadLabels(const std::string& path, const std::string& name, LabelsFile& file, std::string& error);

// The session (an index into `sessions`, the names as given) each label
// names: the name itself, or a base name that only one of them has.
bool AssignSessions(const LabelsFile& file, const std::vector<std::string>& sessions, std::vector<size_t>& of,
                    std::string& error);

// A session a label may name: as given on the command line, and the SHA-256
// of its file (empty when not known).
struct GivenSession {
  std::string name;
  std::string sha256;
};

// What a label is matched against besides the sessions given.
struct LabelMatching {
  std::string labelsDir;  // a label's session name is also looked up from here
  // Whether a label that names no session given may be skipped only when
  // its file exists (a run); a sweep's task skips what its plan skipped.
  bool checkFiles = true;
};

// sessionOf's value for a label of a session that was not given.
constexpr size_t kSessionNotGiven = static_cast<size_t>(-1);

// The session each label names: by its file's SHA-256 when the label has
// one, else by the name or a base name that only one session given has. A
// label of a session not given (a digest of no session given, or a name of
// an existing file) gets kSessionNotGiven and is counted in `skipped`; a
// label that names neither a session given nor a file is an error, and so
// is a digest that differs from the file of the session it names.
bool AssignSessionsByFile(const LabelsFile& file, const std::vector<GivenSession>& sessions,
                          const LabelMatching& matching, std::vector<size_t>& of, size_t& skipped,
                          std::string& error);

// The labels (indices into the file's labels) whose session is `session`.
std::vector<size_t> LabelsOfSession(const std::vector<size_t>& sessionOf, size_t session);

// A tag request of a session: its line and id.
struct RequestKey {
  int64_t line = 0;
  int32_t id = 0;
};

// The frame numbers a request's window holds (the queued frames whose time
// lies inside it), lowest and highest; none when it holds no frame.
struct RequestWindow {
  bool any = false;
  int32_t first = 0, last = 0;
};

// "NAME:LINE: warning: ..." for each matched label whose best frame lies
// outside its request's window, or whose tolerance makes every frame of the
// window a hit (the label then measures nothing).
std::vector<std::string> LabelWarnings(const LabelsFile& file, const std::vector<size_t>& labels,
                                       const std::vector<size_t>& matched,
                                       const std::vector<RequestWindow>& windows);

// For each label of one session (indices into file.labels), the request
// (an index into `requests`) it names; false with `error` when a label
// names none or more than one, or the same request as another label.
bool MatchRequests(const LabelsFile& file, const std::vector<size_t>& labels, const std::string& session,
                   const std::vector<RequestKey>& requests, std::vector<size_t>& matched, std::string& error);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_LABELS_H
