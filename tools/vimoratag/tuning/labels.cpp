/*
 * Reads labels, one JSON object per line, and ties each to a given session and then to one tag
 * request in it. ReadLabels fills the list, AssignSessions or AssignSessionsByFile gives a session
 * index per label, LabelsOfSession picks one session's labels, and MatchRequests finds their
 * requests, which LabelWarnings then checks against the frame windows. The results are index
 * vectors parallel to their input, so the order of the labels must not change between the steps. A
 * label that fits more than one candidate is an error, not a guess.
 */
#include "tools/vimoratag/tuning/labels.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/json_value.h"
#include "tools/vimoratag/common/message.h"
#include "tools/vimoratag/common/replay_output.h"

namespace vimoratag_tool {

namespace {

using nlohmann::json;

// Held as int64 because the numbers are range-checked at that width before they are narrowed.
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();

// The session file's SHA-256, as the labelling page writes it beside the name.
bool ReadDigest(const json& value, Label& label, std::string& problem) {
  // The type is tested first, since get<std::string> throws on any other JSON type.
  const bool hex = value.is_string() && value.get<std::string>().size() == 64 &&
                   value.get<std::string>().find_first_not_of("0123456789abcdef") == std::string::npos;
  // Uppercase digits are refused; AssignOne later compares digests as plain text.
  if (!hex) {
    problem = "sessionSha256: expected 64 lowercase hex digits, got " + JsonForMessage(value);
    return false;
  }
  label.sessionSha256 = value.get<std::string>();
  return true;
}

// One key of a label line; false with `problem` as "KEY: problem".
bool ReadKey(const std::string& key, const json& value, Label& label, std::string& problem) {
  int64_t number = 0;
  std::string why;
  if (key == "session") {
    if (!value.is_string() || value.get<std::string>().empty()) {
      problem = "session: expected the session's path or base name, got " + JsonForMessage(value);
      return false;
    }
    label.session = value.get<std::string>();
    return true;
  }
  if (key == "sessionSha256") return ReadDigest(value, label, problem);
  if (key == "repeats") {
    if (!value.is_boolean()) {
      problem = "repeats: expected true or false, got " + JsonForMessage(value);
      return false;
    }
    label.hasRepeats = true;
    label.repeats = value.get<bool>();
    return true;
  }
  const bool isLine = key == "line";
  const bool isTolerance = key == "tolerance";
  // An unknown key is an error, so that a misspelt "best" is reported and not silently dropped.
  if (!isLine && !isTolerance && key != "id" && key != "best" && key != "scene") {
    problem = key + ": unknown key";
    return false;
  }
  // Lines count from 1 and may exceed 32 bits; ids and tolerances start at 0; best and scene may
  // be any int32.
  const int64_t lo = isLine ? 1 : (isTolerance || key == "id") ? 0 : kInt32Min;
  const int64_t hi = isLine ? std::numeric_limits<int64_t>::max() : kInt32Max;
  if (!JsonInteger(value, lo, hi, number, why)) {
    problem = key + ": " + why;
    return false;
  }
  if (isLine) {
    label.hasLine = true;
    label.line = number;
  } else if (isTolerance) {
    // Has no flag of its own: ReadLabelLine asks the JSON object whether a tolerance was given.
    label.tolerance = static_cast<int32_t>(number);
  } else if (key == "id") {
    label.hasId = true;
    label.id = static_cast<int32_t>(number);
  } else if (key == "best") {
    label.hasBest = true;
    label.best = static_cast<int32_t>(number);
  } else {
    // An id that ClassNamesOf has no name for is refused here, before anything is replayed.
    if (ClassNamesOf(static_cast<int32_t>(number)).empty()) {
      problem = "scene: " + std::to_string(number) + " names no scene";
      return false;
    }
    label.hasScene = true;
    label.scene = static_cast<int32_t>(number);
  }
  return true;
}

// Checks each key by itself first, then the rules between keys, because the keys may come in any
// order. A label needs a session, an id or a line, and at least one of best, scene and repeats.
bool ReadLabelLine(const std::string& text, Label& label, std::string& problem) {
  json object;
  if (!ParseJson(text, object, problem)) return false;
  if (!object.is_object()) {
    problem = "expected a JSON object, got " + JsonForMessage(object);
    return false;
  }
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!ReadKey(it.key(), it.value(), label, problem)) return false;
  }
  if (label.session.empty()) {
    problem = "session: missing";
  } else if (!label.hasId && !label.hasLine) {
    problem = "names no request: give \"id\" or \"line\"";
  } else if (!label.hasBest && !label.hasScene && !label.hasRepeats) {
    problem = "labels nothing: give \"best\", \"scene\" or \"repeats\"";
  } else if (object.contains("tolerance") && !label.hasBest) {
    problem = "tolerance: given without \"best\"";
  }
  // The rules above report only through `problem`, so it must come in empty.
  return problem.empty();
}

