// The whole command line of the tool: its own options, every command, the
// names of their file arguments and the command each message is from. The
// tool's entry point parses with it; the generator of the manual pages and
// the shell completion reads it, so both follow every option added here.
#include <cstdio>
#include <memory>
#include <string>

#include "tools/vimoratag/commands/commands.h"
#include "tools/vimoratag/common/install_paths.h"
#include "tools/vimoratag/common/message.h"
#include "tools/vimoratag/common/replay_library.h"

namespace vimoratag_tool {

namespace {

// The options and positionals that name a file or a folder, by name; every
// other option keeps CLI11's name of its type (TEXT, INT, ...). The
// completion offers files after a FILE and folders after a DIR.
struct PathArgument {
  const char* name;
  const char* kind;
};
constexpr PathArgument kPathArguments[] = {
    {"--config", "FILE"},
    {"--log", "FILE"},
    {"--library", "FILE"},
    {"--labels", "FILE"},
    {"--output", "FILE"},
    {"--report", "FILE"},
    {"--nv12", "FILE"},
    {"--video", "FILE"},
    {"--clips", "FILE"},
    {"--compare", "FILE"},
    {"--capture", "FILE"},
    {"--save-session", "FILE"},
    {"SESSION", "FILE"},
    {"CAPTURE", "FILE"},
    {"FILE", "FILE"},
    {"PATH", "FILE|DIR"},
    {"--dumps", "DIR"},
    {"--save-sessions", "DIR"},
    {"--shared", "DIR"},
    {"--collect", "DIR"},
    {"--resume", "DIR"},
    {"--plan", "DIR"},
    {"--export-best", "DIR"},
    {"--per-request", "FILE"},
    {"--against", "FILE"},
    // Not paths, but named by what they take rather than CLI11's TEXT.
    {"--size", "WxH"},
    {"--vary", "KEY=VALUES"},
    {"--rank", "METRIC"},
    {"--engine", "local|slurm"},
    {"--partition", "NAME"},
    {"--detect-mode", "full|fast"},
};

void NamePathArguments(CLI::App& command) {
  for (CLI::Option* option : command.get_options()) {
    if (option->get_expected_max() == 0) continue;  // a flag
    for (const PathArgument& argument : kPathArguments) {
      if (option->check_name(argument.name)) option->type_name(argument.kind);
    }
  }
}

}  // namespace

int PrintVersion(const std::string& library) {
  std::printf("vimoratag %s\n", VIMORATAG_TOOL_VERSION);
  const std::string path = library.empty() ? DefaultLibraryPath() : library;
  LibraryApi api;
  if (!api.Load(path)) {
    Message(api.Error());
    return kExitFailed;
  }
  std::printf("libQvVimoraTag %s (%s)\n", api.Version(), path.c_str());
  return kExitOk;
}

std::shared_ptr<ToolOptions> RegisterTool(CLI::App& app) {
  app.description(
      "vimoratag: check configurations, replay streams through libQvVimoraTag, import device captures, "
      "report, tag moving photos");
  app.footer(kExitCodesHelp);
  app.require_subcommand(0, 1);
  auto options = std::make_shared<ToolOptions>();
  app.add_flag("--version", options->version, "print the tool's and the library's version");
  app.add_option("--library", options->library, "libQvVimoraTag.so whose version --version prints");

  CLI::App* version = app.add_subcommand("version", "print the tool's and the library's version");
  version->footer(kExitCodesHelp);
  version->add_option("--library", options->library, "libQvVimoraTag.so to load (default: the tool's own)");
  version->callback([options]() { SetExitCode(PrintVersion(options->library)); });

  RegisterCheckConfig(app);
  RegisterReplay(app);
  RegisterImport(app);
  RegisterReport(app);
  RegisterEvaluate(app);
  RegisterSweep(app);
  RegisterPhotos(app);

  NamePathArguments(app);
  for (CLI::App* command : app.get_subcommands({})) {
    NamePathArguments(*command);
    const std::string name = command->get_name();
    command->preparse_callback([name](std::size_t) { SetMessageCommand(name); });
  }
  return options;
}

}  // namespace vimoratag_tool
