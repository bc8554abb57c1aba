// vimoratag report SESSION -o report.html, or --capture CAPTURE [--dumps DIR].
#include <cstdio>
#include <memory>

#include "tools/vimoratag/commands/commands.h"
#include "tools/vimoratag/common/install_paths.h"
#include "tools/vimoratag/report/report_run.h"

namespace vimoratag_tool {

namespace {

// Checks that exactly one input was given, then leaves the page to MakeReport. Comparing the two
// empty() results catches both mistakes at once: neither input gives true == true, both give false
// == false. RegisterReport lets the parser enforce only -o, and its callback calls this function
// and stores the result as the exit code.
int Run(const ReportOptions& options) {
  if (options.session.empty() == options.capture.empty()) {
    std::fprintf(stderr, "vimoratag report: give either a SESSION or --capture CAPTURE\n");
    PrintUsage("report");
    return kExitUsage;
  }
  return MakeReport(options);
}

}  // namespace

void RegisterReport(CLI::App& app) {
  CLI::App* cmd =
      app.add_subcommand("report", "write one self-contained HTML page of a session's or a capture's run");
  cmd->footer(kExitCodesHelp);
  auto options = std::make_shared<ReportOptions>();
  // Comes before capture_default_str() on --config, so the help shows this path as the default.
  options->config = DefaultConfigPath();
  // Not marked required, because --capture may stand in its place; Run makes the choice between
  // the two.
  cmd->add_option("SESSION", options->session, "session to replay (with the library's log on) and show");
  cmd->add_option("--capture", options->capture, "a device capture to show instead of a session");
  cmd->add_option("--dumps", options->dumps, "the capture's dump folder (offline_data/) for the thumbnails");
  cmd->add_option("--run", options->run, "the run (from 1) of a capture of several runs");
  cmd->add_option("-o,--output", options->output, "the HTML file to write")->required();
  cmd->add_option("--config", options->config, "XML configuration of the replay")->capture_default_str();
  cmd->add_option("--library", options->library,
                  "libQvVimoraTag.so to load (default: the one of this build)");
  cmd->callback([options]() { SetExitCode(Run(*options)); });
}

}  // namespace vimoratag_tool