// "a/b/s.bin" gives "s.bin"; a name without a slash is returned whole.
std::string BaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DescribeRequest(const Label& label) {
  std::string text;
  if (label.hasId) text = "id " + std::to_string(label.id);
  if (label.hasLine) text += std::string(text.empty() ? "" : " ") + "at line " + std::to_string(label.line);
  return text;
}

}  // namespace

// `path` is opened and `name` is only shown. The first bad line ends the reading with false, and
// the labels before it remain in `file`.
bool ReadLabels(const std::string& path, const std::string& name, LabelsFile& file, std::string& error) {
  file.name = name;
  file.labels.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read labels \"" + name + "\": " + std::strerror(errno);
    return false;
  }
  std::string text;
  for (int64_t line = 1; std::getline(in, text); ++line) {
    // Blank lines are skipped but still counted, so the numbers in messages match an editor's. The
    // \r lets blank lines of a file with CRLF endings pass too.
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    Label label;
    label.fileLine = line;
    std::string problem;
    if (!ReadLabelLine(text, label, problem)) {
      error = name + ":" + std::to_string(line) + ": " + problem;
      return false;
    }
    file.labels.push_back(label);
  }
  // getline stops in the same way at the end of the file and on a read error; bad() tells them
  // apart, so a partly read file is not taken for a whole one.
  if (in.bad()) {
    error = "cannot read labels \"" + name + "\": " + std::strerror(errno);
    return false;
  }
  if (file.labels.empty()) {
    error = name + ": no labels (the file holds no label line)";
    return false;
  }
  return true;
}

// The strict form: every label must name one of the given sessions, and digests are not looked at.
bool AssignSessions(const LabelsFile& file, const std::vector<std::string>& sessions, std::vector<size_t>& of,
                    std::string& error) {
  of.assign(file.labels.size(), 0);
  for (size_t i = 0; i < file.labels.size(); ++i) {
    const Label& label = file.labels[i];
    const std::string where =
        file.name + ":" + std::to_string(label.fileLine) + ": session \"" + label.session + "\": ";
    std::vector<size_t> found;
    for (size_t s = 0; s < sessions.size(); ++s) {
      // Assigns rather than appends, so a path listed twice does not look ambiguous; the last one
      // counts.
      if (sessions[s] == label.session) found = {s};
    }
    // Base names are tried only when no full name fits. With "a/s.bin" and "b/s.bin" given,
    // "s.bin" finds both and is refused, while "a/s.bin" finds just the first.
    if (found.empty()) {
      for (size_t s = 0; s < sessions.size(); ++s) {
        if (BaseName(sessions[s]) == label.session) found.push_back(s);
      }
    }
    if (found.empty()) {
      error = where + "not among the sessions given";
      return false;
    }
    if (found.size() > 1) {
      error = where + "the base name of more than one session given (\"" + sessions[found[0]] + "\", \"" +
              sessions[found[1]] + "\"); give its path";
      return false;
    }
    of[i] = found.front();
  }
  return true;
}

