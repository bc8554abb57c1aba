// The events of a --video replay: the decoded frames (with the detectors'
// results under --detect) and the tag requests of their clips, numbered as
// the lines of the session --save-session writes.
#ifndef VIMORATAG_TOOLS_VIDEO_SOURCE_H
#define VIMORATAG_TOOLS_VIDEO_SOURCE_H

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/vimoratag/session/save_session.h"
#include "tools/vimoratag/session/session.h"
#include "tools/vimoratag/video/detections.h"

namespace vimoratag_tool {

struct VideoOptions {
  std::string path;        // "-" for standard input
  std::string size;        // WxH, or empty for the size rule's size
  int32_t clipEvery = 90;  // frames per tag request, when no clips file is given
  std::string clips;       // JSON Lines of tag requests, or empty
  bool detect = false;     // fill the detector fields with the workstation's detectors
  DetectMode detectMode = DetectMode::kFull;
  bool detectModeGiven = false;
  int32_t threads = 0;                                // detection threads; 0: one per core
  std::string saveSession;                            // session file to write, or empty
  SessionFrames sessionFrames = SessionFrames::kRaw;  // how saveSession stores its frames
};

// Whether this build can decode video and run the detectors.
bool VideoSupported();
bool DetectorsSupported();

std::unique_ptr<EventSource> OpenVideoSource(const VideoOptions& options, std::string& error);

// Adds --video, --clips, --detect, --detect-mode, --detect-threads,
// --save-session and --session-frames to the replay command; --clips
// excludes `clipEvery`.
void RegisterVideoOptions(CLI::App& replay, VideoOptions& options, CLI::Option* clipEvery);

// Adds --detect-mode fast|full (fast by default) to a command with --detect;
// `given` is set when it was on the command line.
CLI::Option* RegisterDetectModeOption(CLI::App& command, DetectMode& mode, bool& given);

// Adds --session-frames raw|ffv1 to a command that saves sessions with
// `saveSession` (null: the command checks itself that it saves any).
CLI::Option* RegisterSessionFramesOption(CLI::App& command, SessionFrames& frames, CLI::Option* saveSession);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_VIDEO_SOURCE_H
