/*
 * Escapes text for HTML and joins name lists for display, both by building a new string.
 */
#include "tools/vimoratag/report/report_text.h"

namespace vimoratag_tool {

std::string Html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The separator is added only once text is there, so "a" and "b" give "a / b".
std::string Names(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& n : names) text += (text.empty() ? "" : " / ") + n;
  return text.empty() ? "(no name)" : text;
}

}  // namespace vimoratag_tool
