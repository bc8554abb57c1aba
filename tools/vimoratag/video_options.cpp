// The --video options of the replay command and its progress bar, in every
// build (a build without the video libraries refuses --video when it runs).
#include <cmath>
#include <cstdio>

#include "tools/vimoratag/video_source.h"

namespace vimoratag_tool {

// CLI11 writes the parsed values through these references, so `options` must outlive the parse,
// and an option that is absent keeps the default already stored there. `clipEvery` must be an
// option that was added before, since --clips is tied to it.
void RegisterVideoOptions(CLI::App& replay, VideoOptions& options, CLI::Option* clipEvery) {
  replay.add_option("--video", options.path,
                    "video file (any container and codec ffmpeg reads) to replay, converted to NV12; - reads "
                    "standard input");
  CLI::Option* clips = replay.add_option("--clips", options.clips,
                                         "JSON Lines of the tag requests of a --video replay, by time or "
                                         "frame range (see docs/session-format.md)");
  // Only options given on the command line clash, so the default interval does not get in the way
  // of --clips.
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

std::string VideoProgressLine(int64_t done, int64_t total, std::chrono::steady_clock::duration elapsed) {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  const double fps = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
  char text[160];
  // A total of zero would divide by zero below, and a count past the total could make the unfilled
  // width negative, which as a size_t asks for a huge string.
  if (total <= 0 || done > total) {
    std::snprintf(text, sizeof text, "replay: %lld frames, %.1f frames/s", static_cast<long long>(done), fps);
    return text;
  }
  constexpr int kBarWidth = 24;
  // 150 of 600 gives 24 * 150 / 600 = 6 marks, followed by 18 dashes.
  const int filled = static_cast<int>(kBarWidth * done / total);
  const std::string bar = std::string(static_cast<size_t>(filled), '#') +
                          std::string(static_cast<size_t>(kBarWidth - filled), '-');
  const double left = fps > 0.0 ? static_cast<double>(total - done) / fps : 0.0;
  // The time is rounded up, so a remaining 0.2 s shows as 1 s rather than 0.
  std::snprintf(text, sizeof text, "replay: [%s] %3lld%%  %lld/%lld frames, %.1f frames/s, %.0f s left",
                bar.c_str(), static_cast<long long>(100 * done / total), static_cast<long long>(done),
                static_cast<long long>(total), fps, std::ceil(left));
  return text;
}

}  // namespace vimoratag_tool
