// The events of a --video replay: the decoded frames (with the detectors'
// results under --detect) and the tag requests of their clips, numbered as
// the lines of the session --save-session writes.
#ifndef VIMORATAG_TOOLS_VIDEO_SOURCE_H
#define VIMORATAG_TOOLS_VIDEO_SOURCE_H

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/vimoratag/session/session.h"

namespace vimoratag_tool {

struct VideoOptions {
  std::string path;         // "-" for standard input
  std::string size;         // WxH, or empty for the size rule's size
  int32_t clipEvery = 90;   // frames per tag request, when no clips file is given
  std::string clips;        // JSON Lines of tag requests, or empty
  bool detect = false;      // fill the detector fields with the workstation's detectors
  int32_t threads = 0;      // detection threads; 0: one per core
  std::string saveSession;  // session file to write, or empty
};

// Whether this build can decode video and run the detectors.
bool VideoSupported();
bool DetectorsSupported();

std::unique_ptr<EventSource> OpenVideoSource(const VideoOptions& options, std::string& error);

// Adds --video, --clips, --detect, --detect-threads and --save-session to the
// replay command; --clips excludes `clipEvery`.
void RegisterVideoOptions(CLI::App& replay, VideoOptions& options, CLI::Option* clipEvery);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_VIDEO_SOURCE_H
