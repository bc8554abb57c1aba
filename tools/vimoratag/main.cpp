// vimoratag: the integrator's command-line companion of the library.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "tools/vimoratag/commands/commands.h"
#include "tools/vimoratag/common/install_paths.h"
#include "tools/vimoratag/common/replay_library.h"

namespace {

using vimoratag_tool::kExitFailed;
using vimoratag_tool::kExitOk;
using vimoratag_tool::kExitUsage;

// The tool's version and the version the loaded library reports.
int PrintVersion(const std::string& library) {
  std::printf("vimoratag %s\n", VIMORATAG_TOOL_VERSION);
  const std::string path = library.empty() ? vimoratag_tool::DefaultLibraryPath() : library;
  vimoratag_tool::LibraryApi api;
  if (!api.Load(path)) {
    std::fprintf(stderr, "vimoratag: %s\n", api.Error().c_str());
    return kExitFailed;
  }
  std::printf("libQvVimoraTag %s (%s)\n", api.Version(), path.c_str());
  return kExitOk;
}

// The subcommand a parse error belongs to, for its usage line.
std::string ParsedCommand(const CLI::App& app) {
  const auto parsed = app.get_subcommands();
  return parsed.empty() ? std::string() : parsed.front()->get_name();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "vimoratag: check configurations, replay streams through libQvVimoraTag, import device captures, "
      "report"};
  app.footer(vimoratag_tool::kExitCodesHelp);
  app.require_subcommand(0, 1);
  bool version = false;
  std::string library;
  app.add_flag("--version", version, "print the tool's and the library's version");
  app.add_option("--library", library, "libQvVimoraTag.so whose version --version prints");

  CLI::App* versionCommand = app.add_subcommand("version", "print the tool's and the library's version");
  versionCommand->footer(vimoratag_tool::kExitCodesHelp);
  versionCommand->add_option("--library", library, "libQvVimoraTag.so to load (default: the tool's own)");
  versionCommand->callback([&library]() { vimoratag_tool::SetExitCode(PrintVersion(library)); });

  vimoratag_tool::RegisterCheckConfig(app);
  vimoratag_tool::RegisterReplay(app);
  vimoratag_tool::RegisterImport(app);
  vimoratag_tool::RegisterReport(app);
  vimoratag_tool::RegisterEvaluate(app);
  vimoratag_tool::RegisterSweep(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help
    std::fprintf(stderr, "vimoratag: %s\n", e.what());
    vimoratag_tool::PrintUsage(ParsedCommand(app));
    return kExitUsage;
  }
  if (version) return PrintVersion(library);
  if (app.get_subcommands().empty()) {
    std::fprintf(stderr, "vimoratag: no command given\n");
    vimoratag_tool::PrintUsage("");
    return kExitUsage;
  }
  return vimoratag_tool::ExitCode();
}
