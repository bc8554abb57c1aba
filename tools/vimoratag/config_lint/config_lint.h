// check-config's own reading of a configuration file, beside the library's
// reader: why a file cannot be loaded at all, and a warning for every setting
// the library reads differently from how it looks. It walks the 49 positions
// with tinyxml2 the way the library does and keeps its own table of the keys,
// so it needs nothing of the library's internals.
#ifndef VIMORATAG_TOOLS_CONFIG_LINT_H
#define VIMORATAG_TOOLS_CONFIG_LINT_H

#include <string>
#include <vector>

namespace vimoratag_tool {

struct ConfigFindings {
  std::string loadError;              // why the file does not load; empty when it loads
  std::vector<std::string> warnings;  // "FILE:LINE: warning: position N KEY=\"TEXT\": ...; reads V"
};

ConfigFindings InspectConfigFile(const std::string& path);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_CONFIG_LINT_H
