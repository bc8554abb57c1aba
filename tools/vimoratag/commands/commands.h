// Subcommands of the vimoratag tool; each registers itself on the app.
#ifndef VIMORATAG_TOOLS_COMMANDS_H
#define VIMORATAG_TOOLS_COMMANDS_H

#include <CLI/CLI.hpp>
#include <string>

#include "tools/vimoratag/common/exit_codes.h"

namespace vimoratag_tool {

// Prints the usage line of `command` ("" for the tool itself) on stderr.
void PrintUsage(const std::string& command);

void RegisterCheckConfig(CLI::App& app);
void RegisterReplay(CLI::App& app);
void RegisterImport(CLI::App& app);
void RegisterReport(CLI::App& app);
void RegisterEvaluate(CLI::App& app);
void RegisterSweep(CLI::App& app);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_COMMANDS_H
