// The charting library of the report pages (dygraphs, as Debian ships it),
// read to be inlined into a page.
#ifndef VIMORATAG_TOOLS_REPORT_CHART_LIBRARY_H
#define VIMORATAG_TOOLS_REPORT_CHART_LIBRARY_H

#include <string>

namespace vimoratag_tool {

// The script and the style sheet without their source-map comments (a page
// must not ask for any other file); false with `error` when not installed.
bool ChartLibrary(std::string& script, std::string& style, std::string& error);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_REPORT_CHART_LIBRARY_H
