/*
 * Digests a sweep's input files into a JSON record in the plan folder, and later turns that record
 * into the one kept beside the results. WritePlanProvenance has to run first, while the inputs are
 * still those being swept; the other two entry points read back what it left and digest nothing
 * again. They hand the record's text on unparsed, so its checking lives with the record functions,
 * not here.
 */
#include "tools/vimoratag/tuning/provenance.h"

#include <tinyxml2.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/replay_library.h"
#include "tools/vimoratag/common/sha256.h"
#include "tools/vimoratag/tuning/provenance_record.h"
#include "tools/vimoratag/tuning/sweep_plan.h"

namespace vimoratag_tool {

namespace {

using Json = nlohmann::ordered_json;

// A record of one file: {"file":NAME,"sha256":HEX}, NAME as given.
bool FileRecord(const std::string& path, Json& record, std::string& error) {
  std::string hex;
  // A failed digest returns before `record` is touched, so the caller never gets a half-filled
  // one.
  if (!Sha256OfFile(path, hex, error)) return false;
  record = Json::object();
  PutName(record, "file", path);
  record["sha256"] = hex;
  return true;
}

std::string PlanProvenancePath(const std::string& dir) { return dir + "/provenance.json"; }

// A file that cannot be opened reads as empty text. The record functions take that as a plan
// without a record, so a missing file is no error here.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each axis's value as BASE has it: the key's attribute of the setting at
// the axis's position (BASE has been checked, so it is there).
Json BaseValuesOf(const BaseConfig& base, const std::vector<VaryAxis>& axes) {
  Json values = Json::object();
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  if (doc.Parse(base.text.c_str(), base.text.size()) != tinyxml2::XML_SUCCESS) return values;
  const tinyxml2::XMLElement* root = doc.FirstChildElement();
  const tinyxml2::XMLElement* settings = root != nullptr ? root->FirstChildElement() : nullptr;
  // Positions count from 1 over the child elements of the root's first child element; text and
  // comments between them are not counted. An axis at position 2 with key "k" thus takes attribute
  // k of the second element. Text that does not parse, or has no such element, gives an empty
  // object.
  int position = 1;
  for (const tinyxml2::XMLElement* e = settings != nullptr ? settings->FirstChildElement() : nullptr;
       e != nullptr; e = e->NextSiblingElement(), ++position) {
    for (const VaryAxis& axis : axes) {
      const char* value = axis.position == position ? e->Attribute(axis.key.c_str()) : nullptr;
      // The JSON library throws when it dumps a string that is not UTF-8, so the value is made
      // valid before it is stored.
      if (value != nullptr) values[axis.key] = Utf8Lossy(value);
    }
  }
  return values;
}

}  // namespace

std::string ResultsProvenancePath(const std::string& results) { return results + ".provenance.json"; }

std::vector<std::string> OwnCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  // Each argument ends with a NUL: "a\0b\0" is cut at 1 and at 3, giving "a" and "b" and leaving
  // `start` at 4, the text's end. Two NULs in a row keep an empty argument. Where /proc is absent
  // the text is empty and so is the list.
  for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', start)) {
    args.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  // Text after the last NUL, if there is some, still counts as an argument.
  if (start < text.size()) args.push_back(text.substr(start));
  return args;
}

bool WritePlanProvenance(const std::string& dir, const SweepOptions& options, const SweepPlan& plan,
                         const BaseConfig& base, const std::vector<VaryAxis>& axes, std::string& error) {
  const std::string& library = plan.library;
  Json record;
  record["tool"] = "vimoratag";
  record["toolVersion"] = VIMORATAG_TOOL_VERSION;
  Json lib;
  if (!FileRecord(library, lib, error)) return false;
  LibraryApi api;
  // A library that does not load is recorded with a null version and the plan goes on, while one
  // that cannot be digested has already ended the call.
  lib["version"] = api.Load(library) ? Json(Utf8Lossy(api.Version())) : Json(nullptr);
  record["library"] = lib;
  record["engine"] = options.engine;
  // CommandLineMembers gives members without their braces, so they are put back to parse them.
  // Copying member by member also carries the byte form when there is one, and keeps both at this
  // place in the ordered record.
  const Json commandLine = Json::parse("{" + CommandLineMembers("commandLine", OwnCommandLine()) + "}");
  for (const auto& member : commandLine.items()) record[member.key()] = member.value();
  Json baseRecord, labels;
  if (!FileRecord(options.base, baseRecord, error) || !FileRecord(options.labels, labels, error))
    return false;
  record["baseConfig"] = baseRecord;
  record["baseValues"] = BaseValuesOf(base, axes);
  record["labels"] = labels;
  // Set before the loop so that the member is there, as [], even with no session.
  record["sessions"] = Json::array();
  for (const std::string& session : options.sessions) {
    Json s;
    if (!FileRecord(session, s, error)) return false;
    record["sessions"].push_back(s);
  }
  // Written last, once every digest has succeeded: a file that fails to read leaves no new record
  // behind.
  return WriteFileAtomically(PlanProvenancePath(dir), record.dump(2) + "\n", error);
}

std::vector<std::optional<std::string>> ReadBaseValues(const std::string& dir,
                                                       const std::vector<std::string>& keys) {
  return BaseValuesIn(ReadText(PlanProvenancePath(dir)), keys);
}

bool WriteResultsProvenance(const std::string& dir, const SweepOptions& options, std::string& error) {
  // Left unset, it adds no "collectedBy" to the record; set, it adds one even if the command line
  // came out empty.
  std::optional<std::vector<std::string>> collectedBy;
  if (!options.collect.empty()) collectedBy = OwnCommandLine();
  const std::string text =
      ResultsRecordText(ReadText(PlanProvenancePath(dir)), VIMORATAG_TOOL_VERSION, collectedBy);
  return WriteFileAtomically(ResultsProvenancePath(options.output), text, error);
}

}  // namespace vimoratag_tool
