// The replay loop: drives libQvVimoraTag.so through its six exported
// functions with the frames, tag requests and resets of an event source,
// exactly as a camera stack would, and prints the results as JSON lines.
#ifndef VIMORATAG_TOOLS_REPLAY_REPLAYER_H
#define VIMORATAG_TOOLS_REPLAY_REPLAYER_H

#include <cstdint>
#include <memory>
#include <string>

#include "tools/vimoratag/common/exit_codes.h"
#include "tools/vimoratag/common/library_log.h"
#include "tools/vimoratag/common/replay_library.h"
#include "tools/vimoratag/session/session.h"
#include "tools/vimoratag/video/video_source.h"

namespace vimoratag_tool {

constexpr int kExitLibrary = kExitFailed;  // the library could not be loaded, initialised, or failed
constexpr int kExitSession = kExitUsage;   // the session, the video or its size is faulty

struct ReplayOptions {
  std::string session;
  std::string config;
  std::string log;
  std::string library;
  bool frames = false;
  bool timing = false;
  bool failOnError = false;
  std::string nv12;
  std::string size;
  double fps = 30.0;
  int32_t clipEvery = 90;
  std::string compare;  // a capture to line the results up with
  int32_t run = 0;      // its run, from 1
  bool clipEveryGiven = false;
  bool progress = false;  // the progress line off a terminal too
  VideoOptions video;
};

// Replays one event source through one analyzer, from VimoraTagInit to
// VimoraTagDeinit; returns the exit code.
int ReplaySource(const ReplayOptions& options, const LibraryApi& api, const LibraryLog& log,
                 EventSource& source, bool isSession);

// The event source the options name: a --video file, an --nv12 video or a
// session; null with `error` set when it cannot be opened.
std::unique_ptr<EventSource> OpenSource(const ReplayOptions& options, std::string& error);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_REPLAY_REPLAYER_H
