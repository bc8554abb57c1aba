// A device capture (the library's log lines of dump mode) turned into replay
// sessions, one per run, with the dumped frame images where they are the
// frames' own.
#ifndef VIMORATAG_TOOLS_CAPTURE_IMPORTER_H
#define VIMORATAG_TOOLS_CAPTURE_IMPORTER_H

#include <cstdint>
#include <string>

namespace vimoratag_tool {

struct ImportOptions {
  std::string capture;
  std::string dumps;
  std::string output;
  int32_t run = 0;  // 0: every run
};

// Writes the sessions and prints what the capture could not give on
// standard error; returns the exit code.
int ImportCapture(const ImportOptions& options);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_CAPTURE_IMPORTER_H
