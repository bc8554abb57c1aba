// JSON read from files the tool does not trust (labels, plans and parts in a
// folder shared between machines): a parse that reports every failure of the
// reader as a problem instead of an exception, values shown short and
// escaped, and integers taken only after their type and range are checked
// (a float such as 1e30 converted to an integer is undefined behaviour).
#ifndef VIMORATAG_TOOLS_COMMON_JSON_VALUE_H
#define VIMORATAG_TOOLS_COMMON_JSON_VALUE_H

#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/vimoratag/common/file_name.h"

namespace vimoratag_tool {

// nlohmann's message without its "[json.exception.NAME.N] " prefix, cut and
// escaped: a number beyond a double is echoed whole by the reader.
std::string JsonExceptionText(const std::exception& e);

// "invalid JSON at column 7: ..." (one line) or "at line 3, column 7: ...".
std::string JsonParseErrorText(const nlohmann::json::parse_error& e, bool oneLine);

// The deepest nesting of arrays and objects the readers take. None of the
// tool's files nests more than a few levels; a deeper value is refused
// before it is built, since copying one (an ordered object copies its
// members as it grows) recurses once per level.
constexpr size_t kMaxJsonDepth = 256;

// Whether `text` opens more than `limit` arrays or objects inside one another
// (brackets inside strings do not count).
bool NestedDeeperThan(const std::string& text, size_t limit);

// Parses `text`; false with `problem` for a syntax error, a value nested
// deeper than kMaxJsonDepth, and a number no double holds (1e400), which
// nlohmann reports as another exception.
template <typename Json>
bool ParseJson(const std::string& text, Json& out, std::string& problem) {
  if (NestedDeeperThan(text, kMaxJsonDepth)) {
    problem = "invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  try {
    out = Json::parse(text);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    problem = JsonParseErrorText(e, text.find('\n') == std::string::npos);
  } catch (const nlohmann::json::exception& e) {
    problem = "invalid JSON: " + JsonExceptionText(e);
  } catch (const std::bad_alloc&) {
    problem = "invalid JSON: too large to read";
  }
  return false;
}

// A value for a message: a scalar as it stood in the file, cut and
// escaped; an array or object by its type alone, since printing a deeply
// nested one would recurse once per level.
template <typename Json>
std::string JsonForMessage(const Json& value) {
  if (!value.is_primitive()) return value.is_array() ? "an array" : "an object";
  return ForMessage(value.dump(), 40);
}

// An integer of the JSON text within lo..hi; false with `problem`
// ("expected an integer, got 1.5", "value 7 is out of range 0..3").
template <typename Json>
bool JsonInteger(const Json& value, int64_t lo, int64_t hi, int64_t& out, std::string& problem) {
  const std::string range = std::to_string(lo) + ".." + std::to_string(hi);
  if (!value.is_number_integer()) {
    problem = "expected an integer, got " + JsonForMessage(value);
    return false;
  }
  if (value.is_number_unsigned()) {
    const uint64_t u = value.template get<uint64_t>();
    if (hi < 0 || u > static_cast<uint64_t>(hi) || (lo > 0 && u < static_cast<uint64_t>(lo))) {
      problem = "value " + JsonForMessage(value) + " is out of range " + range;
      return false;
    }
    out = static_cast<int64_t>(u);
    return true;
  }
  const int64_t v = value.template get<int64_t>();
  if (v < lo || v > hi) {
    problem = "value " + JsonForMessage(value) + " is out of range " + range;
    return false;
  }
  out = v;
  return true;
}

// A count or an index: an integer 0..hi.
template <typename Json>
bool JsonIndex(const Json& value, uint64_t hi, size_t& out, std::string& problem) {
  if (!value.is_number_integer() || (!value.is_number_unsigned() && value.template get<int64_t>() < 0) ||
      value.template get<uint64_t>() > hi) {
    problem = "expected an integer 0.." + std::to_string(hi) + ", got " + JsonForMessage(value);
    return false;
  }
  out = static_cast<size_t>(value.template get<uint64_t>());
  return true;
}

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_COMMON_JSON_VALUE_H
