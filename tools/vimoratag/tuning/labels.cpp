#include "tools/vimoratag/tuning/labels.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/message.h"

namespace vimoratag_tool {

namespace {

using nlohmann::json;

// An integer of the JSON text within lo..hi; a float such as 3.0 is refused,
// since a frame number or an id is never written that way.
bool ReadInteger(const json& value, int64_t lo, int64_t hi, int64_t& out, std::string& problem) {
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(hi) || (lo > 0 && u < static_cast<uint64_t>(lo))) {
      problem =
          "value " + value.dump() + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi);
      return false;
    }
    out = static_cast<int64_t>(u);
    return true;
  }
  if (!value.is_number_integer()) {
    problem = "expected an integer, got " + value.dump();
    return false;
  }
  out = value.get<int64_t>();
  if (out < lo || out > hi) {
    problem = "value " + value.dump() + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi);
    return false;
  }
  return true;
}

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();

// One key of a label line; false with `problem` as "KEY: problem".
bool ReadKey(const std::string& key, const json& value, Label& label, std::string& problem) {
  int64_t number = 0;
  std::string why;
  if (key == "session") {
    if (!value.is_string() || value.get<std::string>().empty()) {
      problem = "session: expected the session's path or base name, got " + value.dump();
      return false;
    }
    label.session = value.get<std::string>();
    return true;
  }
  if (key == "repeats") {
    if (!value.is_boolean()) {
      problem = "repeats: expected true or false, got " + value.dump();
      return false;
    }
    label.hasRepeats = true;
    label.repeats = value.get<bool>();
    return true;
  }
  const bool isLine = key == "line";
  const bool isTolerance = key == "tolerance";
  if (!isLine && !isTolerance && key != "id" && key != "best" && key != "scene") {
    problem = key + ": unknown key";
    return false;
  }
  const int64_t lo = isLine ? 1 : (isTolerance || key == "id") ? 0 : kInt32Min;
  const int64_t hi = isLine ? std::numeric_limits<int64_t>::max() : kInt32Max;
  if (!ReadInteger(value, lo, hi, number, why)) {
    problem = key + ": " + why;
    return false;
  }
  if (isLine) {
    label.hasLine = true;
    label.line = number;
  } else if (isTolerance) {
    label.tolerance = static_cast<int32_t>(number);
  } else if (key == "id") {
    label.hasId = true;
    label.id = static_cast<int32_t>(number);
  } else if (key == "best") {
    label.hasBest = true;
    label.best = static_cast<int32_t>(number);
  } else {
    label.hasScene = true;
    label.scene = static_cast<int32_t>(number);
  }
  return true;
}

bool ReadLabelLine(const std::string& text, Label& label, std::string& problem) {
  json object;
  try {
    object = json::parse(text);
  } catch (const json::parse_error& e) {
    const std::string what = e.what();
    const auto colon = what.find(": ");
    problem = "invalid JSON at column " + std::to_string(e.byte) + ": " +
              ForTerminal(colon == std::string::npos ? what : what.substr(colon + 2), 200);
    return false;
  }
  if (!object.is_object()) {
    problem = "expected a JSON object, got " + ForMessage(object.dump());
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
  return problem.empty();
}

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
  if (in.bad()) {
    error = "cannot read labels \"" + name + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool AssignSessions(const LabelsFile& file, const std::vector<std::string>& sessions, std::vector<size_t>& of,
                    std::string& error) {
  of.assign(file.labels.size(), 0);
  for (size_t i = 0; i < file.labels.size(); ++i) {
    const Label& label = file.labels[i];
    const std::string where =
        file.name + ":" + std::to_string(label.fileLine) + ": session \"" + label.session + "\": ";
    std::vector<size_t> found;
    for (size_t s = 0; s < sessions.size(); ++s) {
      if (sessions[s] == label.session) found = {s};
    }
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

std::vector<size_t> LabelsOfSession(const std::vector<size_t>& sessionOf, size_t session) {
  std::vector<size_t> labels;
  for (size_t l = 0; l < sessionOf.size(); ++l) {
    if (sessionOf[l] == session) labels.push_back(l);
  }
  return labels;
}

bool MatchRequests(const LabelsFile& file, const std::vector<size_t>& labels, const std::string& session,
                   const std::vector<RequestKey>& requests, std::vector<size_t>& matched,
                   std::string& error) {
  matched.assign(labels.size(), 0);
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
    if (labelledBy[r] != 0) {
      error = where + "labels the same tag request as line " + std::to_string(labelledBy[r]);
      return false;
    }
    labelledBy[r] = label.fileLine;
    matched[i] = r;
  }
  return true;
}

}  // namespace vimoratag_tool
