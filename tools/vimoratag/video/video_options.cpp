// The --video options of the replay command, in every build (a build without the video libraries refuses
// --video when it runs).
#include "tools/vimoratag/video/video_source.h"

namespace vimoratag_tool {

void RegisterVideoOptions(CLI::App& replay, VideoOptions& options, CLI::Option* clipEvery) {
  replay.add_option("--video", options.path,
                    "video file (any container and codec ffmpeg reads) to replay, converted to NV12; - reads "
                    "standard input");
  CLI::Option* clips = replay.add_option("--clips", options.clips,
                                         "JSON Lines of the tag requests of a --video replay, by time or "
                                         "frame range (see docs/session-format.md)");
  clips->excludes(clipEvery);
  replay.add_flag(
      "--detect", options.detect,
      "fill the frame records of a --video replay from OpenCV's face, eye, smile, people and cat-face "
      "detectors");
  replay.add_option("--detect-threads", options.threads,
                    "threads that run the detectors (default: one per core)");
  replay.add_option("--save-session", options.saveSession,
                    "write a --video replay as a session FILE, its frames into a raw NV12 video beside it");
}

}  // namespace vimoratag_tool