namespace {

// The sessions a label's name gives: itself, else the sessions of that base name.
std::vector<size_t> SessionsNamed(const std::string& name, const std::vector<GivenSession>& sessions) {
  std::vector<size_t> found;
  for (size_t s = 0; s < sessions.size(); ++s) {
    // An exact name wins at once, even if other sessions share its base name.
    if (sessions[s].name == name) return {s};
  }
  for (size_t s = 0; s < sessions.size(); ++s) {
    if (BaseName(sessions[s].name) == name) found.push_back(s);
  }
  return found;
}

// Tests by opening, so a file that may not be read counts as absent.
bool FileExists(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in);
}

// A relative name is tried from the working directory first, then from the folder of the labels
// file; an absolute one only as it stands.
bool NamesAFile(const std::string& name, const LabelMatching& matching) {
  if (FileExists(name)) return true;
  return !matching.labelsDir.empty() && name[0] != '/' && FileExists(matching.labelsDir + "/" + name);
}

// One label's session; false with `problem`. `of` is kSessionNotGiven for a
// label of a session not given.
bool AssignOne(const Label& label, const std::vector<GivenSession>& sessions, const LabelMatching& matching,
               size_t& of, std::string& problem) {
  // For a label with a digest the name only settles ties and shapes the errors; without one it
  // decides alone.
  const std::vector<size_t> named = SessionsNamed(label.session, sessions);
  if (!label.sessionSha256.empty()) {
    std::vector<size_t> same;
    for (size_t s = 0; s < sessions.size(); ++s) {
      // Goes by content, so a session file that was moved or renamed still finds its labels. A
      // session whose digest was not computed is empty here and matches none.
      if (sessions[s].sha256 == label.sessionSha256) same.push_back(s);
    }
    // Copies of one file given under two names: the name decides.
    if (same.size() > 1 && named.size() == 1 &&
        std::find(same.begin(), same.end(), named.front()) != same.end()) {
      same = named;
    }
    if (same.size() == 1) {
      of = same.front();
      return true;
    }
    if (same.size() > 1) {
      problem = "sessionSha256: the file of more than one session given (\"" +
                ForMessage(sessions[same[0]].name) + "\", \"" + ForMessage(sessions[same[1]].name) +
                "\"); give its path as \"session\"";
      return false;
    }
    // The name fits one session but the content does not. With checkFiles this is an error, since
    // the labels may no longer suit the file; otherwise the label is skipped like one of another
    // session.
    if (named.size() == 1 && matching.checkFiles) {
      problem =
          "the file of session \"" + ForMessage(sessions[named.front()].name) +
          "\" is not the labelled one (its SHA-256 differs from \"sessionSha256\"); was it saved again?";
      return false;
    }
    of = kSessionNotGiven;
    return true;
  }
  if (named.size() > 1) {
    problem = "the base name of more than one session given (\"" + ForMessage(sessions[named[0]].name) +
              "\", \"" + ForMessage(sessions[named[1]].name) + "\"); give its path";
    return false;
  }
  if (named.size() == 1) {
    of = named.front();
    return true;
  }
  // Tells a label of some other existing session, which is skipped, from a mistyped name, which is
  // an error.
  if (matching.checkFiles && !NamesAFile(label.session, matching)) {
    problem = "not among the sessions given, and no such file";
    return false;
  }
  of = kSessionNotGiven;
  return true;
}

}  // namespace

bool AssignSessionsByFile(const LabelsFile& file, const std::vector<GivenSession>& sessions,
                          const LabelMatching& matching, std::vector<size_t>& of, size_t& skipped,
                          std::string& error) {
  // On failure the labels after the bad one keep kSessionNotGiven, and `skipped` covers only those
  // before it.
  of.assign(file.labels.size(), kSessionNotGiven);
  skipped = 0;
  for (size_t i = 0; i < file.labels.size(); ++i) {
    const Label& label = file.labels[i];
    std::string problem;
    if (!AssignOne(label, sessions, matching, of[i], problem)) {
      error = file.name + ":" + std::to_string(label.fileLine) + ": session \"" + ForMessage(label.session) +
              "\": " + problem;
      return false;
    }
    if (of[i] == kSessionNotGiven) ++skipped;
  }
  // A run in which every label was skipped would judge nothing, so it is refused.
  if (skipped == file.labels.size()) {
    error = file.name + ": no label names one of the sessions given (" + std::to_string(skipped) + " label" +
            (skipped == 1 ? "" : "s") + " of other sessions)";
    return false;
  }
  return true;
}

