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

// Why VimoraTagInit refused `path` as its configuration, as far as the file
// shows: why it does not load, else a pointer to the library's own lines.
std::string InitRefusalReason(const std::string& path);

// The position (from 1) of the setting whose attribute is `key`; 0 for no
// setting of that name.
int SettingPosition(const std::string& key);

// Whether the library reads the setting at `position` as a float (else as
// an integer).
bool SettingIsFloat(int position);

// What check-config --strict finds in `text` as the value of the setting at
// `position`: empty when it reads as it looks, else the problems and what
// the library reads ("...; reads V").
std::string SettingValueProblem(int position, const std::string& text);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_CONFIG_LINT_H
