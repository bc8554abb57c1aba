/*
 * Shortens the JSON reader's error texts for messages and measures bracket depth in raw text,
 * before any value is built.
 */
#include "tools/vimoratag/common/json_value.h"

namespace vimoratag_tool {

std::string JsonExceptionText(const std::exception& e) {
  const std::string what = e.what();
  const auto bracket = what.find("] ");
  return ForMessage(bracket == std::string::npos ? what : what.substr(bracket + 2), 120);
}

std::string JsonParseErrorText(const nlohmann::json::parse_error& e, bool oneLine) {
  const std::string what = e.what();
  const auto at = what.find("parse error at ");
  const auto colon = what.find(": ", at == std::string::npos ? 0 : at);
  const std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
  std::string where = "column " + std::to_string(e.byte);
  if (!oneLine && at != std::string::npos && colon != std::string::npos)
    where = what.substr(at + 15, colon - at - 15);
  return "invalid JSON at " + where + ": " + ForMessage(reason, 120);
}

// Bracket kinds are not matched and a stray closer never takes the depth below zero, since syntax
// is left to the parser. With limit 2, "[[[" returns true at the third bracket.
bool NestedDeeperThan(const std::string& text, size_t limit) {
  size_t depth = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace vimoratag_tool
