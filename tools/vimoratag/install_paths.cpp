#include "tools/vimoratag/install_paths.h"

#include <limits.h>
#include <stdlib.h>

namespace vimoratag_tool {

namespace {

std::string RealPath(const char* path) {
  char resolved[PATH_MAX];
  return realpath(path, resolved) != nullptr ? std::string(resolved) : std::string();
}

// The folder of the running executable, or empty when the system hides it.
std::string ExecutableDir() {
  const std::string exe = RealPath("/proc/self/exe");
  const auto slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

bool RunsFromBuildTree() {
  const std::string dir = ExecutableDir();
  return !dir.empty() && dir == RealPath(VIMORATAG_BUILD_TOOL_DIR);
}

// `relative` is the path from the install's bin directory.
std::string Installed(const char* relative) {
  const std::string dir = ExecutableDir();
  return dir.empty() ? std::string(relative) : dir + "/" + relative;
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
