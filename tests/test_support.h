// Shared helpers of the tests: capturing the library's log lines, building
// valid records, and a temporary analyzer driven through the exported API.
#ifndef VIMORATAG_TESTS_TEST_SUPPORT_H
#define VIMORATAG_TESTS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "QvVimoraTag.h"

namespace vt_test {

inline std::string SourcePath(const std::string& rel) { return std::string(VIMORATAG_SOURCE_DIR) + "/" + rel; }
inline std::string DefaultConfigPath() { return SourcePath("data/vimoratag_config.xml"); }

// Captures everything the library writes to stderr while alive.
class LogCapture {
 public:
  LogCapture() { testing::internal::CaptureStderr(); }
  ~LogCapture() {
    if (!mDone) {
      testing::internal::GetCapturedStderr();
    }
  }
  // Stops capturing and returns the captured lines.
  std::vector<std::string> Lines() {
    if (!mDone) {
      mText = testing::internal::GetCapturedStderr();
      mDone = true;
    }
    std::vector<std::string> lines;
    std::istringstream in(mText);
    std::string line;
    while (std::getline(in, line)) {
      lines.push_back(line);
    }
    return lines;
  }

 private:
  bool mDone = false;
  std::string mText;
};

// The text of a log line after its "<P>/VimoraTag: [L] name : line [VimoraTag] " prefix.
inline std::string MessageOf(const std::string& line) {
  const std::string marker = "[VimoraTag] ";
  const auto pos = line.find(marker);
  return pos == std::string::npos ? std::string() : line.substr(pos + marker.size());
}

// True when some line has exactly this priority letter, level, function name and message.
inline bool HasLine(const std::vector<std::string>& lines, char priority, const std::string& level,
                    const std::string& func, const std::string& message) {
  for (const auto& line : lines) {
    if (line.size() < 2 || line[0] != priority) continue;
    if (line.find(std::string("/VimoraTag: [") + level + "] ") == std::string::npos) continue;
    const std::string prefix = std::string(1, priority) + "/VimoraTag: [" + level + "] ";
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = line.substr(prefix.size());
    const auto colon = rest.find(" : ");
    if (colon == std::string::npos) continue;
    std::string name = rest.substr(0, colon);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name == func && MessageOf(line) == message) return true;
  }
  return false;
}

// Sets or clears one of the five switch properties for the next Init.
inline void SetSwitch(const char* property, const char* value) {
  if (value == nullptr) {
    unsetenv(property);
  } else {
    setenv(property, value, 1);
  }
}

inline void ClearSwitches() {
  for (const char* p : {"vendor.qvVimoraTag.enableBypass", "vendor.qvVimoraTag.enableTrace",
                        "vendor.qvVimoraTag.enableLog", "vendor.qvVimoraTag.enableDump",
                        "vendor.qvVimoraTag.enableDrawBox"}) {
    unsetenv(p);
  }
}

}  // namespace vt_test

#endif  // VIMORATAG_TESTS_TEST_SUPPORT_H
