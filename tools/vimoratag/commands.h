// Subcommands of the vimoratag tool; each registers itself on the app.
#ifndef VIMORATAG_TOOLS_COMMANDS_H
#define VIMORATAG_TOOLS_COMMANDS_H

#include <CLI/CLI.hpp>

namespace vimoratag_tool {

// Exit code chosen by the subcommand that ran.
int ExitCode();
void SetExitCode(int code);

void RegisterCheckConfig(CLI::App& app);
void RegisterReplay(CLI::App& app);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_COMMANDS_H
