// The --video options of the replay command, in every build (a build without the video libraries refuses
// --video when it runs).
#include <string>

#include "tools/vimoratag/video/video_source.h"

namespace vimoratag_tool {

// Declares the replay command's video options and ties them to a VideoOptions, which CLI11 fills
// while it parses the command line. The detect mode and the session frame format are left to two
// helpers that take the command as a parameter, so they can serve other commands as well. Rules
// between options are declared along with them: --clips excludes clipEvery, and --session-frames
// needs --save-session. The targets are held by reference and must outlive the parsing.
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
  RegisterDetectModeOption(replay, options.detectMode, options.detectModeGiven);
  replay.add_option("--detect-threads", options.threads,
                    "threads that run the detectors (default: one per core)");
  CLI::Option* save = replay.add_option(
      "--save-session", options.saveSession,
      "write a --video replay as a session FILE, its frames into a video beside it (see --session-frames)");
  RegisterSessionFramesOption(replay, options.sessionFrames, save);
}

// The option has no bound variable; the each() callback stores the result. Without the option on
// the command line neither mode nor given is touched, so the caller's initial value is the
// default, and given tells an explicit full from that default.
CLI::Option* RegisterDetectModeOption(CLI::App& command, DetectMode& mode, bool& given) {
  return command
      .add_option("--detect-mode",
                  "how --detect goes through a clip: full (the default; every detector on every frame) or "
                  "fast (every detector on key frames, every 12th frame and at a change of picture, their "
                  "subjects carried to the frames between, the image measures on every frame: about a tenth "
                  "of the CPU time, with other subjects on the frames between)")
      ->check(CLI::IsMember({"fast", "full"}))
      ->each([&mode, &given](const std::string& name) {
        // IsMember admits only two words, so whatever is not full is fast. A third mode needs a
        // change both there and here.
        mode = name == "full" ? DetectMode::kFull : DetectMode::kFast;
        given = true;
      });
}

CLI::Option* RegisterSessionFramesOption(CLI::App& command, SessionFrames& frames, CLI::Option* saveSession) {
  CLI::Option* option =
      command
          .add_option(
              "--session-frames",
              "how a saved session stores its frames: raw (the default; an NV12 video that replays without "
              "ffmpeg) or ffv1 (lossless FFV1 in Matroska, a fraction of the size; its replay needs ffmpeg's "
              "libraries)")
          ->check(CLI::IsMember({"raw", "ffv1"}))
          ->each([&frames](const std::string& name) {
            // Runs only when the option is given; otherwise frames keeps the caller's value.
            frames = name == "ffv1" ? SessionFrames::kFfv1 : SessionFrames::kRaw;
          });
  // A command without a save option passes null, and the format can then be given on its own.
  if (saveSession != nullptr) option->needs(saveSession);
  return option;
}
}  // namespace vimoratag_tool
