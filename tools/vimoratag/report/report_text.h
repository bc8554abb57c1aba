// Text pieces the report pages share.
#ifndef VIMORATAG_TOOLS_REPORT_TEXT_H
#define VIMORATAG_TOOLS_REPORT_TEXT_H

#include <string>
#include <vector>

namespace vimoratag_tool {

// `text` safe inside an element or a double-quoted attribute.
std::string Html(const std::string& text);

// Scene or theme names joined by " / "; "(no name)" when there are none.
std::string Names(const std::vector<std::string>& names);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_REPORT_TEXT_H
