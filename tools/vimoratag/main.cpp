// vimoratag: the integrator's command-line companion of the library.
#include <CLI/CLI.hpp>
#include <string>

#include "tools/vimoratag/commands/commands.h"
#include "tools/vimoratag/common/message.h"

namespace {

using vimoratag_tool::kExitUsage;

// The subcommand a parse error belongs to, for its usage line.
std::string ParsedCommand(const CLI::App& app) {
  const auto parsed = app.get_subcommands();
  return parsed.empty() ? std::string() : parsed.front()->get_name();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app;
  const auto options = vimoratag_tool::RegisterTool(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help
    vimoratag_tool::SetMessageCommand(ParsedCommand(app));
    vimoratag_tool::Message(e.what());
    vimoratag_tool::PrintUsage(ParsedCommand(app));
    return kExitUsage;
  }
  if (options->version) return vimoratag_tool::PrintVersion(options->library);
  if (app.get_subcommands().empty()) {
    vimoratag_tool::Message("no command given");
    vimoratag_tool::PrintUsage("");
    return kExitUsage;
  }
  return vimoratag_tool::ExitCode();
}