// Indices come out ascending, so a session's labels keep the order of the labels file.
std::vector<size_t> LabelsOfSession(const std::vector<size_t>& sessionOf, size_t session) {
  std::vector<size_t> labels;
  for (size_t l = 0; l < sessionOf.size(); ++l) {
    if (sessionOf[l] == session) labels.push_back(l);
  }
  return labels;
}

// Fills matched[i] with the index in `requests` that labels[i] means. When a label gives both id
// and line, both must fit the same request.
bool MatchRequests(const LabelsFile& file, const std::vector<size_t>& labels, const std::string& session,
                   const std::vector<RequestKey>& requests, std::vector<size_t>& matched,
                   std::string& error) {
  matched.assign(labels.size(), 0);
  // 0 can stand for none because ReadLabels numbers lines from 1.
  std::vector<int64_t> labelledBy(requests.size(), 0);  // labels file line, 0 for none
  for (size_t i = 0; i < labels.size(); ++i) {
    const Label& label = file.labels[labels[i]];
    const std::string where = file.name + ":" + std::to_string(label.fileLine) + ": ";
    std::vector<size_t> found;
    for (size_t r = 0; r < requests.size(); ++r) {
      if (label.hasId && requests[r].id != label.id) continue;
      if (label.hasLine && requests[r].line != label.line) continue;
      found.push_back(r);
    }
    if (found.empty()) {
      error = where + "no tag request with " + DescribeRequest(label) + " in \"" + session + "\"";
      return false;
    }
    if (found.size() > 1) {
      error = where + DescribeRequest(label) + " matches " + std::to_string(found.size()) +
              " tag requests of \"" + session + "\" (lines " + std::to_string(requests[found[0]].line) +
              ", " + std::to_string(requests[found[1]].line) + (found.size() > 2 ? ", ..." : "") +
              "); give \"line\"";
      return false;
    }
    const size_t r = found.front();
    // One label may name a request by id and another by line. Refusing the second keeps a request
    // from being counted twice in the summary.
    if (labelledBy[r] != 0) {
      error = where + "labels the same tag request as line " + std::to_string(labelledBy[r]);
      return false;
    }
    labelledBy[r] = label.fileLine;
    matched[i] = r;
  }
  return true;
}

std::vector<std::string> LabelWarnings(const LabelsFile& file, const std::vector<size_t>& labels,
                                       const std::vector<size_t>& matched,
                                       const std::vector<RequestWindow>& windows) {
  std::vector<std::string> warnings;
  for (size_t i = 0; i < labels.size() && i < matched.size(); ++i) {
    const Label& label = file.labels[labels[i]];
    // Only best labels have frames to compare, and a request whose window holds no frame has
    // nothing to compare them with.
    if (!label.hasBest || matched[i] >= windows.size() || !windows[matched[i]].any) continue;
    const RequestWindow& w = windows[matched[i]];
    const std::string where = file.name + ":" + std::to_string(label.fileLine) + ": warning: ";
    const std::string frames = "(frames " + std::to_string(w.first) + ".." + std::to_string(w.last) + ")";
    // Widened so that best plus or minus tolerance cannot overflow near the int32 limits.
    const int64_t best = label.best, tolerance = label.tolerance;
    // With a window of 100..109, best 120 is outside. Best 105 with tolerance 5 reaches 100..110
    // and covers every frame, so it is warned about, while tolerance 4 reaches only 101..109 and
    // is not. A window of one frame is left out of the second check, as any tolerance would cover
    // it.
    if (best < w.first || best > w.last) {
      warnings.push_back(where + "best " + std::to_string(best) + " is outside the request's window " +
                         frames);
    } else if (best - tolerance <= w.first && best + tolerance >= w.last && w.first < w.last) {
      warnings.push_back(where + "tolerance " + std::to_string(tolerance) +
                         " is wider than the request's window " + frames + ": every frame is a hit");
    }
  }
  return warnings;
}

}  // namespace vimoratag_tool
