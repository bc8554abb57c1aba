// vimoratag import CAPTURE --dumps DIR -o SESSION.jsonl
#include <memory>

#include "tools/vimoratag/capture/importer.h"
#include "tools/vimoratag/commands/commands.h"

namespace vimoratag_tool {

// Defines the import command: parsing fills a shared ImportOptions, and the callback hands it to
// ImportCapture, whose return value becomes the exit code. The callback's copy of the pointer
// keeps the options alive until parsing is over. CAPTURE and -o are enforced by the parser, while
// --dumps and --run may be left out and then keep the defaults of ImportOptions.
void RegisterImport(CLI::App& app) {
  CLI::App* cmd =
      app.add_subcommand("import", "turn a device capture (logcat of dump mode) into a replay session");
  cmd->footer(kExitCodesHelp);
  auto options = std::make_shared<ImportOptions>();
  cmd->add_option("CAPTURE", options->capture,
                  "the log lines (adb logcat in brief, time or threadtime format, or the tool's standard "
                  "error); - reads standard input")
      ->required();
  cmd->add_option("--dumps", options->dumps, "the dump folder holding offline_data/<frameNumber>.raw");
  cmd->add_option("-o,--output", options->output,
                  "the session to write (- for standard output); a capture of several runs gives "
                  "SESSION-1.jsonl, SESSION-2.jsonl, ...")
      ->required();
  cmd->add_option("--run", options->run, "import only run N (from 1) of a capture of several runs");
  cmd->callback([options]() { SetExitCode(ImportCapture(*options)); });
}

}  // namespace vimoratag_tool
