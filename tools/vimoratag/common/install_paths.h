// Where the tool finds the library and the shipped configuration. The tool
// of a build tree uses that tree's; an installed tool uses the ones installed
// beside it, found relative to its own executable (bin/ -> lib/, share/), so
// a moved or relocated install keeps working and never reaches into a build
// tree.
#ifndef VIMORATAG_TOOLS_INSTALL_PATHS_H
#define VIMORATAG_TOOLS_INSTALL_PATHS_H

#include <string>

namespace vimoratag_tool {

std::string DefaultLibraryPath();
std::string DefaultConfigPath();

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_INSTALL_PATHS_H
