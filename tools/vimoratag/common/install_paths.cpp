#include "tools/vimoratag/common/install_paths.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace vimoratag_tool {

namespace {

std::string RealPath(const char* path) {
  char resolved[PATH_MAX];
  return realpath(path, resolved) != nullptr ? std::string(resolved) : std::string();
}

// The folder of the running executable, or empty when the system hides it.
std::string ExecutableDir() {
  char exe[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return "";
  exe[length] = '\0';
  const std::string path(exe);
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : RealPath(path.substr(0, slash).c_str());
}

// A tool that cannot tell where it runs from keeps to the tree it was built in.
bool RunsFromBuildTree() {
  const std::string dir = ExecutableDir();
  return dir.empty() || dir == RealPath(VIMORATAG_BUILD_TOOL_DIR);
}

// "/opt/x/bin/../lib/f" -> "/opt/x/lib/f", without following links, so the
// messages name the path a person would type.
std::string Lexical(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string text;
  for (const std::string& part : parts) text += "/" + part;
  return text.empty() ? "/" : text;
}

// `relative` is the path from the install's bin directory.
std::string Installed(const char* relative) {
  const std::string dir = ExecutableDir();
  return dir.empty() ? std::string(relative) : Lexical(dir + "/" + relative);
}

}  // namespace

std::string DefaultLibraryPath() {
  if (RunsFromBuildTree()) return VIMORATAG_BUILD_LIBRARY;
  return Installed(VIMORATAG_LIBRARY_FROM_BIN);
}

std::string DefaultConfigPath() {
  if (RunsFromBuildTree()) return VIMORATAG_BUILD_CONFIG;
  return Installed(VIMORATAG_CONFIG_FROM_BIN);
}

}  // namespace vimoratag_tool
