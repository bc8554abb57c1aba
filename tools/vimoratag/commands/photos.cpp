// vimoratag photos: its options, checked and handed to the photos run.
#include <cstdio>
#include <memory>
#include <string>

#include "tools/vimoratag/commands/commands.h"
#include "tools/vimoratag/common/install_paths.h"
#include "tools/vimoratag/photos/photos_run.h"
#include "tools/vimoratag/video/video_source.h"

namespace vimoratag_tool {

namespace {

// Options that only make sense together.
std::string MisplacedOption(const PhotosOptions& options) {
  // Only an argument that is exactly "-" is refused; "./-" still names a file of that name.
  for (const std::string& path : options.paths) {
    if (path == "-")
      return "- is no moving photo: a moving photo is read from its end and a pair needs its folder; give "
             "files or folders";
  }
  // This test and the next also keep the two save options apart: given both, --separate trips this
  // one and its absence trips the next, so at most one of them reaches RunPhotos.
  if (options.separate && !options.saveSession.empty())
    return "--save-session saves one analyzer's run; with --separate use --save-sessions DIR";
  if (!options.separate && !options.saveSessions.empty()) return "--save-sessions needs --separate";
  // Asks whether the option was typed, not what it holds, because a default value could not be
  // told from the same value given by hand.
  if (options.sessionFramesGiven && options.saveSession.empty() && options.saveSessions.empty())
    return "--session-frames needs --save-session or --save-sessions";
  if (options.threads < 0) return "--threads must not be negative";
  // By the same rule, --detect-mode is refused without --detect even when it names the default
  // mode.
  if (options.detectModeGiven && !options.detect) return "--detect-mode needs --detect";
  return "";
}

// Goes from the cheapest check to the real work: the combination of options, then what this build
// can do, then the configuration, then the run. A wrong command line is therefore reported as such
// even in a build that cannot handle photos.
int Run(const PhotosOptions& options) {
  const std::string misplaced = MisplacedOption(options);
  if (!misplaced.empty()) {
    std::fprintf(stderr, "vimoratag photos: %s\n", misplaced.c_str());
    PrintUsage("photos");
    return kExitUsage;
  }
  // Tested before the configuration is looked at, so a build without the libraries ends here and
  // prints no configuration warnings for a run that cannot start.
  if (!PhotosSupported()) {
    std::fprintf(stderr,
                 "vimoratag photos: this vimoratag was built without the ffmpeg libraries or Exiv2 "
                 "(libavformat-dev, libexiv2-dev)\n");
    return kExitUsage;
  }
  // Only prints; whatever it finds, the run goes ahead with the values as the library reads them.
  WarnOfConfigValues(options.config);
  return RunPhotos(options);
}

}  // namespace

void RegisterPhotos(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand(
      "photos",
      "tag moving photos (motion photos, MVIMG, SEF trailers, appended videos, still + movie pairs) in "
      "capture order");
  cmd->footer(kExitCodesHelp);
  // Shared with the callback, since CLI11 writes into these fields during parsing, after this
  // function has returned.
  auto options = std::make_shared<PhotosOptions>();
  // Must come before capture_default_str() on --config, which records the current value for the
  // help text.
  options->config = DefaultConfigPath();
  cmd->add_option("PATH", options->paths, "moving photos, or folders searched recursively")->required();
  cmd->add_option("--config", options->config, "XML configuration")->capture_default_str();
  cmd->add_option("--log", options->log,
                  "write the library's log lines to FILE (they are read for the best frame)");
  cmd->add_option("--library", options->library,
                  "libQvVimoraTag.so to load (default: the one of this build)");
  cmd->add_flag("--fail-on-error", options->failOnError, "exit 1 when any library call returned -1");
  cmd->add_flag("--progress", options->progress,
                "show the progress line off a terminal too (on a terminal it is always shown)");
  cmd->add_option("--size", options->size,
                  "the size to scale each clip to, WxH (default: the upright source's, or the largest of its "
                  "aspect the library takes)");
  cmd->add_flag("--detect", options->detect, "fill the detector fields with the workstation's detectors");
  RegisterDetectModeOption(*cmd, options->detectMode, options->detectModeGiven);
  cmd->add_option("--threads", options->threads, "decoding and detection threads (default: one per core)");
  cmd->add_flag("--separate", options->separate, "an analyzer of its own for each photo");
  cmd->add_option("--save-session", options->saveSession, "save the whole run as one session FILE");
  cmd->add_option("--save-sessions", options->saveSessions, "with --separate: one session per photo in DIR");
  // The app owns the option, so this plain pointer stays usable in the callback for as long as the
  // app exists.
  CLI::Option* frames = RegisterSessionFramesOption(*cmd, options->sessionFrames, nullptr);
  cmd->add_flag("--verbose", options->verbose, "name each file left out, with the reason, on standard error");
  cmd->add_option("--report", options->report,
                  "write a self-contained HTML gallery: per photo its still, shutter frame and best frame");
  cmd->add_option("--export-best", options->exportBest,
                  "write each tagged photo's best frame as DIR/NAME_best.jpg at the clip's own size, with "
                  "the still's EXIF (never overwrites a file)");
  cmd->callback([options, frames]() {
    // The count is known only after parsing, so it is read here and not at registration. Given
    // --session-frames alone, the count is above 0, the flag becomes true and MisplacedOption
    // refuses the line because neither save option is set.
    options->sessionFramesGiven = frames->count() > 0;
    SetExitCode(Run(*options));
  });
}

}  // namespace vimoratag_tool
