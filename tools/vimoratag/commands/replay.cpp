// vimoratag replay: its options, checked and handed to the replay loop.
#include <cstdio>
#include <memory>
#include <string>

#include "tools/vimoratag/capture/compare.h"
#include "tools/vimoratag/commands/commands.h"
#include "tools/vimoratag/common/dump_dirs.h"
#include "tools/vimoratag/common/install_paths.h"
#include "tools/vimoratag/common/message.h"
#include "tools/vimoratag/common/replay_library.h"
#include "tools/vimoratag/replay/replayer.h"

namespace vimoratag_tool {

namespace {

// The options that only one input takes.
std::string MisplacedVideoOption(const ReplayOptions& options) {
  // The checks below run in order and the first that fails supplies the message, so later ones may
  // rely on what earlier ones have ruled out.
  const bool video = !options.video.path.empty();
  if (!video && !options.video.clips.empty()) return "--clips needs --video";
  if (!video && options.video.detect) return "--detect needs --video";
  if (!video && !options.video.saveSession.empty()) return "--save-session needs --video";
  // Zero counts as not given, so --detect-threads 0 passes without --video. A value of -2 without
  // --video is reported here as misplaced; with --video and --detect it gets as far as the check
  // for negative numbers.
  if (!video && options.video.threads != 0) return "--detect-threads needs --video --detect";
  if (video && options.video.threads != 0 && !options.video.detect) return "--detect-threads needs --detect";
  // Needs no test of video: --detect without --video has already been refused, so detect being set
  // here implies a video.
  if (options.video.detectModeGiven && !options.video.detect) return "--detect-mode needs --video --detect";
  // With exactly one input, which RunReplay has made sure of, neither --nv12 nor --video means a
  // session file.
  if (options.nv12.empty() && !video && !options.size.empty()) return "--size needs --nv12 or --video";
  if (options.nv12.empty() && !video && options.clipEveryGiven) return "--clip-every needs --nv12 or --video";
  if (options.video.threads < 0) return "--detect-threads must not be negative";
  return "";
}

int RunReplay(const ReplayOptions& options) {
  // Each negation yields 0 or 1, so the sum counts the inputs given. None gives 0, SESSION
  // together with --video gives 2, and both are refused.
  const int inputs = !options.session.empty() + !options.nv12.empty() + !options.video.path.empty();
  if (inputs != 1) {
    std::fprintf(stderr,
                 "vimoratag replay: give either a SESSION file, --nv12 FILE --size WxH or --video FILE\n");
    PrintUsage("replay");
    return kExitSession;
  }
  const std::string misplaced = MisplacedVideoOption(options);
  if (!misplaced.empty()) {
    Message(misplaced);
    PrintUsage("replay");
    return kExitSession;
  }
  WarnOfConfigValues(options.config);
  std::string error;
  // The input is opened before the library is loaded, so an unreadable session is reported as a
  // session error even when the library could not be loaded either. A null source means that error
  // holds the reason.
  std::unique_ptr<EventSource> source = OpenSource(options, error);
  if (source == nullptr) {
    Message(error);
    return kExitSession;
  }
  LibraryApi api;
  if (!api.Load(options.library.empty() ? DefaultLibraryPath() : options.library)) {
    Message(api.Error());
    return kExitLibrary;
  }
  if (!PrepareDumpDirs(error)) {
    Message(error);
    return kExitLibrary;
  }
  // Has to be prepared before the log is opened, because the log's path is taken from it: LogPath
  // decides where the lines go, given the --log value.
  ComparedReplay compared;
  if (!compared.Prepare(options.compare, options.run, options.log, error)) {
    Message(error);
    return kExitSession;
  }
  LibraryLog log;
  if (!log.Open(compared.LogPath(options.log), error)) {
    Message(error);
    return kExitLibrary;
  }
  // The last argument tells the replay whether its input is a session file (true) or a raw or
  // encoded video (false).
  const int status = ReplaySource(options, api, log, *source, options.session.size() > 0);
  // The replay's status passes through the comparison, which has the last word on the exit code;
  // this is how --compare can make a replay exit 1 when the results differ.
  return compared.Finish(status);
}

}  // namespace

void RegisterReplay(CLI::App& app) {
  CLI::App* cmd =
      app.add_subcommand("replay", "replay a session or a raw NV12 video through libQvVimoraTag.so");
  cmd->footer(kExitCodesHelp);
  auto options = std::make_shared<ReplayOptions>();
  // Set ahead of capture_default_str() on --config, which takes the default shown in the help from
  // the value held at that time.
  options->config = DefaultConfigPath();
  cmd->add_option("SESSION", options->session,
                  "session file (JSON Lines, see docs/session-format.md); - reads standard input");
  cmd->add_option("--config", options->config, "XML configuration")->capture_default_str();
  cmd->add_flag("--frames", options->frames, "also print one line per frame and per reset");
  cmd->add_option("--log", options->log, "write the library's log lines to FILE instead of standard error");
  cmd->add_option("--library", options->library,
                  "libQvVimoraTag.so to load (default: the one of this build)");
  cmd->add_flag(
      "--timing", options->timing,
      "print per function (Process, GetTag, Reset) the calls and their total, mean and maximum time, "
      "and the wall time and frames per second, on standard error");
  cmd->add_flag("--fail-on-error", options->failOnError, "exit 1 when any library call returned -1");
  cmd->add_flag("--progress", options->progress,
                "show the progress line off a terminal too (on a terminal it is always shown)");
  CLI::Option* nv12 = cmd->add_option(
      "--nv12", options->nv12, "raw NV12 video to replay instead of a session; - reads standard input");
  CLI::Option* size = cmd->add_option(
      "--size", options->size,
      "frame size of the --nv12 video, WxH; for --video the size to scale to (default: the source's, or the "
      "largest of its aspect the library takes)");
  CLI::Option* fps =
      cmd->add_option("--fps", options->fps, "frame rate of the --nv12 video")->capture_default_str();
  // Kept for two later uses: the video options are registered with it, and the callback asks it
  // whether it was given.
  CLI::Option* clip =
      cmd->add_option("--clip-every", options->clipEvery, "frames per tag request of the --nv12 video")
          ->capture_default_str();
  CLI::Option* compare = cmd->add_option(
      "--compare", options->compare,
      "line the results up with a device capture's score and tag summary lines; exit 1 when they differ");
  // A line with --run but no --compare is refused by the parser itself, before the callback runs.
  cmd->add_option("--run", options->run, "the run (from 1) of a --compare capture of several runs")
      ->needs(compare);
  // The tie goes one way only, because --size is also valid with --video. The opposite mistake,
  // --size with just a session, is left to MisplacedVideoOption.
  nv12->needs(size);
  // Since --nv12 in turn needs --size, giving --fps calls for all three. --clip-every gets no such
  // tie, as --video accepts it too.
  fps->needs(nv12);
  RegisterVideoOptions(*cmd, options->video, clip);
  cmd->callback([options, clip]() {
    // clipEvery has a default, so its value cannot show whether it was typed; the number of times
    // the option was parsed can.
    options->clipEveryGiven = clip->count() > 0;
    SetExitCode(RunReplay(*options));
  });
}

}  // namespace vimoratag_tool
