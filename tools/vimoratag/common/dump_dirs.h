// The dump folders of a workstation run.
#ifndef VIMORATAG_TOOLS_DUMP_DIRS_H
#define VIMORATAG_TOOLS_DUMP_DIRS_H

#include <string>

namespace vimoratag_tool {

// With the dump switch on and VIMORATAG_DUMP_DIR set, creates its dump_img/
// and offline_data/ (and the folder itself), which the library only writes
// into. False, with `error`, when they cannot be created.
bool PrepareDumpDirs(std::string& error);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_DUMP_DIRS_H
