// vimoratag: the integrator's command-line companion of the library.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "QvVimoraTag.h"
#include "tools/vimoratag/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"vimoratag: check configurations and replay streams through libQvVimoraTag"};
  app.require_subcommand(1);

  CLI::App* version = app.add_subcommand("version", "print the library version");
  version->callback([]() { std::printf("%s\n", GetVersion()); });

  vimoratag_tool::RegisterCheckConfig(app);
  vimoratag_tool::RegisterReplay(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return vimoratag_tool::ExitCode();
}
