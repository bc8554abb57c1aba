// vimoratag evaluate --labels LABELS [--config FILE] SESSION...: the
// library's answers to labelled tag requests beside the labels.
#include <memory>

#include "tools/vimoratag/commands/commands.h"
#include "tools/vimoratag/common/install_paths.h"
#include "tools/vimoratag/tuning/against.h"
#include "tools/vimoratag/tuning/evaluate_sessions.h"

namespace vimoratag_tool {

// Defines the evaluate command and runs it once CLI11 has parsed the line. The options live in a
// shared_ptr that the callback holds, so the fields CLI11 writes into are still there after this
// function has returned. The callback settles the library path first, then warns of the values in
// one or both configurations, and last picks the run: EvaluateSessions when --against is empty,
// EvaluateAgainst otherwise. The run's return value becomes the exit code.
void RegisterEvaluate(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand(
      "evaluate",
      "replay sessions and judge the library's answers to labelled tag requests against the labels");
  cmd->footer(kExitCodesHelp);
  auto options = std::make_shared<EvaluateOptions>();
  // Set before capture_default_str() below, which copies the value held at that moment into the
  // help text.
  options->config = DefaultConfigPath();
  cmd->add_option("--labels", options->labels, "labels file (JSON Lines, see docs/tuning.md)")->required();
  cmd->add_option("--config", options->config, "XML configuration of the replay")->capture_default_str();
  cmd->add_option("--against", options->against,
                  "a second configuration: list the requests it answers otherwise, and both summaries");
  cmd->add_option("--library", options->library,
                  "libQvVimoraTag.so to load (default: the one of this build)");
  cmd->add_flag("--progress", options->progress,
                "show the progress line off a terminal too (on a terminal it is always shown)");
  cmd->add_option("SESSION", options->sessions, "session files (not -: each is replayed more than once)")
      ->required();
  cmd->callback([options]() {
    if (options->library.empty()) options->library = DefaultLibraryPath();
    WarnOfConfigValues(options->config);
    if (!options->against.empty()) WarnOfConfigValues(options->against);
    SetExitCode(options->against.empty() ? EvaluateSessions(*options) : EvaluateAgainst(*options));
  });
}

}  // namespace vimoratag_tool
