// PENDING: check-config lands with the configuration reader.
#include <cstdio>

#include "tools/vimoratag/commands.h"

namespace vimoratag_tool {

void RegisterCheckConfig(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand("check-config", "validate a configuration file");
  static std::string path;
  cmd->add_option("FILE", path, "configuration file")->required();
  cmd->callback([]() {
    std::fprintf(stderr, "check-config is not available yet\n");
    SetExitCode(1);
  });
}

}  // namespace vimoratag_tool
