/*
 * Turns a sweep plan and the workers' part lines into JSON text and back. Reading goes through
 * PlanReader, which remembers the first problem and makes its later reads fail, so callers can
 * read several members in a row and look at the problem once. The sections of a plan are read in
 * order of dependence: keys, then sessions and variants, then tasks, whose indices are checked
 * against the lists already read. Part lines carry only indices, so their reader is given the
 * sizes of the plan's lists to check them against.
 */
#include "tools/vimoratag/tuning/plan_files.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/json_value.h"

namespace vimoratag_tool {

namespace {

using Json = nlohmann::ordered_json;

// Written into each plan and required when one is read, so raising it makes the plans already on
// disk unreadable.
constexpr int kPlanFormat = 1;
// More entries than any plan holds (kMaxVariants variants, a session per
// task): a count beyond it is not a plan's.
constexpr uint64_t kMaxEntries = std::numeric_limits<uint32_t>::max();

// Held as 64-bit values because they serve as bounds for integers read as int64_t, before the
// narrowing casts.
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Uppercase digits are refused, as the message in PlanReader::Name says.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The inverse of HexBytes; false for anything else.
bool FromHex(const std::string& hex, std::string& bytes) {
  // Two digits make a byte, so an odd length cannot be complete. For example "4a" is 4 * 16 + 10 =
  // 74, the letter J.
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

// Reads values out of one parsed document, naming the first bad one by its
// place ("tasks[2].firstVariant: ...").
class PlanReader {
 public:
  // Empty as long as nothing has failed.
  const std::string& Problem() const { return mProblem; }

  // The pointer leads into the parsed document, which must outlive its use. Null means a problem
  // is recorded, either now or by an earlier read.
  const Json* Member(const Json& object, const std::string& place, const std::string& key) {
    if (!mProblem.empty()) return nullptr;
    if (!object.is_object()) return Fail(place, "expected an object, got " + JsonForMessage(object));
    const auto it = object.find(key);
    if (it == object.end()) return Fail(Join(place, key), "missing");
    return &*it;
  }

  const Json* Array(const Json& object, const std::string& place, const std::string& key) {
    const Json* value = Member(object, place, key);
    if (value == nullptr) return nullptr;
    if (!value->is_array()) return Fail(Join(place, key), "expected an array, got " + JsonForMessage(*value));
    if (value->size() > kMaxEntries) return Fail(Join(place, key), "too many entries");
    return value;
  }

  // `out` is left alone on failure.
  bool String(const Json& value, const std::string& place, std::string& out) {
    if (!mProblem.empty()) return false;
    if (!value.is_string()) {
      Fail(place, "expected a string, got " + JsonForMessage(value));
      return false;
    }
    out = value.get<std::string>();
    return true;
  }

  // A name written by PutName: the exact bytes from KEYBytes when it is there.
  bool Name(const Json& object, const std::string& place, const std::string& key, std::string& out) {
    const Json* value = Member(object, place, key);
    if (value == nullptr || !String(*value, Join(place, key), out)) return false;
    // Member has already established that `object` is an object. Without the extra key the
    // readable string is the exact name; with it, the decoded bytes replace that string.
    const auto bytes = object.find(key + "Bytes");
    if (bytes == object.end()) return true;
    std::string hex;
    if (!String(*bytes, Join(place, key + "Bytes"), hex)) return false;
    if (!FromHex(hex, out)) {
      Fail(Join(place, key + "Bytes"), "expected lowercase hex digits, got " + JsonForMessage(*bytes));
      return false;
    }
    return true;
  }

  // `hi` is the largest index accepted, so callers pass size - 1 for a list and must rule out an
  // empty list first.
  bool Index(const Json& value, const std::string& place, uint64_t hi, size_t& out) {
    if (!mProblem.empty()) return false;
    std::string why;
    if (!JsonIndex(value, hi, out, why)) {
      Fail(place, why);
      return false;
    }
    return true;
  }

  // An empty place is the document itself: "" and "keys" give "keys", while "tasks[2]" and
  // "firstVariant" give "tasks[2].firstVariant".
  static std::string Join(const std::string& place, const std::string& key) {
    return place.empty() ? key : place + "." + key;
  }
  static std::string At(const std::string& place, size_t i) { return place + "[" + std::to_string(i) + "]"; }

  // For rules the caller checks itself, such as a row's length; it is recorded like the reader's
  // own problems.
  bool Refuse(const std::string& place, const std::string& problem) {
    Fail(place, problem);
    return false;
  }

 private:
  // Later problems are dropped, since they may only follow from the first. The null result lets
  // pointer-returning methods fail in one statement.
  const Json* Fail(const std::string& place, const std::string& problem) {
    if (mProblem.empty()) mProblem = place.empty() ? problem : place + ": " + problem;
    return nullptr;
  }

  std::string mProblem;
};

void ReadSessions(PlanReader& r, const Json& json, SweepPlan& plan) {
  const Json* sessions = r.Array(json, "", "sessions");
  for (size_t i = 0; sessions != nullptr && i < sessions->size(); ++i) {
    const Json& s = (*sessions)[i];
    const std::string place = PlanReader::At("sessions", i);
    PlanSession session;
    if (!r.Name(s, place, "name", session.name) || !r.Name(s, place, "path", session.path)) return;
    std::string digest;
    // The digest is optional. `s` is known to be an object here, because reading its name
    // succeeded.
    if (s.contains("sha256") && !r.String(s.at("sha256"), place + ".sha256", digest)) return;
    plan.sessions.push_back(session);
    // Pushed even when empty, so that both lists keep the same index for a session.
    plan.sessionSha256.push_back(digest);
  }
}

void ReadVariants(PlanReader& r, const Json& json, SweepPlan& plan) {
  const Json* variants = r.Array(json, "", "variants");
  for (size_t v = 0; variants != nullptr && v < variants->size(); ++v) {
    const Json& values = (*variants)[v];
    const std::string place = PlanReader::At("variants", v);
    // The values have no names of their own and belong to plan.keys by position, so the keys must
    // be read first and the lengths must agree.
    if (!values.is_array() || values.size() != plan.keys.size()) {
      r.Refuse(place, "expected an array of a value for each key");
      return;
    }
    Variant variant(values.size());
    for (size_t k = 0; k < values.size(); ++k) {
      if (!r.String(values[k], PlanReader::At(place, k), variant[k])) return;
    }
    plan.variants.push_back(std::move(variant));
  }
}

void ReadTasks(PlanReader& r, const Json& json, SweepPlan& plan) {
  const Json* tasks = r.Array(json, "", "tasks");
  for (size_t t = 0; tasks != nullptr && t < tasks->size(); ++t) {
    const Json& task = (*tasks)[t];
    const std::string place = PlanReader::At("tasks", t);
    PlanTask out;
    const Json* sessions = r.Array(task, place, "sessions");
    for (size_t i = 0; sessions != nullptr && i < sessions->size(); ++i) {
      size_t s = 0;
      const std::string at = PlanReader::At(place + ".sessions", i);
      // Without this, size() - 1 below would wrap round to a huge bound and accept nearly any
      // index.
      if (plan.sessions.empty()) {
        r.Refuse(at, "the plan has no sessions");
        return;
      }
      if (!r.Index((*sessions)[i], at, plan.sessions.size() - 1, s)) return;
      out.sessions.push_back(s);
    }
    // If the sessions above could not be read, Member returns null here too, and the task is not
    // added.
    const Json* first = r.Member(task, place, "firstVariant");
    if (first == nullptr || !r.Index(*first, place + ".firstVariant", plan.variants.size(), out.firstVariant))
      return;
    const Json* count = r.Member(task, place, "variantCount");
    // The first bound keeps firstVariant at or below the number of variants, so this subtraction
    // cannot wrap. With 10 variants and firstVariant 8, at most 2 are accepted, which keeps the
    // range inside the list; an empty range at the end passes.
    if (count == nullptr ||
        !r.Index(*count, place + ".variantCount", plan.variants.size() - out.firstVariant, out.variantCount))
      return;
    plan.tasks.push_back(out);
  }
}

}  // namespace

std::string PlanText(const SweepPlan& plan) {
  Json json;
  // ordered_json keeps the order of insertion, so the file opens with its format.
  json["format"] = kPlanFormat;
  json["engine"] = plan.engine;
  PutName(json, "labels", plan.labelsName);
  PutName(json, "library", plan.library);
  json["keys"] = plan.keys;
  json["sessions"] = Json::array();
  for (size_t i = 0; i < plan.sessions.size(); ++i) {
    Json session = Json::object();
    PutName(session, "name", plan.sessions[i].name);
    PutName(session, "path", plan.sessions[i].path);
    // The digest list may be shorter than the sessions; a session without a digest simply gets no
    // member.
    if (i < plan.sessionSha256.size() && !plan.sessionSha256[i].empty())
      session["sha256"] = plan.sessionSha256[i];
    json["sessions"].push_back(session);
  }
  json["variants"] = plan.variants;
  json["tasks"] = Json::array();
  for (const PlanTask& t : plan.tasks) {
    json["tasks"].push_back(
        {{"sessions", t.sessions}, {"firstVariant", t.firstVariant}, {"variantCount", t.variantCount}});
  }
  return json.dump(1) + "\n";
}

bool ParsePlanText(const std::string& text, const std::string& name, SweepPlan& plan, std::string& error) {
  Json json;
  std::string problem;
  if (!ParseJson(text, json, problem)) {
    error = name + ": not a sweep plan: " + problem;
    return false;
  }
  // The readers append to the plan's lists, so anything left from the caller would mix with what
  // is read. After a failure the plan may be partly filled.
  plan = SweepPlan();
  PlanReader r;
  const Json* format = r.Member(json, "", "format");
  size_t number = 0;
  // Another format gets its own message before the rest is looked at. A missing or malformed one
  // is kept in the reader and reported at the end.
  if (format != nullptr && r.Index(*format, "format", kMaxEntries, number) && number != kPlanFormat) {
    error = name + ": format " + std::to_string(number) + ": not a plan this tool writes";
    return false;
  }
  // A plan of a Slurm sweep written before plans named their engine.
  plan.engine = "slurm";
  if (json.is_object() && json.contains("engine")) {
    r.String(json.at("engine"), "engine", plan.engine);
    if (r.Problem().empty() && plan.engine != "local" && plan.engine != "slurm") {
      error = name + ": engine: expected \"local\" or \"slurm\", got " + JsonForMessage(json.at("engine"));
      return false;
    }
  }
  r.Name(json, "", "labels", plan.labelsName);
  r.Name(json, "", "library", plan.library);
  const Json* keys = r.Array(json, "", "keys");
  for (size_t k = 0; keys != nullptr && k < keys->size(); ++k) {
    std::string key;
    if (r.String((*keys)[k], PlanReader::At("keys", k), key)) plan.keys.push_back(key);
  }
  // Each step relies on the lists before it: variants are measured against the keys, and tasks are
  // bounded by the sessions and variants.
  if (r.Problem().empty()) ReadSessions(r, json, plan);
  if (r.Problem().empty()) ReadVariants(r, json, plan);
  if (r.Problem().empty()) ReadTasks(r, json, plan);
  if (!r.Problem().empty()) {
    error = name + ": not a sweep plan: " + r.Problem();
    return false;
  }
  return true;
}

// Variant, session and label are written as indices, so the line has meaning only beside the plan
// and labels it was made from. The compact dump keeps it on one line.
std::string PartLineText(const PartLine& part) {
  Json line;
  line["variant"] = part.variant;
  line["session"] = part.session;
  line["requests"] = Json::array();
  for (const PartRequest& r : part.requests) {
    const Answer& a = r.answer;
    line["requests"].push_back({{"label", r.label},
                                {"line", r.line},
                                {"id", r.id},
                                {"ret", a.ret},
                                {"best", a.hasBest ? Json(a.best) : Json(nullptr)},
                                {"scene", a.scene},
                                {"repeats", a.repeats}});
  }
  return line.dump() + "\n";
}

// Problems come from two places: `problem` is set directly for bad numbers and flags, and the
// reader keeps the rest. The line is good only if both are empty at the end.
bool ParsePartLine(const std::string& text, size_t variants, size_t sessions, size_t labels, PartLine& line,
                   std::string& problem) {
  Json json;
  problem.clear();
  if (!ParseJson(text, json, problem)) return false;
  PlanReader r;
  line = PartLine();
  const Json* variant = r.Member(json, "", "variant");
  const Json* session = r.Member(json, "", "session");
  const Json* requests = r.Array(json, "", "requests");
  // Tested before the bounds below, where 0 - 1 would wrap.
  if (variants == 0 || sessions == 0) {
    problem = "the plan has no variants or sessions";
    return false;
  }
  if (variant != nullptr) r.Index(*variant, "variant", variants - 1, line.variant);
  if (session != nullptr) r.Index(*session, "session", sessions - 1, line.session);
  for (size_t i = 0; r.Problem().empty() && requests != nullptr && i < requests->size(); ++i) {
    const Json& q = (*requests)[i];
    const std::string place = PlanReader::At("requests", i);
    PartRequest out;
    int64_t number = 0;
    std::string why;
    // Successful calls share `number`, so each value must be copied out before the next call.
    const auto integer = [&](const char* key, int64_t lo, int64_t hi) {
      const Json* value = r.Member(q, place, key);
      if (value == nullptr) return false;
      if (!JsonInteger(*value, lo, hi, number, why)) {
        problem = place + "." + key + ": " + why;
        return false;
      }
      return true;
    };
    // With no labels there is no valid index; the loop stops without a problem, and the check
    // after it supplies one.
    if (labels == 0 || !integer("label", 0, static_cast<int64_t>(labels) - 1)) break;
    out.label = static_cast<size_t>(number);
    if (!integer("line", 1, std::numeric_limits<int64_t>::max())) break;
    out.line = number;
    if (!integer("id", 0, kInt32Max)) break;
    out.id = static_cast<int32_t>(number);
    if (!integer("ret", kInt32Min, kInt32Max)) break;
    out.answer.ret = static_cast<int32_t>(number);
    // A null best means the answer has none, which differs from frame 0. A missing one is recorded
    // by the reader, so the next read fails and ends the loop.
    const Json* best = r.Member(q, place, "best");
    out.answer.hasBest = best != nullptr && !best->is_null();
    if (out.answer.hasBest) {
      if (!integer("best", kInt32Min, kInt32Max)) break;
      out.answer.best = static_cast<int32_t>(number);
    }
    if (!integer("scene", kInt32Min, kInt32Max)) break;
    out.answer.scene = static_cast<int32_t>(number);
    const Json* repeats = r.Member(q, place, "repeats");
    if (repeats == nullptr) break;
    if (!repeats->is_boolean()) {
      problem = place + ".repeats: expected true or false, got " + JsonForMessage(*repeats);
      break;
    }
    out.answer.repeats = repeats->get<bool>();
    // Added only when all its members were read, so a bad request never enters half filled.
    line.requests.push_back(out);
  }
  if (problem.empty() && labels == 0 && requests != nullptr && !requests->empty())
    problem = "requests: the plan has no labels";
  if (problem.empty()) problem = r.Problem();
  return problem.empty();
}

}  // namespace vimoratag_tool
