/*
 * Builds and reads the JSON text of the provenance records, working on strings alone. Both readers
 * pass the plan's text through ParsePlanRecord, which keeps only listed members of the expected
 * shape, so the code after it can rely on those shapes. CommandLineMembers is the writing side,
 * and its two arrays are of the shape that check accepts.
 */
#include "tools/vimoratag/tuning/provenance_record.h"

#include <nlohmann/json.hpp>

#include "tools/vimoratag/common/file_name.h"

namespace vimoratag_tool {

namespace {

using Json = nlohmann::ordered_json;

bool IsStringArray(const nlohmann::json& value) {
  if (!value.is_array()) return false;
  for (const nlohmann::json& item : value) {
    if (!item.is_string()) return false;
  }
  return true;
}

// Null passes beside strings because the library's version is written as null when the library
// does not load. An empty object passes too.
bool IsStringObject(const nlohmann::json& value) {
  if (!value.is_object()) return false;
  for (const auto& item : value.items()) {
    if (!item.value().is_string() && !item.value().is_null()) return false;
  }
  return true;
}

// A new member of the plan record must be added both here and in kMembers; with either left out,
// it is dropped from the results' record.
bool FitsMember(const std::string& key, const nlohmann::json& value) {
  if (key == "tool" || key == "toolVersion" || key == "engine") return value.is_string();
  if (key == "commandLine" || key == "commandLineBytes") return IsStringArray(value);
  if (key == "library" || key == "baseConfig" || key == "labels" || key == "baseValues")
    return IsStringObject(value);
  // Every name not handled above ends here and is refused, unless it is "sessions" holding an
  // array.
  if (key != "sessions" || !value.is_array()) return false;
  for (const nlohmann::json& session : value) {
    if (!IsStringObject(session)) return false;
  }
  return true;
}

// The members of a plan record, in the order it is written.
const char* const kMembers[] = {"tool",        "toolVersion",      "library",    "engine",
                                "commandLine", "commandLineBytes", "baseConfig", "baseValues",
                                "labels",      "sessions"};

// The plan record's members a record holds, each of its shape: anything
// else, however deep, is dropped before it could be written back (writing
// a value nested a hundred thousand deep would overflow the stack). Read
// into a map-based object: an ordered object that grows copies its members,
// and copying a deep value recurses as deep.
std::optional<Json> ParsePlanRecord(const std::string& text) {
  nlohmann::json parsed;
  // Malformed and empty text both make the parser throw, and both count as no record.
  try {
    parsed = nlohmann::json::parse(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!parsed.is_object()) return std::nullopt;
  Json kept = Json::object();
  // Walking kMembers, not `parsed`, sets the output order, since the map-based object holds its
  // members sorted by name.
  for (const char* key : kMembers) {
    const auto it = parsed.find(key);
    if (it != parsed.end() && FitsMember(key, *it)) kept[key] = Json(*it);
  }
  return kept;
}

}  // namespace

std::string CommandLineMembers(const std::string& key, const std::vector<std::string>& args) {
  Json text = Json::array(), bytes = Json::array();
  bool allUtf8 = true;
  for (const std::string& arg : args) {
    text.push_back(Utf8Lossy(arg));
    bytes.push_back(HexBytes(arg));
    allUtf8 = allUtf8 && IsUtf8(arg);
  }
  Json object = Json::object();
  object[key] = text;
  // One argument that is not UTF-8 brings the bytes of all of them, so index i means the same
  // argument in both arrays.
  if (!allUtf8) object[key + "Bytes"] = bytes;
  const std::string dumped = object.dump();
  // Cuts the outer braces: {"k":["a"]} becomes "k":["a"]. This relies on the dump having no
  // indentation.
  return dumped.substr(1, dumped.size() - 2);
}

std::string ResultsRecordText(const std::string& planRecord, const std::string& toolVersion,
                              const std::optional<std::vector<std::string>>& collectedBy) {
  std::optional<Json> record = ParsePlanRecord(planRecord);
  // Text such as "{}" is a record, though an empty one, and does not come here; only text that is
  // no JSON object does.
  if (!record) {
    record = Json::object();
    (*record)["tool"] = "vimoratag";
    (*record)["toolVersion"] = toolVersion;
    (*record)["plan"] = "the plan holds no provenance record (written by an older vimoratag)";
  }
  if (collectedBy) {
    Json collect = Json::parse("{" + CommandLineMembers("commandLine", *collectedBy) + "}");
    // This is the version of the tool that collects; the record's own "toolVersion" stays that of
    // the tool that wrote the plan.
    collect["toolVersion"] = toolVersion;
    (*record)["collectedBy"] = collect;
  }
  return record->dump(2) + "\n";
}

std::vector<std::optional<std::string>> BaseValuesIn(const std::string& planRecord,
                                                     const std::vector<std::string>& keys) {
  // Sized up front, so each early return still gives one entry per key, all unset.
  std::vector<std::optional<std::string>> values(keys.size());
  const std::optional<Json> record = ParsePlanRecord(planRecord);
  // The `contains` test must come first: on a const object, operator[] with an absent key is
  // undefined.
  if (!record || !record->contains("baseValues")) return values;
  const Json& base = (*record)["baseValues"];
  for (size_t k = 0; k < keys.size(); ++k) {
    const auto it = base.find(keys[k]);
    // A null value passes the shape check, and reading it as a string would throw, so it is left
    // unset.
    if (it != base.end() && it->is_string()) values[k] = it->get<std::string>();
  }
  return values;
}

}  // namespace vimoratag_tool
