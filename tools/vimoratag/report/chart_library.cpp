/*
 * Reads the installed dygraphs script and style sheet whole and cuts the source-map comment off
 * each, so that both can be placed inside a report page.
 */
#include "tools/vimoratag/report/chart_library.h"

#include <fstream>
#include <sstream>

#ifndef VIMORATAG_DYGRAPHS_DIR
#define VIMORATAG_DYGRAPHS_DIR "/usr/share/javascript/dygraphs"
#endif

namespace vimoratag_tool {

namespace {

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  text = content.str();
  return true;
}

}  // namespace

bool ChartLibrary(std::string& script, std::string& style, std::string& error) {
  const std::string dir = VIMORATAG_DYGRAPHS_DIR;
  if (!ReadText(dir + "/dygraph.min.js", script) || !ReadText(dir + "/dygraph.min.css", style)) {
    error = "cannot read the charting library in " + dir + " (Debian package libjs-dygraphs)";
    return false;
  }
  for (std::string* text : {&script, &style}) {
    const auto map = text->rfind("sourceMappingURL");
    if (map != std::string::npos) {
      // Cuts from the line break before the last mention to the end of the text: a last line "//#
      // sourceMappingURL=x" goes together with the break in front of it.
      const auto start = text->rfind('\n', map);
      text->erase(start == std::string::npos ? 0 : start);
    }
  }
  return true;
}

}  // namespace vimoratag_tool
